#include "engine/core/CancellationToken.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "engine/core/Exceptions.h"

namespace engine {

namespace detail {
struct CancellationState {
    bool Cancelled = false;
    std::uint64_t NextId = 0;
    // By id, so a registration leaves in constant time however many share the token.
    std::unordered_map<std::uint64_t, std::function<void()>> Callbacks;
};
}  // namespace detail

namespace {
// Marks `state` cancelled and runs its callbacks, newest first, every one even if some throw;
// their errors then leave as one AggregateException.
void CancelState(detail::CancellationState& state) {
    if (state.Cancelled) return;
    state.Cancelled = true;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> callbacks(
        std::make_move_iterator(state.Callbacks.begin()), std::make_move_iterator(state.Callbacks.end()));
    state.Callbacks.clear();
    std::sort(callbacks.begin(), callbacks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::exception_ptr> errors;
    for (auto& callback : callbacks) {
        try {
            callback.second();
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    if (!errors.empty()) throw AggregateException(std::move(errors));
}
}  // namespace

void CancellationTokenRegistration::Dispose() {
    if (auto state = _state.lock()) state->Callbacks.erase(_id);
    _state.reset();
}

bool CancellationToken::IsCancellationRequested() const { return _state && _state->Cancelled; }

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationTokenRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!_state || !callback) return {};
    if (_state->Cancelled) {
        callback();
        return {};
    }
    auto id = ++_state->NextId;
    _state->Callbacks.emplace(id, std::move(callback));
    return CancellationTokenRegistration(_state, id);
}

CancellationTokenSource::CancellationTokenSource() : _state(std::make_shared<detail::CancellationState>()) {}

CancellationTokenSource::~CancellationTokenSource() {
    // Removes the links from the parents' lists, so a long-lived token does not collect callbacks
    // of sources that are gone.
    for (auto& link : _links) link.Dispose();
}

bool CancellationTokenSource::IsCancellationRequested() const { return _state->Cancelled; }

void CancellationTokenSource::Cancel() { CancelState(*_state); }

std::unique_ptr<CancellationTokenSource> CancellationTokenSource::CreateLinkedTokenSource(
    const std::vector<CancellationToken>& tokens) {
    auto linked = std::make_unique<CancellationTokenSource>();
    std::weak_ptr<detail::CancellationState> weak = linked->_state;
    for (const auto& token : tokens) {
        // The linked source cancels like its own Cancel: every callback runs; their errors reach
        // the cancelling source's caller.
        auto reg = token.Register([weak] {
            if (auto state = weak.lock()) CancelState(*state);
        });
        linked->_links.push_back(std::move(reg));
        if (linked->IsCancellationRequested()) break;
    }
    return linked;
}

}  // namespace engine
