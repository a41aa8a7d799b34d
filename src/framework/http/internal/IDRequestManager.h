#pragma once
// A request/response manager over a message connection that answers out of order: each request
// gets a fresh identifier, and the response carrying that identifier resolves its task.
// Responses with unknown identifiers are dropped.
//
//   lumo::IDRequestManager<Ping, Pong, int> manager(connection, ids);
//   manager.RegisterRequest(ping, token)->Done([](const Pong& pong) { ... });
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/http/HttpErrors.h"
#include "framework/http/IRequestResponseManager.h"
#include "framework/http/internal/IRequestResponseConnection.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

template <typename TRequest, typename TResponse, typename TId>
class IDRequestManager : public IRequestResponseManager<TRequest, TResponse> {
public:
    using Connection = IRequestResponseConnection<TRequest, TResponse, TId>;

    // Absent arguments: ArgumentNullException "connection" / "idGenerator".
    IDRequestManager(std::shared_ptr<Connection> connection, std::shared_ptr<IRequestIdGenerator<TId>> idGenerator)
        : _idGenerator(std::move(idGenerator)), _connection(std::move(connection)), _state(std::make_shared<State>()) {
        if (!_connection) throw engine::ArgumentNullException("connection");
        if (!_idGenerator) throw engine::ArgumentNullException("idGenerator");
        std::weak_ptr<State> weak = _state;
        _subscription = _connection->OnResponse().Subscribe([weak](const IDResponseEventArgs<TId, TResponse>& args) {
            auto state = weak.lock();
            if (!state) return;
            auto it = state->_requestMap.find(args.id);
            if (it == state->_requestMap.end()) return;
            auto entry = std::move(it->second);
            state->_requestMap.erase(it);
            entry.Registration.Dispose();
            entry.Source.SetValue(args.data);
        });
    }
    ~IDRequestManager() override { _connection->OnResponse().Unsubscribe(_subscription); }
    IDRequestManager(const IDRequestManager&) = delete;
    IDRequestManager& operator=(const IDRequestManager&) = delete;

    TaskPtr<TResponse> RegisterRequest(TRequest request, const engine::CancellationToken& token) override {
        if (detail::IsAbsentRequest(request)) throw engine::ArgumentNullException("request");
        if (token.IsCancellationRequested()) return LumoTasksUtilitys::GetCanceledTask<TResponse>();
        TId id = _idGenerator->GetId();
        LumoTaskCompletionSource<TResponse> source;
        if (!_state->_requestMap.emplace(id, Entry{source, {}}).second)
            throw IDDuplicationException("_idGenerator generates same id twice",
                                         engine::MakeError(engine::ArgumentException(
                                             "An item with the same key has already been added.", "key")));
        try {
            _connection->SendRequest(request, id);
        } catch (...) {
            _state->_requestMap.erase(id);  // nobody will ever answer it
            throw;
        }
        // The connection may have answered inside SendRequest, which took the entry out of the
        // map: look it up again rather than trust anything from before the call.
        auto entry = _state->_requestMap.find(id);
        if (entry == _state->_requestMap.end()) return source.ResultTask();
        std::weak_ptr<State> weak = _state;
        entry->second.Registration = token.Register([weak, id] {
            auto state = weak.lock();
            if (!state) return;
            auto it = state->_requestMap.find(id);
            if (it == state->_requestMap.end()) return;
            auto pending = std::move(it->second.Source);
            state->_requestMap.erase(it);
            pending.CancelTask();
        });
        return source.ResultTask();
    }

    // Rejects every waiting request with RequestCanceledException.
    void CancelAllRequests() override {
        auto waiting = std::exchange(_state->_requestMap, {});
        for (auto& [id, entry] : waiting) {
            entry.Registration.Dispose();
            entry.Source.SetError(engine::MakeError(RequestCanceledException()));
        }
    }

    std::size_t WaitingCount() const { return _state->_requestMap.size(); }

private:
    struct Entry {
        LumoTaskCompletionSource<TResponse> Source;
        engine::CancellationTokenRegistration Registration;
    };
    struct State {
        std::map<TId, Entry> _requestMap;
    };

    std::shared_ptr<IRequestIdGenerator<TId>> _idGenerator;
    std::shared_ptr<Connection> _connection;
    std::shared_ptr<State> _state;
    engine::SubscriptionId _subscription = 0;
};

}  // namespace lumo
