// Trigger callbacks: a kinematic body moved by its Transform (here by a path tween) against static
// triggers, callbacks on both sides, and colliders that leave the simulation mid-contact.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/tween/Tweens.h"
#include "support/TestWorld.h"

using namespace engine;
using physicstest::Recorder;

namespace {

struct TriggerScene {
    bextest::TestWorld world;
    GameObject* box;
    GameObject* gate;
    Recorder* boxHeard;
    Recorder* gateHeard;

    // A kinematic 1 m box at x = -5 and a static 1 m trigger at the origin.
    TriggerScene() {
        box = world.Engine().CreateGameObject("box");
        box->GetTransform().SetPosition({-5.f, 0.5f, 0.f});
        box->AddComponent<BoxCollider>();
        box->AddComponent<Rigidbody>()->SetIsKinematic(true);
        boxHeard = box->AddComponent<Recorder>();
        gate = world.Engine().CreateGameObject("gate");
        gate->GetTransform().SetPosition({0.f, 0.5f, 0.f});
        gate->AddComponent<BoxCollider>()->SetIsTrigger(true);
        gateHeard = gate->AddComponent<Recorder>();
    }
    // Drives the box through the gate to x = +5 at 5 units per second.
    Tween Drive() {
        return Tweens::Path(box->GetTransform(), {{0.f, 0.5f, 0.f}, {5.f, 0.5f, 0.f}}, 5.f)
            .SetSpeedBased()
            .SetEase(Ease::Linear);
    }
};

class DisableOnEnter : public Component {
public:
    void OnTriggerEnter(Collider&) override { GetComponent<Collider>()->SetEnabled(false); }
};

class DestroyOnEnter : public Component {
public:
    void OnTriggerEnter(Collider&) override { GetEngine().Destroy(&GetGameObject()); }
};

}  // namespace

TEST(Trigger, AKinematicBoxDrivenByAPathTweenEntersAStaticTriggerOnceAndLeavesOnce) {
    TriggerScene s;
    Tween drive = s.Drive();
    s.world.StepUntil([&] { return drive.IsComplete(); }, 600);
    s.world.Step(3);

    std::vector<std::string> gateSaw{"enter:box", "stay:box", "exit:box"};
    std::vector<std::string> boxSaw{"enter:gate", "stay:gate", "exit:gate"};
    EXPECT_EQ(s.gateHeard->Phases(), gateSaw);
    EXPECT_EQ(s.boxHeard->Phases(), boxSaw);
    // Overlapping from x = -1 to +1: 2 m at 5 m/s, 0.4 s of 0.02 s steps, give or take the edges.
    EXPECT_NEAR(s.gateHeard->Count("stay"), 19, 2);
    EXPECT_TRUE(s.boxHeard->Collisions.empty());  // a kinematic body collides with nothing
}

TEST(Trigger, ATriggerDisabledOnEnterRaisesNothingMoreOnEitherSide) {
    TriggerScene s;
    s.gate->AddComponent<DisableOnEnter>();
    Tween drive = s.Drive();
    s.world.StepUntil([&] { return drive.IsComplete(); }, 600);
    s.world.Step(3);

    EXPECT_EQ(s.gateHeard->Log, std::vector<std::string>{"enter:box"});
    EXPECT_EQ(s.boxHeard->Log, std::vector<std::string>{"enter:gate"});
    EXPECT_FALSE(s.gate->GetComponent<Collider>()->IsEnabled());
}

TEST(Trigger, ReEnablingATriggerWhileOverlappingEntersAgain) {
    TriggerScene s;
    s.box->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    s.world.Step(2);
    auto* gateCollider = s.gate->GetComponent<Collider>();
    gateCollider->SetEnabled(false);
    s.world.Step(2);
    gateCollider->SetEnabled(true);
    s.world.Step(2);
    EXPECT_EQ(s.gateHeard->Count("enter"), 2);
    EXPECT_EQ(s.gateHeard->Count("exit"), 0);
}

TEST(Trigger, AnObjectDestroyedInsideATriggerGetsNoLateCallbackAndTheOtherSideNoExit) {
    TriggerScene s;
    s.gate->AddComponent<DestroyOnEnter>();
    Ref<Recorder> gateHeard = s.gateHeard;
    Tween drive = s.Drive();
    s.world.StepUntil([&] { return drive.IsComplete(); }, 600);
    s.world.Step(3);
    EXPECT_FALSE(gateHeard);
    EXPECT_EQ(s.boxHeard->Log, std::vector<std::string>{"enter:gate"});
    EXPECT_EQ(PhysicsWorld::Of(s.world.Engine()).ColliderCount(), 1u);
}

TEST(Trigger, LayersThatIgnoreEachOtherNeverMeet) {
    TriggerScene s;
    s.box->SetLayer(Layers::FirstUserLayer);
    PhysicsWorld::Of(s.world.Engine()).IgnoreLayerCollision(Layers::FirstUserLayer, Layers::Default);
    Tween drive = s.Drive();
    s.world.StepUntil([&] { return drive.IsComplete(); }, 600);
    EXPECT_TRUE(s.gateHeard->Log.empty());
    EXPECT_TRUE(s.boxHeard->Log.empty());
}

TEST(Trigger, TwoStaticCollidersNeverMeetAndATriggerChildOfABodyMovesWithIt) {
    bextest::TestWorld world;
    GameObject* wall = world.Engine().CreateGameObject("wall");
    wall->AddComponent<BoxCollider>(glm::vec3(1.f, 1.f, 1.f));
    auto* wallHeard = wall->AddComponent<Recorder>();
    GameObject* zone = world.Engine().CreateGameObject("zone");
    zone->AddComponent<SphereCollider>(2.f)->SetIsTrigger(true);
    world.Step(3);
    EXPECT_TRUE(wallHeard->Log.empty());  // static trigger over a static wall: no rigidbody, no event

    // A tank-like rig: a kinematic body whose "track" child carries a trigger, on a layer of its own.
    GameObject* tank = world.Engine().CreateGameObject("tank");
    tank->GetTransform().SetPosition({10.f, 0.f, 0.f});
    tank->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* tankHeard = tank->AddComponent<Recorder>();
    GameObject* track = tank->CreateChild("track");
    track->GetTransform().SetLocalPosition({0.f, 0.f, 1.f});
    track->SetTag("Track");
    track->AddComponent<BoxCollider>(glm::vec3(0.5f))->SetIsTrigger(true);
    auto* trackHeard = track->AddComponent<Recorder>();
    world.Step(2);
    EXPECT_TRUE(tankHeard->Log.empty());
    EXPECT_EQ(track->GetComponent<Collider>()->AttachedRigidbody(), tank->GetComponent<Rigidbody>());

    // The track sits 1 m ahead of the tank: putting the tank 1 m behind the wall brings it in.
    tank->GetTransform().SetPosition({0.f, 0.f, -1.f});
    world.Step(2);
    EXPECT_EQ(wallHeard->Count("enter"), 1);
    EXPECT_EQ(trackHeard->Count("enter:wall"), 1);
    EXPECT_EQ(tankHeard->Count("enter:wall"), 1);  // the body's object hears its colliders' contacts
}
