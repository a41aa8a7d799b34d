// Rigidbodies: constraints, physics-aware moves, the kinematic switch and bodies made of several
// colliders.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

using namespace engine;
using physicstest::Recorder;

namespace {

// Sets up bodies in a fresh TestWorld, advances it by frames or seconds and compares the resulting
// poses, velocities and contacts with simple hand calculations. Floor supplies the ground that
// most scenes stand on or fall to, with its top at y = 0, so a 1 m box rests with its centre at
// 0.5. Steer drives a body from inside the fixed step, whereas the other tests set velocities or
// poses between steps. Recorder components collect contact events, which the tests count by event
// and object name.
GameObject* Floor(bextest::TestWorld& world) {
    GameObject* floor = world.Engine().CreateGameObject("floor");
    floor->AddComponent<BoxCollider>(glm::vec3(100.f, 1.f, 100.f));
    // Half of the 1 m thickness lies above the centre, so a centre at -0.5 puts the top at 0.
    floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
    return floor;
}

// Steers like the joystick tank: every physics step turns by a fixed rate and drives forward.
class Steer : public Component {
public:
    // Both rates start at zero, so the component stands still until a test sets them.
    float DegreesPerSecond = 0.f;
    float Speed = 0.f;
    // Adds one step's turn to the yaw the Transform has now: at 90 degrees per second and 0.02 s
    // per step that is 1.8 degrees.
    void FixedUpdate() override {
        auto* body = GetComponent<Rigidbody>();
        float dt = Time::Current().FixedDeltaTime();
        float yaw = GetTransform().Yaw() + DegreesPerSecond * dt;
        body->MoveRotation(Transform::FromEuler({0.f, yaw, 0.f}));
        // Velocity is a world-space vector and does not turn with the body, so it is set again
        // along the heading in every step.
        body->SetVelocity(GetTransform().Forward() * Speed);
    }
};

}  // namespace

TEST(Rigidbody, ADynamicBodyWithFrozenYAndRotationKeepsBothWhileDrivenByVelocity) {
    bextest::TestWorld world;
    Floor(world);
    GameObject* tank = world.Engine().CreateGameObject("tank");
    tank->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    tank->AddComponent<BoxCollider>(glm::vec3(1.f, 1.f, 2.f));
    auto* body = tank->AddComponent<Rigidbody>();
    body->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    world.Step();

    // Pushed diagonally, with a sideways spin and an upward shove: only the XZ motion is kept.
    for (int i = 0; i < 120; ++i) {
        // Set again before each step, so that the frozen axes are challenged throughout and not
        // just once.
        body->SetVelocity({3.f, 4.f, 1.f});
        body->SetAngularVelocity({2.f, 5.f, 1.f});
        world.Step();
    }
    glm::vec3 p = tank->GetTransform().Position();
    // Compared exactly, because a frozen axis may not drift even by a rounding error.
    EXPECT_EQ(p.y, 0.5f);
    // 120 frames at 60 per second are 2 s, so 3 units per second give 6 along X and 1 gives 2
    // along Z.
    EXPECT_NEAR(p.x, 6.f, 0.3f);
    EXPECT_NEAR(p.z, 2.f, 0.2f);
    glm::quat q = tank->GetTransform().Rotation();
    // A quaternion and its negative are the same rotation, so w may be 1 or -1 when nothing has
    // turned.
    EXPECT_NEAR(std::abs(q.w), 1.f, 1e-6f);
    EXPECT_EQ(body->Velocity().y, 0.f);
    EXPECT_EQ(body->AngularVelocity(), glm::vec3(0.f));
}

TEST(Rigidbody, MoveRotationTurnsABodyWhoseRotationIsFrozenAndVelocityFollowsTheNewHeading) {
    bextest::TestWorld world;
    Floor(world);
    GameObject* tank = world.Engine().CreateGameObject("tank");
    tank->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    tank->AddComponent<BoxCollider>();
    // The freeze holds against the simulation, while MoveRotation is an explicit order that still
    // turns the body.
    tank->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezePositionY |
                                                    RigidbodyConstraints::FreezeRotation);
    auto* steer = tank->AddComponent<Steer>();
    steer->DegreesPerSecond = 90.f;
    steer->Speed = 2.f;
    world.StepSeconds(1.0);  // a quarter turn from +Z to +X along a quarter circle

    // The tolerance of 2 degrees leaves room for one step of 1.8 degrees more or less.
    EXPECT_NEAR(tank->GetTransform().Yaw(), 90.f, 2.f);
    glm::vec3 p = tank->GetTransform().Position();
    // The radius is speed divided by turn rate: 2 / 1.571 is about 1.27. Starting at the origin
    // and facing +Z, a quarter circle towards +X ends at (radius, radius).
    float radius = 2.f / glm::radians(90.f);
    EXPECT_NEAR(p.x, radius, 0.1f);
    EXPECT_NEAR(p.z, radius, 0.1f);
    EXPECT_EQ(p.y, 0.5f);
}

