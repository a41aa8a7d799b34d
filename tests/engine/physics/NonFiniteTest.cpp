// The engine refuses numbers it cannot use where they come in: a NaN velocity set on a body used to
// leave it, and the box resting on it, at NaN a second later.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/core/Exceptions.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A release build throws the message; a debug build stops at the assertion before that.
void ExpectRefused(const std::function<void()>& call, const std::string& message) {
#ifdef NDEBUG
    // The failure added here does not throw, so a call that is wrongly accepted is reported and
    // the remaining cases still run. An exception of another type is not caught here and fails the
    // whole test.
    try {
        call();
        ADD_FAILURE() << "accepted; expected: " << message;
    } catch (const ArgumentOutOfRangeException& e) {
        // A substring match lets a case give only the start of a message. Cases that also check
        // how the bad value is printed spell it out, as SetDrag does with "got nan."
        EXPECT_NE(e.Message().find(message), std::string::npos) << e.Message();
    }
#else
    (void)message;  // the assertion's own text is what a debug build shows
    // The death test runs the call in a child process, so nothing the call changes reaches the
    // world that is stepped later. The pattern is searched for in what the child writes to stderr.
    EXPECT_DEATH(call(), "non-finite value");
#endif
}

// One NaN or infinite component is enough to make this false.
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(NonFinite, ThePublicSettersRefuseNaNAndInfinityAndTheWorldStaysFinite) {
    bextest::TestWorld world;
    GameObject* floor = world.Engine().CreateGameObject("floor");
    floor->AddComponent<BoxCollider>(glm::vec3(20.f, 1.f, 20.f));
    floor->GetTransform().SetPosition({0.f, -0.5f, 0.f});
    GameObject* base = world.Engine().CreateGameObject("base");
    // The base spans y = 0 to 1 on the floor's top face, and the box above spans 1 to 2, so its
    // centre belongs at 1.5. The last check relies on these numbers.
    base->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    auto* box = base->AddComponent<BoxCollider>(glm::vec3(1.f));
    auto* body = base->AddComponent<Rigidbody>();
    GameObject* top = world.Engine().CreateGameObject("top");
    top->GetTransform().SetPosition({0.f, 1.5f, 0.f});
    top->AddComponent<BoxCollider>(glm::vec3(1.f));
    top->AddComponent<Rigidbody>();
    world.Step();

    Transform& t = base->GetTransform();
    // Call runs later, in the loop below, and captures by reference, so the pointers and the
    // Transform it uses must stay in scope until then.
    struct Case {
        const char* Message;
        std::function<void()> Call;
    };
    auto sphere = world.Engine().CreateGameObject("sphere")->AddComponent<SphereCollider>();
    auto capsule = world.Engine().CreateGameObject("capsule")->AddComponent<CapsuleCollider>();
    // The bad values vary between NaN, Inf and -Inf and move between components, so a check that
    // looked only at x, or only for NaN, would miss some cases.
    const Case cases[] = {
        {"Rigidbody::SetVelocity: velocity must be finite, got (nan, 0.000000, 0.000000).",
         [&] {
             body->SetVelocity({NaN, 0.f, 0.f});
         }},
        {"Rigidbody::SetAngularVelocity: velocity must be finite",
         [&] {
             body->SetAngularVelocity({0.f, Inf, 0.f});
         }},
        {"Rigidbody::AddForce: force must be finite",
         [&] {
             body->AddForce({0.f, -Inf, 0.f});
         }},
        {"Rigidbody::AddTorque: torque must be finite",
         [&] {
             body->AddTorque({NaN, NaN, NaN});
         }},
        {"Rigidbody::MovePosition: position must be finite",
         [&] {
             body->MovePosition({0.f, NaN, 0.f});
         }},
        {"Rigidbody::MoveRotation: rotation must be finite", [&] { body->MoveRotation(glm::quat(NaN, 0, 0, 0)); }},
        {"Rigidbody::SetDrag: drag must be finite, got nan.", [&] { body->SetDrag(NaN); }},
        {"Transform::SetPosition: world must be finite",
         [&] {
             t.SetPosition({Inf, 0.f, 0.f});
         }},
        {"Transform::SetLocalPosition: p must be finite",
         [&] {
             t.SetLocalPosition({0.f, 0.f, NaN});
         }},
        {"Transform::SetLocalScale: s must be finite",
         [&] {
             t.SetLocalScale({1.f, NaN, 1.f});
         }},
        {"Transform::SetRotation: world must be finite", [&] { t.SetRotation(glm::quat(1, NaN, 0, 0)); }},
        {"Transform::SetLocalRotation: q must be finite",
         [&] {
             // Euler angles are expected to be refused under SetLocalRotation's name and its
             // parameter q: an infinite angle has no finite sine or cosine, so the quaternion made
             // from it is what fails.
             t.SetLocalEulerAngles({0.f, Inf, 0.f});
         }},
        {"Transform::LookAt: target must be finite",
         [&] {
             t.LookAt({NaN, 0.f, 0.f});
         }},
        {"BoxCollider::SetSize: size must be finite",
         [&] {
             box->SetSize({1.f, NaN, 1.f});
         }},
        {"Collider::SetCenter: center must be finite",
         [&] {
             box->SetCenter({Inf, 0.f, 0.f});
         }},
        {"SphereCollider::SetRadius: radius must be finite", [&] { sphere->SetRadius(NaN); }},
        {"CapsuleCollider::SetHeight: height must be finite", [&] { capsule->SetHeight(Inf); }},
    };
    // The cases share one world and nothing is reset between them, so a value that slipped into a
    // body or Transform would still be there for the steps below.
    for (const Case& c : cases) ExpectRefused(c.Call, c.Message);

    // At 0.02 s a step this is 1.2 s, time for a bad value in the base to reach the box resting on
    // it.
    for (int i = 0; i < 60; ++i) world.Step();
    EXPECT_TRUE(Finite(base->GetTransform().Position()));
    EXPECT_TRUE(Finite(top->GetTransform().Position()));
    // Only the upper box needs a height check, because it would drop if the base sank or slid
    // away.
    EXPECT_NEAR(top->GetTransform().Position().y, 1.5f, 0.05f) << "the stack still rests on the floor";
}
