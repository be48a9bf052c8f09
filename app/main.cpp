#include "zpvViewerWin.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    zpvViewerWin window(nullptr);
    window.show();
    return QApplication::exec();
}
