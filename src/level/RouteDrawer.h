#pragma once
// RouteDrawer: shows the route being drawn as a line. The line starts empty on the first frame.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/LineRenderer.h"

namespace bexmoor {

class RouteDrawer : public engine::Component {
public:
    // Set in the template: the line renderer that draws the route.
    void SetLineRenderer(engine::LineRenderer* lineRenderer) { _lineRenderer = lineRenderer; }
    engine::LineRenderer* LineRenderer() const { return _lineRenderer.Get(); }

    // Shows `points`, in order, as the line (a missing line renderer: nothing).
    void UpdateRoute(const std::vector<glm::vec3>& points);
    // Shows the route as cut at a wall (its end turns red) or not.
    void SetCut(bool cut);
    bool IsCut() const { return _cut; }

    void Start() override;

private:
    engine::Ref<engine::LineRenderer> _lineRenderer;
    engine::Color _color{1.f, 1.f, 1.f, 0.85f};
    bool _cut = false;
};

}  // namespace bexmoor
