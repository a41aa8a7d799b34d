#pragma once
// The main thread's queue of posted callbacks (its synchronization context). The engine runs it
// once per frame; callbacks posted while it runs wait for the next run. Posting is thread-safe,
// running is for the owning thread only.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class PostQueue {
public:
    // Queues `callback` for the next run. Empty callbacks are ignored.
    void Post(std::function<void()> callback);
    // Runs the callbacks queued before this call, in posting order. A callback that throws is
    // reported to `onError` (when given) and the rest still run; without `onError` the first error
    // is rethrown after the run. Returns how many callbacks ran.
    std::size_t RunOnce(const std::function<void(std::exception_ptr)>& onError = nullptr);
    std::size_t PendingCount() const;
    void Clear();

    // The queue of the engine on this thread, or null when none is installed.
    static PostQueue* Current();
    // Installs `queue` as this thread's current queue; returns the previous one.
    static PostQueue* SetCurrent(PostQueue* queue);

private:
    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _pending;
    std::vector<std::function<void()>> _running;
};

}  // namespace engine
