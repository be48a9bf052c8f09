#pragma once

// Times a program from its start to the last change it makes on the screen,
// as a watcher that compares the screen every few milliseconds sees it:
// the one measure that applies to any viewer alike, ours and others'.
#include <QString>
#include <QStringList>

struct ScreenTiming {
    double lastChangeMs = -1;  // from just before the start; -1: nothing changed
    double residentMiB = 0;    // the program's resident size once the screen was still
};

class ScreenWatch {
public:
    // Watches the top-left corner of the default screen, where a window
    // opens on a desktop without a window manager.
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    bool ready() const { return display_ != nullptr; }

    // Starts `program`, waits until the screen has been still for a second
    // after its first change (a minute at most), stops the program and waits
    // until the screen shows what it showed before.
    ScreenTiming launch(const QString &program, const QStringList &arguments,
                        const QStringList &environment = {});

private:
    bool grab(QByteArray &pixels) const;

    struct _XDisplay *display_ = nullptr;
    unsigned long root_ = 0;
    int width_ = 0;
    int height_ = 0;
};
