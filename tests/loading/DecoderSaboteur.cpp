/*
 * Finds this process's decoder children by scanning /proc and sends each one a chosen signal. The
 * constructor starts a thread that rescans about every millisecond, records the pids it signalled
 * under a lock and counts them in an atomic. Stopping that thread comes first both in release(),
 * which then resumes the recorded pids, and in destruction. The static queries make a fresh scan
 * of their own and use none of the recorded state.
 */
#include "DecoderSaboteur.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// The state letter of a decoder whose parent is this process, from
// /proc/PID/stat ("PID (NAME) STATE PPID ..."), or 0 for any other process.
char childDecoderState(const char *pid)
{
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char *open = std::strchr(line, '(');
    // Searching for the last parenthesis keeps the parse right even if the process name itself
    // contains one. From "123 (corvane-decode) S 77", the scan below starts at " S 77" and yields
    // state S, parent 77.
    const char *close = std::strrchr(line, ')');
    if (!read || !open || !close || close < open)
        return 0;
    char state = 0;
    long parent = 0;
    // The loading tests' stand-in is the decoder until it becomes the real one.
    const std::string name(open + 1, close);
    const bool mine = (name == "corvane-decode" || name == "held_decoder")
                   && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == getpid();
    return mine ? state : 0;
}

// This process's decoders in a state that `counts`.
template <typename Test>
std::set<long> decodersIn(Test counts)
{
    std::set<long> found;
    if (DIR *proc = opendir("/proc")) {
        while (const dirent *entry = readdir(proc)) {
            const char state = childDecoderState(entry->d_name);
            if (state != 0 && counts(state))
                found.insert(std::strtol(entry->d_name, nullptr, 10));
        }
        closedir(proc);
    }
    return found;
}

} // namespace

DecoderSaboteur::DecoderSaboteur(int signal) : signal_(signal)
{
    // Children inherit resource limits, so this must precede any decoder start; it stays in force
    // for this process after the object is gone.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    watcher_ = std::thread([this] { watch(); });
}

DecoderSaboteur::~DecoderSaboteur()
{
    halt();
}

void DecoderSaboteur::halt()
{
    stop_ = true;
    // The destructor may follow release(), so a thread already joined is skipped.
    if (watcher_.joinable())
        watcher_.join();
}

void DecoderSaboteur::release()
{
    // With the watcher joined, no decoder can be stopped after the loop has passed.
    halt();
    const std::lock_guard<std::mutex> hold(lock_);
    // Each pid is checked again, since a decoder may have exited since it was caught.
    for (const long pid : caughtPids_)
        if (childDecoderState(std::to_string(pid).c_str()) != 0)
            kill(static_cast<pid_t>(pid), SIGCONT);
}

std::set<long> DecoderSaboteur::stoppedDecoders()
{
    return decodersIn([](char state) { return state == 'T'; });
}

std::set<long> DecoderSaboteur::activeDecoders()
{
    return decodersIn([](char state) { return state != 'T' && state != 'Z' && state != 'X'; });
}

void DecoderSaboteur::watch()
{
    std::set<long> done;
    while (!stop_) {
        if (DIR *proc = opendir("/proc")) {
            while (const dirent *entry = readdir(proc)) {
                const long pid = std::strtol(entry->d_name, nullptr, 10);
                // Non-numeric entries parse as 0 and are skipped. A pid enters `done` only once
                // signalled, so a child not yet bearing a decoder's name is tried again next pass.
                if (pid > 0 && !done.count(pid) && childDecoderState(entry->d_name) != 0 && kill(pid, signal_) == 0) {
                    done.insert(pid);
                    const std::lock_guard<std::mutex> hold(lock_);
                    caughtPids_.insert(pid);
                    ++caught_;
                }
            }
            closedir(proc);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
