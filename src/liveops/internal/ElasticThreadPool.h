#pragma once
// ElasticThreadPool: the request threads of the service's HTTP server. It starts with a few
// threads and makes another whenever a connection arrives while every thread is busy, up to a
// ceiling; threads, once made, stay until shutdown. A slow or idle client therefore holds one
// thread of many instead of one of a handful, and a crowd arriving at once is served at once.
//
//   server.new_task_queue = [] { return new ElasticThreadPool(8, 256); };
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace liveops {

class ElasticThreadPool final : public httplib::TaskQueue {
public:
    // `initial` threads at once, never more than `ceiling` (at least 1).
    ElasticThreadPool(std::size_t initial, std::size_t ceiling);
    ~ElasticThreadPool() override;
    ElasticThreadPool(const ElasticThreadPool&) = delete;
    ElasticThreadPool& operator=(const ElasticThreadPool&) = delete;

    // Runs `job` on a free thread, a new one when none is free and the ceiling allows, or
    // queues it until a thread frees up.
    void enqueue(std::function<void()> job) override;
    // Runs the queued jobs to their end and joins every thread; enqueue must not be called after.
    void shutdown() override;

    // Whether a job waits for a thread right now because the ceiling is reached and all are busy
    // (not while a new thread is on its way).
    bool Crowded() const;
    std::size_t Threads() const;

private:
    void Work();

    const std::size_t _ceiling;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _threads;
    std::size_t _idle = 0;
    bool _stopping = false;
};

}  // namespace liveops
