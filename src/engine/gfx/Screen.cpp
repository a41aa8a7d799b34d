/*
 * Holds the display's size, safe area and dpi, and raises Changed when a setter really alters one
 * of them. Each setter validates or clips first, returns early on an equal value, and raises the
 * event last, so listeners see the new state complete.
 */
#include "engine/gfx/Screen.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {
// Clamps each edge by itself, so an area wholly outside shrinks to zero size at the border: x
// 600..700 on a width of 540 becomes 540..540.
Rect ClipTo(Rect area, int width, int height) {
    auto cx = [&](float v) { return std::clamp(v, 0.f, float(width)); };
    auto cy = [&](float v) { return std::clamp(v, 0.f, float(height)); };
    return Rect::MinMax(cx(area.XMin()), cy(area.YMin()), cx(area.XMax()), cy(area.YMax()));
}
}  // namespace

Screen::Screen(int width, int height, float dpi) {
    SetSize(width, height);
    SetDpi(dpi);
}

Screen& Screen::Of(Engine& engine) {
    if (auto* s = engine.GetSystem<Screen>()) return *s;
    return engine.AddSystem<Screen>();
}

Screen& Screen::Current() { return Of(Engine::Current()); }

void Screen::SetSize(int width, int height) {
    if (width < 1 || height < 1)
        throw ArgumentOutOfRangeException("width", "Screen::SetSize: the size must be at least 1 x 1 pixels, got " +
                                                       std::to_string(width) + " x " + std::to_string(height) + ".");
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    // A safe area set to y 40..940 on a 960 high screen becomes 40..480 when the height drops to
    // 480.
    if (_safeAreaIsFull)
        _safeArea = Rect(0.f, 0.f, float(width), float(height));
    else
        _safeArea = ClipTo(_safeArea, width, height);
    Changed.Raise();
}

void Screen::SetSafeArea(Rect area) {
    Rect clipped = ClipTo(area, _width, _height);
    // Set before the early return, because the flag decides how the next SetSize treats the area.
    // An oversized area that clips to the whole screen counts as full and follows later resizes.
    _safeAreaIsFull = clipped == Rect(0.f, 0.f, float(_width), float(_height));
    if (clipped == _safeArea) return;
    _safeArea = clipped;
    Changed.Raise();
}

void Screen::SetDpi(float dpi) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(dpi > 0.f)) throw ArgumentOutOfRangeException("dpi", "Screen::SetDpi: dots per inch must be positive.");
    if (dpi == _dpi) return;
    _dpi = dpi;
    Changed.Raise();
}

}  // namespace engine
