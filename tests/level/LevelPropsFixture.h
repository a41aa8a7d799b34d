#pragma once
// A headless world for the level's props: tweens and animation installed, the level's prefab
// recipes, a textured floor, and a helper that drives a transform in a straight line frame by
// frame (as a route drive does) so that real physics reports the contacts.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Console.h"
#include "engine/tween/TweenSystem.h"
#include "level/LevelPrefabs.h"
#include "support/TestWorld.h"

namespace levelprops {

class LevelPropsTest : public ::testing::Test {
protected:
    LevelPropsTest() {
        engine::Console::Global().SetStderrEnabled(false);
        engine::TweenSystem::Install(World.Engine());
        engine::AnimationSystem::Install(World.Engine());
        Root = World.Engine().CreateGameObject("Level");
    }
    ~LevelPropsTest() override { engine::Console::Global().Reset(); }

    engine::Engine& Engine() { return World.Engine(); }

    // A copy of `prefab` under the level root.
    engine::GameObject* Place(const engine::Prefab& prefab, glm::vec3 position, float yaw = 0.f) {
        return prefab.Instantiate(&Root->GetTransform(), position, glm::quat(glm::radians(glm::vec3(0.f, yaw, 0.f))));
    }
    // A size x size floor centred on the origin whose texture is `texels` square.
    engine::GameObject* PlaceFloor(float size, int texels) {
        Ground = engine::Texture2D::Create(texels, texels, engine::Color::White());
        return Place(bexmoor::LevelPrefabs::Floor(size, size, Ground), glm::vec3(0.f));
    }
    // Moves `object` towards `target` at `speed` units a second, one frame at a time.
    void DriveTo(engine::GameObject& object, glm::vec3 target, float speed = 8.f) {
        auto& t = object.GetTransform();
        const float step = speed * float(World.FrameSeconds());
        while (glm::distance(t.Position(), target) > 1e-4f) {
            glm::vec3 to = target - t.Position();
            float length = glm::length(to);
            t.SetPosition(length <= step ? target : t.Position() + to / length * step);
            World.Step();
        }
    }
    // Objects called `name` anywhere below the level root.
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (auto* t : Root->GetComponentsInChildren<engine::Transform>(true))
            if (t->GetGameObject().Name() == name && !t->GetGameObject().IsDestroyed()) ++n;
        return n;
    }
    engine::GameObject* FindNamed(const std::string& name) const {
        for (auto* t : Root->GetComponentsInChildren<engine::Transform>(true))
            if (t->GetGameObject().Name() == name && !t->GetGameObject().IsDestroyed()) return &t->GetGameObject();
        return nullptr;
    }

    bextest::TestWorld World;
    engine::GameObject* Root = nullptr;
    std::shared_ptr<engine::Texture2D> Ground;
};

}  // namespace levelprops
