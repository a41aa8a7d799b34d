#pragma once
// FPSCounter: counts the frames of each interval (deltaTime seconds of real time) and, while on,
// draws "FPS:<count>" in the immediate-mode pass. It starts on in development builds, where a
// quick series of taps (countTapsToOff taps after the one that opens a secondsDurationToTapsToOff
// window) switches it on and off; a player's build never shows it.
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/ui/Gui.h"

namespace bexmoor {

class FPSCounter : public engine::GuiBehaviour {
public:
    float deltaTime = 1.f;
    float deltaTimeSendBattleFps = 60.f;
    float widgetHeight = 10.f;
    float widgetWidth = 10.f;
    int countTapsToOff = 2;
    int secondsDurationToTapsToOff = 1;
    engine::GuiStyle style;

    int fpsCount = 0;
    int calculatedFPS = 0;
    int tapsCount = 0;
    bool isShowFPS = false;
    // Whether taps may switch it (a development build; read at Start).
    bool developmentBuild = false;

    // The label text ("FPS:57").
    std::string LabelText() const;

    void Start() override;
    void Update() override;
    void OnGUI(engine::Gui& gui) override;

private:
    bool TappedThisFrame() const;

    engine::DateTime _lastTapTime;
    double _intervalElapsed = 0.0;
};

}  // namespace bexmoor
