#pragma once
// The task library in one include: tasks, completion sources, continuations, the utilities
// (delays, waits, combinators) and routines (Async<T>, co_await, NextFrame).
#include "framework/tasks/Async.h"
#include "framework/tasks/ContinuationTaskFromLumoTask.h"
#include "framework/tasks/ILumoTask.h"
#include "framework/tasks/LumoTask.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "framework/tasks/TaskErrors.h"
#include "framework/tasks/UnsafeCompletionSource.h"
