#include "level/internal/KavuTaskUtils.h"

#include <functional>

#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace bexmoor {

namespace {
lumo::Async<> WaitComplete(engine::Tween tween, engine::CancellationToken token) {
    // A named condition, not a lambda temporary inside the co_await: GCC 12 destroys such a
    // temporary twice when the awaited wait is rejected (a double release of the tween).
    std::function<bool()> isRunning = [tween] { return tween.IsActive() && !tween.IsComplete(); };
    co_await lumo::LumoTasksUtilitys::WaitWhile(std::move(isRunning), token);
}
}  // namespace

lumo::TaskPtr<> KavuTaskUtils::WaitCompleteAsync(engine::Tween tween, const engine::CancellationToken& token) {
    return WaitComplete(std::move(tween), token);
}

}  // namespace bexmoor
