#pragma once
// The framework's error kinds: the engine's, under the framework's namespace, plus the kinds
// only the framework raises.
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

using engine::AggregateException;
using engine::ArgumentException;
using engine::ArgumentNullException;
using engine::ArgumentOutOfRangeException;
using engine::Exception;
using engine::FormatException;
using engine::InvalidOperationException;
using engine::IOException;
using engine::KeyNotFoundException;
using engine::NullReferenceException;

// Turning an object into bytes or back failed; the cause is the inner error.
class SerializationException : public engine::Exception {
public:
    explicit SerializationException(const std::string& message, std::exception_ptr inner = nullptr)
        : engine::Exception(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(SerializationException)
};

}  // namespace lumo
