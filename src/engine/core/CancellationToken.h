#pragma once
// Cooperative cancellation, single-threaded (everything runs on the main thread). A source owns
// the cancellation; tokens are cheap copies that observe it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct CancellationState;
}

class CancellationToken;

// The handle of one registered callback; Dispose() removes the callback if it has not run yet,
// in constant time however many callbacks share the token.
class CancellationTokenRegistration {
public:
    CancellationTokenRegistration() = default;
    void Dispose();

private:
    friend class CancellationToken;
    CancellationTokenRegistration(std::weak_ptr<detail::CancellationState> state, std::uint64_t id)
        : _state(std::move(state)), _id(id) {}
    std::weak_ptr<detail::CancellationState> _state;
    std::uint64_t _id = 0;
};

class CancellationToken {
public:
    // A token that is never cancelled (CancellationToken::None()).
    CancellationToken() = default;
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    // Whether a source stands behind this token at all.
    bool CanBeCanceled() const { return static_cast<bool>(_state); }
    // Throws OperationCanceledException when cancellation was requested.
    void ThrowIfCancellationRequested() const;
    // Runs `callback` when the source is cancelled; at once when it already is. Callbacks run in
    // reverse registration order. A token that can never be cancelled ignores the callback.
    CancellationTokenRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return _state == other._state; }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : _state(std::move(state)) {}
    std::shared_ptr<detail::CancellationState> _state;
};

class CancellationTokenSource {
public:
    CancellationTokenSource();
    ~CancellationTokenSource();
    CancellationTokenSource(const CancellationTokenSource&) = delete;
    CancellationTokenSource& operator=(const CancellationTokenSource&) = delete;

    CancellationToken Token() const { return CancellationToken(_state); }
    bool IsCancellationRequested() const;
    // Requests cancellation and runs the registered callbacks (once; later calls do nothing).
    // Every callback runs even if one throws; the errors then reach the caller as one
    // AggregateException.
    void Cancel();
    // Cancels this source when any of `tokens` is cancelled (exactly as Cancel does: every callback
    // runs; their errors reach whoever cancelled the token, inside its AggregateException).
    static std::unique_ptr<CancellationTokenSource> CreateLinkedTokenSource(
        const std::vector<CancellationToken>& tokens);

private:
    std::shared_ptr<detail::CancellationState> _state;
    std::vector<CancellationTokenRegistration> _links;
};

}  // namespace engine
