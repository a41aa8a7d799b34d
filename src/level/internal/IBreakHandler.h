#pragma once
// IBreakHandler: what happens to a breakable item when the tank's tracks crush it. An Item calls
// every handler on its object and below it, in hierarchy order, once, at its first "Track" contact.
namespace engine {
class Collider;
}

namespace bexmoor {

class IBreakHandler {
public:
    virtual ~IBreakHandler() = default;
    // The item breaks; `other` is the collider that broke it (a track of the tank).
    virtual void Break(engine::Collider& other) = 0;
};

}  // namespace bexmoor
