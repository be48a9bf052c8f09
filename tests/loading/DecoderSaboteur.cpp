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

// Whether /proc/PID/stat ("PID (NAME) STATE PPID ...") names a decoder whose
// parent is this process.
bool isChildDecoder(const char *pid)
{
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    std::FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char *open = std::strchr(line, '(');
    const char *close = std::strrchr(line, ')');
    if (!read || !open || !close || close < open)
        return false;
    char state = 0;
    long parent = 0;
    return std::string(open + 1, close) == "corvane-decode" && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2
        && parent == getpid();
}

} // namespace

DecoderSaboteur::DecoderSaboteur(int signal) : signal_(signal)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    watcher_ = std::thread([this] { watch(); });
}

DecoderSaboteur::~DecoderSaboteur()
{
    stop_ = true;
    watcher_.join();
}

void DecoderSaboteur::watch()
{
    std::set<long> done;
    while (!stop_) {
        if (DIR *proc = opendir("/proc")) {
            while (const dirent *entry = readdir(proc)) {
                const long pid = std::strtol(entry->d_name, nullptr, 10);
                if (pid > 0 && !done.count(pid) && isChildDecoder(entry->d_name) && kill(pid, signal_) == 0) {
                    done.insert(pid);
                    ++caught_;
                }
            }
            closedir(proc);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
