#pragma once
// Canvas: the root of a UI tree drawn over the 3D scene. Its RectTransform is driven by the UI
// pass: it covers the screen, one canvas unit being ScaleFactor() pixels (set by a CanvasScaler
// on the same object), so the world space of the tree is screen pixels (top-left origin, y down).
//
// Canvases draw after the 3D pass: camera canvases first, then overlay canvases, each kind in
// ascending SortingOrder (ties in the order they were enabled); the pointer meets them the other
// way round. A canvas below another canvas is drawn as part of the outer one.
//
//   auto* go = scene.CreateGameObject<engine::RectTransform>("HUD");
//   auto* canvas = go->AddComponent<engine::Canvas>();
//   go->AddComponent<engine::CanvasScaler>()->ReferenceResolution = {1080, 1920};
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Rect.h"

namespace engine {

class RectTransform;
class Scene;

enum class RenderMode {
    ScreenSpaceOverlay,  // on top of everything
    ScreenSpaceCamera,   // tied to a camera: drawn after the 3D pass, below overlay canvases
};

class Canvas : public Component {
public:
    // A new root object with a RectTransform and a Canvas in `scene`.
    static Canvas* Create(Scene& scene, std::string name, int sortingOrder = 0);

    RenderMode GetRenderMode() const { return _renderMode; }
    void SetRenderMode(RenderMode mode) { _renderMode = mode; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // The camera of a camera canvas; null when none is set (or it is gone).
    Camera* WorldCamera() const { return _camera.Get(); }
    void SetWorldCamera(Camera* camera) { _camera = camera; }

    // Pixels per canvas unit (from the CanvasScaler; 1 without one).
    float ScaleFactor() const { return _scaleFactor; }
    // Sets the factor; it must be positive.
    void SetScaleFactor(float factor);

    // Whether no canvas lies above this one.
    bool IsRootCanvas() const;
    // The screen area the canvas covers, in pixels.
    Rect PixelRect() const;
    RectTransform& GetRectTransform() const;
    // Sizes and scales the canvas's RectTransform to a screen of `width` x `height` pixels.
    void FitScreen(int width, int height);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    Ref<Camera> _camera;
    float _scaleFactor = 1.f;
    Rect _pixelRect;
};

}  // namespace engine
