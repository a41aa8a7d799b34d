// Progress sources and their average.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/tasks/TaskErrors.h"
#include "framework/tasks/internal/CompositeProgressTracker.h"
#include "framework/tasks/internal/ProgressTracker.h"

namespace {

using Tracker = lumo::ProgressTracker<float>;

// The handler given to the constructor hears a report only when the value differs from the one
// held. Starting at 0.25, the first 0.5 is recorded, the repeated 0.5 is not, and SetProgress(1)
// is announced like a report. The starting value itself never reaches the handler.
TEST(Progress, TrackerAnnouncesChangesOnly) {
    std::vector<float> seen;
    Tracker tracker(0.25f, [&](const auto&, const auto& args) { seen.push_back(args.progress); });
    tracker.ReportProgress(0.5f);
    tracker.ReportProgress(0.5f);
    tracker.SetProgress(1.f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.f}));
    EXPECT_EQ(tracker.Progress(), 1.f);
}

TEST(Progress, CompositeAveragesClampsAndIgnoresTinyMoves) {
    auto a = std::make_shared<Tracker>(0.5f);
    auto b = std::make_shared<Tracker>(1.f);
    lumo::CompositeProgressTracker composite({a, b});
    EXPECT_FLOAT_EQ(composite.Progress(), 0.75f);

    std::vector<float> seen;
    composite.OnProgressChanged().Subscribe([&](const auto& sender, const auto& args) {
        EXPECT_EQ(&sender, &composite);
        seen.push_back(args.progress);
    });
    a->ReportProgress(0.5f + 1e-7f);  // moves the average by less than the margin
    EXPECT_TRUE(seen.empty());
    a->ReportProgress(3.f);  // (3 + 1) / 2, clamped
    EXPECT_EQ(seen, std::vector<float>{1.f});
    // The average falls to (0 + 1) / 2 = 0.5, so the earlier clamp to 1 did not stick.
    a->ReportProgress(0.f);
    EXPECT_FLOAT_EQ(composite.Progress(), 0.5f);
}

TEST(Progress, EmptyCompositeIsNotANumberAndNullSourcesAreRefused) {
    lumo::CompositeProgressTracker empty({});
    // NaN compares unequal even to itself, so this needs isnan rather than an equality check.
    EXPECT_TRUE(std::isnan(empty.Progress()));
    EXPECT_THROW(lumo::CompositeProgressTracker({nullptr}), lumo::ArgumentNullException);

    // These two checks bracket the margin: a gap of about 5e-7 counts as equal, one of about 1e-5
    // does not.
    EXPECT_TRUE(lumo::ApproximatelyEqual(1.f, 1.f + 5e-7f));
    EXPECT_FALSE(lumo::ApproximatelyEqual(1.f, 1.00001f));
    EXPECT_FALSE(lumo::ApproximatelyEqual(NAN, NAN));
}

TEST(Progress, ASourceOutlivingTheCompositeRaisesSafely) {
    auto a = std::make_shared<Tracker>();
    { lumo::CompositeProgressTracker composite({a}); }
    EXPECT_NO_THROW(a->ReportProgress(0.3f));
    // The composite was destroyed at the end of the inner scope while the source lives on. A count
    // of zero shows that it removed its own handler, which a later report would otherwise call on
    // a dead object.
    EXPECT_EQ(a->OnProgressChanged().SubscriberCount(), 0u);
}

}  // namespace
