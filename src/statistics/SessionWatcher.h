#pragma once
// SessionWatcher: counts the player's sessions on the device. A session begins at every cold
// start and whenever the game returns from the background after more than 90 seconds; each new
// session first reports the end of the previous one. The numbers and times survive restarts in
// the preference store. The background mark ("LastPaused") lives only while the game is in the
// background: a return clears it, so a later crash cannot end a session at a stale time. A
// duration is never negative: when the clock went back it is reported as 0, with a warning.
#include <cstdint>
#include <functional>

#include "engine/core/DateTime.h"

namespace engine {
class PreferenceStore;
}

namespace bexmoor {

class SessionWatcher {
public:
    static constexpr const char* SessionIdKey = "SessionIdKey";
    static constexpr const char* LastVisitStartedKey = "LastVisitStarted";
    static constexpr const char* LastPausedKey = "LastPaused";
    // A return from the background after longer than this starts a new session.
    static constexpr double SessionTimeoutSeconds = 90.0;

    using SendPrevSessionEnd = std::function<void(engine::DateTime endTime, std::int64_t durationSeconds)>;
    using SendNewSessionStart = std::function<void()>;

    explicit SessionWatcher(engine::PreferenceStore& prefs) : _prefs(prefs) {}

    // Reads the stored session, then ends the previous one and starts the next (both callbacks run).
    void Init(SendPrevSessionEnd sendPrevSessionEnd, SendNewSessionStart sendNewSessionStart);
    // Going to the background: remembers (and stores) the time.
    void Pause();
    // Back from the background: a new session after more than 90 seconds away.
    void Resume();

    std::int64_t SessionId() const { return _sessionId; }
    // The end of the previous visit.
    engine::DateTime LastVisit() const { return _lastVisit; }
    engine::DateTime SessionStartTime() const { return _sessionStartTime; }

private:
    void IncrementSession();

    engine::PreferenceStore& _prefs;
    std::int64_t _sessionId = 0;
    engine::DateTime _lastVisit;
    engine::DateTime _sessionStartTime;
    engine::DateTime _lastPausedTime;
    SendPrevSessionEnd _sendPrevSessionEnd;
    SendNewSessionStart _sendNewSessionStart;
};

}  // namespace bexmoor
