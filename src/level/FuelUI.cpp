#include "level/FuelUI.h"

#include <algorithm>
#include <cmath>

namespace bexmoor {

void FuelUI::SetImages(std::vector<engine::Image*> images) {
    _images.assign(images.begin(), images.end());
    // A display only: the cells must not take the pointer from the floor under them.
    for (auto* image : images)
        if (image) image->RaycastTarget = false;
}

void FuelUI::SetSprites(SpritePtr empty, SpritePtr tempEmpty, SpritePtr fill) {
    _empty = std::move(empty);
    _tempEmpty = std::move(tempEmpty);
    _fill = std::move(fill);
}

FuelUI::SpritePtr FuelUI::CellSprite(int index) const {
    if (index < 0 || index >= int(_images.size())) return nullptr;
    auto* image = _images[std::size_t(index)].Get();
    return image ? image->Sprite : nullptr;
}

void FuelUI::Init(RouteCreator* routeCreator, MoveController* moveController) {
    _moveController = moveController;
    if (!routeCreator) return;
    _maxDistance = std::isfinite(routeCreator->MaxLength()) && routeCreator->MaxLength() > 0.f
                       ? routeCreator->MaxLength()
                       : DefaultFuel;
    _routeLength = 0.f;
    Show(0.f, 0.f);
    // Both events belong to objects of the level, which die before this gauge does; the handlers
    // check the gauge anyway, in case the scene goes first.
    engine::Ref<FuelUI> self(this);
    routeCreator->UpdateRoute.Subscribe([self](const std::vector<glm::vec3>& points) {
        if (self) self->OnUpdateRoute(points);
    });
    if (moveController)
        moveController->PathPercentChanged.Subscribe([self] {
            if (self) self->OnPathPercentChanged();
        });
}

void FuelUI::OnUpdateRoute(const std::vector<glm::vec3>& points) {
    float length = 0.f;
    for (std::size_t i = 1; i < points.size(); ++i) length += glm::distance(points[i - 1], points[i]);
    _routeLength = length;
    Show(length / _maxDistance, 0.f);
}

void FuelUI::OnPathPercentChanged() {
    auto* move = _moveController.Get();
    if (!move) return;
    const float planned = _routeLength / _maxDistance;
    Show(planned, planned * move->PathPercent());
}

void FuelUI::Show(float planned, float burnt) {
    const float n = float(_images.size());
    const float left = 1.f - std::clamp(burnt, 0.f, 1.f), kept = 1.f - std::clamp(planned, 0.f, 1.f);
    // A hair of slack: a route cut exactly at the fuel's end uses the last cell up, not 99.9% of it.
    constexpr float Slack = 1e-4f;
    for (std::size_t j = 0; j < _images.size(); ++j) {
        auto* image = _images[j].Get();
        if (!image) continue;
        const float top = float(j + 1) / n;
        image->Sprite = top > left + Slack ? _empty : top > kept + Slack ? _tempEmpty : _fill;
    }
}

}  // namespace bexmoor
