#pragma once
// TankSkin: paints a tank in the player's equipped skin. It sits on the tank's root and paints
// the children named "Hull", "Turret", "Gun" (or "Barrel") and the two tracks ("TrackLeft",
// "TrackRight") with the skin's look, at start and again the moment another skin is equipped
// (the skins model's SkinChangedEvent), so the level's tank, the lobby's and the shop's preview all
// follow the shop. Track materials keep their own objects (the tread animation moves them); only
// their colour changes.
//
//   tankRoot.AddComponent<bexmoor::TankSkin>();      // follows the scene's PlayerModelService
//   tankSkin->Apply("gift_neon");                    // or paints one skin directly
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace bexmoor {

class PlayerModelService;

class TankSkin : public engine::Component {
public:
    static constexpr const char* HullName = "Hull";
    static constexpr const char* TurretName = "Turret";

    // Paints the tank in `skinId`'s look (the default look for an unknown id).
    void Apply(const std::string& skinId);
    // The skin painted last ("" before any).
    const std::string& SkinId() const { return _skinId; }

    void Start() override;
    // Stops following the skins model (so level after level leaves no listeners behind).
    void OnDestroy() override;

private:
    std::string _skinId;
    engine::Ref<PlayerModelService> _players;
    engine::SubscriptionId _subscription = 0;
};

}  // namespace bexmoor
