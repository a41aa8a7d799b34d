#pragma once
// UiSystem: the engine's UI pass. It keeps the enabled canvases and, once per frame (render step,
// before the renderer draws the 2D layer) and whenever the pointer is ray-cast:
//   1. scales each root canvas to the screen (CanvasScaler) and fits its rectangle to it;
//   2. walks each canvas tree top-down: layout groups place their children, every RectTransform
//      takes its position from its anchors, canvas groups combine;
//   3. records the visible graphics in drawing order (the ray-caster reads that list);
// then draws: the canvases' draw commands and the immediate-mode pass (IGuiDrawer) go into the
// engine's SpriteBatch. Everything but the final pixels runs headless.
//
// One per engine: UiSystem::Of(engine) adds it (with the Screen, SpriteBatch and InputSystem it uses) on first
// use; a Canvas does so when enabled. Call it once at start-up so that no canvas first enabled
// from inside a system's step (a tween, say) adds a system while the engine walks its systems.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRaycaster.h"

namespace engine {

class Canvas;
class Font;
class GameObject;
class Graphic;
class SpriteBatch;
class Engine;

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine) : _engine(engine), _raycaster(*this) {}
    // The engine's UI system, added on first use; it plugs its ray-caster into the engine's
    // InputSystem, so pointers meet the UI before the scene.
    static UiSystem& Of(Engine& engine);

    // What the pointer meets on the UI.
    UiRaycaster& Raycaster() { return _raycaster; }

    // A graphic of this frame's pass, in drawing order.
    struct VisibleGraphic {
        Ref<Graphic> Target;
        Ref<Canvas> OwnerCanvas;
        glm::mat4 LocalToScreen{1.f};
        CanvasGroup::State Groups;
    };

    // Called by Canvas when it is enabled / disabled.
    void RegisterCanvas(Canvas* canvas);
    void UnregisterCanvas(Canvas* canvas);
    // Enabled root canvases in drawing order (camera canvases, then overlay; each by sorting order).
    std::vector<Canvas*> CanvasesInDrawOrder() const;

    // Steps 1-3 above. Safe to call any number of times.
    void UpdateLayout();
    // The visible graphics recorded by the last UpdateLayout, back to front.
    const std::vector<VisibleGraphic>& VisibleGraphics() const { return _visible; }
    // UpdateLayout, then the draw commands of every canvas and of the immediate-mode pass.
    UiDrawList BuildDrawList();
    // Draws a list into a batch (axis-aligned bounds of each command).
    static void Submit(const UiDrawList& list, SpriteBatch& batch);

    // The font of texts that name none (DejaVu Sans, loaded on first use; null if unavailable).
    std::shared_ptr<Font> DefaultFont();
    void SetDefaultFont(std::shared_ptr<Font> font) {
        _defaultFont = std::move(font);
        _fontTried = true;
    }

    // Whether OnRender draws into the engine's SpriteBatch (on by default).
    bool DrawsIntoSpriteBatch = true;

    // Before the renderer's turn in the render step.
    int Order() const override { return -500; }
    void OnRender(Engine& engine) override;
    void OnShutdown(Engine&) override;

private:
    void Visit(GameObject& object, const glm::mat4& parentWorld, CanvasGroup::State groups, Canvas& canvas);

    Engine& _engine;
    UiRaycaster _raycaster;
    struct Entry {
        Ref<Canvas> Target;
        std::uint64_t Sequence;
    };
    std::vector<Entry> _canvases;
    std::uint64_t _sequence = 0;
    std::vector<VisibleGraphic> _visible;
    std::shared_ptr<Font> _defaultFont;
    bool _fontTried = false;
};

}  // namespace engine
