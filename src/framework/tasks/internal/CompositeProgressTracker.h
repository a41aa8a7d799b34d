#pragma once
// The average of several float progress sources, clamped to 0..1, announced whenever it moves by
// more than the approximate-equality margin. An empty collection averages to NaN, announced once.
// A source reading NaN (one that is not a ProgressTracker may) counts as no progress.
// The composite holds its sources and stays subscribed to them for its whole life.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "framework/tasks/internal/IProgressSource.h"

namespace lumo {

// Float comparison with a relative margin: |a - b| < max(1e-6 * max(|a|, |b|), 8 * the smallest
// positive float). NaN never compares equal.
bool ApproximatelyEqual(float a, float b);

class CompositeProgressTracker final : public IProgressSource<float> {
public:
    using Source = std::shared_ptr<IProgressSource<float>>;
    // A null source: ArgumentNullException "trackersCollection".
    explicit CompositeProgressTracker(std::vector<Source> trackersCollection);
    ~CompositeProgressTracker() override;
    CompositeProgressTracker(const CompositeProgressTracker&) = delete;
    CompositeProgressTracker& operator=(const CompositeProgressTracker&) = delete;

    ChangedEvent& OnProgressChanged() override { return _onProgressChanged; }
    float Progress() const override { return _progress; }

private:
    void Recompute();

    std::vector<Source> _trackersCollection;
    std::vector<engine::SubscriptionId> _subscriptions;
    int _count = 0;
    float _progress = 0.f;
    ChangedEvent _onProgressChanged;
};

}  // namespace lumo
