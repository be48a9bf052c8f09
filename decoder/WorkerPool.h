#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads started once, up front, that take numbered pieces of one job at a
// time; the calling thread works along. Starting them before any work
// exists lets a process create its threads before it gives up the right to.
class WorkerPool {
public:
    // One worker per core besides the caller's, at least none.
    WorkerPool();
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Threads that take part in run(), the caller's included.
    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Calls piece(index, thread) once for every index below `pieces`, spread
    // over all threads, and returns when every call has; `thread` is below
    // threads() and no two calls at the same time share it.
    void run(std::size_t pieces, const std::function<void(std::size_t index, unsigned thread)> &piece);

private:
    void work(unsigned thread);
    void takePieces(unsigned thread);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t, unsigned)> *piece_ = nullptr;
    std::size_t pieces_ = 0;
    std::size_t next_ = 0;
    unsigned busy_ = 0;
    unsigned long generation_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
