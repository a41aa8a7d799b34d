#pragma once
// A connection that turns requests into tasks of their responses.
//
//   lumo::TaskPtr<lumo::HttpResponsePtr> task = connection->RegisterRequest(request, token);
//   task->Done([](const lumo::HttpResponsePtr& response) { ... });
#include "engine/core/CancellationToken.h"
#include "framework/tasks/ILumoTask.h"

namespace lumo {

template <typename TRequest, typename TResponse>
class IRequestResponseManager {
public:
    virtual ~IRequestResponseManager() = default;
    // Sends `request`; the task resolves with its response or is rejected (cancellation through
    // `token` rejects it with a task-cancelled error). An absent request throws ArgumentNullException.
    virtual TaskPtr<TResponse> RegisterRequest(TRequest request, const engine::CancellationToken& token) = 0;
    // Cancels every request still running.
    virtual void CancelAllRequests() = 0;
};

namespace detail {
// Whether a request value counts as absent (null pointers; values of other types never do).
template <typename T>
bool IsAbsentRequest(const T& value) {
    if constexpr (requires { value == nullptr; })
        return value == nullptr;
    else
        return false;
}
}  // namespace detail

}  // namespace lumo
