// Physics in one page: a static floor, a ball that falls onto it, the collision it reports, and a
// ray that finds the floor.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

using namespace engine;
using physicstest::Recorder;

TEST(HelloPhysics, ABallFallsOntoTheFloorRestsThereAndReportsOneCollisionEnter) {
    bextest::TestWorld world;
    GameObject* floor = world.Engine().CreateGameObject("floor");
    floor->AddComponent<BoxCollider>(glm::vec3(20.f, 1.f, 20.f));
    floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});  // top face at y = 0

    GameObject* ball = world.Engine().CreateGameObject("ball");
    ball->GetTransform().SetPosition({0.f, 3.f, 0.f});
    ball->AddComponent<SphereCollider>(0.5f);
    auto* body = ball->AddComponent<Rigidbody>();
    auto* heard = ball->AddComponent<Recorder>();

    world.StepSeconds(3.0);

    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(body->Velocity()), 0.f, 0.05f);
    ASSERT_EQ(heard->Count("hit-enter"), 1);
    const Collision& first = heard->Collisions.front();
    EXPECT_EQ(first.GameObject.Get(), floor);
    EXPECT_EQ(first.Rigidbody.Get(), nullptr);
    ASSERT_GE(first.ContactCount(), 1);
    EXPECT_NEAR(first.GetContact(0).Normal.y, 1.f, 1e-3f);  // from the floor towards the ball
    EXPECT_NEAR(first.GetContact(0).Point.y, 0.f, 0.1f);
    EXPECT_GT(first.RelativeVelocity.y, 1.f);  // the floor, seen from the falling ball, comes up
    EXPECT_EQ(heard->Count("hit-exit"), 0);

    auto hit = PhysicsWorld::Of(world.Engine()).Raycast({3.f, 5.f, 3.f}, {0.f, -1.f, 0.f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->GameObject(), floor);
    EXPECT_NEAR(hit->Distance, 5.f, 1e-4f);
    EXPECT_NEAR(hit->Normal.y, 1.f, 1e-5f);
}
