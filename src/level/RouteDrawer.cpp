#include "level/RouteDrawer.h"

namespace bexmoor {

void RouteDrawer::Start() {
    if (auto* line = _lineRenderer.Get()) line->SetPositions({});
}

void RouteDrawer::UpdateRoute(const std::vector<glm::vec3>& points) {
    if (auto* line = _lineRenderer.Get()) line->SetPositions(points);
}

}  // namespace bexmoor
