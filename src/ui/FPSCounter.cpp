#include "ui/internal/FPSCounter.h"

#include "engine/ui/RectTransform.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlatformServices.h"

namespace bexmoor {

std::string FPSCounter::LabelText() const { return "FPS:" + std::to_string(calculatedFPS); }

void FPSCounter::Start() {
    auto* platform = GetEngine().GetSystem<engine::PlatformServices>();
    developmentBuild = platform && platform->App().IsDevelopmentBuild();
    isShowFPS = developmentBuild;
    _lastTapTime = GetEngine().GetClock().Now();
    tapsCount = 0;
    calculatedFPS = 0;
    _intervalElapsed = 0.0;
}

void FPSCounter::Update() {
    fpsCount += 1;
    // The counting interval runs on real time, so slow motion does not skew the count.
    _intervalElapsed += GetEngine().GetTime().UnscaledDeltaTime();
    if (_intervalElapsed >= double(deltaTime)) {
        _intervalElapsed = 0.0;
        calculatedFPS = fpsCount;
        fpsCount = 0;
    }
    if (!developmentBuild || !TappedThisFrame()) return;
    engine::DateTime now = GetEngine().GetClock().Now();
    if ((now - _lastTapTime).TotalSeconds() < double(secondsDurationToTapsToOff)) {
        if (++tapsCount >= countTapsToOff) {
            tapsCount = 0;
            isShowFPS = !isShowFPS;
        }
    } else {
        tapsCount = 0;
        _lastTapTime = now;
    }
}

bool FPSCounter::TappedThisFrame() const {
    auto& input = engine::InputSystem::Of(GetEngine());
    if (input.MouseButtonDown()) return true;
    // A touch screen reports its first finger as the primary button.
    return input.TouchCount() > 0 && input.GetTouch(0).Phase == engine::TouchPhase::Began;
}

void FPSCounter::OnGUI(engine::Gui& gui) {
    if (!isShowFPS) return;
    // On a UI object the label takes that rectangle on the screen (so it follows the safe area and
    // the canvas scale); elsewhere it stands in the screen's top-left corner.
    auto* rt = dynamic_cast<engine::RectTransform*>(&GetTransform());
    if (!rt || widgetHeight <= 0.f) {
        gui.Label({0.f, 0.f, widgetWidth, widgetHeight}, LabelText(), style);
        return;
    }
    engine::Rect at = rt->WorldRect();
    engine::GuiStyle scaled = style;
    scaled.FontSize = style.FontSize * at.Height / widgetHeight;
    gui.Label(at, LabelText(), scaled);
}

}  // namespace bexmoor
