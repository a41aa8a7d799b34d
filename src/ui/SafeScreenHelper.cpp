/*
 * Fits each canvas's safe-area rectangle to the part of the screen free of cut-outs, and tells
 * listeners when the screen changes. Helpers register in a Shared system of the engine, which
 * holds the wanted camera, the reference resolution and the last screen values seen. Every live
 * helper applies settings to its own canvas, but only the first live one watches the screen in
 * Update and then has the others reapply the area. A setting can simulate a safe area, and for
 * "notch" the device's outline is drawn as well.
 */
#include "ui/internal/SafeScreenHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/platform/Application.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiSprites.h"

namespace bexmoor {

namespace {

// Compares the squared distance with 1e-10, so points less than 1e-5 apart count as equal and no
// square root is needed.
bool Approximately(glm::vec2 a, glm::vec2 b) {
    glm::vec2 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

glm::vec2 ScreenSize(const engine::Screen& screen) { return {float(screen.Width()), float(screen.Height())}; }

}  // namespace

// Entries can outlive their helpers, so dead ones are skipped. When the first helper is destroyed,
// the next live one takes over its duties in Update.
SafeScreenHelper* SafeScreenHelper::Shared::First() const {
    for (const auto& h : helpers)
        if (auto* helper = h.Get()) return helper;
    return nullptr;
}

// Created on first use, so callers need no set-up order: a camera or resolution can be set before
// any helper exists, and Awake picks it up.
SafeScreenHelper::Shared& SafeScreenHelper::SharedState(engine::Engine& engine) {
    if (auto* shared = engine.GetSystem<Shared>()) return *shared;
    return engine.AddSystem<Shared>();
}

void SafeScreenHelper::SetAllCanvasCamera(engine::Engine& engine, engine::Camera* cam) {
    Shared& shared = SharedState(engine);
    if (shared.wantedCanvasCamera.Get() == cam) return;
    shared.wantedCanvasCamera = cam;
    // Iterates over a copy, so a helper registered or removed during the calls cannot invalidate
    // the loop.
    for (const auto& h : std::vector(shared.helpers))
        if (auto* helper = h.Get()) helper->UpdateCanvasCamera();
}

void SafeScreenHelper::SetAllReferenceResolutions(engine::Engine& engine, glm::vec2 r) {
    Shared& shared = SharedState(engine);
    if (Approximately(r, shared.wantedReferenceResolution)) return;
    shared.wantedReferenceResolution = r;
    for (const auto& h : std::vector(shared.helpers))
        if (auto* helper = h.Get()) helper->UpdateReferenceResolution();
}

// Reads the first live helper's rectangle; with no helper, or none with a RectTransform, the
// result is zero, which callers must expect before dividing by it.
glm::vec2 SafeScreenHelper::CanvasSize(engine::Engine& engine) {
    SafeScreenHelper* first = SharedState(engine).First();
    engine::RectTransform* rt = first ? first->_rectTransform.Get() : nullptr;
    return rt ? rt->Size() : glm::vec2(0.f);
}

// Takes the first live helper that has a safe-area rectangle, and falls back to the whole canvas
// when there is none.
glm::vec2 SafeScreenHelper::SafeAreaSize(engine::Engine& engine) {
    for (const auto& h : SharedState(engine).helpers)
        if (auto* helper = h.Get())
            if (auto* area = helper->_safeAreaTransform.Get()) return area->Size();
    return CanvasSize(engine);
}

glm::vec2 SafeScreenHelper::GetReferenceResolution(engine::Engine& engine) {
    return SharedState(engine).wantedReferenceResolution;
}

bool SafeScreenHelper::IsLandscape(engine::Engine& engine) { return SharedState(engine).isLandscape; }

// Turns the setting into a rectangle in pixels with a top-left origin, or nullopt if it is
// malformed or leaves no room. On a 1080 x 1920 screen "100,50" gives x 0, y 100, width 1080,
// height 1770; with two values the left and right insets stay 0.
std::optional<engine::Rect> SafeScreenHelper::SimulatedSafeArea(std::string_view value, glm::ivec2 size) {
    const float w = float(size.x), h = float(size.y);
    // On 1080 x 1920 the top inset is round(106.9) = 107 and the height 1920 - round(184.3) =
    // 1736, which leaves 77 pixels at the bottom.
    if (value == "notch") {
        // A 19.5:9 phone in portrait: 47 of 844 points of notch, 34 of home bar; in landscape the
        // notch stands at the left and the home bar at the bottom.
        if (h >= w) return engine::Rect{0.f, std::round(h * 47.f / 844.f), w, h - std::round(h * 81.f / 844.f)};
        float side = std::round(w * 47.f / 844.f), bottom = std::round(h * 21.f / 390.f);
        return engine::Rect{side, 0.f, w - 2.f * side, h - bottom};
    }
    float v[4] = {0.f, 0.f, 0.f, 0.f};
    int count = 0;
    std::string text(value);
    std::size_t at = 0;
    // The test is <= so that a trailing comma, as in "100,", still yields its empty last part,
    // which is then rejected.
    while (count < 4 && at <= text.size()) {
        std::size_t comma = text.find(',', at);
        std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char* end = nullptr;
        float f = std::strtof(part.c_str(), &end);
        // The whole part must be a number: "50px" stops strtof early and fails. Writing the range
        // test as !(f >= 0) turns down NaN along with negative values.
        if (part.empty() || !end || *end != '\0' || !(f >= 0.f)) return std::nullopt;
        v[count++] = f;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    if (count != 2 && count != 4) return std::nullopt;
    const float top = v[0], bottom = v[1], left = v[2], right = v[3];
    // Insets that meet or overlap would leave a rectangle of zero or negative size.
    if (top + bottom >= h || left + right >= w) return std::nullopt;
    return engine::Rect{left, top, w - left - right, h - top - bottom};
}

// Runs in Awake and then each frame on the first live helper, so the area is worked out anew from
// the current size after a window resize.
void SafeScreenHelper::SimulateSafeArea() {
    if (_simulated.empty()) return;
    engine::Screen& screen = engine::Screen::Of(GetEngine());
    auto area = SimulatedSafeArea(_simulated, {screen.Width(), screen.Height()});
    if (!area) {
        engine::Console::Global().LogWarning("SafeScreenHelper: the SimulatedSafeArea setting '" + _simulated +
                                             "' is neither \"notch\" nor TOP,BOTTOM[,LEFT,RIGHT] pixels; ignored");
        // Clearing the setting makes the early return above take effect, so the warning is logged
        // once and not every frame.
        _simulated.clear();
        return;
    }
    engine::Rect now = screen.SafeArea();
    if (now.X != area->X || now.Y != area->Y || now.Width != area->Width || now.Height != area->Height)
        screen.SetSafeArea(*area);
    if (_simulated == "notch") DrawSimulatedDevice({float(screen.Width()), float(screen.Height())});
}

void SafeScreenHelper::DrawSimulatedDevice(glm::vec2 size) {
    // Called every frame, so the work is skipped while the device exists and the size is the one
    // it was laid out for.
    if (_device.Get() && _deviceDrawnFor == size) return;
    if (!(size.x > 0.f && size.y > 0.f)) return;
    engine::GameObject* device = _device.Get();
    if (!device) {
        // Its own overlay canvas above every other: the phone's hardware covers the picture.
        engine::Canvas* canvas = engine::Canvas::Create(GetGameObject().GetScene(), SimulatedDeviceName, 32000);
        device = &canvas->GetGameObject();
        device->AddComponent<engine::CanvasScaler>()->ReferenceResolution =
            SharedState(GetEngine()).wantedReferenceResolution;
        for (const char* part : {"Notch", "HomeBar"}) {
            engine::GameObject* piece = device->CreateChild<engine::RectTransform>(part);
            auto* image = piece->AddComponent<engine::Image>();
            image->Sprite = UiSprites::Of(GetEngine()).Get("panel_dark");
            image->Type = engine::ImageType::Sliced;
            // The drawn hardware is only a picture; pointer input must reach the screens beneath
            // it.
            image->RaycastTarget = false;
            image->Color =
                part == std::string("Notch") ? engine::Color(0.f, 0.f, 0.f, 1.f) : engine::Color(1.f, 1.f, 1.f, 0.75f);
        }
        _device = device;
    }
    _deviceDrawnFor = size;
    // Fractions of the screen (top-left origin) from the proportions SimulatedSafeArea uses.
    const auto area = SimulatedSafeArea("notch", glm::ivec2(size));
    if (!area) return;
    const bool portrait = size.y >= size.x;
    // For 1080 x 1920 top is 107 / 1920 = 0.056 and bottom 77 / 1920 = 0.040. The notch then ends
    // at 0.82 of the top band, about 88 pixels down, and the home bar is 0.16 of the bottom band,
    // about 12 pixels thick.
    const float top = area->Y / size.y, bottom = (size.y - area->YMax()) / size.y, side = area->X / size.x;
    for (const auto& child : device->Children()) {
        auto* rect = dynamic_cast<engine::RectTransform*>(&child->GetTransform());
        if (!rect) continue;
        // With no size delta or offset the piece fills exactly the anchors set below.
        rect->SetSizeDelta({0.f, 0.f});
        rect->SetAnchoredPosition({0.f, 0.f});
        if (child->Name() == "Notch") {
            // The cut-out: the middle of the top band (the left band in landscape), flush with the edge.
            if (portrait)
                rect->SetAnchors({0.27f, 0.f}, {0.73f, top * 0.82f});
            else
                rect->SetAnchors({0.f, 0.27f}, {side * 0.82f, 0.73f});
        } else {
            rect->SetAnchors({0.36f, 1.f - bottom * 0.58f}, {0.64f, 1.f - bottom * 0.42f});
        }
    }
}

void SafeScreenHelper::Awake() {
    Shared& shared = SharedState(GetEngine());
    // Keeps each helper in the list once, even if Awake runs again.
    if (std::none_of(shared.helpers.begin(), shared.helpers.end(), [this](const auto& h) { return h.Get() == this; }))
        shared.helpers.emplace_back(this);
    _canvas = GetComponent<engine::Canvas>();
    _scaler = GetComponent<engine::CanvasScaler>();
    _rectTransform = dynamic_cast<engine::RectTransform*>(&GetTransform());
    if (auto* platform = GetEngine().GetSystem<engine::PlatformServices>())
        _simulated = platform->GetSettings().Get(SimulatedSafeAreaSetting);
    // Must come before the screen values are recorded below: the simulated area then forms the
    // baseline and is not reported as a change on the first Update.
    if (shared.First() == this) SimulateSafeArea();
    UpdateReferenceResolution();
    UpdateCanvasCamera();
    if (!shared.screenChangeVarsInitialized) {
        const engine::Screen& screen = engine::Screen::Of(GetEngine());
        shared.lastOrientation = screen.Orientation();
        shared.lastResolution = ScreenSize(screen);
        shared.lastSafeArea = screen.SafeArea().Size();
        shared.lastSafeOrigin = screen.SafeArea().Min();
        shared.screenChangeVarsInitialized = true;
    }
}

// WatchSafeArea reacts only to changes, so a helper created while the screen stays the same has to
// apply the current area itself.
void SafeScreenHelper::Start() { ApplySafeArea(); }

void SafeScreenHelper::OnDestroy() {
    if (auto* device = _device.Get()) GetEngine().Destroy(device);
    auto& helpers = SharedState(GetEngine()).helpers;
    // Drops this helper and clears out entries whose helpers are already gone.
    std::erase_if(helpers, [this](const auto& h) { return !h.Get() || h.Get() == this; });
}

void SafeScreenHelper::UpdateCanvasCamera() {
    engine::Canvas* canvas = _canvas.Get();
    engine::Camera* wanted = SharedState(GetEngine()).wantedCanvasCamera.Get();
    // Fills in a missing camera only; a canvas that already has a world camera keeps it.
    if (canvas && !canvas->WorldCamera() && wanted) canvas->SetWorldCamera(wanted);
}

void SafeScreenHelper::UpdateReferenceResolution() {
    engine::CanvasScaler* scaler = _scaler.Get();
    glm::vec2 wanted = SharedState(GetEngine()).wantedReferenceResolution;
    if (scaler && !Approximately(scaler->ReferenceResolution, wanted)) scaler->ReferenceResolution = wanted;
}

void SafeScreenHelper::ApplySafeArea() {
    engine::RectTransform* area = _safeAreaTransform.Get();
    if (!area) return;
    const engine::Screen& screen = engine::Screen::Of(GetEngine());
    engine::Rect s = screen.SafeArea();
    engine::Rect p = _canvas ? _canvas->PixelRect() : engine::Rect{};
    // A screen-overlay canvas covers the screen; before this frame's UI pass its last fitting may
    // still be that of the previous size (or none at all), so the screen is the truth.
    if (!_canvas || _canvas->GetRenderMode() == engine::RenderMode::ScreenSpaceOverlay || p.Width <= 0.f ||
        p.Height <= 0.f)
        p = {0.f, 0.f, float(screen.Width()), float(screen.Height())};
    // Pixels become anchor fractions. A safe area of y 107 and height 1736 on 1920 gives vertical
    // anchors of 0.056 and 0.960.
    glm::vec2 min{s.X / p.Width, s.Y / p.Height}, max{(s.X + s.Width) / p.Width, (s.Y + s.Height) / p.Height};
    // Returning on equal anchors keeps onSafeAreaApplied for real changes, so its listeners do not
    // lay out again for nothing.
    if (area->AnchorMin() == min && area->AnchorMax() == max) return;
    area->SetAnchors(min, max);
    SharedState(GetEngine()).onSafeAreaApplied.Raise();
}

void SafeScreenHelper::Update() {
    Shared& shared = SharedState(GetEngine());
    // One helper does the watching for the whole engine, otherwise each canvas would repeat it
    // every frame.
    if (shared.First() != this) return;
    // Simulation goes first, so an area it sets is noticed by WatchScreen in the same frame.
    SimulateSafeArea();
    WatchScreen(shared);
}

void SafeScreenHelper::WatchScreen(Shared& shared) {
    const engine::Screen& screen = engine::Screen::Of(GetEngine());
    glm::vec2 size = ScreenSize(screen);
    if (IsMobile()) {
        if (shared.lastOrientation != screen.Orientation()) {
            // The new values are stored before the event is raised, so handlers that ask
            // IsLandscape get the new answer.
            shared.lastOrientation = screen.Orientation();
            shared.lastResolution = size;
            shared.isLandscape = screen.Orientation() == engine::ScreenOrientation::Landscape;
            shared.onOrientationChange.Raise();
        }
        WatchSafeArea(shared, screen);
    } else {
        if (size != shared.lastResolution) {
            shared.lastResolution = size;
            // A square window counts as portrait.
            shared.isLandscape = size.y < size.x;
            shared.onResolutionChange.Raise();
        }
        // A desktop window changes its safe area too when one is simulated or the window resized.
        WatchSafeArea(shared, screen);
    }
}

void SafeScreenHelper::WatchSafeArea(Shared& shared, const engine::Screen& screen) {
    glm::vec2 safe = screen.SafeArea().Size();
    // The origin is compared as well as the size: turning a phone from one landscape side to the
    // other can move the cut-out across and leave the size unchanged.
    if (Approximately(safe, shared.lastSafeArea) && screen.SafeArea().Min() == shared.lastSafeOrigin) return;
    shared.lastSafeArea = safe;
    shared.lastSafeOrigin = screen.SafeArea().Min();
    for (const auto& h : std::vector(shared.helpers))
        if (auto* helper = h.Get()) helper->ApplySafeArea();
}

bool SafeScreenHelper::IsMobile() const {
    auto* platform = GetEngine().GetSystem<engine::PlatformServices>();
    if (!platform) return false;
    auto kind = platform->App().Platform();
    return kind == engine::RuntimePlatform::Android || kind == engine::RuntimePlatform::IPhonePlayer;
}

}  // namespace bexmoor
