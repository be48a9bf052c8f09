#pragma once

#include <QString>

class QWidget;
class zpvGLWidget;

// File > Export Panes...: asks for a folder, asks before replacing files
// already there, writes both panes' files and says why where it cannot.
// Returns what the status bar is to say, or nothing when the user gave up.
QString exportPanesByDialog(QWidget *window, zpvGLWidget *left, zpvGLWidget *right);
