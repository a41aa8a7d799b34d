/*
 * Turns each frame's touches or mouse state into pointer events on game objects. OnInput builds
 * one Input per pointer, and Route casts a ray for it, then runs Press when it went down and
 * Release or Drag after that. Between frames a held pointer lives as a PointerEventData in
 * _pointers, added by its press and erased by its release. Press stores the receivers there, and
 * Drag and Release send to those stored objects rather than to whatever is now under the pointer.
 * Handlers run synchronously through Send and get that same data, so the order of field updates
 * around each Send matters.
 */
#include "engine/input/InputSystem.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// The object at or above `start` with an enabled component implementing I, or null.
template <typename I>
GameObject* FindReceiver(GameObject* start) {
    // A disabled or destroyed component does not end the search: the climb goes on to the parent,
    // so an enabled handler higher up can still receive the event.
    for (GameObject* o = start; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (dynamic_cast<I*>(c.get()) && !c->IsDestroyed() && c->IsActiveAndEnabled()) return o;
    return nullptr;
}

// Calls `fn` on every enabled I on `target`; errors go to the engine's handler. Returns whether
// there was a receiver.
template <typename I, typename Fn>
bool Send(Engine& engine, const Ref<GameObject>& target, Fn&& fn) {
    GameObject* object = target.Get();
    if (!object || object->IsDestroyed()) return false;
    // The receivers are collected before any call because a handler may add or remove components,
    // which would upset a loop running over Components() itself.
    std::vector<Ref<Component>> components;
    for (const auto& c : object->Components())
        if (dynamic_cast<I*>(c.get())) components.emplace_back(c.get());
    bool any = false;
    for (const auto& ref : components) {
        Component* c = ref.Get();
        // Checked again just before each call, since an earlier handler in this loop may have
        // destroyed or disabled this one.
        if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        any = true;
        try {
            fn(*dynamic_cast<I*>(c));
        } catch (...) {
            // The loop continues after a failure, so one throwing handler does not keep the event
            // from the rest.
            engine.ReportUnhandledError(std::current_exception());
        }
    }
    return any;
}

}  // namespace

InputSystem::~InputSystem() = default;

InputSystem& InputSystem::Of(Engine& engine) {
    InputSystem* input = engine.GetSystem<InputSystem>();
    if (!input) input = &engine.AddSystem<InputSystem>();
    // Camera rays read the screen; make it now, not while the engine walks its systems.
    Screen::Of(engine);
    // Set here as well as in OnInput, so that switching pointer events off can cancel held
    // pointers.
    input->_engine = &engine;
    return *input;
}

void InputSystem::SetBackend(std::unique_ptr<IInputBackend> backend) { _backend = std::move(backend); }

const Touch& InputSystem::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        throw ArgumentOutOfRangeException("index", "GetTouch: there are " + std::to_string(TouchCount()) +
                                                       " touches this frame, index " + std::to_string(index) +
                                                       " is out of range.");
    return _frame.Touches[std::size_t(index)];
}

void InputSystem::SetDragThreshold(int pixels) {
    if (pixels < 0) throw ArgumentOutOfRangeException("pixels", "SetDragThreshold: the threshold cannot be negative.");
    _dragThreshold = pixels;
}

void InputSystem::SetPointerEventsEnabled(bool enabled) {
    if (_routing == enabled) return;
    _routing = enabled;
    // Without an engine no frame has been routed yet, so there is nothing to cancel.
    if (!enabled && _engine) CancelAll(*_engine);
}

// Answers from the last routed frame without casting a new ray. A mouse that hovers with no button
// held has no pointer data and gives false.
bool InputSystem::IsPointerOverUi(int pointerId) const {
    const PointerEventData* p = Pointer(pointerId);
    return p && p->PointerCurrentRaycast.FromUi && p->PointerCurrentRaycast.IsValid();
}

const PointerEventData* InputSystem::Pointer(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second;
}

