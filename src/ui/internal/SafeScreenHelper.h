#pragma once
// SafeScreenHelper: placed on a screen-overlay canvas, it keeps one child rectangle inside the
// device's safe area (clear of notches and rounded corners), gives every canvas scaler the same
// reference resolution (1080 x 1920 unless changed) and every canvas without a camera the same
// camera, and watches the screen for orientation, resolution and safe-area changes.
//
// The state the helpers share is one SafeScreenHelper::Shared per engine (an engine system, so a
// test's engine starts fresh); the first live helper watches the screen, the next takes over when
// it goes.
//
// On a desktop the "SimulatedSafeArea" setting (the app's --safe-area option) fakes a phone's
// safe area: "notch" (a notch band at the top and a home-bar band at the bottom, in the
// proportions of a 19.5:9 phone) or "TOP,BOTTOM[,LEFT,RIGHT]" insets in pixels. The first helper
// keeps the screen's safe area at those insets as the window changes size, and for "notch" draws
// the phone's notch and home bar where they would be, over everything else.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Screen.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class Engine;
class GameObject;
class RectTransform;
}  // namespace engine

namespace bexmoor {

class SafeScreenHelper : public engine::Component {
public:
    class Shared : public engine::EngineSystem {
    public:
        engine::Event<> onOrientationChange;
        engine::Event<> onResolutionChange;
        // Raised after the safe-area rectangles were fitted to a new safe area.
        engine::Event<> onSafeAreaApplied;
        // Live helpers in registration order.
        std::vector<engine::Ref<SafeScreenHelper>> helpers;
        bool screenChangeVarsInitialized = false;
        std::optional<engine::ScreenOrientation> lastOrientation;  // unknown at start
        glm::vec2 lastResolution{0.f};
        glm::vec2 lastSafeArea{0.f};
        glm::vec2 lastSafeOrigin{0.f};  // where the safe area starts (a resized window moves it)
        glm::vec2 wantedReferenceResolution{1080.f, 1920.f};
        engine::Ref<engine::Camera> wantedCanvasCamera;
        bool isLandscape = false;
        // The first live helper, or null.
        SafeScreenHelper* First() const;
    };
    // The engine's shared helper state (made on first use).
    static Shared& SharedState(engine::Engine& engine);

    // Gives every canvas without a camera `cam` from now on.
    static void SetAllCanvasCamera(engine::Engine& engine, engine::Camera* cam);
    // Gives every helper's canvas scaler the reference resolution `r` from now on.
    static void SetAllReferenceResolutions(engine::Engine& engine, glm::vec2 r);
    // The size of the first helper's canvas rectangle.
    static glm::vec2 CanvasSize(engine::Engine& engine);
    // The size of the first safe-area rectangle any helper has (else CanvasSize).
    static glm::vec2 SafeAreaSize(engine::Engine& engine);
    static glm::vec2 GetReferenceResolution(engine::Engine& engine);
    static bool IsLandscape(engine::Engine& engine);

    // The setting that simulates a safe area, and the safe area it gives a screen of `size` pixels
    // (none for an empty or unreadable value; a bad value is logged once by the caller).
    static constexpr const char* SimulatedSafeAreaSetting = "SimulatedSafeArea";
    static std::optional<engine::Rect> SimulatedSafeArea(std::string_view value, glm::ivec2 size);
    // The name of the overlay that draws a simulated notch and home bar.
    static constexpr const char* SimulatedDeviceName = "SimulatedDevice";

    // Scene-assigned (optional): the rectangle kept inside the safe area.
    engine::Ref<engine::RectTransform> _safeAreaTransform;

    void UpdateCanvasCamera();
    void UpdateReferenceResolution();
    // Sets the safe-area rectangle's anchors to the screen's safe area within the canvas.
    void ApplySafeArea();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void WatchScreen(Shared& shared);
    void SimulateSafeArea();
    // Places the drawn notch and home bar of a "notch" simulation on a screen of `size` pixels.
    void DrawSimulatedDevice(glm::vec2 size);
    void WatchSafeArea(Shared& shared, const engine::Screen& screen);
    bool IsMobile() const;

    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::CanvasScaler> _scaler;
    engine::Ref<engine::RectTransform> _rectTransform;
    std::string _simulated;  // the setting's value, read at creation
    engine::Ref<engine::GameObject> _device;
    glm::vec2 _deviceDrawnFor{0.f};
};

}  // namespace bexmoor
