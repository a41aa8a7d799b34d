/*
 * Builds the message texts of the error types and turns stored errors back into text. Argument
 * errors get their parameter suffix here, once, before the text reaches the Exception base, which
 * keeps it unchanged and captures the stack. The functions at the end take a std::exception_ptr,
 * whose content can only be inspected by rethrowing it and catching it by type, so each checks for
 * null first: rethrowing a null pointer is undefined.
 */
#include "engine/core/Exceptions.h"

#include <typeinfo>

namespace engine {

namespace {
std::string WithParam(const std::string& message, const std::string& paramName) {
    if (paramName.empty()) return message;
    return message + " (Parameter '" + paramName + "')";
}
}  // namespace

// Skip the Exception constructor and the derived one so the trace starts at the throw site.
Exception::Exception(std::string message, std::exception_ptr inner)
    : _message(std::move(message)), _inner(std::move(inner)), _trace(StackTrace::Capture(2)) {}

ArgumentException::ArgumentException(const std::string& message, const std::string& paramName, std::exception_ptr inner)
    : Exception(WithParam(message, paramName), std::move(inner)), _paramName(paramName) {}

// The Composed tag marks a message that already carries its suffix. Going through the public
// constructor instead would append " (Parameter 'x')" a second time.
ArgumentException::ArgumentException(Composed, const std::string& fullMessage, const std::string& paramName)
    : Exception(fullMessage), _paramName(paramName) {}

ArgumentNullException::ArgumentNullException(const std::string& paramName)
    : ArgumentException(Composed{}, WithParam("Value cannot be null.", paramName), paramName) {}

// The parameter name comes first here, the reverse of ArgumentException; both are strings, so
// swapped arguments still compile.
ArgumentNullException::ArgumentNullException(const std::string& paramName, const std::string& message)
    : ArgumentException(Composed{}, WithParam(message, paramName), paramName) {}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(const std::string& paramName)
    : ArgumentException(Composed{}, WithParam("Specified argument was out of the range of valid values.", paramName),
                        paramName) {}

ArgumentOutOfRangeException::ArgumentOutOfRangeException(const std::string& paramName, const std::string& message)
    : ArgumentException(Composed{}, WithParam(message, paramName), paramName) {}

ObjectDisposedException::ObjectDisposedException(const std::string& objectName)
    : InvalidOperationException(objectName.empty()
                                    ? std::string("Cannot access a disposed object.")
                                    : "Cannot access a disposed object.\nObject name: '" + objectName + "'."),
      _objectName(objectName) {}

// The base is initialized before the member, so front() is read before the vector is moved from.
// The first error doubles as InnerException(); an empty list gives null.
AggregateException::AggregateException(std::vector<std::exception_ptr> inner, const std::string& message)
    : Exception(message, inner.empty() ? nullptr : inner.front()), _inner(std::move(inner)) {}

std::string ExceptionTypeName(const std::exception& error) {
    if (auto* own = dynamic_cast<const Exception*>(&error)) return own->TypeName();
    return Demangle(typeid(error).name());
}

std::string ExceptionMessage(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

std::string ExceptionStackTrace(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.StackTraceText();
    } catch (...) {
        return {};
    }
}

// Recurses along InnerException(), so for an AggregateException only the first of its errors is
// printed.
std::string ExceptionToString(std::exception_ptr error) {
    if (!error) return {};
    std::string text;
    std::exception_ptr inner;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        text = std::string(e.TypeName()) + ": " + e.Message();
        inner = e.InnerException();
        // The inner text goes between this error's message and its own trace: "IOException: a --->
        // FormatException: b", then b's trace, the end marker and a's trace.
        if (inner) text += " ---> " + ExceptionToString(inner) + "\n   --- End of inner exception stack trace ---";
        auto trace = e.StackTraceText();
        if (!trace.empty()) text += "\n" + trace;
    } catch (const std::exception& e) {
        text = ExceptionTypeName(e) + ": " + e.what();
    } catch (...) {
        text = "Unknown error";
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace engine
