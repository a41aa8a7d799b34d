/*
 * Walks a grid line between two points with integer arithmetic and calls the handler for each
 * cell, both ends included.
 */
#include "level/internal/Utils.h"

#include <cstdlib>

#include "engine/core/Exceptions.h"

namespace bexmoor {

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

void Utils::SetLineBetweenTwoPoints(glm::ivec2 startPoint, glm::ivec2 endPoint,
                                    const SetLineElementHandler& setLineElementHandler) {
    SetLineBetweenTwoPoints(startPoint.x, startPoint.y, endPoint.x, endPoint.y, setLineElementHandler);
}

void Utils::SetLineBetweenTwoPoints(int x, int y, int x2, int y2, const SetLineElementHandler& setLineElementHandler) {
    if (!setLineElementHandler) throw engine::ArgumentNullException("setLineElementHandler");
    const int w = x2 - x, h = y2 - y;
    const int sx = Sign(w), sy = Sign(h);
    int longest = std::abs(w), shortest = std::abs(h);
    int straightX = sx, straightY = 0;
    // The longer axis advances on every step; on a tie each step is diagonal.
    if (longest <= shortest) {
        longest = std::abs(h);
        shortest = std::abs(w);
        straightX = 0;
        straightY = sy;
    }
    // From (0,0) to (4,2) the error starts at 2 and the cells are (0,0), (1,1), (2,1), (3,2),
    // (4,2). Equal points give one call.
    int error = longest / 2;
    for (int i = 0; i <= longest; ++i) {
        setLineElementHandler(x, y);
        error += shortest;
        if (error >= longest) {
            error -= longest;
            x += sx;
            y += sy;
        } else {
            x += straightX;
            y += straightY;
        }
    }
}

}  // namespace bexmoor
