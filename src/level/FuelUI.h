#pragma once
// FuelUI: the fuel gauge, a row of cell images in the game-level scene's overlay, shared by all
// levels. While a route is drawn it previews the route's length against 50 world units (cells
// with the highest indices turn "temp empty" first); while the tank drives it empties in step with
// the tank's PathPercent. A display only: nothing refuses a longer route. Cells change only on
// those events, so a new level shows what the last one left until its first route.
//
//   fuel->Init(level->RouteCreator(), level->PlayerMoveController());   // per level copy
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Image.h"
#include "level/MoveController.h"
#include "level/RouteCreator.h"

namespace bexmoor {

class FuelUI : public engine::Component {
public:
    using SpritePtr = std::shared_ptr<const engine::Sprite>;

    // Set in the scene: the cells in order (they stop taking pointer ray casts), and the three
    // pictures of a cell.
    void SetImages(std::vector<engine::Image*> images);
    void SetSprites(SpritePtr empty, SpritePtr tempEmpty, SpritePtr fill);

    // Binds the gauge to a level: the route preview to `routeCreator` (null in joystick mode: the
    // gauge is left alone) and the emptying to `moveController`'s progress.
    void Init(RouteCreator* routeCreator, MoveController* moveController);

    // The route length that uses the whole gauge.
    float MaxDistance() const { return _maxDistance; }
    // The picture cell `index` shows now (null for a missing cell).
    SpritePtr CellSprite(int index) const;
    int CellCount() const { return int(_images.size()); }

private:
    void OnUpdateRoute(const std::vector<glm::vec3>& points);
    void OnPathPercentChanged();
    // Cell j shows `used` when (j + 1) / n > remaining, else the full picture.
    void ShowRemaining(float remaining, const SpritePtr& used);

    std::vector<engine::Ref<engine::Image>> _images;
    SpritePtr _empty, _tempEmpty, _fill;
    const float _maxDistance = 50.f;
    engine::Ref<MoveController> _moveController;
};

}  // namespace bexmoor
