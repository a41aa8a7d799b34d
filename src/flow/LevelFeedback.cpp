/*
 * Turns each broken item into sound, vibration, particles, camera shake, a combo label and coins
 * flying to the counter, and runs the tank's engine hum. Attach hooks a level's items to OnBreak,
 * which starts the effects; Update then ages the combo label and tunes the hum, while LateUpdate
 * moves the camera by the current shake. Shake and label run on unscaled time, so slow motion does
 * not stretch them. OnDestroy takes back what lives outside the level: the camera offset, the hum
 * voice and the label.
 */
#include "flow/internal/LevelFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/haptics/Haptics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/BreakFeel.h"
#include "level/Item.h"
#include "level/LevelLogic.h"
#include "level/LevelPrefabs.h"
#include "level/Tank.h"
#include "progress/GameSettingsModel.h"
#include "progress/PlayerModelService.h"
#include "ui/CoinPop.h"
#include "ui/CoinsCounterUI.h"
#include "ui/FlyingCoin.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"

namespace bexmoor {

namespace {

void Buzz(engine::Engine& engine, engine::HapticPulse pulse) {
    if (auto* haptics = engine::Haptics::Find(engine)) haptics->Pulse(pulse);
}

engine::VoiceHandle Sound(engine::Engine& engine, const std::string& name, float volume, float variation,
                          float pitch = 1.f) {
    if (auto* audio = engine::AudioSystem::Find(engine)) return audio->PlaySound(name, volume, variation, pitch);
    return {};
}

}  // namespace

// Reuses a feedback component already on the level's root. Meant for one call per level copy,
// because each call subscribes to the items and starts a hum loop.
LevelFeedback* LevelFeedback::Attach(LevelLogic& level, CoinsCounterUI* counter) {
    engine::GameObject& root = level.GetGameObject();
    auto* feedback = root.GetComponent<LevelFeedback>();
    if (!feedback) feedback = root.AddComponent<LevelFeedback>();
    feedback->_level = &level;
    feedback->_counter = counter;
    feedback->_tank = root.GetComponentInChildren<Tank>(true);
    feedback->_dust = LevelPrefabs::Dust();
    feedback->_debris = LevelPrefabs::Debris();
    // Shared rather than a plain member, because the landing callbacks of coins in flight hold it
    // too and may run after this component is gone.
    feedback->_flightCounter = std::make_shared<int>(0);
    // The handlers hold a Ref, not the raw pointer, so an item that breaks after this component is
    // destroyed does nothing here.
    engine::Ref<LevelFeedback> self(feedback);
    for (Item* item : root.GetComponentsInChildren<Item>(true))
        item->Break.Subscribe([self](Item& broken) {
            if (auto* f = self.Get()) f->OnBreak(broken);
        });
    if (auto* audio = engine::AudioSystem::Find(level.GetEngine()); audio && feedback->_tank)
        feedback->_hum = audio->PlayLoop(HumSound, 0.35f, HumPitch(0.f));
    return feedback;
}

// Needs no level, only the engine. One to three stars pick star_1 to star_3, a higher count plays
// star_3, and zero or less stays silent.
void LevelFeedback::PlayStars(engine::Engine& engine, int stars) {
    if (stars <= 0) return;
    Sound(engine, "star_" + std::to_string(std::min(stars, 3)), 0.9f, 0.f);
    Buzz(engine, stars >= 3 ? engine::HapticPulse::Heavy : engine::HapticPulse::Medium);
}

// Speed counts without its sign, so reversing hums like driving forward. The pitch is 0.7 at rest,
// 1.14 at speed 2 and 1.58 from speed 4 up; a speed that is not finite counts as rest, so the
// voice never gets an invalid pitch.
float LevelFeedback::HumPitch(float treadSpeed) {
    const float speed = std::isfinite(treadSpeed) ? std::clamp(std::abs(treadSpeed), 0.f, 4.f) : 0.f;
    return 0.7f + 0.22f * speed;
}

int LevelFeedback::CoinsInFlight() const { return _flightCounter ? *_flightCounter : 0; }

// Sound, vibration, dust, chips and shake come first and need no HUD. The coin effects come last,
// as they need both the overlay and a camera and are skipped without them.
void LevelFeedback::OnBreak(Item& item) {
    engine::Engine& engine = GetEngine();
    const auto* feel = item.GetComponent<BreakFeel>();
    const BreakFeel plain;
    // An item without a BreakFeel uses the defaults of a freshly made one.
    const BreakFeel& how = feel ? *feel : plain;
    LevelLogic* level = _level.Get();
    // The level counted the break first (it subscribed at Init): its streak and pay are this one's.
    const int streak = level ? std::max(1, level->LastBreakStreak()) : 1;
    // Without a level the break counts as a single one at the base pay.
    const int coins = level ? level->LastBreakCoins() : LevelLogic::CoinsPerBreak;
    Sound(engine, how.Sound, 0.9f, 0.12f);
    Buzz(engine, how.Pulse);
    const glm::vec3 at = item.GetTransform().Position();
    engine::GameObject* puff = _dust.Instantiate(&GetTransform(), at, glm::quat(1, 0, 0, 0));
    engine.Destroy(puff, PuffSeconds);
    if (how.DebrisCount > 0) {
        engine::GameObject* chips =
            _debris.Instantiate(&GetTransform(), at + glm::vec3(0.f, 0.4f, 0.f), glm::quat(1, 0, 0, 0));
        if (auto* effect = chips->GetComponent<engine::ParticleEffect>()) {
            effect->Seed(_random.Range(0, 1 << 30));
            effect->StartColor = how.DebrisColor.WithAlpha(1.f);
            effect->EndColor = how.DebrisColor.WithAlpha(0.f);
            // Each step of the streak adds 3 chips, up to 4 steps: an item with 10 chips throws 16
            // at streak 3, and never more than 22.
            effect->Emit(how.DebrisCount + 3 * std::min(streak - 1, 4));
        }
        engine.Destroy(chips, PuffSeconds);
    }
    // The shake grows with the same cap, so a streak of 5 and a longer one shake alike.
    Shake(ShakeStrength * how.Shake * (1.f + ComboShakeStep * float(std::min(streak - 1, 4))));
    if (streak >= 2) {
        ++_combosPlayed;
        // The combo sound climbs with the streak: pitch 1 at streak 2, 1.16 at streak 4, and 1.48
        // from streak 8 on.
        Sound(engine, ComboSound, 0.8f, 0.f, 1.f + 0.08f * float(std::min(streak - 2, 6)));
        Buzz(engine, engine::HapticPulse::Heavy);
        ShowCombo(streak);
    }
    engine::RectTransform* overlay = OverlayRoot();
    engine::Camera* camera = engine::Camera::Main(engine);
    if (!overlay || !camera) return;
    const glm::vec3 top = camera->WorldToScreenPoint(at + glm::vec3(0.f, 1.2f, 0.f));
    // A point behind the camera still projects to some screen position, so depth is checked first.
    // The last argument marks a break that paid more than the base.
    if (top.z > 0.f) CoinPop::Launch(*overlay, glm::vec2(top), coins, coins > LevelLogic::CoinsPerBreak);
    FlyCoins(at + glm::vec3(0.f, 0.6f, 0.f), *overlay);
}

void LevelFeedback::Shake(float power) {
    // Written as a negation so that a NaN power is turned away along with zero and below.
    if (!(power > 0.f)) return;
    LevelLogic* level = _level.Get();
    const PlayerModelService* players = level ? level->PlayerModels() : nullptr;
    if (players && players->GameSettingsModel && !players->GameSettingsModel->ShakeEnabled) return;
    // A new shake never weakens one still running.
    const float running = _shakeLeft > 0.f ? _shakePower * (_shakeLeft / ShakeSeconds) : 0.f;
    // The running shake is measured at its present, faded strength. Halfway through a shake of 0.4
    // it is 0.2, so a new one of 0.3 takes over, while one of 0.1 keeps 0.2. In both cases the
    // full duration starts again.
    _shakePower = std::max(running, power);
    _shakeLeft = ShakeSeconds;
}

// The label is made on the first combo and reused later; a new combo rewrites its text and
// restarts its time on screen.
void LevelFeedback::ShowCombo(int streak) {
    engine::RectTransform* overlay = OverlayRoot();
    if (!overlay) return;
    engine::GameObject* label = _comboLabel.Get();
    if (!label) {
        // Just below the HUD band, in the middle of the play field's top: the eye is on the play.
        CoinsCounterUI* counter = _counter.Get();
        // The label hangs beside the coin counter, under the counter's parent, not under the
        // level. That is why OnDestroy has to destroy it.
        engine::Transform* safe = counter ? counter->GetTransform().Parent() : nullptr;
        if (!safe) return;
        UiKit kit(UiSprites::Of(GetEngine()));
        engine::Text* text = kit.FittedLabel(*safe, "Combo", "", 88.f, palette::Gold, {900, 130}, {0, 480},
                                             engine::TextAnchor::MiddleCenter, {0.5f, 0.f});
        label = &text->GetGameObject();
        _comboLabel = label;
    }
    if (auto* text = label->GetComponent<engine::Text>()) text->SetText("COMBO x" + std::to_string(streak));
    label->SetActive(true);
    _comboShown = streak;
    _comboShownLeft = ComboShownSeconds;
}

// Returns null when the counter is gone, hidden or outside a canvas; callers then skip their
// overlay effects.
engine::RectTransform* LevelFeedback::OverlayRoot() const {
    CoinsCounterUI* counter = _counter.Get();
    if (!counter || !counter->GetGameObject().ActiveInHierarchy()) return nullptr;
    auto* canvas = counter->GetComponentInParent<engine::Canvas>();
    if (!canvas) return nullptr;
    while (auto* parent = canvas->GetGameObject().Parent()) {  // the root canvas draws last-added on top
        auto* above = parent->GetComponentInParent<engine::Canvas>();
        if (!above) break;
        canvas = above;
    }
    return &canvas->GetRectTransform();
}

void LevelFeedback::FlyCoins(glm::vec3 world, engine::RectTransform& overlay) {
    CoinsCounterUI* counter = _counter.Get();
    engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!counter || !camera) return;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    if (!(screen.z > 0.f)) return;  // behind the camera
    auto* target = dynamic_cast<engine::RectTransform*>(&counter->GetTransform());
    if (!target) return;
    auto sprite = UiSprites::Of(GetEngine()).Get("coin");
    std::shared_ptr<int> inFlight = _flightCounter;
    // The callback takes the engine and the shared count instead of this component, since the
    // coins fly on the overlay and can land after the level is torn down.
    engine::Engine* engine = &GetEngine();
    for (int i = 0; i < CoinsFlownPerBreak; ++i) {
        ++*inFlight;
        // The coins start in a small zigzag around the break: the first three at x -14, 0 and 14
        // with y 0, 10 and 0. They leave 0.07 s apart.
        const glm::vec2 from = glm::vec2(screen) + glm::vec2(float(i) * 14.f - 14.f, float(i % 2) * 10.f);
        const bool first = i == 0;  // one light buzz per break's coins, not one per coin
        FlyingCoin::Launch(overlay, sprite, from, *target, 0.07f * float(i), [engine, inFlight, first] {
            --*inFlight;
            Sound(*engine, CoinSound, 0.55f, 0.08f);
            if (first) Buzz(*engine, engine::HapticPulse::Short);
        });
    }
}

