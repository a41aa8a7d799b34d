#pragma once
// TesselManager: the game's remote error log — a scene component kept across scene loads that
// owns a version-2 client for the production endpoint and forwards every error, warning and
// exception entry of the engine console to it, with the player's "uid".
//
//   auto* tessel = engine.CreateGameObject("TesselManager")->AddComponent<bexmoor::TesselManager>();
//   tessel->Init();      // needs engine::PlatformServices and an engine::WebRequestSystem
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/remotelog/ITesselManager.h"

namespace bexmoor {

class TesselManager : public engine::Component {
public:
    // Keeps the object across loads, builds the client and starts forwarding console entries.
    // A second call throws InvalidOperationException.
    void Init();

    // The client in use (null before Init).
    const std::shared_ptr<lumo::ITesselManager>& Tessel() const { return _tessel; }
    // The fields sent with every forwarded entry: {"uid": user id}.
    const lumo::TesselFields& ExtraFields() const { return *_extraFields; }

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<lumo::EngineHttpConnection> _httpSender;
    std::shared_ptr<lumo::ITesselManager> _tessel;
    std::shared_ptr<const lumo::TesselFields> _extraFields = std::make_shared<lumo::TesselFields>();
    engine::SubscriptionId _consoleSubscription = 0;
};

}  // namespace bexmoor
