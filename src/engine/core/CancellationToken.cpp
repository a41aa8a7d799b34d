/*
 * Keeps cancellation as one shared state that sources and tokens both point to, holding a flag and
 * a list of callbacks. Register adds to the list, Dispose removes by id, and Cancel sets the flag
 * before emptying the list and running it. Linked sources hook into their parent tokens through
 * the same registration path.
 */
#include "engine/core/CancellationToken.h"

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace engine {

namespace detail {
struct CancellationState {
    bool Cancelled = false;
    std::uint64_t NextId = 0;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> Callbacks;
};
}  // namespace detail

void CancellationTokenRegistration::Dispose() {
    if (auto state = _state.lock()) {
        auto& cbs = state->Callbacks;
        // Matching by id makes this harmless after the callback has left the list.
        cbs.erase(std::remove_if(cbs.begin(), cbs.end(), [this](const auto& c) { return c.first == _id; }), cbs.end());
    }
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
    _state->Callbacks.emplace_back(id, std::move(callback));
    return CancellationTokenRegistration(_state, id);
}

CancellationTokenSource::CancellationTokenSource() : _state(std::make_shared<detail::CancellationState>()) {}

CancellationTokenSource::~CancellationTokenSource() {
    // Removes the links from the parents' lists, so a long-lived token does not collect callbacks
    // of sources that are gone.
    for (auto& link : _links) link.Dispose();
}

bool CancellationTokenSource::IsCancellationRequested() const { return _state->Cancelled; }

void CancellationTokenSource::Cancel() {
    if (_state->Cancelled) return;
    _state->Cancelled = true;
    // The list is moved out before running, so a callback can register or dispose without
    // disturbing this iteration. With the flag already set, a new registration runs at once and a
    // nested Cancel returns.
    auto callbacks = std::move(_state->Callbacks);
    _state->Callbacks.clear();
    std::vector<std::exception_ptr> errors;
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
        try {
            it->second();
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    if (!errors.empty()) throw AggregateException(std::move(errors));
}

std::unique_ptr<CancellationTokenSource> CancellationTokenSource::CreateLinkedTokenSource(
    const std::vector<CancellationToken>& tokens) {
    auto linked = std::make_unique<CancellationTokenSource>();
    // A weak reference keeps the parents' callbacks from holding the linked state alive.
    std::weak_ptr<detail::CancellationState> weak = linked->_state;
    for (const auto& token : tokens) {
        auto reg = token.Register([weak] {
            auto state = weak.lock();
            if (!state || state->Cancelled) return;
            // Cancel through a temporary view of the same state.
            state->Cancelled = true;
            auto callbacks = std::move(state->Callbacks);
            state->Callbacks.clear();
            for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) it->second();
        });
        linked->_links.push_back(std::move(reg));
        // An already cancelled token ran its callback inside Register, so the remaining tokens
        // need no link.
        if (linked->IsCancellationRequested()) break;
    }
    return linked;
}

}  // namespace engine
