#pragma once
// LineRenderer: a polyline drawn as a flat ribbon that turns to face the camera (a drawn route,
// aiming guides). Positions are in world space, or in the object's space without UseWorldSpace.
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    LineRenderer();

    bool UseWorldSpace = true;
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    Color StartColor = Color::White();
    Color EndColor = Color::White();

    void SetPositions(std::vector<glm::vec3> positions);
    void SetPosition(int index, glm::vec3 position);
    int PositionCount() const { return int(_positions.size()); }
    const std::vector<glm::vec3>& Positions() const { return _positions; }
    // Shorthand for StartWidth = EndWidth = width, and for the colours.
    void SetWidth(float width) { StartWidth = EndWidth = width; }
    void SetColor(Color color) { StartColor = EndColor = color; }

    // The ribbon as seen from `eye` (world space), rebuilt on each call.
    const Mesh& BuildRibbon(glm::vec3 eye);
    void Collect(const Camera& camera, RenderList& list) override;

private:
    std::vector<glm::vec3> _positions;
    Mesh _ribbon{"Line"};
};

}  // namespace engine
