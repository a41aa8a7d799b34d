#include "engine/sdl/Window.h"

#include <SDL.h>

namespace engine {

namespace {
bool gVideoInitialised = false;

SDL_GLContext TryContext(SDL_Window* window, int profile, int major, int minor) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    return SDL_GL_CreateContext(window);
}
}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options, std::string& whyNot) {
    if (!gVideoInitialised) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            whyNot = std::string("no display (SDL: ") + SDL_GetError() + ")";
            return nullptr;
        }
        gVideoInitialised = true;
        // Keep the GL library loaded for the life of the process: unloading it with the last
        // window makes the driver's own allocations untraceable (and a new window reloads it).
        SDL_GL_LoadLibrary(nullptr);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);  // nothing draws with a stencil
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<Window> w(new Window());
    w->_window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.Width,
                                  options.Height, flags);
    if (!w->_window) {
        whyNot = std::string("cannot open a window (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // The browser's GL is WebGL 2, which is GL ES 3 (asking SDL for "3.3 core" would also give
    // WebGL 2, but the renderer would then write desktop shaders for it).
    w->_context = TryContext(w->_window, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
    w->_gles = w->_context != nullptr;
#else
    w->_context = TryContext(w->_window, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3);
    if (!w->_context) {
        w->_context = TryContext(w->_window, SDL_GL_CONTEXT_PROFILE_ES, 3, 0);
        w->_gles = w->_context != nullptr;
    }
#endif
    if (!w->_context) {
        whyNot = std::string("no OpenGL 3.3 or GLES 3 context (SDL: ") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    w->_vsync = options.VSync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.VSync) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

float Window::Dpi() const {
    float ddpi = 0.f;
    int display = SDL_GetWindowDisplayIndex(_window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.f) return ddpi;
    return 160.f;
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& handle) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

std::string Window::DriverName() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

}  // namespace engine
