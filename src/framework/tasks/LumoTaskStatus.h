#pragma once
// The three states of a task. Rejected is 1 and Resolved is 2; messages print the names.
#include <cstdint>

namespace lumo {

enum class LumoTaskStatus : std::int32_t { Pending = 0, Rejected = 1, Resolved = 2 };

// "Pending", "Rejected", "Resolved", or the number for any other value.
const char* ToString(LumoTaskStatus status);

}  // namespace lumo
