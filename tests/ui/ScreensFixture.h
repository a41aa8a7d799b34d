/*
 * Gives each test its own engine, set up in the constructor before the test body runs. A test then
 * calls MakeServices if its screen needs progress data, which fills Configs and Players, and
 * builds its screen under Canvas(), which makes the game canvas on first use. Tap turns a button
 * into touch events at its centre and steps the world so that the screen can react. Configs and
 * Players stay null until MakeServices has run.
 */
#pragma once
// A headless world for the screens: platform services over a temporary folder, the progress
// services made as the bootstrap makes them, a 1080 x 1920 screen with the game canvas, and taps
// that go through the real pointer routing.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "ui/ScreenBuilders.h"

namespace screenstest {

class ScreensTest : public ::testing::Test {
public:
    ScreensTest() {
        engine::Console::Global().SetStderrEnabled(false);
        // A fixed seed makes random choices repeat from run to run, which comparing pictures
        // relies on.
        engine::Random::Global().Seed(42);
        engine::PlatformOptions options;
        options.DataDir = Data.Path();
        options.ReadEnvironment = false;
        options.DevelopmentBuild = false;
        options.Version = "1.0.0";
        options.SettingAssignments = {"RandomSeed=42"};
        engine::PlatformServices::Install(World.Engine(), options);
        engine::Screen::Of(World.Engine()).SetSize(1080, 1920);
        engine::UiSystem::Of(World.Engine());
    }
    // The console is shared by the whole process, so its settings are put back for the tests that
    // follow.
    ~ScreensTest() override { engine::Console::Global().Reset(); }

    engine::Engine& Engine() { return World.Engine(); }
    engine::PreferenceStore& Prefs() { return engine::PlatformServices::Of(Engine()).Prefs(); }

    // The configuration and player services; `configure` may replace records before the models load.
    template <typename Fn>
    void MakeServices(Fn configure) {
        auto* configs =
            Engine().CreateGameObject("RemoteConfigsService")->AddComponent<bexmoor::RemoteConfigsService>();
        // The order matters: Init comes first so that `configure` has records to replace, and the
        // player service is initialised last, from the changed records.
        configs->Init(false);
        configure(*configs);
        Configs = configs;
        Players = Engine().CreateGameObject("PlayerModelService")->AddComponent<bexmoor::PlayerModelService>();
        Players->Init(*configs);
    }
    void MakeServices() {
        MakeServices([](bexmoor::RemoteConfigsService&) {});
    }
    // Later calls return the same safe area, so all screens of one test share a canvas.
    engine::Transform& Canvas() {
        if (!_hud.Canvas) _hud = bexmoor::BuildGameCanvas(Engine().ActiveScene());
        return *_hud.SafeArea;
    }

    // Presses a button with a finger at its centre, through the pointer routing.
    void Tap(engine::Button* button) {
        // A failed ASSERT leaves only Tap, not the calling test, which goes on with its next line.
        ASSERT_NE(button, nullptr);
        engine::UiSystem::Of(Engine()).UpdateLayout();
        auto* rt = dynamic_cast<engine::RectTransform*>(&button->GetTransform());
        ASSERT_NE(rt, nullptr);
        glm::vec2 at = rt->WorldRect().Center();
        Input.TouchDown(0, at);
        // Press and release get a frame each, so the world handles the press before the finger
        // lifts.
        World.Step();
        Input.TouchUp(0, at);
        World.Step();
    }
    template <typename T>
    void Tap(const engine::Ref<T>& button) {
        Tap(button.Get());
    }

    static bool Active(const engine::Component* c) { return c && c->GetGameObject().ActiveInHierarchy(); }
    template <typename T>
    static bool Active(const engine::Ref<T>& c) {
        return Active(c.Get());
    }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->GetText() : "<none>"; }

    // Members are destroyed in reverse order, so the folder outlives the world that uses it; Input
    // is made from the world's engine and must stay below World.
    bextest::TempDir Data;
    bextest::TestWorld World;
    engine::InputSimulator& Input = engine::InputSimulator::Install(World.Engine());
    bexmoor::RemoteConfigsService* Configs = nullptr;
    bexmoor::PlayerModelService* Players = nullptr;

private:
    bexmoor::GameCanvas _hud;
};

}  // namespace screenstest
