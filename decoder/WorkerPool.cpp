/*
 * Spreads a numbered job over the caller and the waiting workers, with the job's state kept under
 * one mutex. run() publishes the job and raises generation_, which wakes the workers. Everyone
 * then claims indexes in takePieces(), which unlocks only while a piece runs.
 */
#include "WorkerPool.h"

// hardware_concurrency() may return 0 when the count is unknown; the test keeps 0 - 1 from
// wrapping.
WorkerPool::WorkerPool() : WorkerPool(std::thread::hardware_concurrency() > 1 ? std::thread::hardware_concurrency() - 1 : 0)
{
}

WorkerPool::WorkerPool(unsigned workers)
{
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this, i] { work(i + 1); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &worker : workers_)
        worker.join();
}

void WorkerPool::run(std::size_t pieces, const std::function<void(std::size_t, unsigned)> &piece)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        piece_ = &piece;
        pieces_ = pieces;
        next_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    takePieces(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // Both tests matter: next_ reaches pieces_ when the last piece is claimed, while busy_ shows
    // whether one is still running.
    done_.wait(lock, [this] { return busy_ == 0 && next_ >= pieces_; });
    piece_ = nullptr;
}

void WorkerPool::takePieces(unsigned thread)
{
    std::unique_lock<std::mutex> lock(mutex_);
    ++busy_;
    while (next_ < pieces_) {
        const std::size_t index = next_++;
        const auto *piece = piece_;
        lock.unlock();
        (*piece)(index, thread);
        lock.lock();
    }
    --busy_;
    if (busy_ == 0)
        done_.notify_all();
}

void WorkerPool::work(unsigned thread)
{
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
        }
        takePieces(thread);
    }
}
