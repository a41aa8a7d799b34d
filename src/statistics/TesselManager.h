#pragma once
// TesselManager: the game's remote error log — a scene component kept across scene loads that
// owns a version-2 client for the production endpoint and forwards every error, warning and
// exception entry of the engine console to it, with the player's "uid".
//
// The bridge is bounded whatever the service does: each send has a time-out, at most a few run at
// once and a few more wait (the rest are dropped and counted), and an entry repeated within a
// short window goes out once, followed at the window's end by one record with the count. Once the
// service keeps up again, one record tells it how many were dropped.
//
//   auto* tessel = engine.CreateGameObject("TesselManager")->AddComponent<bexmoor::TesselManager>();
//   tessel->Init();      // needs engine::PlatformServices and an engine::WebRequestSystem
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/http/RequestCountLimiter.h"
#include "framework/remotelog/ITesselManager.h"
#include "framework/remotelog/RepeatedLogFilter.h"

namespace bexmoor {

class TesselManager : public engine::Component {
public:
    struct Bounds {
        int SendTimeoutSeconds = 10;            // each send, connection and answer included
        std::uint32_t MaxInFlight = 4;          // sends on the wire at once
        std::size_t MaxQueued = 16;             // sends waiting for a free slot; more are dropped
        double RepeatWindowSeconds = 5;         // equal entries within this time go out once
        std::size_t MaxAnswerBytes = 64 << 10;  // the service answers a word or two
    };

    // Keeps the object across loads, builds the client and starts forwarding console entries.
    // A second call throws InvalidOperationException.
    void Init();
    void Init(const Bounds& bounds);

    // The client in use (null before Init).
    const std::shared_ptr<lumo::ITesselManager>& Tessel() const { return _tessel; }
    // The fields sent with every forwarded entry: {"uid": user id}.
    const lumo::TesselFields& ExtraFields() const { return *_extraFields; }

    // Sends on the wire, waiting for a slot, and dropped because too many waited.
    std::size_t InFlightCount() const;
    std::size_t QueuedCount() const;
    std::size_t DroppedCount() const;
    // Repeated entries held back so far (their count went out in a summary record).
    std::size_t HeldBackCount() const;

protected:
    // Sends the summaries of repeat windows that have closed, and the count of dropped records
    // once nothing waits any more.
    void Update() override;
    void OnDestroy() override;

private:
    using Limiter = lumo::RequestCountLimiter<lumo::HttpRequestPtr, lumo::HttpResponsePtr>;
    std::shared_ptr<lumo::EngineHttpConnection> _httpSender;
    std::shared_ptr<Limiter> _limiter;
    std::shared_ptr<lumo::RepeatedLogFilter> _repeats;
    std::size_t _reportedDrops = 0;
    std::shared_ptr<lumo::ITesselManager> _tessel;
    std::shared_ptr<const lumo::TesselFields> _extraFields = std::make_shared<lumo::TesselFields>();
    engine::SubscriptionId _consoleSubscription = 0;
};

}  // namespace bexmoor
