// Type queries answered from tables (ComponentCast, the per-type lists behind FindObjectsOfType)
// and the cached world pose: each must answer what a fresh walk of the scene would, through
// enabling, disabling, deactivating, destroying, re-parenting and transform replacement.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;

class IPing {
public:
    virtual ~IPing() = default;
    virtual int Ping() const = 0;
};

struct Base : Component {
    int Tag = 0;
};
struct Derived final : Base {};
// The interface is the second base: its pointer differs from the component's.
struct Pinger : Component, IPing {
    int Value = 7;
    int Ping() const override { return Value; }
};
struct PingingBase : Base, IPing {
    int Ping() const override { return 100 + Tag; }
};

struct WideTransform : Transform {};

void ExpectVec(glm::vec3 a, glm::vec3 b) {
    EXPECT_LT(glm::distance(a, b), 1e-4f) << "(" << a.x << ", " << a.y << ", " << a.z << ")";
}

TEST(ComponentCast, AnswersLikeDynamicCastForEveryPairOfTypes) {
    bextest::TestWorld world;
    GameObject* o = world.Engine().CreateGameObject("o");
    Component* all[] = {o->AddComponent<Base>(), o->AddComponent<Derived>(), o->AddComponent<Pinger>(),
                        o->AddComponent<PingingBase>(), &o->GetTransform()};
    // Twice: the second round reads the tables the first one filled.
    for (int round = 0; round < 2; ++round)
        for (Component* c : all) {
            EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c));
            EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c));
            EXPECT_EQ(ComponentCast<IPing>(c), dynamic_cast<IPing*>(c));
            EXPECT_EQ(ComponentCast<Pinger>(c), dynamic_cast<Pinger*>(c));
            EXPECT_EQ(ComponentCast<Transform>(c), dynamic_cast<Transform*>(c));
            EXPECT_EQ(ComponentCast<Component>(c), c);
        }
    EXPECT_EQ(o->GetComponent<IPing>()->Ping(), 7);
    EXPECT_EQ(o->GetComponents<IPing>().size(), 2u);
    EXPECT_EQ(o->GetComponents<Base>().size(), 3u);
}

TEST(FindObjectsOfType, FollowsEnableDisableDeactivateAndDestroy) {
    bextest::TestWorld world;
    Engine& e = world.Engine();
    GameObject* a = e.CreateGameObject("a");
    Pinger* pa = a->AddComponent<Pinger>();
    // The list for IPing is made by this first query; from here on it is kept up to date.
    ASSERT_EQ(e.FindObjectsOfType<IPing>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<IPing>()[0], static_cast<IPing*>(pa));

    GameObject* b = a->CreateChild("b");
    auto* pb = b->AddComponent<PingingBase>();
    pb->Tag = 5;
    GameObject* c = e.CreateGameObject("c");
    auto* pc = c->AddComponent<Pinger>();
    auto pings = [&] {
        std::vector<int> out;
        for (IPing* p : e.FindObjectsOfType<IPing>()) out.push_back(p->Ping());
        return out;
    };
    EXPECT_EQ(pings(), (std::vector<int>{7, 105, 7}));
    EXPECT_EQ(e.FindObjectsOfType<Base>().size(), 1u);

    pa->SetEnabled(false);
    EXPECT_EQ(pings(), (std::vector<int>{105, 7}));
    EXPECT_EQ(e.FindObjectOfType<IPing>(), static_cast<IPing*>(pb));
    a->SetActive(false);  // takes b with it
    EXPECT_EQ(pings(), (std::vector<int>{7}));
    EXPECT_EQ(e.FindObjectsOfType<Base>().size(), 0u);
    // A walk still finds what is switched off.
    EXPECT_EQ(e.FindObjectsOfType<IPing>(true).size(), 3u);
    EXPECT_NE(e.FindObjectOfType<PingingBase>(true), nullptr);

    a->SetActive(true);
    pa->SetEnabled(true);
    pc->Value = 9;
    // Enable order: c stayed on; b came back with a, then pa.
    EXPECT_EQ(pings(), (std::vector<int>{9, 105, 7}));

    e.Destroy(b);  // marked: off the list at once, memory at the end of the frame
    EXPECT_EQ(pings(), (std::vector<int>{9, 7}));
    world.Step();
    e.DestroyImmediate(c);
    EXPECT_EQ(pings(), (std::vector<int>{7}));
    EXPECT_EQ(e.FindObjectOfType<IPing>(), static_cast<IPing*>(pa));
}