TEST(Rigidbody, KinematicBodiesWaitUntilSwitchedToDynamicThenFallAndLand) {
    bextest::TestWorld world;
    Floor(world);
    GameObject* crate = world.Engine().CreateGameObject("crate");
    crate->GetTransform().SetPosition({0.f, 2.5f, 0.f});
    crate->AddComponent<BoxCollider>();
    auto* body = crate->AddComponent<Rigidbody>();
    // Set before the first step, so gravity has no chance to move the crate.
    body->SetIsKinematic(true);
    auto* heard = crate->AddComponent<Recorder>();
    world.StepSeconds(1.0);
    EXPECT_EQ(crate->GetTransform().Position().y, 2.5f);

    body->SetIsKinematic(false);
    world.StepSeconds(2.0);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
    // One landing is one enter event, however long the crate then lies on the floor.
    EXPECT_EQ(heard->Count("hit-enter:floor"), 1);
}

TEST(Rigidbody, MovingTheTransformOfADynamicBodyTeleportsIt) {
    bextest::TestWorld world;
    GameObject* ball = world.Engine().CreateGameObject("ball");
    ball->AddComponent<SphereCollider>();
    auto* body = ball->AddComponent<Rigidbody>();
    // Without gravity, height can change only through the teleport below.
    body->SetUseGravity(false);
    body->SetVelocity({1.f, 0.f, 0.f});
    world.Step(30);
    ball->GetTransform().SetPosition({0.f, 10.f, 0.f});
    world.Step(2);  // at 60 frames per second not every frame holds a 0.02 s step
    EXPECT_NEAR(ball->GetTransform().Position().y, 10.f, 1e-5f);
    EXPECT_NEAR(body->Velocity().x, 1.f, 1e-4f);  // the move keeps the velocity
    // The body and the Transform must agree, or the next step could pull the object back.
    EXPECT_NEAR(body->Position().y, 10.f, 1e-5f);
}

TEST(Rigidbody, ChildCollidersFormOneBodyAndContactsNameTheColliderThatTouched) {
    bextest::TestWorld world;
    GameObject* floor = Floor(world);
    auto* floorHeard = floor->AddComponent<Recorder>();
    // A dumbbell: two balls on a bar, the left ball hanging lower so it lands first.
    GameObject* bell = world.Engine().CreateGameObject("bell");
    bell->GetTransform().SetPosition({0.f, 2.f, 0.f});
    auto* body = bell->AddComponent<Rigidbody>();
    // Keeps the bar level. Otherwise the bell would tip once the left ball lands, and the right
    // end would touch the floor too.
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    GameObject* left = bell->CreateChild("left");
    left->GetTransform().SetLocalPosition({-1.f, -0.5f, 0.f});
    left->AddComponent<SphereCollider>(0.5f);
    GameObject* right = bell->CreateChild("right");
    right->GetTransform().SetLocalPosition({1.f, 0.f, 0.f});
    right->AddComponent<CapsuleCollider>(0.25f, 1.f, 0);
    world.StepSeconds(2.0);

    // The lower ball has radius 0.5 and hangs 0.5 below the bell, so the bell comes to rest at 1.
    EXPECT_NEAR(bell->GetTransform().Position().y, 1.f, 0.03f);  // resting on the lower ball
    EXPECT_NEAR(left->GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_EQ(floorHeard->Count("hit-enter:left"), 1);
    EXPECT_EQ(floorHeard->Count("hit-enter:right"), 0);
    EXPECT_EQ(left->GetComponent<Collider>()->AttachedRigidbody(), body);

    // A ray down the right side finds the capsule, not the ball.
    auto hit =
        PhysicsWorld::Of(world.Engine()).Raycast(right->GetTransform().Position() + glm::vec3(0, 3, 0), {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GameObject(), right);
    // The hit names the child that holds the collider, but the body is the one on the parent.
    EXPECT_EQ(hit->Rigidbody(), body);
}

TEST(Rigidbody, DisablingTheBodyLeavesItsCollidersStaticWhereTheyAre) {
    bextest::TestWorld world;
    GameObject* crate = world.Engine().CreateGameObject("crate");
    crate->GetTransform().SetPosition({0.f, 5.f, 0.f});
    auto* box = crate->AddComponent<BoxCollider>();
    auto* body = crate->AddComponent<Rigidbody>();
    world.Step(10);
    float y = crate->GetTransform().Position().y;
    // Shows that the crate really was falling before the body is switched off.
    EXPECT_LT(y, 5.f);
    body->SetEnabled(false);
    world.Step(10);
    EXPECT_EQ(crate->GetTransform().Position().y, y);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    // The collider has lost its body but not its place in the world, so rays still find it.
    EXPECT_TRUE(PhysicsWorld::Of(world.Engine()).Raycast({0.f, 10.f, 0.f}, {0, -1, 0}));
}
