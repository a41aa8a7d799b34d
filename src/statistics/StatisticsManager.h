#pragma once
// StatisticsManager: the game's statistics — registration on the first start, session start and
// end for every session, and level progression — sent through a StatsEventSender with the
// offline queue. A scene component kept across scene loads, created once by the bootstrap right
// after the TesselManager:
//
//   auto* stats = engine.CreateGameObject("StatisticsManager")->AddComponent<bexmoor::StatisticsManager>();
//   stats->Init(*tesselManager);   // needs engine::PlatformServices and an engine::WebRequestSystem
//
// Going to the background and back (the engine's pause notification) drives the session watcher.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "statistics/CustomTimeZone.h"
#include "statistics/SessionWatcher.h"
#include "statistics/StatsEventSender.h"

namespace bexmoor {

class TesselManager;

class StatisticsManager : public engine::Component {
public:
    static constexpr const char* RegDateKey = "RegDateKey";

    enum class UserProgressionReason : std::int32_t { started = 0, won = 1, lost = 2, restart = 3 };
    // "started", "won", "lost", "restart".
    static const char* ReasonName(UserProgressionReason reason);

    // Keeps the object across loads, builds the sender with the eight common-parameter hooks,
    // reads or writes the registration date, starts the session watcher (session end, then
    // session start) and, on a first start, sends the registration. The tessel manager must be
    // initialised; a second call throws InvalidOperationException.
    void Init(TesselManager& tesselManager);
    // The same with the statistics connection's settings (tests use a short time-out).
    void Init(TesselManager& tesselManager, lumo::HttpSettings httpSettings);

    void SendRegistration();
    void SendSessionStart();
    // `sessionEndTime` is not part of the event.
    void SendSessionEnd(const engine::DateTime& sessionEndTime, std::int64_t prevSessionDuration);
    // Validation errors (e.g. a weight above 65535) reach the caller.
    void SendUserProgression(std::int32_t playingLevelIdx, const std::string& playingLevelName,
                             UserProgressionReason reason, std::int32_t totalPlayedLevelsCompleted, std::int32_t weight,
                             std::int64_t travelTime);

    engine::DateTime RegDate() const { return _regDate; }
    const CustomTimeZone& MoscowTimeZone() const { return _moscowTimeZone; }
    StatsEventSender& EventsSender() { return *_eventsSender; }
    SessionWatcher& Watcher() { return *_sessionWatcher; }

    // Reported with every event; the game leaves it at 0.
    std::int32_t LastPlayedLevelId = 0;

protected:
    void OnApplicationPause(bool paused) override;

private:
    void Send(std::shared_ptr<lumo::ValidatedAnalyticsEvent> analyticsEvent);

    std::unique_ptr<StatsEventSender> _eventsSender;
    std::unique_ptr<SessionWatcher> _sessionWatcher;
    engine::DateTime _regDate;
    CustomTimeZone _moscowTimeZone;
    std::shared_ptr<lumo::ITesselManager> _tesselManager;
};

}  // namespace bexmoor
