#pragma once
// Rect: an axis-aligned rectangle by its minimum corner and size (pixels or any 2D units).
#include <algorithm>
#include <glm/glm.hpp>

namespace engine {

struct Rect {
    float X = 0.f;
    float Y = 0.f;
    float Width = 0.f;
    float Height = 0.f;

    Rect() = default;
    Rect(float x, float y, float width, float height) : X(x), Y(y), Width(width), Height(height) {}

    float XMin() const { return X; }
    float YMin() const { return Y; }
    float XMax() const { return X + Width; }
    float YMax() const { return Y + Height; }
    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Size() const { return {Width, Height}; }
    glm::vec2 Center() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    // Whether `p` lies inside (minimum edges included, maximum edges excluded).
    bool Contains(glm::vec2 p) const { return p.x >= X && p.x < X + Width && p.y >= Y && p.y < Y + Height; }
    bool Overlaps(const Rect& o) const { return o.X < XMax() && o.XMax() > X && o.Y < YMax() && o.YMax() > Y; }
    bool operator==(const Rect&) const = default;

    static Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
};

// RectInt: a rectangle of whole texels or pixels.
struct RectInt {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    int XMax() const { return X + Width; }
    int YMax() const { return Y + Height; }
    long Area() const { return IsEmpty() ? 0 : static_cast<long>(Width) * Height; }
    // The smallest rectangle holding both (an empty one holds nothing).
    RectInt Union(const RectInt& o) const {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        int x0 = std::min(X, o.X), y0 = std::min(Y, o.Y);
        return {x0, y0, std::max(XMax(), o.XMax()) - x0, std::max(YMax(), o.YMax()) - y0};
    }
    // The part of both (empty when they do not meet).
    RectInt Intersect(const RectInt& o) const {
        int x0 = std::max(X, o.X), y0 = std::max(Y, o.Y);
        int x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool operator==(const RectInt&) const = default;
};

}  // namespace engine
