#include "framework/http/internal/TimeoutModule.h"

#include "engine/core/Exceptions.h"

namespace lumo {

TimeoutModuleBase::TimeoutModuleBase(std::shared_ptr<ITickProvider> tickProvider,
                                     std::shared_ptr<IDateProvider> timeProvider)
    : _tickProvider(std::move(tickProvider)), _timeProvider(std::move(timeProvider)) {
    if (!_tickProvider) throw engine::ArgumentNullException("tickProvider");
    if (!_timeProvider) throw engine::ArgumentNullException("timeProvider");
}

TimeoutModuleBase::~TimeoutModuleBase() {
    // The tick handler refers to this module: it must not survive it.
    if (_tickSubscription) _tickProvider->OnTick().Unsubscribe(_tickSubscription);
}

// Polling can itself expire the module and raise OnTimeout inside this call, without waiting for a
// tick.
bool TimeoutModuleBase::TimeoutReached() {
    if (_active) Check();
    return _timeoutRiched;
}

void TimeoutModuleBase::Start() {
    if (_active) throw engine::InvalidOperationException("TimeoutModule double start attempt");
    _active = true;
    _timeoutRiched = false;
    _lastDateTime = _timeProvider->GetCurrentTime();
    StartInternal();
    _tickSubscription = _tickProvider->OnTick().Subscribe([this] { Check(); });
}

void TimeoutModuleBase::Stop() {
    if (!_active) return;
    _active = false;
    _tickProvider->OnTick().Unsubscribe(_tickSubscription);
    _tickSubscription = 0;
    StopInternal();
}

void TimeoutModuleBase::Reset() {
    if (_active) Stop();
    _timeoutRiched = false;
}

void TimeoutModuleBase::UpdateTime() {
    if (!_active) throw engine::InvalidOperationException("Try to update TimeoutModule in passive state");
    _lastDateTime = _timeProvider->GetCurrentTime();
}

void TimeoutModuleBase::Check() {
    if (!_active) return;
    auto elapsed = static_cast<std::int64_t>((_timeProvider->GetCurrentTime() - _lastDateTime).TotalMilliseconds());
    // With a limit of 500, 499 elapsed returns here and 500 fires.
    if (elapsed < static_cast<std::int64_t>(_timeout)) return;
    // Stop and the flag come before Raise so that a handler may call Start again: the module is
    // already inactive, and the flag Start clears is not set afterwards.
    Stop();
    _timeoutRiched = true;
    _onTimeout.Raise();
}

}  // namespace lumo
