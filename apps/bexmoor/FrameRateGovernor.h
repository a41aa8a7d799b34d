#pragma once
// FrameRateGovernor: holds a page's frame rate by trading picture for time (the browser build; the
// logic itself is plain). Told each second's frame rate, it first lowers the shadows (when the
// player did not choose them), then the share of the screen's resolution the 3D scene is drawn at,
// down to half a CSS pixel; after a few seconds with frames to spare it raises the resolution
// again, never above two device pixels per CSS pixel. The UI is not its business: it stays at the
// screen's full density.
//
//   FrameRateGovernor governor(devicePixelRatio, /*mayLowerShadows=*/true);
//   renderer.SetSceneScale(governor.SceneScale());
//   every second: auto c = governor.Observe(fps); apply c.LowerShadows, c.SceneScale
namespace bexmoor {

class FrameRateGovernor {
public:
    // Below this the picture gives way; at or above HighFps for RaiseAfter seconds it comes back.
    static constexpr double LowFps = 50.0;
    static constexpr double HighFps = 57.0;
    static constexpr int RaiseAfter = 4;
    // Seconds after a change before the next, so that the change shows in the rate first.
    static constexpr int Settle = 2;

    struct Choice {
        bool LowerShadows = false;  // switch to low shadows now (once)
        float SceneScale = 1.f;
    };

    // `devicePixelRatio`: device pixels per CSS pixel (values below 1 count as 1).
    FrameRateGovernor(double devicePixelRatio, bool mayLowerShadows);

    // One second's frame rate; returns what to draw with from now on.
    Choice Observe(double fps);
    float SceneScale() const { return _scale; }
    float MinScale() const { return _min; }
    float MaxScale() const { return _max; }

private:
    float _min, _max, _scale;
    bool _mayLowerShadows;
    int _wait = 0;  // seconds left before the next change
    int _good = 0;  // seconds in a row at or above HighFps
};

}  // namespace bexmoor
