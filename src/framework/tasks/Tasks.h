#pragma once
// The task library in one include: tasks, completion sources, continuations.
#include "framework/tasks/ContinuationTaskFromLumoTask.h"
#include "framework/tasks/ILumoTask.h"
#include "framework/tasks/LumoTask.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/TaskErrors.h"
#include "framework/tasks/UnsafeCompletionSource.h"
