#pragma once

#include <QString>
#include <QStringList>

class zpvGLWidget;

// File > Export Panes... and --export-panes: what each pane's framebuffer
// holds, pane-sized and read back, as a PNG at the pane's own depth. A
// 10-bit pane gives a 16-bit RGB file whose codes c are stored as
// (c << 6) | (c >> 4), marked as 10 significant bits; an 8-bit pane an
// 8-bit RGB file. The left pane's file is "left.png", or "left-8-bit.png"
// where it got no 10-bit config; the right one's "right.png".
QStringList paneExportNames(const zpvGLWidget *left);

// Writes both files into `folder`. Empty when both were written; otherwise
// why not, and nothing of the export is left behind. A file already there is
// only replaced with `overwrite`.
QString exportPanes(zpvGLWidget *left, zpvGLWidget *right, const QString &folder, bool overwrite);
