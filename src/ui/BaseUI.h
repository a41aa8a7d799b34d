#pragma once
// BaseUI: the common base of the game's screens and screen parts. Show activates the screen's
// object and opens a fresh cancellation scope for the screen's routines; Hide cancels that scope
// and deactivates the object. Destroying the object runs the (virtual) Hide, so every derived
// clean-up - listeners removed, events unsubscribed, routines cancelled - also happens then.
//
// Derived screens override Hide (calling BaseUI::Hide last) and add Show variants with arguments
// that call BaseUI::Show first.
#include <cstdint>
#include <memory>

#include "engine/core/CancellationToken.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace bexmoor {

class BaseUI : public engine::Component {
public:
    // Activates the object; the previous cancellation scope is replaced (not cancelled).
    virtual void Show();
    // Cancels the current scope if it is not cancelled yet; deactivates the object.
    virtual void Hide();
    // Whether Show ran and neither Hide nor destruction has come since.
    bool IsShown() const { return _cancellationTocken && !_cancellationTocken->IsCancellationRequested(); }
    // The token of the current showing (never cancelled before the first Show).
    engine::CancellationToken Token() const;
    // The button a phone's back key presses while this screen is the top one shown (its close
    // button); null: the back key passes this screen by.
    virtual engine::Button* BackButton() const { return nullptr; }
    // Rises with every Show of any screen: the latest shown screen is the top one.
    std::uint64_t ShownOrder() const { return _shownOrder; }

    void OnDestroy() override;

protected:
    // Whether the object is being destroyed (hooks of the tree still run; fields still readable).
    bool IsBeingDestroyed() const;

    std::unique_ptr<engine::CancellationTokenSource> _cancellationTocken;

private:
    bool _destroying = false;
    std::uint64_t _shownOrder = 0;
};

// A callback that runs `fn(self)` only while `self` (a component) exists: what button listeners,
// model events and tweens hold instead of a raw `this`.
template <typename T, typename Fn>
auto WhileAlive(T* self, Fn fn) {
    return [ref = engine::Ref<T>(self), fn = std::move(fn)](auto&&... args) {
        if (T* alive = ref.Get()) fn(*alive, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace bexmoor
