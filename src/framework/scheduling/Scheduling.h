#pragma once
// The frame scheduling module in one include.
#include "framework/scheduling/CoroutineExceptions.h"
#include "framework/scheduling/CoroutineManager.h"
#include "framework/scheduling/FrameTimeProvider.h"
#include "framework/scheduling/StepSequence.h"
#include "framework/scheduling/WaitForAction.h"
#include "framework/scheduling/WaitProcessors.h"
