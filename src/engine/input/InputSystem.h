#pragma once
// InputSystem: this frame's touches and mouse, and the routing of pointer events. One per engine;
// at frame step 2 it reads a frame from its backend (the SDL window, or an InputSimulator in
// tests) and routes every pointer: a ray cast against the UI first (the hook the UI toolkit plugs
// in), then a ray from the main camera into the scene. Receivers (PointerHandlers.h) get down,
// up, click, begin drag (once the pointer is DragThreshold pixels from the press), drag and end
// drag. While fingers are on the screen they are the pointers; otherwise the mouse's primary
// button is.
//
// Screen facts (size, safe area, orientation) live in engine::Screen (engine/gfx/Screen.h).
#include <map>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Layers.h"
#include "engine/input/IPointerRaycaster.h"
#include "engine/input/InputFrame.h"
#include "engine/input/PointerEventData.h"

namespace engine {

class Engine;

class InputSystem : public EngineSystem {
public:
    static constexpr int DefaultDragThreshold = 10;

    InputSystem() = default;
    ~InputSystem() override;

    // The engine's input system; added (without a backend: no input) on first use.
    static InputSystem& Of(Engine& engine);

    // Where frames come from; replaces the previous backend. Null: no input from now on.
    void SetBackend(std::unique_ptr<IInputBackend> backend);
    IInputBackend* Backend() const { return _backend.get(); }

    // ---- this frame ----
    int TouchCount() const { return static_cast<int>(_frame.Touches.size()); }
    // Throws ArgumentOutOfRangeException outside 0 .. TouchCount() - 1.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return _frame.Touches; }
    glm::vec2 MousePosition() const { return _frame.MousePosition; }
    bool MouseButtonDown() const { return _frame.MouseButtonDown; }
    bool MouseButton() const { return _frame.MouseButton; }
    bool MouseButtonUp() const { return _frame.MouseButtonUp; }
    // The back key (a phone's back button, Escape) went down this frame.
    bool BackPressed() const { return _frame.BackPressed; }

    // ---- pointer routing ----
    // The UI's ray caster (null: none). It must stay alive until replaced or the engine ends.
    void SetUiRaycaster(IPointerRaycaster* raycaster) { _ui = raycaster; }
    IPointerRaycaster* UiRaycaster() const { return _ui; }
    // Pixels a pressed pointer must travel before a drag begins.
    int DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(int pixels);
    // Switches pointer routing off and on (touch and mouse state keep updating). Switching off
    // ends presses and drags in progress.
    bool PointerEventsEnabled() const { return _routing; }
    void SetPointerEventsEnabled(bool enabled);
    // Layers the scene ray can hit, on top of the main camera's culling mask ("Ignore Raycast"
    // is left out by default). Trigger colliders are never hit.
    LayerMask SceneRaycastMask() const { return _sceneMask; }
    void SetSceneRaycastMask(LayerMask mask) { _sceneMask = mask; }
    // Whether the pointer with this id is held and was over a UI element at its last ray cast.
    bool IsPointerOverUi(int pointerId = PointerEventData::MouseButtonId) const;
    // The data of a pointer being held, or null.
    const PointerEventData* Pointer(int pointerId) const;

    int Order() const override { return -100; }
    void OnInput(Engine& engine) override;
    void OnShutdown(Engine& engine) override;

private:
    struct Input {
        int Id;
        glm::vec2 Position;
        bool Pressed;   // went down this frame
        bool Released;  // came up this frame
    };
    PointerRaycastResult RaycastAt(Engine& engine, glm::vec2 position) const;
    void Route(Engine& engine, const Input& input);
    void Press(Engine& engine, PointerEventData& data);
    void Release(Engine& engine, PointerEventData& data);
    void Drag(Engine& engine, PointerEventData& data);
    void CancelAll(Engine& engine);

    std::unique_ptr<IInputBackend> _backend;
    InputFrame _frame;
    IPointerRaycaster* _ui = nullptr;
    int _dragThreshold = DefaultDragThreshold;
    bool _routing = true;
    LayerMask _sceneMask{~(1u << Layers::IgnoreRaycast)};
    std::map<int, PointerEventData> _pointers;  // held pointers by id
    Engine* _engine = nullptr;
};

}  // namespace engine
