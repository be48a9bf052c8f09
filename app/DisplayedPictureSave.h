#pragma once

#include <QString>

class QWidget;
class zpvGLWidget;
class zpvViewer;

// File > Save Displayed Picture...: the whole picture at its full size as the
// panes' shader gives it (threshold and scale, comparison, display
// controls), drawn off screen through `pane`'s context, as a 16-bit RGB PNG.
// Empty when written; otherwise why not, and no file is left half written.
QString saveDisplayedPicture(zpvGLWidget *pane, zpvViewer *viewer, const QString &fileName);

// Asks for the file (the dialog asks before replacing one), saves, and says
// why where it cannot. Returns what the status bar is to say, or nothing.
QString saveDisplayedPictureByDialog(QWidget *window, zpvGLWidget *pane, zpvViewer *viewer);
