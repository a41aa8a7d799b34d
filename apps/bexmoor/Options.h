#pragma once
// The Bexmoor executable's command line, as parsed (main.cpp describes each flag).
#include <cstdint>
#include <string>
#include <vector>

namespace bexmoor {

struct Options {
    int Frames = 0;  // 0: until quit (windowed) / 600 (headless)
    double FrameSeconds = 1.0 / 60.0;
    bool Headless = false;
    std::string WindowSize = "540x960";
    std::string Screenshot;
    std::string DataDir;
    std::string SceneName;
    int Autoplay = 0;
    bool AutoplayAll = false;
    bool CarelessBot = false;  // no display: the bot plays every shipped level once
    std::uint64_t Seed = 1;
    float FingerSpeed = 0.f;  // autoplay: pixels the finger moves a frame while drawing (0: the bot's own)
    std::vector<std::string> Settings;
    std::string Shadows;  // off / low / high; empty: the ShadowQuality setting, else the renderer's default
};

}  // namespace bexmoor
