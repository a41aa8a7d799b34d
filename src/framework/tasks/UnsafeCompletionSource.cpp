/*
 * Throws the InvalidOperationException that tells the caller to make the value through Create
 * first.
 */
#include "framework/tasks/CompletionSourceCore.h"

namespace lumo::detail {

void ThrowUnsafeSourceNotInitialized() {
    throw InvalidOperationException(
        "UnsafeCompletionSource is not initialized. You should call UnsafeCompletionSource.Create to construct it");
}

}  // namespace lumo::detail
