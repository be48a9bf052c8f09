#pragma once

#include <atomic>
#include <thread>

// While it lives, sends a signal to every decoder process this process
// starts, as soon as the decoder turns up: SIGSEGV makes it a decoder that
// crashed on its file, SIGSTOP one that hangs until the viewer gives up on
// it. A thread of its own watches, so that a decoder is caught within a
// millisecond or so of starting, whatever the event loop is doing. Core
// dumps are turned off.
class DecoderSaboteur {
public:
    explicit DecoderSaboteur(int signal);
    ~DecoderSaboteur();
    DecoderSaboteur(const DecoderSaboteur &) = delete;
    DecoderSaboteur &operator=(const DecoderSaboteur &) = delete;

    int caught() const { return caught_; }

private:
    void watch();

    const int signal_;
    std::atomic<bool> stop_{false};
    std::atomic<int> caught_{0};
    std::thread watcher_;
};
