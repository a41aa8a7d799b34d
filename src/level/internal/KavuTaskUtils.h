#pragma once
// KavuTaskUtils: tasks over the tween library.
#include "engine/core/CancellationToken.h"
#include "engine/tween/Tween.h"
#include "framework/tasks/ILumoTask.h"

namespace bexmoor {

class KavuTaskUtils {
public:
    KavuTaskUtils() = delete;

    // Resolves once `tween` is no longer running (completed, killed, or gone with its target),
    // checked now and then once per frame; rejected with a task-cancelled error when `token` is
    // cancelled first. An empty handle resolves at once.
    static lumo::TaskPtr<> WaitCompleteAsync(
        engine::Tween tween, const engine::CancellationToken& token = engine::CancellationToken::None());
};

}  // namespace bexmoor