TEST(FindObjectsOfType, AListMadeLateStartsFromWhatIsEnabledAndSurvivesSceneLoads) {
    bextest::TestWorld world;
    Engine& e = world.Engine();
    e.RegisterScene("one", [](Scene& s) {
        s.CreateGameObject("x")->AddComponent<Derived>();
        s.CreateGameObject("y")->AddComponent<Derived>()->SetEnabled(false);
    });
    GameObject* kept = e.CreateGameObject("kept");
    kept->AddComponent<Derived>();
    e.DontDestroyOnLoad(*kept);
    e.LoadSceneNow("one");
    EXPECT_EQ(e.FindObjectsOfType<Derived>().size(), 2u);  // x and kept; y is disabled
    e.LoadSceneNow("one");
    EXPECT_EQ(e.FindObjectsOfType<Derived>().size(), 2u);  // the old x went with its scene
    e.DestroyImmediate(kept);
    ASSERT_EQ(e.FindObjectsOfType<Derived>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<Derived>()[0]->GetGameObject().Name(), "x");
}

TEST(TransformCache, WorldPoseFollowsEveryKindOfChange) {
    bextest::TestWorld world;
    GameObject* root = world.Engine().CreateGameObject("root");
    GameObject* mid = root->CreateChild("mid");
    GameObject* leaf = mid->CreateChild("leaf");
    Transform& r = root->GetTransform();
    Transform& l = leaf->GetTransform();
    mid->GetTransform().SetLocalPosition({0, 0, 1});
    l.SetLocalPosition({1, 0, 0});
    ExpectVec(l.Position(), {1, 0, 1});  // read: the chain is cached now
    const auto seen = l.PoseVersion();

    r.SetPosition({10, 0, 0});
    EXPECT_NE(l.PoseVersion(), seen);
    ExpectVec(l.Position(), {11, 0, 1});
    r.SetEulerAngles({0, 90, 0});  // +Z turns to +X, +X to -Z
    ExpectVec(l.Position(), {11, 0, -1});
    r.SetLocalScale({2, 2, 2});
    ExpectVec(l.Position(), {12, 0, -2});
    ExpectVec(l.LossyScale(), {2, 2, 2});

    // Reading the leaf leaves the root's other children stale-free and correct too.
    GameObject* other = root->CreateChild("other");
    other->GetTransform().SetLocalPosition({0, 1, 0});
    ExpectVec(other->GetTransform().Position(), {10, 2, 0});

    // Moving an unrelated object leaves the leaf's version alone.
    const auto before = l.PoseVersion();
    other->GetTransform().SetLocalPosition({0, 3, 0});
    EXPECT_EQ(l.PoseVersion(), before);

    // Re-parented with its world pose kept, then the old parent moves: the leaf stays put.
    l.SetParent(&other->GetTransform());
    ExpectVec(l.Position(), {12, 0, -2});
    mid->GetTransform().SetLocalPosition({0, 50, 0});
    ExpectVec(l.Position(), {12, 0, -2});
    other->GetTransform().Translate({0, 0, 1}, true);
    ExpectVec(l.Position(), {12, 0, -1});

    // A replaced transform keeps its pose, and its children follow its later moves.
    other->AddComponent<WideTransform>();
    ExpectVec(l.Position(), {12, 0, -1});
    other->GetTransform().Translate({1, 0, 0}, true);
    ExpectVec(l.Position(), {13, 0, -1});
    ExpectVec(l.LocalToWorldMatrix()[3], {13, 0, -1});
}

}  // namespace
