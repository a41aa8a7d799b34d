#include "engine/core/PostQueue.h"

namespace engine {

namespace {
thread_local PostQueue* tCurrent = nullptr;
}

PostQueue* PostQueue::Current() { return tCurrent; }

PostQueue* PostQueue::SetCurrent(PostQueue* queue) {
    PostQueue* previous = tCurrent;
    tCurrent = queue;
    return previous;
}

void PostQueue::Post(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard lock(_mutex);
    _pending.push_back(std::move(callback));
}

std::size_t PostQueue::RunOnce(const std::function<void(std::exception_ptr)>& onError) {
    {
        std::lock_guard lock(_mutex);
        _running.swap(_pending);
    }
    // Keep `_running` as a member so its capacity is reused frame after frame.
    auto batch = std::move(_running);
    _running.clear();
    std::exception_ptr first;
    for (auto& callback : batch) {
        try {
            callback();
        } catch (...) {
            if (onError)
                onError(std::current_exception());
            else if (!first)
                first = std::current_exception();
        }
    }
    std::size_t count = batch.size();
    batch.clear();
    if (_running.capacity() < batch.capacity()) _running = std::move(batch);
    if (first) std::rethrow_exception(first);
    return count;
}

std::size_t PostQueue::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

void PostQueue::Clear() {
    // Dropped outside the lock: a callback's captures may post again as they go (a task released
    // here tells its waiters, who may queue their next step). Those are dropped too, a bounded
    // number of rounds.
    for (int round = 0; round < 16; ++round) {
        std::vector<std::function<void()>> dropped;
        {
            std::lock_guard lock(_mutex);
            dropped.swap(_pending);
        }
        if (dropped.empty()) return;
    }
}

}  // namespace engine
