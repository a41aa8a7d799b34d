#pragma once
// A progress value one reports to. Reporting (or setting Progress) a value different from the
// current one stores it and raises OnProgressChanged; the same value again raises nothing. A
// floating-point progress refuses NaN (ArgumentException "value", nothing stored or raised).
//
//   lumo::ProgressTracker<float> download(0.f, [](auto& sender, auto& args) { Show(args.progress); });
//   download.ReportProgress(0.5f);
#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/core/Exceptions.h"
#include "framework/tasks/internal/IProgressSource.h"

namespace lumo {

template <typename T>
class ProgressTracker : public IProgressSource<T>, public IProgressTracker<T> {
public:
    using Handler = typename IProgressSource<T>::ChangedEvent::Handler;

    // Starts at T{}; a given `handler` is subscribed to OnProgressChanged.
    explicit ProgressTracker(Handler handler = nullptr) : ProgressTracker(T{}, std::move(handler)) {}
    explicit ProgressTracker(T startValue, Handler handler = nullptr) : _progress(std::move(startValue)) {
        if (handler) _onProgressChanged.Subscribe(std::move(handler));
    }
    ProgressTracker(const ProgressTracker&) = delete;
    ProgressTracker& operator=(const ProgressTracker&) = delete;

    typename IProgressSource<T>::ChangedEvent& OnProgressChanged() override { return _onProgressChanged; }
    T Progress() const override { return _progress; }
    void SetProgress(T value) { ReportProgress(std::move(value)); }
    void ReportProgress(T value) override {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(value)) throw engine::ArgumentException("Progress can not be NaN", "value");
        }
        if (value == _progress) return;
        _progress = std::move(value);
        _onProgressChanged.Raise(*this, ProgressChangedEventArgs<T>(_progress));
    }

private:
    T _progress;
    typename IProgressSource<T>::ChangedEvent _onProgressChanged;
};

}  // namespace lumo
