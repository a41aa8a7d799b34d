#pragma once
// FloorPathFinder: finds a drivable way across a level's floor around solid obstacles, for a
// vehicle that is steered rather than led along a drawn route. The floor is a grid of square
// cells over a rectangle (x, z in metres); obstacles are boxes on the floor, each grown by a
// clearance (about the vehicle's half width) so that a path keeps the whole vehicle off them.
//
//   FloorPathFinder floor({-10, -20}, {10, 20}, 0.25f);
//   floor.AddBox({2.5f, -7.f}, {2.5f, 0.4f}, {1, 0}, 1.1f);
//   std::vector<glm::vec2> path = floor.FindPath(tank, item);  // empty: no way there
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace bexmoor {

class FloorPathFinder {
public:
    // The rectangle [min, max] in metres, cut into cells of `cell` metres (positive).
    FloorPathFinder(glm::vec2 min, glm::vec2 max, float cell);

    // Blocks every cell whose centre lies within `clearance` metres of the box: its centre, its
    // half extents along its own x and z, and the floor direction of its own x axis.
    void AddBox(glm::vec2 centre, glm::vec2 halfSize, glm::vec2 axisX, float clearance);

    // True when the point lies on the grid in an unblocked cell.
    bool IsFree(glm::vec2 p) const;
    // True when every cell along the straight segment from a to b is free.
    bool IsClear(glm::vec2 a, glm::vec2 b) const;

    // The shortest grid way from `from` to `to` as floor points, straightened where the line of
    // sight allows; it starts after `from` and ends at `to`. A start or goal in a blocked cell
    // is moved to the nearest free one first. Empty when the two free regions do not connect.
    std::vector<glm::vec2> FindPath(glm::vec2 from, glm::vec2 to) const;

private:
    int Index(int x, int y) const { return y * _width + x; }
    glm::ivec2 CellOf(glm::vec2 p) const;
    glm::vec2 CentreOf(int index) const;
    // The free cell nearest to `cell` (itself when free); -1 when the grid has none.
    int NearestFree(glm::ivec2 cell) const;

    glm::vec2 _min;
    float _cell;
    int _width = 0, _height = 0;
    std::vector<std::uint8_t> _blocked;
};

}  // namespace bexmoor