// Held pointers are dropped without up or end drag events. The ray caster is not owned, so only
// the pointer to it is cleared.
void InputSystem::OnShutdown(Engine&) {
    _pointers.clear();
    _ui = nullptr;
}

void InputSystem::OnInput(Engine& engine) {
    _engine = &engine;
    // Starting from an empty frame means that without a backend there are no touches, not last
    // frame's.
    _frame = InputFrame{};
    if (_backend) _backend->ReadFrame(_frame);
    if (!_routing) return;

    std::vector<Input> inputs;
    if (!_frame.Touches.empty()) {
        for (const Touch& t : _frame.Touches)
            inputs.push_back({t.FingerId, t.Position, t.Phase == TouchPhase::Began,
                              t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled});
    } else if (_frame.MouseButton || _frame.MouseButtonUp || _pointers.count(PointerEventData::MouseButtonId)) {
        // Testing MouseButtonUp too catches a click that starts and ends in one frame: both flags
        // are then set, and Route runs Press and Release in turn.
        inputs.push_back(
            {PointerEventData::MouseButtonId, _frame.MousePosition, _frame.MouseButtonDown, _frame.MouseButtonUp});
    }
    // A pointer that vanished without being released (the backend lost it) is released where it was.
    std::vector<int> lost;
    // This also covers a mouse press interrupted by a finger: the touches take the branch above,
    // the mouse gets no input, and its pointer is released at its last position.
    for (const auto& [id, data] : _pointers) {
        bool seen = false;
        for (const Input& in : inputs) seen = seen || in.Id == id;
        if (!seen) lost.push_back(id);
    }
    for (int id : lost) inputs.push_back({id, _pointers[id].Position, false, true});
    // Routing waits until the scan above is done, because Route adds to and erases from _pointers.
    for (const Input& in : inputs) Route(engine, in);
}

PointerRaycastResult InputSystem::RaycastAt(Engine& engine, glm::vec2 position) const {
    if (_ui)
        if (auto hit = _ui->RaycastPointer(position); hit && hit->IsValid()) {
            hit->FromUi = true;
            return *hit;
        }
    // From here on a miss still returns the screen position, with a null object that makes
    // IsValid() false.
    PointerRaycastResult result;
    result.ScreenPosition = position;
    Camera* camera = Camera::Main(engine);
    auto* physics = engine.GetSystem<PhysicsWorld>();
    if (!camera || !physics) return result;
    Ray ray = camera->ScreenPointToRay(position);
    // A layer must be in both masks to be hit: with 0110 from the camera and 0011 from the scene
    // mask, only 0010 remains.
    LayerMask mask{camera->CullingMask & _sceneMask.Value};
    auto hit =
        physics->Raycast(ray, camera->FarClipPlane - camera->NearClipPlane, mask, QueryTriggerInteraction::Ignore);
    if (!hit || !hit->GameObject()) return result;
    result.GameObject = hit->GameObject();
    result.WorldPosition = hit->Point;
    result.WorldNormal = hit->Normal;
    result.Distance = hit->Distance;
    return result;
}

void InputSystem::Route(Engine& engine, const Input& in) {
    auto it = _pointers.find(in.Id);
    if (it == _pointers.end()) {
        if (!in.Pressed) return;  // a release or move of a pointer we never saw pressed
        it = _pointers.emplace(in.Id, PointerEventData{}).first;
        it->second.PointerId = in.Id;
        it->second.Position = in.Position;
    }
    PointerEventData& data = it->second;
    data.Reset();
    // Computed before Position is overwritten: going from (100, 800) to (100, 700) gives (0,
    // -100). A press has no earlier position to compare with, so it reports zero.
    data.Delta = in.Pressed ? glm::vec2(0.f) : in.Position - data.Position;
    data.Position = in.Position;
    // The ray is cast before any event goes out, since Press and Release choose receivers from
    // this result.
    data.PointerCurrentRaycast = RaycastAt(engine, in.Position);
    if (in.Pressed) Press(engine, data);
    if (in.Released) {
        Release(engine, data);
        // Erased only after Release has returned, because data refers to this map entry.
        _pointers.erase(in.Id);
        return;
    }
    Drag(engine, data);
}

