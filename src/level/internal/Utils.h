#pragma once
// Utils: small geometry helpers of level play.
#include <functional>
#include <glm/glm.hpp>

namespace bexmoor {

class Utils {
public:
    Utils() = delete;
    using SetLineElementHandler = std::function<void(int x, int y)>;

    // Visits every cell of the integer (Bresenham) line from the start cell to the end cell, both
    // included, in order; a start equal to the end visits that one cell once.
    static void SetLineBetweenTwoPoints(glm::ivec2 startPoint, glm::ivec2 endPoint,
                                        const SetLineElementHandler& setLineElementHandler);
    static void SetLineBetweenTwoPoints(int x, int y, int x2, int y2,
                                        const SetLineElementHandler& setLineElementHandler);
};

}  // namespace bexmoor
