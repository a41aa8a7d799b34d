#include "statistics/SessionWatcher.h"

#include <charconv>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/platform/Console.h"
#include "engine/platform/PreferenceStore.h"
#include "framework/utils/DateTimeExtensions.h"

namespace bexmoor {

namespace {

using lumo::DateTimeExtensions;

engine::DateTime Now() { return engine::Clock::Current().UtcNow(); }
std::string UnixText(const engine::DateTime& t) { return std::to_string(DateTimeExtensions::ToUnixTimestamp(t)); }

// The time stored under `key` as Unix seconds, or nothing (logged when the text is unreadable).
std::optional<engine::DateTime> ReadTime(engine::PreferenceStore& prefs, const char* key) {
    auto text = prefs.TryGetString(key);
    if (!text) return std::nullopt;
    std::int64_t seconds = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (error == std::errc() && end == text->data() + text->size()) {
        try {
            return DateTimeExtensions::FromUnixTimestamp(seconds);
        } catch (const std::exception&) {
        }
    }
    engine::Console::Global().LogWarning(std::string("The stored time \"") + key +
                                         "\" is unreadable and is ignored: " + *text);
    return std::nullopt;
}

}  // namespace

void SessionWatcher::Init(SendPrevSessionEnd sendPrevSessionEnd, SendNewSessionStart sendNewSessionStart) {
    _sendPrevSessionEnd = std::move(sendPrevSessionEnd);
    _sendNewSessionStart = std::move(sendNewSessionStart);
    auto now = Now();
    if (_prefs.HasKey(SessionIdKey)) {
        _sessionId = _prefs.GetInt(SessionIdKey);
    } else {
        _sessionId = 0;
        _prefs.SetInt(SessionIdKey, 0);
        _prefs.SetString(LastVisitStartedKey, UnixText(now));
        _prefs.Save();
    }
    if (auto paused = ReadTime(_prefs, LastPausedKey)) {
        _lastVisit = *paused;
    } else {
        _lastVisit = now;
    }
    if (_prefs.HasKey(LastPausedKey)) {
        _prefs.DeleteKey(LastPausedKey);
        _prefs.Save();
    }
    _lastPausedTime = now;
    IncrementSession();
}

void SessionWatcher::IncrementSession() {
    auto started = ReadTime(_prefs, LastVisitStartedKey).value_or(_lastVisit);
    auto duration = static_cast<std::int64_t>((_lastVisit - started).Ticks / engine::TimeSpan::TicksPerSecond);
    if (duration < 0) {
        engine::Console::Global().LogWarning(
            "The session " + std::to_string(_sessionId) + " ended " + std::to_string(-duration) +
            " s before it started (the clock was set back); its duration is sent as 0");
        duration = 0;
    }
    if (_sendPrevSessionEnd) _sendPrevSessionEnd(_lastVisit, duration);

    _sessionStartTime = Now();
    _prefs.SetString(LastVisitStartedKey, UnixText(_sessionStartTime));
    _sessionId = _prefs.GetInt(SessionIdKey) + 1;
    _prefs.SetInt(SessionIdKey, _sessionId);
    _prefs.Save();
    if (_sendNewSessionStart) _sendNewSessionStart();
}

void SessionWatcher::Pause() {
    _lastPausedTime = Now();
    _prefs.SetString(LastPausedKey, UnixText(_lastPausedTime));
    // Committed at once: a game in the background is the one the system kills, and the next
    // start needs this time to end the session where it really ended.
    _prefs.Save();
}

void SessionWatcher::Resume() {
    if (_prefs.HasKey(LastPausedKey)) {
        _prefs.DeleteKey(LastPausedKey);
        _prefs.Save();
    }
    if ((Now() - _lastPausedTime).TotalSeconds() > SessionTimeoutSeconds) {
        _lastVisit = _lastPausedTime;
        IncrementSession();
    }
}

}  // namespace bexmoor
