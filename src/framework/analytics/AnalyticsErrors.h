#pragma once
// The errors of the analytics events and their sending.
#include <exception>
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

// A parameter value breaks a limit of its type.
class AnalyticsEventValidationException : public engine::Exception {
public:
    explicit AnalyticsEventValidationException(const std::string& message) : engine::Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsEventValidationException)
};

// A project name holds a character the server does not take.
class AnalyticsProjectNameValidationException : public engine::Exception {
public:
    AnalyticsProjectNameValidationException()
        : engine::Exception("Project name has unsupported char!!! Supported only 0-9 a-z A-Z _") {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsProjectNameValidationException)
};

// A parameter name the server computes itself was added.
class AnalyticsWrongUseReservedParameterNameException : public engine::Exception {
public:
    explicit AnalyticsWrongUseReservedParameterNameException(const std::string& message) : engine::Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsWrongUseReservedParameterNameException)
};

// A parameter name that only a dedicated setter may write was given to a general adder.
class AnalyticsWrongUseSpecialParameterNameException : public engine::Exception {
public:
    explicit AnalyticsWrongUseSpecialParameterNameException(const std::string& message) : engine::Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsWrongUseSpecialParameterNameException)
};

// A key was added twice without override.
class AnalyticsEventParameterAlreadyExistsException : public engine::Exception {
public:
    // "Event already has parameter Key:{key} and value: {existing value}".
    AnalyticsEventParameterAlreadyExistsException(const std::string& key, const std::string& existingValue)
        : engine::Exception("Event already has parameter Key:" + key + " and value: " + existingValue) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsEventParameterAlreadyExistsException)
};

// A backend does not support a value type.
class AnalyticsNotSupportedParameterTypeException : public engine::Exception {
public:
    AnalyticsNotSupportedParameterTypeException(const std::string& type, const std::string& key)
        : engine::Exception("Analitycs does not support type:" + type + " key:" + key) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsNotSupportedParameterTypeException)
};

// Sending an event failed; an aggregate error holding the cause. Message: the given text, a
// blank and the cause's message.
class AnalyticsFailedToSendEventException : public engine::AggregateException {
public:
    AnalyticsFailedToSendEventException(const std::string& message, std::exception_ptr innerException)
        : engine::AggregateException({innerException}, message + " " + engine::ExceptionMessage(innerException)) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsFailedToSendEventException)
};

// A backend's network failure.
class AnalyticsBackendNetworkException : public engine::Exception {
public:
    explicit AnalyticsBackendNetworkException(const std::string& msg) : engine::Exception(msg) {}
    ENGINE_EXCEPTION_TYPE_NAME(AnalyticsBackendNetworkException)
};

}  // namespace lumo
