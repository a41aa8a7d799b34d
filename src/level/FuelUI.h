#pragma once
// FuelUI: the fuel gauge, a row of cell images in the game-level scene's overlay, shared by all
// levels and shown on route levels only. Each level starts it full. While a route is drawn it
// previews the route's length against the tank's fuel, the route creator's MaxLength, where the
// route is cut (cells with the highest indices turn "temp empty" first); while the tank drives,
// the cells of the fuel burnt so far (the route's length times the tank's PathPercent) turn empty.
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

    // Binds the gauge to a level and fills it: the route preview and the fuel to `routeCreator`
    // (null in joystick mode: the gauge is left alone) and the emptying to `moveController`'s
    // progress.
    void Init(RouteCreator* routeCreator, MoveController* moveController);

    // The route length that uses the whole gauge (the level's fuel; DefaultFuel before a level).
    float MaxDistance() const { return _maxDistance; }
    static constexpr float DefaultFuel = 50.f;
    // The picture cell `index` shows now (null for a missing cell).
    SpritePtr CellSprite(int index) const;
    int CellCount() const { return int(_images.size()); }

private:
    void OnUpdateRoute(const std::vector<glm::vec3>& points);
    void OnPathPercentChanged();
    // Cell j shows the empty picture when (j + 1) / n > 1 - burnt, the preview picture when it is
    // above 1 - planned, else the full one (shares of the whole gauge).
    void Show(float planned, float burnt);

    std::vector<engine::Ref<engine::Image>> _images;
    SpritePtr _empty, _tempEmpty, _fill;
    float _maxDistance = DefaultFuel;
    float _routeLength = 0.f;  // of the route last drawn
    engine::Ref<MoveController> _moveController;
};

}  // namespace bexmoor