void LevelFeedback::Update() {
    LevelLogic* level = _level.Get();
    if (!level) return;
    const bool slow = level->IsSlowMo();
    // Sounds once on entering slow motion, not on each frame of it.
    if (slow && !_wasSlowMo) Sound(GetEngine(), SlowMoSound, 0.7f, 0.f);
    _wasSlowMo = slow;
    if (_comboShownLeft > 0.f) {
        _comboShownLeft -= GetEngine().GetTime().UnscaledDeltaTime();
        if (auto* label = _comboLabel.Get(); label && _comboShownLeft <= 0.f) label->SetActive(false);
    }
    // The time scale lowers the hum's pitch, but by no more than a factor of 0.3, so the pitch
    // stays above zero even when time stands still.
    if (auto* audio = engine::AudioSystem::Find(GetEngine()); audio && _hum.IsValid()) {
        const Tank* tank = _tank.Get();
        const float speed = tank ? tank->Speed() : 0.f;
        // Slow motion slows the engine down with everything else.
        audio->SetVoicePitch(_hum, HumPitch(speed) * std::max(0.3f, GetEngine().GetTime().TimeScale()));
        // The volume runs from 0.25 at rest to 0.35 at speed 1 and stays there for faster driving.
        audio->SetVoiceVolume(_hum, 0.25f + 0.1f * std::min(1.f, std::abs(speed)));
    }
}

