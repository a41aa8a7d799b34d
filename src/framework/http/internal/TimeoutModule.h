#pragma once
// The tick-driven time-out module.
//
//   lumo::TimeoutModule timeout(ticks, clock);
//   timeout.SetTimeout(500);
//   timeout.OnTimeout().Subscribe([] { GiveUp(); });
//   timeout.Start();            // each tick checks the clock; fires once at 500 ms, then stops
#include <memory>

#include "framework/http/internal/ITimeoutModule.h"

namespace lumo {

class TimeoutModuleBase : public ITimeoutModule {
public:
    ~TimeoutModuleBase() override;
    TimeoutModuleBase(const TimeoutModuleBase&) = delete;
    TimeoutModuleBase& operator=(const TimeoutModuleBase&) = delete;

    AtomicEvent<>& OnTimeout() override { return _onTimeout; }
    std::uint32_t Timeout() const override { return _timeout; }
    void SetTimeout(std::uint32_t milliseconds) override { _timeout = milliseconds; }
    bool TimeoutReached() override;
    bool Active() const override { return _active; }
    // Starts counting from now; starting an active module throws InvalidOperationException
    // "TimeoutModule double start attempt".
    void Start() override;
    // Stops counting (nothing when inactive).
    void Stop() override;
    // Stops and forgets that the time-out fired.
    void Reset() override;

protected:
    // Absent arguments: ArgumentNullException "tickProvider" / "timeProvider".
    TimeoutModuleBase(std::shared_ptr<ITickProvider> tickProvider, std::shared_ptr<IDateProvider> timeProvider);
    virtual void StartInternal() {}
    virtual void StopInternal() {}
    // Restarts the count from now; an inactive module throws InvalidOperationException
    // "Try to update TimeoutModule in passive state".
    void UpdateTime();

private:
    void Check();

    bool _timeoutRiched = false;
    engine::DateTime _lastDateTime;
    std::shared_ptr<ITickProvider> _tickProvider;
    std::shared_ptr<IDateProvider> _timeProvider;
    AtomicEvent<> _onTimeout;
    std::uint32_t _timeout = 0;
    bool _active = false;
    engine::SubscriptionId _tickSubscription = 0;
};

class TimeoutModule : public TimeoutModuleBase {
public:
    TimeoutModule(std::shared_ptr<ITickProvider> tickProvider, std::shared_ptr<IDateProvider> timeProvider)
        : TimeoutModuleBase(std::move(tickProvider), std::move(timeProvider)) {}
    using TimeoutModuleBase::UpdateTime;
};

}  // namespace lumo
