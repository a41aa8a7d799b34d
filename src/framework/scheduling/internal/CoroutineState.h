#pragma once
#include <cstdint>

namespace lumo {

enum class CoroutineState : std::int32_t { NotStarted = 0, InProgress = 1, Paused = 2, Stopped = 3, Completed = 4 };

// "NotStarted", "InProgress", "Paused", "Stopped", "Completed".
const char* ToString(CoroutineState state);

}  // namespace lumo
