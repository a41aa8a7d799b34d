/*
 * Checks when the engine runs component hooks and frees objects, with each step of a TestWorld as
 * one or more frames. Destroy marks an object at once, but OnDisable, OnDestroy and the release
 * wait for the end of the frame, so the tests look both before and after a step. Small components
 * log their hooks or count updates, and Ref handles tell whether an object still exists. Scene
 * loads follow the same end-of-frame rule; the last tests cover lookups and prefabs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "support/TestWorld.h"

namespace {

// Log must be set before the object becomes active, because Awake already writes through it.
struct Life : engine::Component {
    std::vector<std::string>* Log = nullptr;
    void Awake() override { Log->push_back(GetGameObject().Name() + ".Awake"); }
    void OnDisable() override { Log->push_back(GetGameObject().Name() + ".OnDisable"); }
    void OnDestroy() override { Log->push_back(GetGameObject().Name() + ".OnDestroy"); }
};

// Destroys every other object during its own Update, and itself.
struct Destroyer : engine::Component {
    // Held as Ref and not as plain pointers, so a victim that has been freed reads as null instead
    // of dangling.
    std::vector<engine::Ref<engine::GameObject>> Victims;
    int Updates = 0;
    void Update() override {
        ++Updates;
        for (auto& v : Victims) GetEngine().Destroy(v.Get());
        // The object asks for its own end while its Update is still running, which works only
        // because the release is put off to the end of the frame.
        GetEngine().Destroy(&GetGameObject());
    }
};

struct Counting : engine::Component {
    int Updates = 0;
    void Update() override { ++Updates; }
};

TEST(Destroy, DuringIterationStopsHooksAtOnceAndReleasesAtFrameEnd) {
    bextest::TestWorld world;
    auto& e = world.Engine();
    // Created first so that it also updates first; the test needs the other object to be destroyed
    // before its turn comes.
    auto* killer = e.CreateGameObject("killer")->AddComponent<Destroyer>();
    engine::Ref<Counting> later = e.CreateGameObject("later")->AddComponent<Counting>();
    killer->Victims.push_back(&later->GetGameObject());
    // Taken before the step, since the plain pointer is no longer valid after it.
    engine::Ref<Destroyer> killerRef = killer;

    world.Step();
    EXPECT_FALSE(killerRef);
    EXPECT_FALSE(later) << "destroyed before its turn: no Update, released at frame end";
    EXPECT_TRUE(e.ActiveScene().RootObjects().empty());
    EXPECT_EQ(e.RunningComponentCount(), 0u);
}

TEST(Destroy, HooksRunOnceAtTheEndAndChildrenGoWithTheParent) {
    bextest::TestWorld world;
    std::vector<std::string> log;
    auto* parent = world.Engine().CreateGameObject("p");
    parent->SetActive(false);  // Awake waits until the log is wired
    parent->AddComponent<Life>()->Log = &log;
    auto* child = parent->CreateChild("c");
    child->AddComponent<Life>()->Log = &log;
    parent->SetActive(true);
    // Drops the two Awake entries, so that only the hooks of the destruction are compared.
    log.clear();
    engine::Ref<engine::GameObject> childRef = child;

    world.Engine().Destroy(parent);
    world.Engine().Destroy(parent);  // repeated calls are ignored
    // The child is marked together with its parent at once, while the log shows that no hook has
    // run yet.
    EXPECT_TRUE(childRef->IsDestroyed());
    EXPECT_TRUE(log.empty());
    world.Step();
    // The parent comes before the child, and each object is disabled before it is destroyed. Each
    // hook appears once although Destroy was called twice.
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy", "c.OnDisable", "c.OnDestroy"}));
    EXPECT_FALSE(childRef);
}

TEST(Destroy, FromInsideAPostedCallbackAndAfterADelay) {
    // Frames of 0.1 s: the delay of 0.25 s has not passed after the second one and has after the
    // third.
    bextest::TestWorld world(0.1);
    auto& e = world.Engine();
    engine::Ref<engine::GameObject> now = e.CreateGameObject("now");
    engine::Ref<engine::GameObject> delayed = e.CreateGameObject("delayed");
    // The callback runs during the next step, and that same step also releases the object at its
    // end.
    e.Posts().Post([&] { e.Destroy(now.Get()); });
    e.Destroy(delayed.Get(), 0.25f);
    world.Step();
    EXPECT_FALSE(now);
    EXPECT_TRUE(delayed);
    world.Step(1);  // 0.2 s
    EXPECT_TRUE(delayed);
    world.Step(1);  // 0.3 s
    EXPECT_FALSE(delayed);
}

TEST(Destroy, AComponentAloneLeavesItsObject) {
    bextest::TestWorld world;
    auto* go = world.Engine().CreateGameObject("o");
    engine::Ref<Counting> c = go->AddComponent<Counting>();
    world.Engine().Destroy(c.Get());
    EXPECT_EQ(go->GetComponent<Counting>(), nullptr) << "a destroyed component is no longer found";
    world.Step();
    EXPECT_FALSE(c);
    // What remains is the transform, which cannot be destroyed apart from its object.
    EXPECT_EQ(go->Components().size(), 1u);
    EXPECT_THROW(world.Engine().Destroy(&go->GetTransform()), engine::InvalidOperationException);
}

TEST(Ref, ReadsNullOnceTheObjectIsGoneAndThrowsOnUse) {
    bextest::TestWorld world;
    engine::Ref<engine::GameObject> ref = world.Engine().CreateGameObject("x");
    engine::Ref<engine::Object> base = ref;
    EXPECT_TRUE(ref.IsAlive());
    world.Engine().Destroy(ref.Get());
    // Between Destroy and the end of the frame the two questions differ: the Ref still points to
    // the object, but IsAlive already says no.
    EXPECT_TRUE(ref);
    EXPECT_FALSE(ref.IsAlive());
    world.Step();
    EXPECT_EQ(ref.Get(), nullptr);
    // A Ref converted to a base type follows the same object and turns null along with the first.
    EXPECT_EQ(base.Get(), nullptr);
    EXPECT_THROW(ref->Name(), engine::NullReferenceException);
}

TEST(Scenes, LoadingReplacesTheSceneAndKeepsPersistentObjects) {
    bextest::TestWorld world;
    auto& e = world.Engine();
    int lobbyBuilds = 0;
    // The recipe runs anew for each load: once for LoadSceneNow and once for the later LoadScene,
    // hence the count of 2 at the end.
    e.RegisterScene("LobbyScene", [&](engine::Scene& s) {
        ++lobbyBuilds;
        s.CreateGameObject("menu");
    });
    e.RegisterScene("GameLevel", [](engine::Scene& s) { s.CreateGameObject("level"); });
    e.LoadSceneNow("LobbyScene");
    engine::Ref<engine::GameObject> menu = e.Find("menu");
    engine::GameObject* service = e.CreateGameObject("service");
    // Without this the object would belong to the lobby and go away with it.
    e.DontDestroyOnLoad(*service);
    engine::Ref<engine::GameObject> serviceRef = service;

    e.LoadScene("GameLevel");
    EXPECT_TRUE(menu) << "the load waits for the end of the frame";
    world.Step();
    EXPECT_FALSE(menu);
    EXPECT_TRUE(serviceRef);
    EXPECT_EQ(e.ActiveScene().Name(), "GameLevel");
    EXPECT_NE(e.Find("level"), nullptr);
    EXPECT_EQ(e.Find("service"), serviceRef.Get());
    // An unknown name fails at the call itself and not later, when the frame ends.
    EXPECT_THROW(e.LoadScene("Nowhere"), engine::ArgumentException);
    e.LoadScene("LobbyScene");
    world.Step();
    EXPECT_EQ(lobbyBuilds, 2);
}

TEST(Scenes, FindObjectOfTypeSearchesBothScenesAndSkipsInactive) {
    bextest::TestWorld world;
    auto& e = world.Engine();
    auto* hidden = e.CreateGameObject("hidden");
    hidden->AddComponent<Counting>();
    hidden->SetActive(false);
    EXPECT_EQ(e.FindObjectOfType<Counting>(), nullptr);
    EXPECT_NE(e.FindObjectOfType<Counting>(true), nullptr);
    auto* kept = e.CreateGameObject("kept");
    auto* c = kept->AddComponent<Counting>();
    e.DontDestroyOnLoad(*kept);
    // The hidden object still has such a component, so this finds the right one only by skipping
    // it and searching the persistent objects too.
    EXPECT_EQ(e.FindObjectOfType<Counting>(), c);
}

TEST(Prefabs, ComponentsAwakeAfterTheRecipeHasWiredThem) {
    struct Wired : engine::Component {
        engine::Ref<engine::GameObject> Target;
        bool SawTargetInAwake = false;
        void Awake() override { SawTargetInAwake = static_cast<bool>(Target); }
    };
    bextest::TestWorld world;
    engine::Prefab prefab("crate", [](engine::GameObject& root) {
        // The component is added before its target exists. If Awake ran inside AddComponent it
        // would see an empty Target, so the engine has to hold it back until the recipe has
        // returned.
        auto* wired = root.AddComponent<Wired>();
        wired->Target = root.CreateChild("lid");
    });
    auto* parent = world.Engine().CreateGameObject("level");
    auto* copy = prefab.Instantiate(&parent->GetTransform(), {1, 0, 2}, engine::Transform::FromEuler({0, 90, 0}));
    EXPECT_TRUE(copy->GetComponent<Wired>()->SawTargetInAwake);
    EXPECT_EQ(copy->Parent(), parent);
    // The parent sits at the origin without a turn, so the position and angle given to Instantiate
    // are also the ones in the world.
    EXPECT_NEAR(copy->GetTransform().Position().x, 1.f, 1e-5f);
    EXPECT_NEAR(copy->GetTransform().Yaw(), 90.f, 1e-3f);
    EXPECT_THROW(engine::Prefab("empty", nullptr).Instantiate(), engine::ArgumentException);
}

}  // namespace
