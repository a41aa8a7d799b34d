#pragma once
// LumoAnalyticsErrorEvent: the "errors" event made from a reported error — its short type name
// as sub-environment, the head of its stack and its message as description.
#include <exception>
#include <string>

#include "framework/analytics/ValidatedAnalyticsEvent.h"

namespace lumo {

class LumoAnalyticsErrorEvent : public ValidatedAnalyticsEvent {
public:
    LumoAnalyticsErrorEvent() : ValidatedAnalyticsEvent("errors") {}

    // "subenv" = the error's short type name, "stack_head/pd32" = its first two stack lines
    // joined (empty, with a console error line, when it has no stack trace).
    LumoAnalyticsErrorEvent& SetException(std::exception_ptr e);
    // "descr/longs" = the first 500 characters of `descr`.
    LumoAnalyticsErrorEvent& SetDescription(const std::string& descr);

protected:
    const char* ClassName() const override { return "LumoAnalyticsErrorEvent"; }
};

}  // namespace lumo
