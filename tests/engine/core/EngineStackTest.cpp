// The current engine, clock and post queue of a thread, whatever order engines go in.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"

namespace {

struct Row {
    const char* name;
    bool olderFirst;
};

TEST(EngineStack, OutOfOrderDestructionLeavesTheNewestLivingEngineCurrent) {
    for (Row row : {Row{"older destroyed first", true}, Row{"newer destroyed first", false}}) {
        SCOPED_TRACE(row.name);
        // The clock that is current with no engine alive; it must come back once both engines are
        // gone. Each row starts from that empty state.
        engine::Clock* before = &engine::Clock::Current();
        ASSERT_EQ(engine::Engine::TryCurrent(), nullptr);
        ASSERT_EQ(engine::PostQueue::Current(), nullptr);
        auto older = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
        auto newer = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
        EXPECT_EQ(&engine::Engine::Current(), newer.get());
        // References to the owning pointers, so resetting first destroys the engine the row picks
        // while second still owns the survivor.
        auto& first = row.olderFirst ? older : newer;
        auto& second = row.olderFirst ? newer : older;
        first.reset();
        EXPECT_EQ(engine::Engine::TryCurrent(), second.get());
        EXPECT_EQ(&engine::Clock::Current(), &second->GetClock());
        EXPECT_EQ(engine::PostQueue::Current(), &second->Posts());
        second.reset();
        EXPECT_EQ(engine::Engine::TryCurrent(), nullptr);
        EXPECT_EQ(engine::PostQueue::Current(), nullptr);
        EXPECT_EQ(&engine::Clock::Current(), before);
    }
}

TEST(EngineStack, AnEngineIsCurrentWhileItTearsDown) {
    auto older = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    auto newer = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    engine::Engine* seen = nullptr;
    // A callback still queued when the engine goes is dropped with it; its captures go while the
    // dying engine is current.
    struct Probe {
        // Points at the test's seen. The temporary Probe handed to make_shared also writes there
        // when it dies, but the write during older's teardown comes later and replaces it.
        engine::Engine** out;
        ~Probe() {
            if (out) *out = engine::Engine::TryCurrent();
        }
    };
    auto probe = std::make_shared<Probe>(Probe{&seen});
    older->Posts().Post([probe] {});
    // Leaves the queued callback's copy as the last owner, so ~Probe runs when older's queue lets
    // go of it.
    probe.reset();
    engine::Engine* olderRaw = older.get();
    // Newer is current before this, so seen equal to older proves that teardown switches the
    // current engine and then switches it back.
    older.reset();
    EXPECT_EQ(seen, olderRaw);
    EXPECT_EQ(engine::Engine::TryCurrent(), newer.get());
}

}  // namespace
