/*
 * Averages the progress of several sources into one value from 0 to 1 and raises an event when it
 * moves. The constructor subscribes to the sources and computes a first average; each source event
 * then recomputes the whole sum, until the destructor unsubscribes.
 */
#include "framework/tasks/internal/CompositeProgressTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/tasks/TaskErrors.h"

namespace lumo {

bool ApproximatelyEqual(float a, float b) {
    // The absolute floor lets 0 equal 0, where the relative margin alone would be 0 and fail the
    // strict comparison.
    float margin =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < margin;
}

CompositeProgressTracker::CompositeProgressTracker(std::vector<Source> trackersCollection)
    : _trackersCollection(std::move(trackersCollection)) {
    // Checked before any subscription: a throwing constructor skips the destructor, which would
    // leave handlers holding a dead pointer.
    for (const auto& source : _trackersCollection)
        if (!source) throw ArgumentNullException("trackersCollection");
    for (const auto& source : _trackersCollection) {
        ++_count;
        // Unsubscribed in the destructor, so `this` never outlives its subscriptions.
        _subscriptions.push_back(source->OnProgressChanged().Subscribe(
            [this](const IProgressSource<float>&, const ProgressChangedEventArgs<float>&) { Recompute(); }, this));
    }
    Recompute();
}

CompositeProgressTracker::~CompositeProgressTracker() {
    for (std::size_t i = 0; i < _trackersCollection.size(); ++i)
        _trackersCollection[i]->OnProgressChanged().Unsubscribe(_subscriptions[i]);
}

void CompositeProgressTracker::Recompute() {
    float sum = 0.f;
    for (const auto& source : _trackersCollection) {
        float value = source->Progress();
        if (!std::isnan(value)) sum += value;
    }
    // A NaN source still counts: 1 and NaN give 0.5.
    float average = std::clamp(sum / static_cast<float>(_count), 0.f, 1.f);
    // NaN (the empty composite) is announced once, not on every recompute.
    if (ApproximatelyEqual(average, _progress) || (std::isnan(average) && std::isnan(_progress))) return;
    _progress = average;
    _onProgressChanged.Raise(*this, ProgressChangedEventArgs<float>(_progress));
}

}  // namespace lumo
