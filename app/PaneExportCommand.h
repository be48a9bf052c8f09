#pragma once

#include <QString>

class zpvViewerWin;

// --export-panes FOLDER: once both panes have put a frame on the screen and
// no open is under way, writes their files into FOLDER and ends the event
// loop, with 0, or with 2 and the reason on standard error.
void exportPanesWhenShown(zpvViewerWin &window, const QString &folder);

// Why `folder` cannot take the export, checked before any window opens; or
// nothing.
QString paneExportFolderProblem(const QString &folder);
