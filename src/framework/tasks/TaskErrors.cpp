#include "framework/tasks/TaskErrors.h"

namespace lumo {

TaskRejectedException::TaskRejectedException(const std::string& message)
    : engine::OperationCanceledException(message) {}

TaskRejectedException::TaskRejectedException(const std::string& message, std::exception_ptr inner)
    : engine::OperationCanceledException(message, std::move(inner)) {}

}  // namespace lumo
