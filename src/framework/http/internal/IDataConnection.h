#pragma once
// A two-way message connection: it reports errors, sends TSendData and receives TResiveData.
// Events name their sender (the object raising them) first.
#include <exception>
#include <utility>

#include "engine/core/Event.h"

namespace lumo {

// An error reported by an error source.
struct ErrorSourceEventArgs {
    std::exception_ptr Exception;
};

template <typename T>
struct TransmitDataEventArgs {
    explicit TransmitDataEventArgs(T data) : Data(std::move(data)) {}
    T Data;
};

template <typename TSendData, typename TResiveData>
class IDataConnection {
public:
    virtual ~IDataConnection() = default;
    virtual engine::Event<const void*, const ErrorSourceEventArgs&>& OnError() = 0;
    virtual void Send(const TSendData& data) = 0;
    virtual engine::Event<const void*, const TransmitDataEventArgs<TResiveData>&>& OnDataReceived() = 0;
};

}  // namespace lumo
