#pragma once
// An offscreen window of the game's screen size (SDL's offscreen driver: EGL, no display) for
// picture tests; null, with the reason in `whyNot`, on a machine without a GL context.
#include <cstdlib>
#include <memory>
#include <string>

#include "EndToEndFixture.h"
#include "engine/sdl/Window.h"

namespace e2e {

inline std::unique_ptr<engine::Window> OpenGameWindow(std::string& whyNot) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Window::Options options;
    options.Width = GameApp::ScreenWidth;
    options.Height = GameApp::ScreenHeight;
    options.VSync = false;
    return engine::Window::Open(options, whyNot);
}

}  // namespace e2e
