#pragma once
// A message connection that carries requests and responses tagged with identifiers, answered in
// any order, and the identifier source for it.
#include "engine/core/Event.h"

namespace lumo {

template <typename TId, typename TData>
struct IDResponseEventArgs {
    TId id;
    TData data;
};

template <typename TRequest, typename TResponse, typename TId>
class IRequestResponseConnection {
public:
    virtual ~IRequestResponseConnection() = default;
    // Raised for every response that arrives, with the identifier of the request it answers.
    virtual engine::Event<const IDResponseEventArgs<TId, TResponse>&>& OnResponse() = 0;
    // Raised for every request the other side sends.
    virtual engine::Event<const IDResponseEventArgs<TId, TRequest>&>& OnRequest() = 0;
    virtual void SendRequest(const TRequest& data, const TId& requestId) = 0;
    virtual void SendResponse(const TResponse& data, const TId& responseId) = 0;
};

template <typename TId>
class IRequestIdGenerator {
public:
    virtual ~IRequestIdGenerator() = default;
    // A new identifier.
    virtual TId GetId() = 0;
};

}  // namespace lumo
