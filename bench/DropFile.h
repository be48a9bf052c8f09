#pragma once

class QString;
class QWidget;

// A file dragged from a file manager and dropped onto `window`; the window
// opens the file before the drop event returns.
void dropFile(QWidget *window, const QString &path);
