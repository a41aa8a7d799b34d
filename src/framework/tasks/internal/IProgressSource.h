#pragma once
// Progress that accompanies long operations: a source publishes a value and raises
// OnProgressChanged(sender, args) when it changes; a tracker is a source one can report to.
#include "engine/core/Event.h"

namespace lumo {

template <typename T>
class ProgressChangedEventArgs {
public:
    explicit ProgressChangedEventArgs(T progress) : progress(progress) {}
    T progress;
};

template <typename T>
class IProgressSource {
public:
    using ChangedEvent = engine::Event<const IProgressSource<T>&, const ProgressChangedEventArgs<T>&>;
    virtual ~IProgressSource() = default;
    // Raised with the source and its new progress.
    virtual ChangedEvent& OnProgressChanged() = 0;
    virtual T Progress() const = 0;
};

template <typename T>
class IProgressTracker {
public:
    virtual ~IProgressTracker() = default;
    virtual void ReportProgress(T value) = 0;
};

}  // namespace lumo
