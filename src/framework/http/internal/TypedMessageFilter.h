#pragma once
// Narrows a two-way message connection to the kinds of message one client sends (TFilter) and
// listens for (TReciveFilter). Messages travel as shared pointers: a received message passes when
// it is a TReciveFilter (dynamic type), every other one is ignored.
//
//   lumo::TypedMessageFilter<Message, Chat, Message, ChatReply> chat(connection);
//   chat.OnDataReceived.Subscribe([](const void*, const auto& args) { Show(args.Data); });
//   chat.Send(std::make_shared<Chat>("hi"));
#include <memory>

#include "engine/core/Exceptions.h"
#include "framework/http/internal/IDataConnection.h"

namespace lumo {

template <typename TMassage, typename TFilter, typename TReciveMessage, typename TReciveFilter>
class TypedMessageFilter {
public:
    using Connection = IDataConnection<std::shared_ptr<TMassage>, std::shared_ptr<TReciveMessage>>;

    // Absent connection: ArgumentNullException "baseConnection".
    explicit TypedMessageFilter(std::shared_ptr<Connection> baseConnection)
        : _baseConnection(std::move(baseConnection)) {
        if (!_baseConnection) throw engine::ArgumentNullException("baseConnection");
        _errorSubscription = _baseConnection->OnError().Subscribe(
            [this](const void*, const ErrorSourceEventArgs& args) { OnError.Raise(this, args); });
        _receiveSubscription = _baseConnection->OnDataReceived().Subscribe(
            [this](const void*, const TransmitDataEventArgs<std::shared_ptr<TReciveMessage>>& args) {
                if (auto typed = std::dynamic_pointer_cast<TReciveFilter>(args.Data))
                    OnDataReceived.Raise(this, TransmitDataEventArgs<std::shared_ptr<TReciveFilter>>(std::move(typed)));
            });
    }
    ~TypedMessageFilter() {
        _baseConnection->OnError().Unsubscribe(_errorSubscription);
        _baseConnection->OnDataReceived().Unsubscribe(_receiveSubscription);
    }
    TypedMessageFilter(const TypedMessageFilter&) = delete;
    TypedMessageFilter& operator=(const TypedMessageFilter&) = delete;

    // Sends `data` on the connection, then raises OnDataSent. Absent: ArgumentNullException "data".
    void Send(const std::shared_ptr<TFilter>& data) {
        if (!data) throw engine::ArgumentNullException("data");
        _baseConnection->Send(std::shared_ptr<TMassage>(data));
        OnDataSent.Raise(this, TransmitDataEventArgs<std::shared_ptr<TFilter>>(data));
    }

    engine::Event<const void*, const ErrorSourceEventArgs&> OnError;
    engine::Event<const void*, const TransmitDataEventArgs<std::shared_ptr<TFilter>>&> OnDataSent;
    engine::Event<const void*, const TransmitDataEventArgs<std::shared_ptr<TReciveFilter>>&> OnDataReceived;

private:
    std::shared_ptr<Connection> _baseConnection;
    engine::SubscriptionId _errorSubscription = 0;
    engine::SubscriptionId _receiveSubscription = 0;
};

}  // namespace lumo
