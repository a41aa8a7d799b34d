#pragma once
// The frame scheduling module in one include.
#include "framework/scheduling/internal/CoroutineExceptions.h"
#include "framework/scheduling/internal/CoroutineManager.h"
#include "framework/scheduling/internal/FrameTimeProvider.h"
#include "framework/scheduling/internal/StepSequence.h"
#include "framework/scheduling/internal/WaitForAction.h"
#include "framework/scheduling/internal/WaitProcessors.h"
