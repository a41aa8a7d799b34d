#pragma once
// Window: the SDL2 window with its OpenGL context (GL 3.3 core on the desktop, GLES 3 where that
// is the platform), made current on the calling thread. Open() returns null with a reason when
// there is no display or no GL - the app then runs headless.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

union SDL_Event;
struct SDL_Window;

namespace engine {

class Window {
public:
    struct Options {
        int Width = 540;
        int Height = 960;
        std::string Title = "Bexmoor";
        bool Resizable = true;
        bool VSync = true;
    };
    // The window, or null with `whyNot` filled in.
    static std::unique_ptr<Window> Open(const Options& options, std::string& whyNot);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Size of the drawable area in pixels (may differ from the window size on high-dpi screens).
    glm::ivec2 DrawableSize() const;
    float Dpi() const;
    bool IsGles() const { return _gles; }
    bool HasVSync() const { return _vsync; }
    // Calls `handle` for every pending event.
    void PollEvents(const std::function<void(const SDL_Event&)>& handle);
    // Shows the frame drawn since the last call.
    void Swap();
    SDL_Window* Handle() const { return _window; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    std::string DriverName() const;

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
    bool _vsync = false;
};

}  // namespace engine
