/*
 * Finds walkable routes on a rectangular floor divided into square cells. The grid starts free,
 * and boxes are stamped into it as blocked cells. A query moves both ends to free cells, runs A*
 * between them and then drops the waypoints that a straight line can skip. Queries read the grid
 * as it stands, so obstacles must be added first.
 */
#include "levelfiles/FloorPathFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/core/Exceptions.h"

namespace bexmoor {

namespace {

constexpr float Sqrt2 = 1.41421356f;

}  // namespace

FloorPathFinder::FloorPathFinder(glm::vec2 min, glm::vec2 max, float cell) : _min(min), _cell(cell) {
    // Written as a negation so that NaN is refused too.
    if (!(cell > 0.f)) throw engine::ArgumentException("FloorPathFinder needs a positive cell size.", "cell");
    if (!(max.x > min.x && max.y > min.y))
        throw engine::ArgumentException("FloorPathFinder needs a rectangle whose max lies beyond its min on both axes.",
                                        "max");
    // Rounded up so the grid covers the whole rectangle: a width of 10 with cells of 3 gives 4
    // columns, reaching 2 past max.
    _width = std::max(1, int(std::ceil((max.x - min.x) / cell)));
    _height = std::max(1, int(std::ceil((max.y - min.y) / cell)));
    _blocked.assign(std::size_t(_width) * std::size_t(_height), 0);
}

// Floor, not a plain cast: a point just below min must give -1, which callers can detect, where
// truncation would give 0. The result may lie outside the grid.
glm::ivec2 FloorPathFinder::CellOf(glm::vec2 p) const {
    return {int(std::floor((p.x - _min.x) / _cell)), int(std::floor((p.y - _min.y) / _cell))};
}

// Cells are numbered row by row: with a width of 4, index 6 is column 2, row 1, centred 2.5 and
// 1.5 cells from min.
glm::vec2 FloorPathFinder::CentreOf(int index) const {
    return _min + (glm::vec2(float(index % _width), float(index / _width)) + 0.5f) * _cell;
}

void FloorPathFinder::AddBox(glm::vec2 centre, glm::vec2 halfSize, glm::vec2 axisX, float clearance) {
    const float length = glm::length(axisX);
    // A near-zero axis cannot be normalised, so the box is then taken as unrotated.
    const glm::vec2 ax = length > 1e-6f ? axisX / length : glm::vec2(1.f, 0.f);
    const glm::vec2 az(-ax.y, ax.x);
    // The cells worth testing: the box's circumscribed square grown by the clearance.
    const float reach = glm::length(halfSize) + clearance;
    // Clamping keeps the indices valid; a box wholly off the grid leaves lo above hi, and the
    // loops do nothing.
    const glm::ivec2 lo = glm::max(CellOf(centre - reach), glm::ivec2(0));
    const glm::ivec2 hi = glm::min(CellOf(centre + reach), glm::ivec2(_width - 1, _height - 1));
    for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) {
            const glm::vec2 d = CentreOf(Index(x, y)) - centre;
            // Distance from the cell centre to the box, measured in the box's own axes.
            const glm::vec2 local(std::abs(glm::dot(d, ax)), std::abs(glm::dot(d, az)));
            const glm::vec2 outside = glm::max(local - halfSize, glm::vec2(0.f));
            // Corners come out rounded: with half size (2, 1) and clearance 0.5, a centre at local
            // (2.4, 1.4) is about 0.57 away and stays free, while (2.4, 1) is blocked.
            if (glm::length(outside) <= clearance) _blocked[std::size_t(Index(x, y))] = 1;
        }
}

bool FloorPathFinder::IsFree(glm::vec2 p) const {
    const glm::ivec2 c = CellOf(p);
    if (c.x < 0 || c.y < 0 || c.x >= _width || c.y >= _height) return false;
    return !_blocked[std::size_t(Index(c.x, c.y))];
}

bool FloorPathFinder::IsClear(glm::vec2 a, glm::vec2 b) const {
    // Samples lie at most half a cell apart: a length of 3 with cells of 1 takes 6 steps, 7
    // samples. The minimum of 1 avoids dividing by zero when a equals b.
    const int steps = std::max(1, int(std::ceil(glm::distance(a, b) / (_cell * 0.5f))));
    for (int i = 0; i <= steps; ++i)
        if (!IsFree(a + (b - a) * (float(i) / float(steps)))) return false;
    return true;
}

