/*
 * Both setters return the event so that calls can be chained, and each can succeed only once per
 * event, because they add without override and a repeated key throws.
 */
#include "framework/analytics/internal/LumoAnalyticsErrorEvent.h"

#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "framework/utils/StringUtils.h"
#include "framework/utils/Utf16.h"

namespace lumo {

namespace {

// An exception_ptr can only be inspected by rethrowing it; anything not derived from
// std::exception is named "Exception".
std::string TypeNameOf(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& error) {
        return engine::ExceptionTypeName(error);
    } catch (...) {
        return "Exception";
    }
}

}  // namespace

LumoAnalyticsErrorEvent& LumoAnalyticsErrorEvent::SetException(std::exception_ptr e) {
    if (!e) throw engine::ArgumentNullException("e");
    SetSubEnvironment(TypeNameOf(e));
    std::string trace = engine::ExceptionStackTrace(e);
    std::string head;
    if (trace.empty()) {
        engine::Console::Global().LogError("exception.StackTrace is null!");
    } else {
        head = JoinFirstTwoLines(trace);
    }
    // The raw add skips the value checks, so the head goes in even when it is empty.
    AddRAWEventParameter(AnalyticsConstants::StackHeadKey, head, AnalyticsConstants::SPECIALDictionaryProject32Postfix);
    return *this;
}

LumoAnalyticsErrorEvent& LumoAnalyticsErrorEvent::SetDescription(const std::string& descr) {
    AddStringParameter(AnalyticsConstants::DescrKey, Utf16Prefix(descr, AnalyticsConstants::MaxStringLength),
                       StringPostfixTypeLimit::LongString);
    return *this;
}

}  // namespace lumo
