#pragma once
// Shared pieces of the input tests: a receiver that logs every pointer event with its data, and a
// scene with a camera looking straight down at a 20 x 20 floor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/input/InputSimulator.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PointerHandlers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestWorld.h"

namespace inputtest {

class PointerLog : public engine::Component,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerClickHandler,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
public:
    struct Entry {
        std::string What;
        engine::PointerEventData Data;
    };
    std::vector<Entry> Entries;

    void OnPointerDown(engine::PointerEventData& e) override { Entries.push_back({"down", e}); }
    void OnPointerUp(engine::PointerEventData& e) override { Entries.push_back({"up", e}); }
    void OnPointerClick(engine::PointerEventData& e) override { Entries.push_back({"click", e}); }
    void OnBeginDrag(engine::PointerEventData& e) override { Entries.push_back({"begin", e}); }
    void OnDrag(engine::PointerEventData& e) override { Entries.push_back({"drag", e}); }
    void OnEndDrag(engine::PointerEventData& e) override { Entries.push_back({"end", e}); }

    // The event names with repeated "drag" entries folded into one.
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const auto& e : Entries)
            if (out.empty() || out.back() != e.What || e.What != "drag") out.push_back(e.What);
        return out;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : Entries) n += e.What == what;
        return n;
    }
};

struct FloorScene {
    bextest::TestWorld world;
    engine::InputSimulator& input = engine::InputSimulator::Install(world.Engine());
    engine::Camera* camera;
    engine::GameObject* floor;
    PointerLog* log;

    // The camera hangs 10 units above the origin looking down; screen up is world +Z.
    FloorScene() {
        engine::GameObject* cam = world.Engine().CreateGameObject("camera");
        cam->SetTag(engine::Camera::MainCameraTag);
        cam->GetTransform().SetPosition({0.f, 10.f, 0.f});
        cam->GetTransform().SetEulerAngles({90.f, 0.f, 0.f});
        camera = cam->AddComponent<engine::Camera>();
        floor = world.Engine().CreateGameObject("floor");
        floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
        floor->AddComponent<engine::BoxCollider>(glm::vec3(20.f, 1.f, 20.f));
        log = floor->AddComponent<PointerLog>();
    }
    // Where the ray through `pixel` meets the floor's top (y = 0).
    glm::vec3 FloorPoint(glm::vec2 pixel) const {
        engine::Ray ray = camera->ScreenPointToRay(pixel);
        return ray.GetPoint(-ray.Origin.y / ray.Direction.y);
    }
};

}  // namespace inputtest
