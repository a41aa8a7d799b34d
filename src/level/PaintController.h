#pragma once
// PaintController: holds the tank's two painters (left and right track). It has no behaviour of
// its own; WirePainters gives every painter of a level copy the scene's paint source.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace bexmoor {

class Painter;
struct PaintSource;

class PaintController : public engine::Component {
public:
    // Template wiring.
    void SetPainters(Painter* left, Painter* right);
    Painter* PainterLeft() const { return _painterLeft.Get(); }
    Painter* PainterRight() const { return _painterRight.Get(); }

    // Gives every Painter in `levelCopy` (inactive ones included) `source` and puts its ground
    // texture on the copy's floor (mesh renderers on the "Ground" layer); returns the number of
    // painters. The game flow calls it right after it has copied a level template into the scene.
    static int WirePainters(engine::GameObject& levelCopy, const std::shared_ptr<const PaintSource>& source);

private:
    engine::Ref<Painter> _painterLeft;
    engine::Ref<Painter> _painterRight;
};

}  // namespace bexmoor
