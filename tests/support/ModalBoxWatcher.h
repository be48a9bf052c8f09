#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

// Closes every message box that comes up while it lives, after noting what it
// said: tests run without anybody to click, and a modal box would hang them.
class ModalBoxWatcher : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        bool parentVisible = false;
    };

    ModalBoxWatcher();
    const std::vector<Seen> &seen() const { return seen_; }

private:
    void poll();

    QTimer timer_;
    std::vector<Seen> seen_;
};