void LevelFeedback::LateUpdate() {
    engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return;
    engine::Transform& t = camera->GetTransform();
    // Take back last frame's offset unless the camera rig has placed the camera anew since.
    glm::vec3 base = t.Position();
    // A camera still where this method left it carries the last offset, which must come off or the
    // offsets would add up frame by frame. A camera found elsewhere was placed afresh and has no
    // offset to remove.
    if (glm::length(_shakeApplied) > 0.f && glm::length(base - _cameraLeftAt) < 1e-5f) base -= _shakeApplied;
    _shakeApplied = glm::vec3(0.f);
    if (_shakeLeft > 0.f) {
        _shakeLeft = std::max(0.f, _shakeLeft - GetEngine().GetTime().UnscaledDeltaTime());
        // The strength fades in a straight line to zero over ShakeSeconds. On the frame the time
        // runs out the offset is zero, which returns the camera to its base.
        const float strength = _shakePower * (_shakeLeft / ShakeSeconds);
        // Across the picture (the camera's right and up), so all of it shows on the screen.
        _shakeApplied = (t.Right() * _random.Range(-1.f, 1.f) + t.Up() * _random.Range(-1.f, 1.f)) * strength;
    }
    t.SetPosition(base + _shakeApplied);
    // Remembered so the next frame, or OnDestroy, can tell whether something else has moved the
    // camera since.
    _cameraLeftAt = t.Position();
}

void LevelFeedback::OnDestroy() {
    // A shake cut short leaves the camera where the rig put it.
    if (engine::Camera* camera = engine::Camera::Main(GetEngine());
        camera && glm::length(camera->GetTransform().Position() - _cameraLeftAt) < 1e-5f)
        camera->GetTransform().SetPosition(_cameraLeftAt - _shakeApplied);
    // The loop has no end of its own, so it must be stopped here or the hum would outlast the
    // level.
    if (auto* audio = engine::AudioSystem::Find(GetEngine()); audio && _hum.IsValid()) audio->StopVoice(_hum);
    _hum = {};
    if (auto* label = _comboLabel.Get()) GetEngine().Destroy(label);
}

}  // namespace bexmoor
