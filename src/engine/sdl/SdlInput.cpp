/*
 * Gathers SDL events into one pointer state per frame and passes application events on to the
 * engine. BeginFrame first clears what lasts a single frame, Handle then applies each polled
 * event, and ReadFrame copies the result out for the input system. Mouse and finger positions are
 * both converted to drawable pixels, so they share one coordinate space. Drags are raised at once
 * from inside Handle, without waiting for ReadFrame.
 */
#include "engine/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/gfx/Screen.h"
#include "engine/sdl/Window.h"

namespace engine {

// Syncing here gives Screen its size and dpi before any window event arrives.
SdlInput::SdlInput(Engine& engine, Window& window) : _engine(engine), _window(window) { SyncScreen(); }

void SdlInput::SyncScreen() {
    glm::ivec2 size = _window.DrawableSize();
    Screen& screen = Screen::Of(_engine);
    // A zero size is not passed on, so Screen keeps its last usable one; the dpi is written either
    // way.
    if (size.x > 0 && size.y > 0) screen.SetSize(size.x, size.y);
    screen.SetDpi(_window.Dpi());
}

void SdlInput::BeginFrame() {
    // MouseHeld and MousePosition are left alone because they carry over from frame to frame.
    _state.MouseDown = _state.MouseUp = _state.BackPressed = false;
    _state.MouseDelta = glm::vec2(0.f);
    auto& t = _state.Touches;
    // An ended touch stays listed until this point, so ReadFrame can report its last phase once.
    t.erase(
        std::remove_if(t.begin(), t.end(),
                       [](const Touch& x) { return x.Phase == TouchPhase::Ended || x.Phase == TouchPhase::Canceled; }),
        t.end());
    for (auto& x : t) {
        x.Phase = TouchPhase::Stationary;
        x.DeltaPosition = glm::vec2(0.f);
    }
}

// SDL gives mouse positions in window units, which differ from pixels on high-dpi screens: in a
// window 540 wide with 1080 drawable pixels, x 100 becomes 200. The max keeps a zero-sized window
// from dividing by zero.
glm::vec2 SdlInput::WindowToPixels(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window.Handle(), &ww, &wh);
    glm::ivec2 d = _window.DrawableSize();
    return {x * float(d.x) / float(std::max(1, ww)), y * float(d.y) / float(std::max(1, wh))};
}

// Returns the small id for an SDL finger, or -1 if it has none and create is false. With ids 0 and
// 2 held, a new finger gets 1.
int SdlInput::FingerIdFor(std::int64_t sdlFinger, bool create) {
    auto it = _fingerIds.find(sdlFinger);
    if (it != _fingerIds.end()) return it->second;
    if (!create) return -1;
    auto taken = [this](int candidate) {
        for (const auto& [sdl, ours] : _fingerIds)
            if (ours == candidate) return true;
        return false;
    };
    int id = 0;  // the smallest id no finger holds
    while (taken(id)) ++id;
    _fingerIds[sdlFinger] = id;
    return id;
}

void SdlInput::ReadFrame(InputFrame& frame) {
    frame.Touches = _state.Touches;
    frame.MousePosition = _state.MousePosition;
    frame.BackPressed = _state.BackPressed;
    frame.MouseButtonDown = _state.MouseDown;
    frame.MouseButtonUp = _state.MouseUp;
    // A press and release within one frame leaves MouseHeld false, so MouseDown is included to
    // show the button as held for that frame.
    frame.MouseButton = _state.MouseHeld || _state.MouseDown;
}

// The pointer refers into the Touches vector, so it holds only until a touch is added or removed.
Touch* SdlInput::FindTouch(int id) {
    for (auto& t : _state.Touches)
        if (t.FingerId == id) return &t;
    return nullptr;
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            _engine.Quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            _engine.SetApplicationPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            _engine.SetApplicationPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    SyncScreen();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    _engine.SetApplicationPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    _engine.SetApplicationPaused(false);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    _engine.Quit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key repeats; a phone's back button is one press.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                _state.BackPressed = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            _state.MousePosition = WindowToPixels(float(e.button.x), float(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                _state.MouseDown = _state.MouseHeld = true;
            } else {
                _state.MouseUp = true;
                _state.MouseHeld = false;
            }
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 p = WindowToPixels(float(e.motion.x), float(e.motion.y));
            // Measured from the last known position, so several moves in a frame add up: 10 to 14
            // to 20 gives 4 + 6 = 10.
            glm::vec2 delta = p - _state.MousePosition;
            _state.MouseDelta += delta;
            _state.MousePosition = p;
            if (_state.MouseHeld) Dragged.Raise(delta);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL reports fingers as fractions of the window, so scaling by the drawable size
            // gives pixels directly.
            glm::ivec2 d = _window.DrawableSize();
            glm::vec2 p(e.tfinger.x * float(d.x), e.tfinger.y * float(d.y));
            // Only a finger going down may claim an id. Motion or release of an unknown finger
            // gets -1, finds no touch and is ignored.
            int id = FingerIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            Touch* t = id >= 0 ? FindTouch(id) : nullptr;
            if (e.type == SDL_FINGERDOWN) {
                if (!t) {
                    _state.Touches.push_back({});
                    t = &_state.Touches.back();
                }
                *t = Touch{id, p, glm::vec2(0.f), TouchPhase::Began};
            } else if (t) {
                glm::vec2 delta = p - t->Position;
                t->DeltaPosition += delta;
                t->Position = p;
                if (e.type == SDL_FINGERUP) {
                    t->Phase = TouchPhase::Ended;
                    // Frees the id for the next finger, while the touch itself stays in the list
                    // as Ended.
                    _fingerIds.erase(e.tfinger.fingerId);
                } else if (t->Phase != TouchPhase::Began) {
                    t->Phase = TouchPhase::Moved;
                }
                // The count includes touches that ended this frame, so a remaining finger raises
                // drags only after the next BeginFrame has dropped them.
                if (e.type == SDL_FINGERMOTION && _state.Touches.size() == 1) Dragged.Raise(delta);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace engine
