#pragma once
// A connection decorator that lets at most a fixed number of requests run at once; the rest wait
// in a queue and start first in, first out as running ones complete (resolved or rejected).
//
//   auto limited = std::make_shared<lumo::RequestCountLimiter<lumo::HttpRequestPtr, lumo::HttpResponsePtr>>(
//       connection, 2);
//   limited->RegisterRequest(request, token);   // starts now, or when a slot frees
//
// Cancelling the token of a queued request rejects it at once (task-cancelled error) and it never
// reaches the wrapped connection; cancelling a started one is the wrapped connection's business.
// The queue is unbounded unless SetMaxPendingRequests bounds it: a request that finds it full is
// rejected at once with RequestDroppedException and counted (DroppedCount).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/http/HttpErrors.h"
#include "framework/http/IRequestResponseManager.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

template <typename TRequest, typename TResponse>
class RequestCountLimiter : public IRequestResponseManager<TRequest, TResponse> {
public:
    using Connection = IRequestResponseManager<TRequest, TResponse>;

    struct PendingRequest {
        bool Started = false;
        TRequest Request;
        engine::CancellationToken Token;
        LumoTaskCompletionSource<TResponse> ResponseSource;
        engine::CancellationTokenRegistration Registration;
    };

    // Absent connection: ArgumentNullException "decoratedConnection"; 0: ArgumentOutOfRangeException
    // "maxParallelRequests", "Must be more then zero".
    RequestCountLimiter(std::shared_ptr<Connection> decoratedConnection, std::uint32_t maxParallelRequests)
        : _state(std::make_shared<State>()) {
        if (!decoratedConnection) throw engine::ArgumentNullException("decoratedConnection");
        if (maxParallelRequests == 0)
            throw engine::ArgumentOutOfRangeException("maxParallelRequests", "Must be more then zero");
        _state->_decoratedConnection = std::move(decoratedConnection);
        _state->_maxParallelRequests = maxParallelRequests;
    }

    TaskPtr<TResponse> RegisterRequest(TRequest request, const engine::CancellationToken& token) override {
        if (detail::IsAbsentRequest(request)) throw engine::ArgumentNullException("request");
        if (token.IsCancellationRequested()) return LumoTasksUtilitys::GetCanceledTask<TResponse>();
        State& state = *_state;
        if (static_cast<std::uint32_t>(state._currentRunningRequests) >= state._maxParallelRequests) {
            if (state._maxPendingRequests > 0 && state._pendingRequests.size() >= state._maxPendingRequests) {
                ++state._droppedRequests;
                return LumoTasksUtilitys::GetTaskWithError<TResponse>(engine::MakeError(RequestDroppedException(
                    "The request was dropped: " + std::to_string(state._maxParallelRequests) + " are running and " +
                    std::to_string(state._pendingRequests.size()) + " are waiting, the most allowed.")));
            }
            auto pending = std::make_shared<PendingRequest>();
            pending->Request = std::move(request);
            pending->Token = token;
            state._pendingRequests.push_front(pending);
            std::weak_ptr<State> weak = _state;
            std::weak_ptr<PendingRequest> weakPending = pending;
            pending->Registration = token.Register([weak, weakPending] {
                auto s = weak.lock();
                auto p = weakPending.lock();
                if (!s || !p || p->Started) return;
                std::erase(s->_pendingRequests, p);
                p->ResponseSource.CancelTask();
            });
            return pending->ResponseSource.ResultTask();
        }
        return StartRequest(_state, std::move(request), token);
    }

    // Rejects every queued request as cancelled, then cancels the wrapped connection's requests.
    void CancelAllRequests() override {
        auto pending = std::vector<std::shared_ptr<PendingRequest>>(_state->_pendingRequests.begin(),
                                                                    _state->_pendingRequests.end());
        _state->_pendingRequests.clear();
        for (auto& p : pending) {
            p->Registration.Dispose();
            p->ResponseSource.CancelTask();
        }
        _state->_decoratedConnection->CancelAllRequests();
    }

    std::int32_t RunningCount() const { return _state->_currentRunningRequests; }
    std::size_t PendingCount() const { return _state->_pendingRequests.size(); }
    // At most this many requests wait (0, the default: no bound).
    void SetMaxPendingRequests(std::size_t max) { _state->_maxPendingRequests = max; }
    std::size_t MaxPendingRequests() const { return _state->_maxPendingRequests; }
    // How many requests were dropped because the queue was full.
    std::size_t DroppedCount() const { return _state->_droppedRequests; }

private:
    // Shared with the completion handlers, which may outlive the limiter.
    struct State {
        std::uint32_t _maxParallelRequests = 1;
        std::size_t _maxPendingRequests = 0;
        std::size_t _droppedRequests = 0;
        std::shared_ptr<Connection> _decoratedConnection;
        std::int32_t _currentRunningRequests = 0;
        std::deque<std::shared_ptr<PendingRequest>> _pendingRequests;  // newest at the front
        bool _starting = false;                                        // StartQueued is running
    };

    static TaskPtr<TResponse> StartRequest(const std::shared_ptr<State>& state, TRequest request,
                                           const engine::CancellationToken& token) {
        ++state->_currentRunningRequests;
        TaskPtr<TResponse> task;
        try {
            task = state->_decoratedConnection->RegisterRequest(std::move(request), token);
        } catch (...) {
            --state->_currentRunningRequests;
            throw;
        }
        std::weak_ptr<State> weak = state;
        // Exactly one of the two runs: the slot is freed once.
        task->Done([weak](const TResponse&) { ConpleteTask(weak); });
        task->Fail([weak](std::exception_ptr) { ConpleteTask(weak); });
        return task;
    }

    static void ConpleteTask(const std::weak_ptr<State>& weak) {
        auto state = weak.lock();
        if (!state) return;
        --state->_currentRunningRequests;
        StartQueued(state);
    }

    // Starts queued requests, oldest first, while slots are free. One loop does it however the
    // requests complete: a connection that answers at once frees its slot inside the loop, which
    // then goes on, so a long queue drains without recursion and in order. The state is held for
    // the whole loop (a callback may destroy the limiter); an error thrown by a waiter's callback
    // leaves once the queue has been served.
    static void StartQueued(const std::shared_ptr<State>& state) {
        if (state->_starting) return;  // the loop further out takes the freed slot
        state->_starting = true;
        std::exception_ptr firstError;
        while (static_cast<std::uint32_t>(state->_currentRunningRequests) < state->_maxParallelRequests &&
               !state->_pendingRequests.empty()) {
            auto next = state->_pendingRequests.back();  // the oldest
            state->_pendingRequests.pop_back();
            next->Started = true;
            next->Registration.Dispose();
            try {
                TaskPtr<TResponse> task;
                try {
                    task = StartRequest(state, next->Request, next->Token);
                } catch (...) {
                    next->ResponseSource.SetError(std::current_exception());
                    continue;  // the slot is still free: try the next one
                }
                task->Done([next](const TResponse& value) { next->ResponseSource.SetValue(value); });
                task->Fail([next](std::exception_ptr error) { next->ResponseSource.SetError(error); });
            } catch (...) {
                if (!firstError) firstError = std::current_exception();
            }
        }
        state->_starting = false;
        if (firstError) std::rethrow_exception(firstError);
    }

    std::shared_ptr<State> _state;
};

}  // namespace lumo
