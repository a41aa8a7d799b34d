#pragma once
// A game-level scene over level files written by the test, and the finger and drive helpers the
// level play tests share: levels tapped in the list, strokes a frame at a time at a chosen pace,
// and a level run to its result dialog while the tank and the stacks are watched.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <utility>

#include "EndToEndFixture.h"
#include "engine/physics/Rigidbody.h"

class LevelSceneTest : public e2e::EndToEndTest {
protected:
    // A game-level scene over a level folder holding `files` (name, text).
    std::unique_ptr<e2e::GameApp> Start(std::vector<std::pair<std::string, std::string>> files) {
        for (const auto& [name, text] : files) std::ofstream(levels.Path() / name, std::ios::binary) << text;
        bexmoor::SceneOptions options;
        options.LevelsFolder = levels.Path();
        auto app = std::make_unique<e2e::GameApp>(data, Live(), T0(), "GameLevel", options);
        EXPECT_TRUE(app->Until([&] { return app->ChoiceShown(); }, 120));
        return app;
    }
    // Taps level `index` of the list and waits for its copy.
    static bexmoor::LevelLogic* Play(e2e::GameApp& app, std::size_t index) {
        EXPECT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 300));
        auto buttons = app.LevelButtons();
        EXPECT_LT(index, buttons.size());
        if (index >= buttons.size()) return nullptr;
        app.Tap(*buttons[index]);
        EXPECT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
        app.Frames(2);
        return app.Game()->CurrentLevel();
    }
    static glm::vec2 Pixel(e2e::GameApp& app, glm::vec3 world) {
        glm::vec3 p = engine::Camera::Main(app.Engine())->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Moves the held finger from `from` to `to` (pixels) in steps of about `step` pixels, a frame each.
    static void Stroke(e2e::GameApp& app, glm::vec2 from, glm::vec2 to, float step) {
        const int steps = std::max(1, int(glm::distance(from, to) / step));
        for (int i = 1; i <= steps; ++i) {
            app.input.TouchMove(0, from + (to - from) * (float(i) / float(steps)));
            app.Frame();
        }
    }
    // Presses at the first pixel, strokes through the others and lifts the finger at the last.
    static void Scribble(e2e::GameApp& app, const std::vector<glm::vec2>& pixels, float step = 12.f) {
        app.input.TouchDown(0, pixels.front());
        app.Frame();
        for (std::size_t i = 1; i < pixels.size(); ++i) Stroke(app, pixels[i - 1], pixels[i], step);
        app.input.TouchUp(0, pixels.back());
        app.Frame();
    }

    // Runs the level to its result dialog, recording the tank's highest point, the boxes' farthest
    // travel along the floor from where each stood and their deepest fall.
    struct Drive {
        float HighestPoint = -1e9f;
        float FarthestBox = 0.f;
        float DeepestFall = 0.f;
        int MostBoxesInTheHull = 0;  // stack boxes whose middle was inside the tank's footprint at once
        glm::vec3 End{0.f};
        bool Ended = false;
    };
    static Drive RunToResult(e2e::GameApp& app, bexmoor::LevelLogic& level) {
        Drive drive;
        engine::Transform& tank = level.PlayerMoveController()->GetTransform();
        std::vector<std::pair<engine::Ref<engine::Rigidbody>, glm::vec3>> boxes;
        for (const auto& stack : level.GetGameObject().Children())
            if (stack->Name() == "TopplingStack")
                for (auto* body : stack->GetComponentsInChildren<engine::Rigidbody>())
                    boxes.emplace_back(body, body->GetTransform().Position());
        drive.Ended = app.Until(
            [&] {
                drive.HighestPoint = std::max(drive.HighestPoint, tank.Position().y);
                int inside = 0;
                for (auto& [body, home] : boxes)
                    if (body) {
                        const glm::vec3 at = body->GetTransform().Position();
                        const glm::vec3 local = tank.InverseTransformPoint(at);
                        inside += std::abs(local.x) < 0.9f && std::abs(local.z) < 1.2f && local.y < 1.f;
                        drive.FarthestBox = std::max(drive.FarthestBox,
                                                     glm::distance(glm::vec2(at.x, at.z), glm::vec2(home.x, home.z)));
                        drive.DeepestFall = std::max(drive.DeepestFall, home.y - at.y);
                    }
                drive.MostBoxesInTheHull = std::max(drive.MostBoxesInTheHull, inside);
                drive.End = tank.Position();
                return app.ResultShown();
            },
            3600);
        return drive;
    }

    bextest::TempDir levels;
};
