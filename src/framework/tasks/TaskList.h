#pragma once
// The tasks an all-of, any-of or sequence wait takes: a vector of task pointers, or a braced
// list of any task pointers and routines, written straight into the call:
//
//   co_await U::WaitAll({download, Fade(logo)});     // a braced list, even inside co_await
//   U::WaitAll(tasks);                                // a std::vector<TaskPtr<>>
//
// (A braced list that becomes a std::initializer_list or an array inside a co_await expression
// does not compile with GCC 12; this type is built from the elements one by one instead.)
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/tasks/ILumoTask.h"

namespace lumo {

class TaskList {
public:
    TaskList() = default;
    TaskList(std::vector<TaskPtr<>> tasks) : _tasks(std::move(tasks)) {}  // NOLINT: implicit on purpose
    template <typename... X,
              typename = std::enable_if_t<(sizeof...(X) > 0) && (std::is_convertible_v<X&&, TaskPtr<>> && ...)>>
    TaskList(X&&... tasks) {  // NOLINT: implicit on purpose
        _tasks.reserve(sizeof...(X));
        (_tasks.push_back(TaskPtr<>(std::forward<X>(tasks))), ...);
    }

    const std::vector<TaskPtr<>>& Tasks() const { return _tasks; }
    operator const std::vector<TaskPtr<>>&() const { return _tasks; }  // NOLINT: implicit on purpose

private:
    std::vector<TaskPtr<>> _tasks;
};

}  // namespace lumo
