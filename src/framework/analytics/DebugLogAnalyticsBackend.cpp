/*
 * Both backends return a task that is already settled; the console one turns a null event or a
 * throwing ToString into a rejection instead of letting it escape.
 */
#include "framework/analytics/internal/DebugLogAnalyticsBackend.h"

#include "engine/platform/Console.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

TaskPtr<> DebugLogAnalyticsBackend::RegisterEvent(AnalyticsEventPtr iEvent) {
    try {
        if (!iEvent) throw engine::ArgumentNullException("iEvent can not be null!");
        engine::Console::Global().Log(iEvent->ToString());
        return LumoTasksUtilitys::CompletedTask();
    } catch (...) {
        return LumoTasksUtilitys::GetTaskWithError(std::current_exception());
    }
}

// A null event resolves too, since nothing looks at it.
TaskPtr<> FakeAnalyticsBackend::RegisterEvent(AnalyticsEventPtr) { return LumoTasksUtilitys::CompletedTask(); }

}  // namespace lumo
