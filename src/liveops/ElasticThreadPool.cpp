/*
 * Runs queued jobs on worker threads that are added as demand grows, up to a fixed ceiling of at
 * least one, and kept until shutdown. One mutex guards the queue, the thread list, the idle count
 * and the stop flag. With two idle workers and three jobs queued, 2 < 3 adds a thread if the
 * ceiling allows.
 */
#include "liveops/internal/ElasticThreadPool.h"

#include <algorithm>

namespace liveops {

ElasticThreadPool::ElasticThreadPool(std::size_t initial, std::size_t ceiling)
    : _ceiling(std::max<std::size_t>(1, ceiling)) {
    std::lock_guard lock(_mutex);
    for (std::size_t i = 0; i < std::min(initial, _ceiling); ++i) _threads.emplace_back([this] { Work(); });
}

ElasticThreadPool::~ElasticThreadPool() { shutdown(); }

void ElasticThreadPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
    // A job waits for every idle thread already woken: a new thread only when none is left.
    if (_idle < _jobs.size() && _threads.size() < _ceiling) _threads.emplace_back([this] { Work(); });
    _wake.notify_one();
}

void ElasticThreadPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        // Taking the threads out lets the joins run without the mutex, which workers need to
        // finish. A later call, such as the destructor's, finds an empty list.
        threads.swap(_threads);
    }
    _wake.notify_all();
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

bool ElasticThreadPool::Crowded() const {
    std::lock_guard lock(_mutex);
    return _threads.size() >= _ceiling && _jobs.size() > _idle;
}

std::size_t ElasticThreadPool::Threads() const {
    std::lock_guard lock(_mutex);
    return _threads.size();
}

void ElasticThreadPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            ++_idle;
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            --_idle;
            if (_jobs.empty()) return;  // stopping, and nothing left to run
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

}  // namespace liveops
