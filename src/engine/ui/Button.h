#pragma once
// Button: calls its click listeners when the pointer is pressed and released over it (the
// pointer routing decides what a click is) or when Press() is called, provided it is
// interactable. It tints its target graphic by state: normal, pressed, disabled.
//
//   auto* go = panel->CreateChild<engine::RectTransform>("Play");
//   go->AddComponent<engine::Image>()->Sprite = sprites.Get("button_green");
//   auto* button = go->AddComponent<engine::Button>();
//   button->OnClick.AddListener([] { /* ... */ });
#include <cstddef>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Color.h"
#include "engine/input/PointerHandlers.h"

namespace engine {

class Graphic;

// The listeners of a click.
class ButtonClickedEvent {
public:
    // Adds a listener; the id removes it again.
    SubscriptionId AddListener(std::function<void()> listener) { return _event.Subscribe(std::move(listener)); }
    bool RemoveListener(SubscriptionId id) { return _event.Unsubscribe(id); }
    void RemoveAllListeners() { _event.Clear(); }
    std::size_t ListenerCount() const { return _event.SubscriberCount(); }
    // Calls the listeners registered when the call began, in order.
    void Invoke() const { _event.Raise(); }

private:
    Event<> _event;
};

struct ColorBlock {
    Color Normal = Color::White();
    Color Pressed = Color(0.78f, 0.78f, 0.78f, 1.f);
    Color Disabled = Color(0.78f, 0.78f, 0.78f, 0.5f);
};

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    ButtonClickedEvent OnClick;
    ColorBlock Colors;
    // The graphic tinted by state; the first graphic on this object when not set.
    Ref<Graphic> TargetGraphic;

    // The button's own switch.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // Own switch on, enabled, object active, and every canvas group above lets it interact.
    bool IsInteractable() const;
    // Whether the pointer is held down on the button.
    bool IsPressed() const { return _pressed; }

    // Clicks as the pointer would: the listeners run if the button is interactable.
    void Press();

    // Pointer routing: the pointer went down on / up from / clicked (pressed and released over)
    // the button.
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override { RefreshTint(); }
    void OnDisable() override;
    void Update() override { RefreshTint(); }

private:
    void RefreshTint();

    bool _interactable = true;
    bool _pressed = false;
};

}  // namespace engine
