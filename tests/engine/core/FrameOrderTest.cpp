/*
 * Checks the order in which a frame calls component hooks, system hooks and posted callbacks, and
 * how fixed steps, activation and errors behave. Recorder and RecordingSystem write through Note
 * into one log, so a test can compare the whole sequence as a list of strings. The fixture points
 * gLog at that log in SetUp and clears the pointer in TearDown, so logging hooks must run in
 * between. A TestWorld local to a test body dies before TearDown, so hooks called while it goes
 * still find the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string>* gLog = nullptr;
void Note(const std::string& s) { gLog->push_back(s); }

class Recorder : public engine::Component {
public:
    std::string Tag_;
    explicit Recorder(std::string tag = "c") : Tag_(std::move(tag)) {}
    void Awake() override { Note(Tag_ + ".Awake"); }
    void OnEnable() override { Note(Tag_ + ".OnEnable"); }
    void Start() override {
        Note(Tag_ + ".Start");
        // Captures a copy of the tag rather than this, so the callback does not depend on the
        // component still being there when the queue runs.
        engine::PostQueue::Current()->Post([t = Tag_] { Note(t + ".posted"); });
    }
    void FixedUpdate() override { Note(Tag_ + ".FixedUpdate"); }
    void Update() override { Note(Tag_ + ".Update"); }
    void LateUpdate() override { Note(Tag_ + ".LateUpdate"); }
    void OnDisable() override { Note(Tag_ + ".OnDisable"); }
    void OnDestroy() override { Note(Tag_ + ".OnDestroy"); }
};

class RecordingSystem : public engine::EngineSystem {
public:
    void OnInput(engine::Engine&) override { Note("sys.Input"); }
    void OnFixedStep(engine::Engine&, float) override { Note("sys.FixedStep"); }
    void OnAnimate(engine::Engine&) override { Note("sys.Animate"); }
    void OnRender(engine::Engine&) override { Note("sys.Render"); }
    void OnEndOfFrame(engine::Engine&) override { Note("sys.EndOfFrame"); }
};

class FrameOrder : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
};

TEST_F(FrameOrder, HooksRunInTheFrameOrder) {
    bextest::TestWorld world(0.02);  // exactly one fixed step per frame
    world.Engine().AddSystem<RecordingSystem>();
    world.Engine().CreateGameObject("a")->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent on an active object, before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();

    world.Step();  // first frame: FixedUpdate waits for Start
    // The post made in Start runs in the same frame, after Update and before the systems animate.
    // The system's fixed step runs although the component's is held back.
    EXPECT_EQ(log, (std::vector<std::string>{"sys.Input", "sys.FixedStep", "a.Start", "a.Update", "a.posted",
                                             "sys.Animate", "a.LateUpdate", "sys.Render", "sys.EndOfFrame"}));
    log.clear();
    world.Step();
    // From the second frame on, the component's FixedUpdate comes before the system's fixed step,
    // and Start and its post do not repeat.
    EXPECT_EQ(log, (std::vector<std::string>{"sys.Input", "a.FixedUpdate", "sys.FixedStep", "a.Update", "sys.Animate",
                                             "a.LateUpdate", "sys.Render", "sys.EndOfFrame"}));
}

TEST_F(FrameOrder, FixedStepsFollowScaledTime) {
    struct Counter : engine::Component {
        int Fixed = 0;
        void FixedUpdate() override { ++Fixed; }
    };
    bextest::TestWorld world(0.1);
    auto* counter = world.Engine().CreateGameObject("c")->AddComponent<Counter>();
    world.Step();  // starts
    // Drops whatever the starting frame counted, so the totals below begin at zero.
    counter->Fixed = 0;
    world.Step(2);  // 0.2 s -> 10 steps of 0.02
    EXPECT_EQ(counter->Fixed, 10);
    world.Engine().GetTime().SetTimeScale(0.5f);
    world.Step(2);  // 0.1 s of scaled time -> 5 steps
    // The count runs on: 10 from before plus 5.
    EXPECT_EQ(counter->Fixed, 15);
    world.Engine().GetTime().SetTimeScale(0.f);
    world.Step(3);
    EXPECT_EQ(counter->Fixed, 15);
    // Unscaled time ignores the time scale, even at 0: 1 + 2 + 2 + 3 = 8 frames of 0.1 s.
    EXPECT_NEAR(world.Engine().GetTime().UnscaledTime(), 0.8, 1e-9);
}

TEST_F(FrameOrder, FrameTimeIsCappedAtAThirdOfASecond) {
    // Each frame asks for 2 s, far over the cap, so the delta time seen is the cap itself.
    bextest::TestWorld world(2.0);
    world.Step();
    EXPECT_NEAR(world.Engine().GetTime().DeltaTime(), 1.f / 3.f, 1e-6f);
}

TEST_F(FrameOrder, ActivationRunsAwakeOnceAndTogglesEnable) {
    bextest::TestWorld world;
    auto* parent = world.Engine().CreateGameObject("parent");
    parent->SetActive(false);
    auto* child = parent->CreateChild("child");
    child->AddComponent<Recorder>("k");
    EXPECT_TRUE(log.empty()) << "inactive parent: no Awake yet";
    parent->SetActive(true);
    parent->SetActive(false);
    parent->SetActive(true);
    // Awake comes once, on the first activation; each later toggle of the parent gives only
    // OnDisable or OnEnable.
    EXPECT_EQ(log, (std::vector<std::string>{"k.Awake", "k.OnEnable", "k.OnDisable", "k.OnEnable"}));
    log.clear();
    child->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(log, (std::vector<std::string>{"k.OnDisable"}));
    EXPECT_FALSE(child->GetComponent<Recorder>()->IsActiveAndEnabled());
}

TEST_F(FrameOrder, PostsMadeDuringTheRunWaitForTheNextFrame) {
    bextest::TestWorld world;
    int runs = 0;
    // Every run posts itself again. A queue that ran until it was empty would never let Step
    // return; taking only the posts already waiting gives one run a frame, 3 for 3 frames.
    std::function<void()> again = [&] {
        ++runs;
        engine::PostQueue::Current()->Post(again);
    };
    world.Engine().Posts().Post(again);
    world.Step(3);
    EXPECT_EQ(runs, 3);
}

TEST_F(FrameOrder, AnErrorInAHookIsReportedAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void Update() override { throw engine::InvalidOperationException("boom"); }
    };
    bextest::TestWorld world;
    // The throw is deliberate, and TakeErrors hands the error back for checking.
    world.ExpectErrors(true);
    world.Engine().CreateGameObject("bad")->AddComponent<Thrower>();
    world.Engine().CreateGameObject("good")->AddComponent<Recorder>("g");
    world.Step();
    auto errors = world.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(engine::ExceptionMessage(errors[0]), "boom");
    // The other object still got its Update in the frame where the first one threw.
    EXPECT_NE(std::find(log.begin(), log.end(), "g.Update"), log.end());
}

}  // namespace
