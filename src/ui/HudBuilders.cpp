// Builders of the game canvas and the always-visible parts: coin counter, keys row, frame counter.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/CoinsCounterUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/ThreeKeysTopUI.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/internal/CounterPunch.h"
#include "ui/internal/FPSCounter.h"
#include "ui/internal/SafeScreenHelper.h"
#include "ui/internal/UiParticleBurst.h"

namespace bexmoor {

namespace {

UiKit KitFor(engine::Transform& t) { return UiKit(UiSprites::Of(t.GetEngine())); }

}  // namespace

GameCanvas BuildGameCanvas(engine::Scene& scene, const std::string& name, int sortingOrder) {
    GameCanvas out;
    out.Canvas = engine::Canvas::Create(scene, name, sortingOrder);
    engine::GameObject& root = out.Canvas->GetGameObject();
    auto* scaler = root.AddComponent<engine::CanvasScaler>();
    scaler->ReferenceResolution = {1080.f, 1920.f};
    // The smaller of the width and height ratios: the whole 1080 x 1920 layout shows on every
    // shape - taller phones get room above and below, tablets and landscape windows at the sides.
    scaler->MatchMode = engine::ScreenMatchMode::Expand;
    out.SafeArea = KitFor(root.GetTransform()).Fill(root.GetTransform(), "SafeArea");
    out.Helper = root.AddComponent<SafeScreenHelper>();
    out.Helper->_safeAreaTransform = out.SafeArea;
    out.FrameCounter = BuildFPSCounter(*out.SafeArea);
    return out;
}

CoinsCounterUI* BuildCoinsCounterUI(engine::Transform& canvas) {
    UiKit kit = KitFor(canvas);
    // Wide enough for a ten-digit balance at a readable size; the label shrinks beyond that.
    engine::Image* pill = kit.Picture(canvas, "CoinsCounter", "panel_dark", {460, 120}, {-250, 100}, {1.f, 0.f});
    kit.Picture(pill->GetTransform(), "Coin", "coin", {110, 110}, {-175, 0});
    engine::Text* amount = kit.FittedLabel(pill->GetTransform(), "Amount", "0", 64, palette::Gold, {330, 100}, {45, 0},
                                           engine::TextAnchor::MiddleRight);
    auto* ui = pill->GetGameObject().AddComponent<CoinsCounterUI>();
    ui->_text = amount;
    pill->GetGameObject().AddComponent<CounterPunch>();  // swells when the balance changes
    pill->GetGameObject().SetActive(false);
    return ui;
}

ThreeKeysTopUI* BuildThreeKeysTopUI(engine::Transform& canvas) {
    UiKit kit = KitFor(canvas);
    engine::Image* row = kit.Picture(canvas, "KeysTop", "panel_dark", {420, 130}, {250, 100}, {0.f, 0.f});
    auto* ui = row->GetGameObject().AddComponent<ThreeKeysTopUI>();
    UiSprites* sprites = &kit.Sprites();
    engine::Prefab burst("KeyBurst", [sprites](engine::GameObject& root) {
        auto* rt = root.AddComponent<engine::RectTransform>();
        rt->SetSizeDelta({10, 10});
        auto* effect = root.AddComponent<UiParticleBurst>();
        effect->Sprite = sprites->Get("star_lit");
        effect->Count = 10;
        effect->StartSize = 46;
        effect->EndSize = 16;
        effect->PlayOnEnable = true;
    });
    for (int i = 0; i < 3; ++i) {
        engine::Image* slot = kit.Picture(row->GetTransform(), "Slot" + std::to_string(i), "key_empty", {110, 110},
                                          {float(i - 1) * 130.f, 0});
        KeyUI key;
        key._enebledKey = &kit.Picture(slot->GetTransform(), "Key", "key", {110, 110})->GetRectTransform();
        // Keys fly in from the middle of the screen, below the row.
        key._giveKeyStartPoint = kit.Rect(slot->GetTransform(), "FlyFrom", {10, 10}, {float(1 - i) * 130.f, 700});
        key._enablingParticlesPosition = &slot->GetRectTransform();
        key._enablingParticlesTemplate = burst;
        ui->_keys.push_back(std::move(key));
    }
    row->GetGameObject().SetActive(false);
    return ui;
}

FPSCounter* BuildFPSCounter(engine::Transform& parent) {
    // The bottom-left corner of the safe area: no screen puts a control there.
    engine::RectTransform* rt = KitFor(parent).Rect(parent, "FPSCounter", {200, 48}, {120, -34}, {0.f, 1.f});
    engine::GameObject* go = &rt->GetGameObject();
    auto* counter = go->AddComponent<FPSCounter>();
    counter->widgetWidth = 200.f;
    counter->widgetHeight = 48.f;
    counter->style.FontSize = 32.f;
    counter->style.Alignment = engine::TextAnchor::MiddleCenter;
    counter->style.Background = engine::Color(0.f, 0.f, 0.f, 0.55f);
    return counter;
}

}  // namespace bexmoor
