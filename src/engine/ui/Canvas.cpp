/*
 * Creates canvases, keeps them registered with the UI system while they are enabled, and drives
 * their RectTransform so that local units map to screen pixels. FitScreen stores the pixel
 * rectangle and divides the screen size by the current scale factor, so a new factor changes the
 * transform only at the next FitScreen. Until a first fit with a positive width, PixelRect reads
 * the live screen size instead.
 */
#include "engine/ui/Canvas.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Canvas* Canvas::Create(Scene& scene, std::string name, int sortingOrder) {
    GameObject* go = scene.CreateGameObject<RectTransform>(std::move(name));
    auto* canvas = go->AddComponent<Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    return canvas;
}

void Canvas::SetScaleFactor(float factor) {
    // Negating the comparison also rejects NaN, which factor <= 0 would let through; FitScreen
    // divides by this value.
    if (!(factor > 0.f))
        throw ArgumentOutOfRangeException(
            "factor", "Canvas::SetScaleFactor: the scale factor must be positive, got " + std::to_string(factor) + ".");
    _scaleFactor = factor;
}

bool Canvas::IsRootCanvas() const {
    // Starts at the parent, since this object's own canvas would otherwise end the search at once.
    for (GameObject* o = GetGameObject().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

Rect Canvas::PixelRect() const {
    if (_pixelRect.Width > 0.f) return _pixelRect;
    Screen& screen = Screen::Of(GetEngine());
    return {0.f, 0.f, float(screen.Width()), float(screen.Height())};
}

RectTransform& Canvas::GetRectTransform() const { return RectTransform::Of(*this, "Canvas"); }

void Canvas::FitScreen(int width, int height) {
    _pixelRect = {0.f, 0.f, float(width), float(height)};
    RectTransform& rt = GetRectTransform();
    float s = _scaleFactor;
    rt.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    rt.SetLocalScale({s, s, 1.f});
    rt.SetLocalPosition({0.f, 0.f, 0.f});
    rt.SetAnchors({0.f, 0.f}, {0.f, 0.f});
    rt.SetPivot({0.f, 0.f});
    // Size times scale gives back the screen: 1080 x 1920 pixels at factor 2 become 540 x 960
    // units.
    rt.SetSizeDelta({float(width) / s, float(height) / s});
    rt.SetAnchoredPosition({0.f, 0.f});
}

void Canvas::Awake() {
    GetRectTransform();  // fail early, at creation, on a plain Transform
}

void Canvas::OnEnable() { UiSystem::Of(GetEngine()).RegisterCanvas(this); }

void Canvas::OnDisable() {
    // Unlike OnEnable, this tolerates a missing UiSystem: with none there is nothing to unregister
    // from.
    if (auto* ui = GetEngine().GetSystem<UiSystem>()) ui->UnregisterCanvas(this);
}

}  // namespace engine
