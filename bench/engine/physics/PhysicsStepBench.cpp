// One fixed physics step of a level-sized world: 200 static item triggers on a 20 x 10 grid and a
// kinematic tank (body box plus two track triggers) driving a circle through them, so the tank is
// always entering, staying in and leaving triggers. Baseline: Bullet's bare stepSimulation on the
// very same world, with the tank's Bullet body moved directly (no Transform sync, no pair
// tracking, no callbacks).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

class CountTriggers : public Component {
public:
    long Events = 0;
    void OnTriggerEnter(Collider&) override { ++Events; }
    void OnTriggerStay(Collider&) override { ++Events; }
    void OnTriggerExit(Collider&) override { ++Events; }
};

struct Level {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(std::make_unique<ManualClock>());
    PhysicsWorld* physics = nullptr;
    GameObject* tank = nullptr;
    CountTriggers* tankHeard = nullptr;
    int frame = 0;

    Level() {
        physics = &PhysicsWorld::Of(*engine);
        for (int i = 0; i < 200; ++i) {
            GameObject* item = engine->CreateGameObject("item");
            item->GetTransform().SetPosition({float(i % 20) * 2.f - 19.f, 0.5f, float(i / 20) * 2.f - 9.f});
            item->AddComponent<BoxCollider>(glm::vec3(0.8f))->SetIsTrigger(true);
            item->AddComponent<CountTriggers>();
        }
        tank = engine->CreateGameObject("tank");
        tank->SetLayer(Layers::FirstUserLayer);
        tank->AddComponent<BoxCollider>(glm::vec3(1.5f, 1.f, 2.f));
        tank->AddComponent<Rigidbody>()->SetIsKinematic(true);
        tankHeard = tank->AddComponent<CountTriggers>();
        for (float side : {-0.7f, 0.7f}) {
            GameObject* track = tank->CreateChild("track");
            track->SetTag("Track");
            track->GetTransform().SetLocalPosition({side, -0.3f, 0.f});
            track->AddComponent<BoxCollider>(glm::vec3(0.3f, 0.4f, 2.f))->SetIsTrigger(true);
        }
        Place();
        physics->SyncTransforms();
    }
    // 5 units per second around a circle of radius 6 through the grid.
    glm::vec3 Pose() const {
        float a = float(frame) * 0.02f * 5.f / 6.f;
        return {6.f * std::sin(a), 0.5f, 6.f * std::cos(a)};
    }
    void Place() { tank->GetTransform().SetPosition(Pose()); }
};

void BM_PhysicsWorldStep(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        ++level.frame;
        level.Place();
        level.physics->Step(0.02f);
    }
    state.counters["tank_events_per_step"] = double(level.tankHeard->Events) / double(state.iterations());
}
BENCHMARK(BM_PhysicsWorldStep);

void BM_BulletBareStepSameWorld(benchmark::State& state) {
    Level level;
    level.physics->Step(0.02f);  // everything bound and paired once
    btDiscreteDynamicsWorld& world = level.physics->BulletWorld();
    btRigidBody* tank = nullptr;
    for (int i = 0; i < world.getNumCollisionObjects(); ++i)
        if (auto* body = btRigidBody::upcast(world.getCollisionObjectArray()[i]); body && body->isKinematicObject())
            tank = body;
    if (!tank) {
        state.SkipWithError("no kinematic body in the world");
        return;
    }
    for (auto _ : state) {
        ++level.frame;
        glm::vec3 p = level.Pose();
        btTransform x = tank->getWorldTransform();
        x.setOrigin(btVector3(p.x, p.y, p.z));
        tank->setWorldTransform(x);
        world.stepSimulation(0.02f, 0, 0.02f);
    }
}
BENCHMARK(BM_BulletBareStepSameWorld);

}  // namespace

BENCHMARK_MAIN();
