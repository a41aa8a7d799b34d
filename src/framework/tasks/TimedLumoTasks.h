#pragma once
// The two task kinds that check themselves once per frame: a delay on the engine's monotonic
// clock and a condition wait. Each checks once when made, then re-posts its check to this thread's post queue (the
// engine runs it once per frame), so nothing but the posted check costs anything per frame.
// Made by LumoTasksUtilitys::Delay and ::WaitWhile.
#include <functional>
#include <memory>

#include "engine/core/CancellationToken.h"
#include "engine/core/DateTime.h"
#include "framework/tasks/LumoTask.h"

namespace lumo {

namespace detail {
// The shared part: the token registration and the chain of posted checks.
class PolledLumoTask : public LumoTask<> {
public:
    ~PolledLumoTask() override;

protected:
    // Registers TryCancel on `token`, then runs the first check.
    static void Start(const std::shared_ptr<PolledLumoTask>& task, const engine::CancellationToken& token);
    // Once not pending, the chain of posts ends here.
    static void Tick(const std::shared_ptr<PolledLumoTask>& task);
    // One check; true once the task has completed (it completes itself).
    virtual bool Check() = 0;

private:
    engine::CancellationTokenRegistration _registration;
};
}  // namespace detail

class DelayLumoTask final : public detail::PolledLumoTask {
public:
    // A delay ending `time` from now on the engine clock; runs its first check before returning.
    static std::shared_ptr<DelayLumoTask> Create(engine::TimeSpan time, const engine::CancellationToken& token);
    // When the delay ends, on the engine clock's monotonic counter (Clock::MonotonicNow). Setting
    // the device clock back or forward, or a change of time zone, neither shortens nor stretches it.
    engine::TimeSpan EndTime() const { return _endTime; }

protected:
    bool Check() override;

private:
    engine::TimeSpan _endTime;
};

class WaitWhileLumoTask final : public detail::PolledLumoTask {
public:
    // Resolves once `condition` answers false, rejected with its error if it throws.
    static std::shared_ptr<WaitWhileLumoTask> Create(std::function<bool()> condition,
                                                     const engine::CancellationToken& token);

protected:
    bool Check() override;

private:
    std::function<bool()> _condition;
};

}  // namespace lumo
