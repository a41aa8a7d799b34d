#pragma once
// WindowedGame: the game in a window, one frame at a time. The desktop loop calls Frame() and
// paces itself; in the browser the page's animation frames call it. A screenshot run (o.Screenshot)
// steps a manual clock so that the picture is the same on every run, writes frame o.Frames (1 by
// default) as a PNG and ends.
//
//   bexmoor::WindowedGame game(options, window);
//   while (game.Frame()) Pace();
//   return game.ExitCode();
#include <memory>

#include "Options.h"

namespace engine {
class Engine;
class ManualClock;
class GlRenderer;
class SdlInput;
class Window;
}  // namespace engine

namespace bexmoor {

class WindowedGame {
public:
    // Builds the engine, its services and the renderer on `window` (which must outlive the game)
    // and loads the start scene.
    WindowedGame(const Options& o, engine::Window& window);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Runs one frame: the window's events, the engine's frame, the screenshot when due, the swap.
    // False once the game is over (quit asked, the frames counted out, the screenshot written or
    // failed); call no more frames then. ExitCode() tells how it ended.
    bool Frame();
    int ExitCode() const { return _exitCode; }
    // Whether frames follow a manual clock (a screenshot run): no pacing wanted.
    bool FixedSteps() const { return _manual != nullptr; }

    engine::Engine& Engine() { return *_engine; }
    engine::GlRenderer& Renderer() { return *_renderer; }

private:
    Options _options;
    engine::Window& _window;
    engine::ManualClock* _manual = nullptr;
    std::unique_ptr<engine::Engine> _engine;
    engine::SdlInput* _input = nullptr;  // owned by the engine's input system
    std::unique_ptr<engine::GlRenderer> _renderer;
    int _frames = 0;  // frames to run; 0: until quit
    int _frame = 0;
    int _exitCode = 0;
    bool _over = false;
};

}  // namespace bexmoor
