#pragma once
// The error kinds shared by the engine, the framework and the game. Every error records the call
// stack where it was constructed (i.e. where it is thrown), keeps an optional inner error and
// composes its message the way callers read it (an argument error appends the parameter name).
// A stored error travels as std::exception_ptr; rethrowing it throws the very same object.
#include <exception>
#include <string>
#include <vector>

#include "engine/core/StackTrace.h"

namespace engine {

class Exception : public std::exception {
public:
    explicit Exception(std::string message = "Exception of type 'Exception' was thrown.",
                       std::exception_ptr inner = nullptr);
    ~Exception() override = default;

    // The full message, as Message().
    const char* what() const noexcept override { return _message.c_str(); }
    const std::string& Message() const { return _message; }
    // The error this one wraps, or null.
    std::exception_ptr InnerException() const { return _inner; }
    // The stack where the error was made, one "  at symbol" line per frame.
    std::string StackTraceText() const { return _trace.ToString(); }
    // The short type name, e.g. "InvalidOperationException".
    virtual const char* TypeName() const { return "Exception"; }

private:
    std::string _message;
    std::exception_ptr _inner;
    StackTrace _trace;
};

#define ENGINE_EXCEPTION_TYPE_NAME(Name) \
    const char* TypeName() const override { return #Name; }

class ArgumentException : public Exception {
public:
    // message + " (Parameter 'paramName')" when a parameter is named.
    explicit ArgumentException(const std::string& message = "Value does not fall within the expected range.",
                               const std::string& paramName = "", std::exception_ptr inner = nullptr);
    const std::string& ParamName() const { return _paramName; }
    ENGINE_EXCEPTION_TYPE_NAME(ArgumentException)

protected:
    struct Composed {};
    ArgumentException(Composed, const std::string& fullMessage, const std::string& paramName);

private:
    std::string _paramName;
};

class ArgumentNullException : public ArgumentException {
public:
    // "Value cannot be null. (Parameter 'paramName')".
    explicit ArgumentNullException(const std::string& paramName = "");
    // "message (Parameter 'paramName')".
    ArgumentNullException(const std::string& paramName, const std::string& message);
    ENGINE_EXCEPTION_TYPE_NAME(ArgumentNullException)
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(const std::string& paramName = "");
    ArgumentOutOfRangeException(const std::string& paramName, const std::string& message);
    ENGINE_EXCEPTION_TYPE_NAME(ArgumentOutOfRangeException)
};

class InvalidOperationException : public Exception {
public:
    explicit InvalidOperationException(
        const std::string& message = "Operation is not valid due to the current state of the object.",
        std::exception_ptr inner = nullptr)
        : Exception(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(InvalidOperationException)
};

class ObjectDisposedException : public InvalidOperationException {
public:
    // "Cannot access a disposed object.\nObject name: 'objectName'."
    explicit ObjectDisposedException(const std::string& objectName);
    const std::string& ObjectName() const { return _objectName; }
    ENGINE_EXCEPTION_TYPE_NAME(ObjectDisposedException)

private:
    std::string _objectName;
};

class NotSupportedException : public Exception {
public:
    explicit NotSupportedException(const std::string& message = "Specified method is not supported.")
        : Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(NotSupportedException)
};

class OperationCanceledException : public Exception {
public:
    explicit OperationCanceledException(const std::string& message = "The operation was canceled.",
                                        std::exception_ptr inner = nullptr)
        : Exception(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(OperationCanceledException)
};

class TaskCanceledException : public OperationCanceledException {
public:
    explicit TaskCanceledException(const std::string& message = "A task was canceled.",
                                   std::exception_ptr inner = nullptr)
        : OperationCanceledException(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(TaskCanceledException)
};

class TimeoutException : public Exception {
public:
    explicit TimeoutException(const std::string& message = "The operation has timed out.",
                              std::exception_ptr inner = nullptr)
        : Exception(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(TimeoutException)
};

class AggregateException : public Exception {
public:
    explicit AggregateException(std::vector<std::exception_ptr> inner,
                                const std::string& message = "One or more errors occurred.");
    const std::vector<std::exception_ptr>& InnerExceptions() const { return _inner; }
    ENGINE_EXCEPTION_TYPE_NAME(AggregateException)

private:
    std::vector<std::exception_ptr> _inner;
};

class NullReferenceException : public Exception {
public:
    explicit NullReferenceException(
        const std::string& message = "Object reference not set to an instance of an object.")
        : Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(NullReferenceException)
};

class FormatException : public Exception {
public:
    explicit FormatException(const std::string& message = "One of the identified items was in an invalid format.",
                             std::exception_ptr inner = nullptr)
        : Exception(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(FormatException)
};

class KeyNotFoundException : public Exception {
public:
    explicit KeyNotFoundException(const std::string& message = "The given key was not present in the dictionary.")
        : Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(KeyNotFoundException)
};

class IOException : public Exception {
public:
    explicit IOException(const std::string& message = "I/O error occurred.", std::exception_ptr inner = nullptr)
        : Exception(message, inner) {}
    ENGINE_EXCEPTION_TYPE_NAME(IOException)
};

// The short type name of any error: TypeName() for ours, the demangled C++ name otherwise.
std::string ExceptionTypeName(const std::exception& error);
// The message of a stored error ("" for null, "Unknown error" for a non-std object).
std::string ExceptionMessage(std::exception_ptr error);
// The stack trace text recorded by a stored error ("" when it has none).
std::string ExceptionStackTrace(std::exception_ptr error);
// "TypeName: message" followed by the stack trace lines and, for wrapped errors,
// " ---> " and the inner error's text.
std::string ExceptionToString(std::exception_ptr error);

// Makes an exception_ptr holding `error` (shorthand for std::make_exception_ptr).
template <typename E>
std::exception_ptr MakeError(E error) {
    return std::make_exception_ptr(std::move(error));
}

}  // namespace engine
