#pragma once
// A headless UI world for the tests: a test world with a screen of a chosen size and helpers that
// build canvases and widgets in a few lines.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestWorld.h"

namespace uitest {

struct UiWorld {
    bextest::TestWorld World;
    explicit UiWorld(int width = 1080, int height = 1920) { Screen().SetSize(width, height); }

    engine::Engine& Engine() { return World.Engine(); }
    engine::Screen& Screen() { return engine::Screen::Of(World.Engine()); }
    engine::UiSystem& Ui() { return engine::UiSystem::Of(World.Engine()); }

    // A canvas with a scaler for a 1080 x 1920 reference.
    engine::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* canvas = engine::Canvas::Create(World.Engine().ActiveScene(), name, sortingOrder);
        canvas->GetGameObject().AddComponent<engine::CanvasScaler>();
        return canvas;
    }
};

// A child rectangle at the parent's centre anchors, `size` big, at `position`.
inline engine::RectTransform* MakeRect(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                                       glm::vec2 position = {0.f, 0.f}) {
    auto* rt = static_cast<engine::RectTransform*>(&parent.CreateChild<engine::RectTransform>(name)->GetTransform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

inline engine::Image* MakeImage(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                                glm::vec2 position = {0.f, 0.f}) {
    return MakeRect(parent, name, size, position)->GetGameObject().AddComponent<engine::Image>();
}

}  // namespace uitest
