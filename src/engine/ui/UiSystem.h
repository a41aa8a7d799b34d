#pragma once
// UiSystem: the engine's UI pass. It keeps the enabled canvases and, once per frame (render step,
// before the renderer draws the 2D layer) and whenever the pointer is ray-cast or a camera follows
// a panel (steps 1 and 2; step 3 only when the visible graphics are asked for):
//   1. scales each root canvas to the screen (CanvasScaler) and fits its rectangle to it;
//   2. lays out what changed since the last pass, top-down: layout groups place their children,
//      every RectTransform takes its position from its anchors;
//   3. records the visible graphics in drawing order with their screen matrices and combined
//      canvas groups (the ray-caster reads that list);
// then draws: the canvases' draw commands and the immediate-mode pass (GuiBehaviour) go into the
// engine's SpriteBatch. Everything but the final pixels runs headless.
//
// Incremental: each canvas tree is flattened once into a plan (objects in drawing order with their
// UI components) and re-flattened only when its objects or UI components change. A RectTransform
// whose anchors, pivot, position or size were set is dirty; the layout pass visits only the dirty
// parts (a dirty rectangle re-places its whole subtree, a layout group re-arranges when anything
// below it changed, an object switched on or off makes its parent arrange again) and runs not at
// all while nothing changed. A layout group's own fields are compared every pass; changing a
// layout element's fields, or a label's FontSize inside a layout group, needs SetLayoutDirty()
// on that object's RectTransform.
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
class Component;
class Font;
class GameObject;
class Graphic;
class LayoutGroup;
class RectTransform;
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

    // Steps 1-3 above. Safe to call any number of times: a call with nothing changed since the
    // last one lays nothing out.
    void UpdateLayout();
    // How many layout passes (step 2 with something to do) and plan builds have run.
    std::uint64_t LayoutPasses() const { return _layoutPasses; }
    std::uint64_t PlanBuilds() const { return _planBuilds; }
    // A change that the pass must see: layout (a rectangle moved or resized) or structure (a UI
    // component added or removed). RectTransform and the UI components call these themselves.
    static void NoteLayoutChange() { ++s_layoutRevision; }
    static void NoteStructureChange() { ++s_structureRevision; }

    // Immediate-mode drawers, drawn in the order they were enabled (GuiBehaviour does this).
    void AddGuiDrawer(Component* drawer);
    void RemoveGuiDrawer(Component* drawer);
    // The visible graphics as the last UpdateLayout placed them, back to front (step 3, done on
    // the first call after each UpdateLayout: a pass that only lays out records nothing).
    const std::vector<VisibleGraphic>& VisibleGraphics();
    // UpdateLayout, then the draw commands of every canvas and of the immediate-mode pass. A
    // graphic whose state did not change since the last pass gives its kept commands.
    UiDrawList BuildDrawList();
    // Draws a list into a batch (axis-aligned bounds of each command).
    static void Submit(const UiDrawList& list, SpriteBatch& batch);

    // The font of texts that name none (DejaVu Sans, loaded on first use; null if unavailable).
    std::shared_ptr<Font> DefaultFont();
    void SetDefaultFont(std::shared_ptr<Font> font) {
        _defaultFont = std::move(font);
        _fontTried = true;
    }

    // Whether OnRender draws into the engine's SpriteBatch (on by default). Off (headless, where
    // nothing draws the batch), OnRender only lays out: no draw commands, no glyphs baked.
    bool DrawsIntoSpriteBatch = true;

    // Before the renderer's turn in the render step.
    int Order() const override { return -500; }
    void OnRender(Engine& engine) override;
    void OnShutdown(Engine&) override;

private:
    // One object of a canvas tree, in drawing (pre-)order; End is one past its last descendant.
    struct PlanNode {
        GameObject* Object = nullptr;
        RectTransform* Rect = nullptr;  // null for a plain Transform
        int Parent = -1;
        int End = 0;
        bool WasActive = false;
        std::vector<float> LayoutSettings;  // of the layout groups on the object, in order
        std::vector<CanvasGroup*> Groups;
        std::vector<LayoutGroup*> Layouts;
        std::vector<Graphic*> Graphics;
    };
    struct Plan {
        Ref<Canvas> Root;
        std::vector<PlanNode> Nodes;
    };
    static void Flatten(GameObject& object, int parent, std::vector<PlanNode>& out);
    // Whether the plan still matches its tree (same objects in the same order); notes objects
    // switched on or off since the last pass in `changed`.
    static bool Matches(Plan& plan, std::vector<char>& changed);
    void LayOut(Plan& plan, const std::vector<char>& changed);
    void Collect(Plan& plan);
    // UpdateLayout, then `use` with each visible graphic's commands in drawing order, then with
    // the immediate-mode pass's.
    template <typename Use>
    void VisitCommands(Use&& use);

    static inline std::uint64_t s_layoutRevision = 1;
    static inline std::uint64_t s_structureRevision = 1;

    Engine& _engine;
    UiRaycaster _raycaster;
    struct Entry {
        Ref<Canvas> Target;
        std::uint64_t Sequence;
    };
    std::vector<Entry> _canvases;
    std::uint64_t _sequence = 0;
    std::vector<VisibleGraphic> _visible;
    bool _collected = false;  // _visible matches the last UpdateLayout
    std::vector<Plan> _plans;
    std::uint64_t _builtStructure = 0;
    std::uint64_t _laidOut = 0;
    glm::ivec2 _screenSize{0};
    std::uint64_t _layoutPasses = 0;
    std::uint64_t _planBuilds = 0;
    std::vector<Ref<Component>> _guiDrawers;
    UiDrawList _guiList;  // this frame's immediate-mode commands
    std::vector<glm::mat4> _worldScratch;
    std::vector<CanvasGroup::State> _groupScratch;
    std::shared_ptr<Font> _defaultFont;
    bool _fontTried = false;
};

}  // namespace engine
