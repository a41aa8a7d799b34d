#pragma once
// A headless level-play world: platform services over a temporary data folder, the progress
// services, a camera 40 units above a 60 x 60 floor on the "Ground" layer with its drag relay,
// and helpers that drag a finger across the screen and build a small tank.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/GameLayers.h"
#include "level/JoystickController.h"
#include "level/JoystickUI.h"
#include "level/MoveController.h"
#include "level/Tank.h"
#include "level/input/PointerDragListener.h"
#include "level/input/TouchHandler.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace leveltest {

class LevelPlayTest : public ::testing::Test {
protected:
    LevelPlayTest() {
        engine::Console::Global().SetStderrEnabled(false);
        engine::TweenSystem::Install(World.Engine());
        engine::PlatformOptions options;
        options.DataDir = Data.Path();
        options.ReadEnvironment = false;
        options.Version = "1.0.0";
        engine::PlatformServices::Install(World.Engine(), options);
        Configs =
            World.Engine().CreateGameObject("RemoteConfigsService")->AddComponent<bexmoor::RemoteConfigsService>();
        Configs->Init(false);
        if (!Configs->GameConfigs) Configs->GameConfigs = std::make_shared<bexmoor::GameConfigs>();
        auto& game = *Configs->GameConfigs;
        game.TankSpeed = 8.f;
        game.UseSlowMo = false;
        game.ComboBonusCoins = 0;  // each break pays its 10 alone here (combos: ComboCounterTest, FeedbackTest)
        game.TankScrollerMoveSpeed = 5.f;
        game.TankScrollerRotationSpeed = 90.f;
        Players = World.Engine().CreateGameObject("PlayerModelService")->AddComponent<bexmoor::PlayerModelService>();
        Players->Init(*Configs);

        auto* cam = World.Engine().CreateGameObject("camera");
        cam->SetTag(engine::Camera::MainCameraTag);
        cam->GetTransform().SetPosition({0.f, 40.f, 0.f});  // sees z -23..23, x -13..13
        cam->GetTransform().SetEulerAngles({90.f, 0.f, 0.f});
        Camera = cam->AddComponent<engine::Camera>();
    }
    ~LevelPlayTest() override { engine::Console::Global().Reset(); }

    // A level root with a floor (child "Floor", top at y = 0) carrying the drag relay.
    engine::GameObject* MakeLevelRoot() {
        auto* root = World.Engine().CreateGameObject("Level");
        auto* floor = root->CreateChild("Floor");
        floor->SetLayer(bexmoor::GameLayers::Ground);
        floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
        floor->AddComponent<engine::BoxCollider>(glm::vec3(60.f, 1.f, 60.f));
        FloorRelay = floor->AddComponent<bexmoor::PointerDragListener>();
        return root;
    }

    // A kinematic tank on the "Tank" layer with one track collider tagged "Track".
    bexmoor::MoveController* MakeTank(engine::GameObject& parent, glm::vec3 position) {
        auto* tank = parent.CreateChild("Tank");
        tank->SetLayer(bexmoor::GameLayers::Tank);
        tank->GetTransform().SetPosition(position);
        auto* body = tank->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        auto* track = tank->CreateChild("Track");
        track->SetTag("Track");
        track->GetTransform().SetLocalPosition({0.f, 0.5f, 0.f});
        track->AddComponent<engine::BoxCollider>(glm::vec3(1.f, 1.f, 1.5f));
        auto* tankComponent = tank->AddComponent<bexmoor::Tank>();
        auto* move = tank->AddComponent<bexmoor::MoveController>();
        move->SetTank(tankComponent);
        return move;
    }

    // The game scene's joystick: a 1080-pixel-wide screen, an overlay canvas with a 1080-unit
    // reference width, the joystick object (touch handler, controller, picture) filling it.
    struct JoystickParts {
        bexmoor::JoystickController* Joystick;
        bexmoor::JoystickUI* Picture;
        engine::Image* Back;
        engine::Image* Knob;
    };
    JoystickParts MakeJoystick() {
        engine::Screen::Of(World.Engine()).SetSize(1080, 1920);
        auto* canvas = engine::Canvas::Create(World.Engine().ActiveScene(), "Overlay");
        canvas->GetGameObject().AddComponent<engine::CanvasScaler>()->ReferenceResolution = {1080.f, 1920.f};
        auto* object = canvas->GetGameObject().CreateChild<engine::RectTransform>("Joystick");
        object->GetComponent<engine::RectTransform>()->Stretch();
        object->AddComponent<bexmoor::TouchHandler>();
        JoystickParts parts{};
        parts.Joystick = object->AddComponent<bexmoor::JoystickController>();
        auto* back = object->CreateChild<engine::RectTransform>("Back");
        back->GetComponent<engine::RectTransform>()->SetAnchors({0.f, 0.f}, {0.f, 0.f});
        parts.Back = back->AddComponent<engine::Image>();
        parts.Knob = back->CreateChild<engine::RectTransform>("Knob")->AddComponent<engine::Image>();
        parts.Picture = object->AddComponent<bexmoor::JoystickUI>();
        parts.Picture->SetImages(parts.Back, parts.Knob);
        return parts;
    }

    // The pixel above a floor point.
    glm::vec2 Pixel(glm::vec3 world) const {
        glm::vec3 p = Camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Presses at `from`, moves to `to` in `moves` equal steps (one frame each), releases.
    void Drag(glm::vec3 from, glm::vec3 to, int moves) {
        Input.TouchDown(0, Pixel(from));
        World.Step();
        for (int i = 1; i <= moves; ++i) {
            Input.TouchMove(0, Pixel(from + (to - from) * (float(i) / float(moves))));
            World.Step();
        }
        Input.TouchUp(0, Pixel(to));
        World.Step();
    }

    bextest::TempDir Data;
    bextest::TestWorld World;
    engine::InputSimulator& Input = engine::InputSimulator::Install(World.Engine());
    bexmoor::RemoteConfigsService* Configs = nullptr;
    bexmoor::PlayerModelService* Players = nullptr;
    engine::Camera* Camera = nullptr;
    bexmoor::PointerDragListener* FloorRelay = nullptr;
};

}  // namespace leveltest
