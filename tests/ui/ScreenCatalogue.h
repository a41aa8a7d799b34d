#pragma once
// Every screen and dialog of the game, built over a plain backdrop (no 3D scene) on a screen of a
// chosen shape, optionally below a simulated notch: what the picture and layout tests walk.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ScreensFixture.h"

namespace screenstest {

struct ScreenShape {
    std::string Name;
    glm::ivec2 Size;  // pixels
    bool Notch = false;
};

// A 16:9 and a 21:9 portrait phone (the latter below a notch) and a 4:3 tablet, small enough
// that their pictures stay a few kilobytes each.
inline std::vector<ScreenShape> GoldenShapes() {
    return {{"phone16x9", {270, 480}, false}, {"phone21x9", {270, 630}, true}, {"tablet4x3", {360, 480}, false}};
}

struct ScreenCase {
    std::string Name;
    // Builds and shows the screen on the fixture (its services made, its screen sized).
    std::function<void(ScreensTest&)> Build;
};

// The catalogue of screens: HUD scenes and every dialog, each with the largest values it shows.
std::vector<ScreenCase> AllScreens();

// Sizes the fixture's screen (and safe area) to `shape`, makes the services, builds the screen and
// lets its animations settle.
void BuildScreen(ScreensTest& test, const ScreenShape& shape, const ScreenCase& screen);

}  // namespace screenstest
