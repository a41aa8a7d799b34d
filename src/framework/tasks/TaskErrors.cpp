/*
 * Builds the library's two operation-cancelled errors; the constructors only hand a message, and
 * the inner error where one is given, to the base class.
 */
#include "framework/tasks/TaskErrors.h"

namespace lumo {

TaskRejectedException::TaskRejectedException(const std::string& message)
    : engine::OperationCanceledException(message) {}

TaskRejectedException::TaskRejectedException(const std::string& message, std::exception_ptr inner)
    : engine::OperationCanceledException(message, std::move(inner)) {}

TaskAbandonedException::TaskAbandonedException()
    : engine::OperationCanceledException("The task was destroyed before it completed: nothing can complete it now") {}

}  // namespace lumo
