#pragma once

#include <atomic>
#include <mutex>
#include <set>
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

    // Stops catching decoders and lets those it stopped with SIGSTOP go on.
    void release();

    // This process's decoders that are stopped by a signal, and those that
    // are not (running or waiting for a file), by pid; zombies are neither.
    static std::set<long> stoppedDecoders();
    static std::set<long> activeDecoders();

private:
    void watch();
    void halt();

    const int signal_;
    std::atomic<bool> stop_{false};
    std::atomic<int> caught_{0};
    std::mutex lock_;
    std::set<long> caughtPids_;
    std::thread watcher_;
};
