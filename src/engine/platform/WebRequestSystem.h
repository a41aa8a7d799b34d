#pragma once
// The engine system that drives web requests: one libcurl multi handle on the desktop (the
// browser's event loop in the browser), advanced without blocking at frame step 2 (input), so
// completions run on the main thread inside the frame, before the components' Update hooks. In the
// browser the answers arrive between frames; they wait in the system until its next poll. Add it
// once per engine:
//
//   engine.AddSystem<engine::WebRequestSystem>().SetLimits(engine::WebRequestLimits::FromSettings(settings));
//
// Requests still running when the engine shuts down (or the system is destroyed) are aborted.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/platform/WebRequest.h"

namespace engine {

class WebRequestSystem : public EngineSystem {
public:
    WebRequestSystem();
    ~WebRequestSystem() override;
    WebRequestSystem(const WebRequestSystem&) = delete;
    WebRequestSystem& operator=(const WebRequestSystem&) = delete;

    // The system of `engine`; InvalidOperationException with a hint when it has none.
    static WebRequestSystem& Of(Engine& engine);

    // Advances every running exchange without waiting and runs the completion handlers of those
    // that finished. An error thrown by a handler goes to `onError` (when given) and the other
    // handlers still run; without `onError` the first error is rethrown afterwards. Returns how
    // many requests completed.
    std::size_t Poll(const std::function<void(std::exception_ptr)>& onError = nullptr);
    // Blocks up to `timeoutMs` until a running exchange has network activity. Never called by
    // the frame; for headless loops, tools and benchmarks that would otherwise spin. In the
    // browser, which cannot block, it returns at once.
    void WaitForActivity(int timeoutMs);
    // The bounds of requests sent from now on that do not set their own.
    void SetLimits(const WebRequestLimits& limits) { _limits = limits; }
    const WebRequestLimits& Limits() const { return _limits; }
    // Aborts every running request (no completions).
    void AbortAll();
    std::size_t RunningCount() const { return _running.size(); }

    void OnInput(Engine& engine) override;
    void OnShutdown(Engine& engine) override;

private:
    friend class WebRequest;
    void Start(const std::shared_ptr<WebRequest>& request);
    void Stop(WebRequest& request);
    // Marks `request` running on this system, which holds it until it ends.
    void Track(const std::shared_ptr<WebRequest>& request);
    // Lets go of a running `request`: the system's reference to it, or null when it is not running here.
    std::shared_ptr<WebRequest> Untrack(WebRequest& request);
    // Runs the completion handlers of `finished` (see Poll) and returns how many there were.
    static std::size_t Deliver(std::vector<std::shared_ptr<WebRequest>>& finished,
                               const std::function<void(std::exception_ptr)>& onError);

    void* _multi = nullptr;  // CURLM* on the desktop; the queue of arrived answers in the browser
    WebRequestLimits _limits;
    // The system owns running requests: a request nobody else holds still completes.
    std::unordered_map<WebRequest*, std::shared_ptr<WebRequest>> _running;
};

}  // namespace engine