void InputSystem::Press(Engine& engine, PointerEventData& data) {
    data.EligibleForClick = true;
    data.Dragging = false;
    data.UseDragThreshold = true;
    data.PressPosition = data.Position;
    data.PointerPressRaycast = data.PointerCurrentRaycast;
    GameObject* over = data.PointerCurrentRaycast.GameObject.Get();

    // The handler for pointer down takes the press. If there is none, the nearest click handler
    // does, without a down event, so that an object that only handles clicks can still be clicked.
    Ref<GameObject> pressed = FindReceiver<IPointerDownHandler>(over);
    if (pressed)
        Send<IPointerDownHandler>(engine, pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    else
        pressed = FindReceiver<IPointerClickHandler>(over);
    data.PointerPress = pressed;
    data.RawPointerPress = over;
    // Looked up separately from the press receiver, so the two may differ, as with a button inside
    // a draggable list.
    data.PointerDrag = FindReceiver<IDragHandler>(over);
    // Sent after UseDragThreshold was set to true above, so a handler that clears it is not
    // overruled.
    if (data.PointerDrag)
        Send<IInitializePotentialDragHandler>(
            engine, data.PointerDrag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void InputSystem::Release(Engine& engine, PointerEventData& data) {
    Send<IPointerUpHandler>(engine, data.PointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // The click receiver is searched anew under the release point and must be the object that took
    // the press. If a child took the press with a down handler and only its parent handles clicks,
    // the two differ and no click is sent.
    GameObject* clickReceiver = FindReceiver<IPointerClickHandler>(data.PointerCurrentRaycast.GameObject.Get());
    if (data.PointerPress && data.PointerPress.Get() == clickReceiver && data.EligibleForClick) {
        double now = engine.GetTime().UnscaledTime();
        data.ClickCount = now - data.ClickTime < 0.3 ? data.ClickCount + 1 : 1;
        data.ClickTime = now;
        Send<IPointerClickHandler>(engine, data.PointerPress, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    data.EligibleForClick = false;
    data.PointerPress = nullptr;
    data.RawPointerPress = nullptr;
    // End drag goes out last, after up and click, when the press fields are already cleared but
    // PointerDrag is still set.
    if (data.Dragging) Send<IEndDragHandler>(engine, data.PointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.Dragging = false;
    data.PointerDrag = nullptr;
}

void InputSystem::Drag(Engine& engine, PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.PointerDrag) return;
    if (!data.Dragging) {
        glm::vec2 moved = data.Position - data.PressPosition;
        float threshold = float(_dragThreshold);
        // Compares squared lengths, measured from the press and not from the last frame, so slow
        // movement adds up. With a threshold of 10, a move of (6, 7) gives 85 < 100 and waits,
        // while (6, 8) gives 100 and starts the drag.
        if (data.UseDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        Send<IBeginDragHandler>(engine, data.PointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.Dragging = true;
        data.EligibleForClick = false;  // a drag is no click, even back over the pressed receiver
    }
    // A press that turned into a drag of another receiver is no press any more.
    if (data.PointerPress && data.PointerPress != data.PointerDrag) {
        // The press receiver gets its up event now. Clearing PointerPress afterwards keeps Release
        // from sending a second one.
        Send<IPointerUpHandler>(engine, data.PointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.EligibleForClick = false;
        data.PointerPress = nullptr;
        data.RawPointerPress = nullptr;
    }
    Send<IDragHandler>(engine, data.PointerDrag, [&](IDragHandler& h) { h.OnDrag(data); });
}

void InputSystem::CancelAll(Engine& engine) {
    // The map is emptied before any handler runs, so handlers see no held pointers and cannot
    // change the collection being looped over.
    auto pointers = std::move(_pointers);
    _pointers.clear();
    for (auto& [id, data] : pointers) {
        data.EligibleForClick = false;  // no click out of a cancelled press
        Release(engine, data);
    }
}

}  // namespace engine
