#include "statistics/StatisticsManager.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "framework/utils/DateTimeExtensions.h"
#include "statistics/TesselManager.h"

namespace bexmoor {

namespace {

using lumo::DateTimeExtensions;
using lumo::ValidatedAnalyticsEvent;

// A hook that fills validated events only (queue replays are raw and keep what they carry), and
// does nothing once the manager is gone.
lumo::CommonEventParameterHook ValidatedHook(engine::Ref<StatisticsManager> owner,
                                             std::function<void(StatisticsManager&, ValidatedAnalyticsEvent&)> fill) {
    return [owner, fill](lumo::IAnalyticsEvent& e) {
        auto* validated = dynamic_cast<ValidatedAnalyticsEvent*>(&e);
        auto* manager = owner.Get();
        if (validated && manager) fill(*manager, *validated);
    };
}

}  // namespace

const char* StatisticsManager::ReasonName(UserProgressionReason reason) {
    switch (reason) {
        case UserProgressionReason::started:
            return "started";
        case UserProgressionReason::won:
            return "won";
        case UserProgressionReason::lost:
            return "lost";
        case UserProgressionReason::restart:
            return "restart";
    }
    return "unknown";
}

void StatisticsManager::Init(TesselManager& tesselManager) {
    Init(tesselManager, lumo::HttpSettings(StatsEventSender::DefaultRequestTimeout));
}

void StatisticsManager::Init(TesselManager& tesselManager, lumo::HttpSettings httpSettings) {
    if (_eventsSender)
        throw engine::InvalidOperationException("StatisticsManager.Init was already called; call it once.");
    if (!tesselManager.Tessel())
        throw engine::InvalidOperationException(
            "StatisticsManager.Init needs an initialised TesselManager: call its Init first.");
    GetEngine().DontDestroyOnLoad(GetGameObject());
    _tesselManager = tesselManager.Tessel();
    _moscowTimeZone =
        CustomTimeZone{"Moscow Time", engine::TimeSpan(0, 3, 0, 0), "(UTC+03:00) Moscow Time", "Moscow Time"};
    auto& platform = engine::PlatformServices::Of(GetEngine());
    std::string deviceId = platform.App().DeviceUniqueIdentifier();

    engine::Ref<StatisticsManager> self(this);
    std::vector<lumo::CommonEventParameterHook> hooks = {
        ValidatedHook(self, [deviceId](StatisticsManager&, ValidatedAnalyticsEvent& e) { e.SetUid(deviceId); }),
        ValidatedHook(self,
                      [](StatisticsManager&, ValidatedAnalyticsEvent& e) {
                          e.AddStringParameter("advertising_id", "empty", lumo::StringPostfixTypeLimit::String);
                      }),
        ValidatedHook(self,
                      [](StatisticsManager&, ValidatedAnalyticsEvent& e) {
                          e.AddStringParameter("payer", "0", lumo::StringPostfixTypeLimit::Pd8);
                      }),
        ValidatedHook(self,
                      [](StatisticsManager&, ValidatedAnalyticsEvent& e) {
                          e.AddMoneyParameter("cash_paid", 0,
                                              lumo::AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_1);
                      }),
        ValidatedHook(self, [](StatisticsManager& m, ValidatedAnalyticsEvent& e) { e.SetRegDate(m._regDate); }),
        ValidatedHook(self,
                      [](StatisticsManager& m, ValidatedAnalyticsEvent& e) {
                          e.SetVisits(m._sessionWatcher ? m._sessionWatcher->SessionId() : 0);
                      }),
        ValidatedHook(self,
                      [](StatisticsManager& m, ValidatedAnalyticsEvent& e) {
                          e.AddStringParameter("last_played_level_name", std::to_string(m.LastPlayedLevelId),
                                               lumo::StringPostfixTypeLimit::Pd16);
                      }),
        ValidatedHook(self,
                      [](StatisticsManager& m, ValidatedAnalyticsEvent& e) {
                          e.AddLongParameter("last_played_level_id", m.LastPlayedLevelId,
                                             lumo::LongPostfixTypeLimit::ui32);
                      }),
    };
    _eventsSender = std::make_unique<StatsEventSender>(std::move(hooks), _tesselManager, platform, httpSettings);

    auto& prefs = platform.Prefs();
    // The registration's mark is set when the server acknowledges it; until then the queued
    // registration stands for it (and is replayed, not sent again).
    _eventsSender->SetAcknowledgedHandler([self, &prefs](const StatEntry& entry) {
        const std::string* type = entry.Find(lumo::AnalyticsConstants::TypeKey);
        if (!type || *type != "registration" || prefs.HasKey(RegDateKey)) return;
        const std::string* regdate = entry.Find(lumo::AnalyticsConstants::RegdateKey);
        auto* m = self.Get();
        std::string value = regdate ? *regdate
                            : m     ? std::to_string(DateTimeExtensions::ToUnixTimestamp(m->_regDate))
                                    : std::string();
        if (value.empty()) return;
        prefs.SetString(RegDateKey, value);
        prefs.Save();
    });
    bool isNewPlayer = !prefs.HasKey(RegDateKey);
    std::optional<engine::DateTime> stored;
    bool awaitingAcknowledgement = false;
    if (isNewPlayer) {
        for (const auto& row : _eventsSender->Queue().All()) {
            const std::string* type = row.Entry.Find(lumo::AnalyticsConstants::TypeKey);
            if (!type || *type != "registration") continue;
            awaitingAcknowledgement = true;
            const std::string* regdate = row.Entry.Find(lumo::AnalyticsConstants::RegdateKey);
            std::int64_t seconds = 0;
            if (regdate &&
                std::from_chars(regdate->data(), regdate->data() + regdate->size(), seconds).ec == std::errc()) {
                try {
                    stored = DateTimeExtensions::FromUnixTimestamp(seconds);
                } catch (const std::exception&) {
                }
            }
        }
    } else {
        auto text = prefs.GetString(RegDateKey);
        try {
            stored = DateTimeExtensions::FromUnixTimestamp(static_cast<std::int64_t>(std::stoll(text)));
        } catch (const std::exception&) {
            // Reset below; the player stays registered, so no second registration is sent.
            engine::Console::Global().LogWarning("The stored registration date is unreadable and is reset: " + text);
        }
    }
    if (stored) {
        _regDate = *stored;
    } else {
        _regDate = engine::Clock::Current().UtcNow();
        if (!isNewPlayer) {
            prefs.SetString(RegDateKey, std::to_string(DateTimeExtensions::ToUnixTimestamp(_regDate)));
            prefs.Save();
        }
    }
    if (awaitingAcknowledgement) isNewPlayer = false;

    _sessionWatcher = std::make_unique<SessionWatcher>(prefs);
    _sessionWatcher->Init(
        [self](const engine::DateTime& end, std::int64_t duration) {
            if (auto* m = self.Get()) m->SendSessionEnd(end, duration);
        },
        [self] {
            if (auto* m = self.Get()) m->SendSessionStart();
        });
    if (isNewPlayer) SendRegistration();
}

void StatisticsManager::Send(std::shared_ptr<ValidatedAnalyticsEvent> analyticsEvent) {
    if (!_eventsSender) {
        engine::Console::Global().LogError("StatisticsManager is not initialised: call Init before sending events.");
        return;
    }
    _eventsSender->SendEvent(std::move(analyticsEvent));
}

void StatisticsManager::SendRegistration() { Send(std::make_shared<ValidatedAnalyticsEvent>("registration")); }

void StatisticsManager::SendSessionStart() {
    auto e = std::make_shared<ValidatedAnalyticsEvent>("session_start");
    try {
        e->AddDateParameter("last_visit", _sessionWatcher->LastVisit(), lumo::DateTimePostfixTypeLimit::DateTime);
        e->AddLongParameter("session_id", _sessionWatcher->SessionId(), lumo::LongPostfixTypeLimit::ui64);
    } catch (const std::exception& error) {
        engine::Console::Global().LogError(error.what());
        return;
    }
    Send(e);
}

void StatisticsManager::SendSessionEnd(const engine::DateTime&, std::int64_t prevSessionDuration) {
    auto e = std::make_shared<ValidatedAnalyticsEvent>("session_end");
    try {
        e->AddLongParameter("session_id", _sessionWatcher->SessionId(), lumo::LongPostfixTypeLimit::ui64);
        e->AddLongParameter("session_duration", prevSessionDuration, lumo::LongPostfixTypeLimit::ui64);
    } catch (const std::exception& error) {
        engine::Console::Global().LogError(error.what());
        return;
    }
    Send(e);
}

void StatisticsManager::SendUserProgression(std::int32_t playingLevelIdx, const std::string& playingLevelName,
                                            UserProgressionReason reason, std::int32_t totalPlayedLevelsCompleted,
                                            std::int32_t weight, std::int64_t travelTime) {
    engine::Console::Global().Log(
        fmt::format("{0} playingLevelId: {1} name {2}", ReasonName(reason), playingLevelIdx, playingLevelName));
    if (!_sessionWatcher)
        throw engine::InvalidOperationException("StatisticsManager is not initialised: call Init first.");
    auto e = std::make_shared<ValidatedAnalyticsEvent>("user_progression");
    e->AddLongParameter("session_id", _sessionWatcher->SessionId(), lumo::LongPostfixTypeLimit::ui64);
    e->AddDateParameter("last_visit", _sessionWatcher->LastVisit(), lumo::DateTimePostfixTypeLimit::DateTime);
    e->AddStringParameter("reason", ReasonName(reason), lumo::StringPostfixTypeLimit::Td16);
    e->AddLongParameter("total_playing_levels_completed", static_cast<std::int64_t>(totalPlayedLevelsCompleted) + 1,
                        lumo::LongPostfixTypeLimit::ui32);
    e->AddIntParameter("weight", weight, lumo::IntPostfixTypeLimit::ui16);
    e->AddLongParameter("travel_time", travelTime, lumo::LongPostfixTypeLimit::ui32);
    Send(e);
}

void StatisticsManager::OnApplicationPause(bool paused) {
    if (!_sessionWatcher) return;
    if (paused)
        _sessionWatcher->Pause();
    else
        _sessionWatcher->Resume();
}

}  // namespace bexmoor