int FloorPathFinder::NearestFree(glm::ivec2 cell) const {
    cell = glm::clamp(cell, glm::ivec2(0), glm::ivec2(_width - 1, _height - 1));
    // Rings of growing radius around the cell; the first free cell found is near enough.
    const int maxRing = std::max(_width, _height);
    for (int r = 0; r <= maxRing; ++r)
        for (int y = cell.y - r; y <= cell.y + r; ++y)
            for (int x = cell.x - r; x <= cell.x + r; ++x) {
                // Only the ring's rim is tested, as smaller rings covered the inside.
                if (std::max(std::abs(x - cell.x), std::abs(y - cell.y)) != r) continue;
                if (x < 0 || y < 0 || x >= _width || y >= _height) continue;
                if (!_blocked[std::size_t(Index(x, y))]) return Index(x, y);
            }
    // Reached only when every cell is blocked.
    return -1;
}

std::vector<glm::vec2> FloorPathFinder::FindPath(glm::vec2 from, glm::vec2 to) const {
    const int start = NearestFree(CellOf(from));
    const int goal = NearestFree(CellOf(to));
    if (start < 0 || goal < 0) return {};

    // A* over the eight neighbours; the octile distance never overestimates.
    const std::size_t count = _blocked.size();
    std::vector<float> cost(count, std::numeric_limits<float>::infinity());
    std::vector<int> cameFrom(count, -1);
    const glm::ivec2 goalCell(goal % _width, goal / _width);
    auto estimate = [&](int index) {
        const glm::ivec2 d = glm::abs(glm::ivec2(index % _width, index / _width) - goalCell);
        // In cell units, like the step costs: an offset of (5, 2) gives 3 + 2 * 1.414, about 5.83.
        return float(std::max(d.x, d.y) - std::min(d.x, d.y)) + Sqrt2 * float(std::min(d.x, d.y));
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[std::size_t(start)] = 0.f;
    open.push({estimate(start), start});
    while (!open.empty()) {
        const auto [f, at] = open.top();
        open.pop();
        if (at == goal) break;
        // The queue cannot lower an entry's priority, so a cheaper route pushes a duplicate and
        // the older one is skipped here. The tolerance absorbs rounding from subtracting the
        // estimate.
        if (f - estimate(at) > cost[std::size_t(at)] + 1e-4f) continue;  // a stale entry
        const int ax = at % _width, ay = at / _width;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int nx = ax + dx, ny = ay + dy;
                if (nx < 0 || ny < 0 || nx >= _width || ny >= _height) continue;
                const int next = Index(nx, ny);
                if (_blocked[std::size_t(next)]) continue;
                // No corner cutting: a diagonal step needs both straight neighbours free.
                if (dx != 0 && dy != 0 &&
                    (_blocked[std::size_t(Index(ax + dx, ay))] || _blocked[std::size_t(Index(ax, ay + dy))]))
                    continue;
                const float step = (dx != 0 && dy != 0) ? Sqrt2 : 1.f;
                const float c = cost[std::size_t(at)] + step;
                if (c < cost[std::size_t(next)]) {
                    cost[std::size_t(next)] = c;
                    cameFrom[std::size_t(next)] = at;
                    open.push({c + estimate(next), next});
                }
            }
    }
    if (goal != start && cameFrom[std::size_t(goal)] < 0) return {};

    std::vector<glm::vec2> cells;
    // The start cell is left out, so the list is empty when both ends share a cell.
    for (int at = goal; at != start; at = cameFrom[std::size_t(at)]) cells.push_back(CentreOf(at));
    std::reverse(cells.begin(), cells.end());
    if (cells.empty() || IsFree(to)) {
        if (!cells.empty())
            cells.back() = to;
        else
            cells.push_back(to);
    }

    // Straighten: from each kept point jump to the farthest later point in plain sight.
    std::vector<glm::vec2> path;
    // The first sight line starts at the real position if that is free, otherwise at the
    // substituted cell's centre.
    glm::vec2 at = IsFree(from) ? from : CentreOf(start);
    std::size_t i = 0;
    while (i < cells.size()) {
        // The next point is accepted without a sight test, so the loop always advances even when
        // nothing farther is visible.
        std::size_t far = i;
        for (std::size_t j = cells.size(); j-- > i + 1;)
            if (IsClear(at, cells[j])) {
                far = j;
                break;
            }
        path.push_back(cells[far]);
        at = cells[far];
        i = far + 1;
    }
    // Holds only the points to head for, not the starting position.
    return path;
}

}  // namespace bexmoor
