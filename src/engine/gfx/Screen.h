#pragma once
// Screen: the facts about the display the game is drawn on - size in pixels, the safe area (the
// part not covered by notches and rounded corners), dots per inch and the orientation that follows
// from the size. One per engine, kept as an engine system: the window (or an input simulator in
// tests) writes it, cameras and the UI read it. Pixel coordinates have their origin at the
// top-left corner of the screen, x to the right, y down.
#include "engine/core/EngineSystem.h"
#include "engine/core/Event.h"
#include "engine/gfx/Rect.h"

namespace engine {

enum class ScreenOrientation { Portrait, Landscape };

class Screen : public EngineSystem {
public:
    static constexpr int DefaultWidth = 540;
    static constexpr int DefaultHeight = 960;
    static constexpr float DefaultDpi = 160.f;

    Screen() = default;
    Screen(int width, int height, float dpi = DefaultDpi);

    // The engine's screen; a default 540 x 960 portrait screen is added on first use.
    static Screen& Of(Engine& engine);
    // The current engine's screen.
    static Screen& Current();

    int Width() const { return _width; }
    int Height() const { return _height; }
    float Aspect() const { return _height > 0 ? float(_width) / float(_height) : 1.f; }
    // Safe area in pixels (top-left origin); the whole screen unless set.
    Rect SafeArea() const { return _safeArea; }
    float Dpi() const { return _dpi; }
    ScreenOrientation Orientation() const {
        return _width > _height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
    }

    // New size in pixels (both at least 1). A safe area that was the whole screen follows the new
    // size; a set one is clipped to it.
    void SetSize(int width, int height);
    // New safe area; clipped to the screen.
    void SetSafeArea(Rect area);
    void SetDpi(float dpi);

    // Raised after the size, safe area or dpi changed.
    Event<> Changed;

private:
    int _width = DefaultWidth;
    int _height = DefaultHeight;
    Rect _safeArea{0.f, 0.f, float(DefaultWidth), float(DefaultHeight)};
    bool _safeAreaIsFull = true;
    float _dpi = DefaultDpi;
};

}  // namespace engine
