#pragma once

#include <QObject>
#include <QTimer>

// While it lives, sends SIGSEGV to every decoder process this process has
// started, as soon as one turns up: to the viewer that is exactly a decoder
// that crashed on the file it was given. Core dumps are turned off for it.
class DecoderKiller : public QObject {
public:
    DecoderKiller();
    int killed() const { return killed_; }

private:
    void poll();

    QTimer timer_;
    int killed_ = 0;
};
