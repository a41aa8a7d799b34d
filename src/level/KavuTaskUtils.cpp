#include "level/KavuTaskUtils.h"

#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace bexmoor {

namespace {
lumo::Async<> WaitComplete(engine::Tween tween, engine::CancellationToken token) {
    co_await lumo::LumoTasksUtilitys::WaitWhile([tween] { return tween.IsActive() && !tween.IsComplete(); }, token);
}
}  // namespace

lumo::TaskPtr<> KavuTaskUtils::WaitCompleteAsync(engine::Tween tween, const engine::CancellationToken& token) {
    return WaitComplete(std::move(tween), token);
}

}  // namespace bexmoor
