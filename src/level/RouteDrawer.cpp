/*
 * Passes the route's points to a line renderer and recolours the line's far end when the route is
 * cut; without a renderer every call does nothing.
 */
#include "level/RouteDrawer.h"

namespace bexmoor {

void RouteDrawer::Start() {
    if (auto* line = _lineRenderer.Get()) line->SetPositions({});
}

void RouteDrawer::SetCut(bool cut) {
    auto* line = _lineRenderer.Get();
    if (!line || cut == _cut) return;
    if (!_cut) _color = line->StartColor;  // the template's colour, to go back to
    _cut = cut;
    // The start keeps its own colour even when cut.
    line->StartColor = _color;
    line->EndColor = cut ? engine::Color(0.9f, 0.2f, 0.15f, 0.95f) : _color;
}

void RouteDrawer::UpdateRoute(const std::vector<glm::vec3>& points) {
    if (auto* line = _lineRenderer.Get()) line->SetPositions(points);
}

}  // namespace bexmoor
