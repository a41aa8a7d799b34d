/*
 * Delivers each message synchronously, in the caller's thread, and keeps the handler list fixed
 * while doing so. Log raises `_delivering` for the length of a delivery, and the methods that
 * change the list refuse to run while it is above 0, because a change could invalidate the loop
 * over the list. Handlers may still log from inside Log, which nests the count.
 */
#include "framework/logging/LogManager.h"

#include <algorithm>

#include "engine/core/Exceptions.h"

namespace lumo {

namespace {
std::unique_ptr<LogManager>& SharedSlot() {
    static std::unique_ptr<LogManager> instance;
    return instance;
}
}  // namespace

LogManager::~LogManager() {
    // Handlers hold files and console subscriptions; shut them down even if nobody unregistered.
    try {
        // UregisterAll passes on what a handler throws, and an exception leaving a destructor
        // would end the program.
        UregisterAll();
    } catch (...) {
    }
}

LogManager& LogManager::Instance() {
    auto& slot = SharedSlot();
    if (!slot) slot = std::make_unique<LogManager>();
    return *slot;
}

void LogManager::ResetInstance() {
    auto& slot = SharedSlot();
    if (!slot) return;
    // Checked before the slot is emptied, so a refusal leaves the shared manager in place. Once it
    // is emptied, a handler that logs through Instance() during Uninit gets a new manager.
    slot->RefuseWhileLogging("ResetInstance");
    auto old = std::move(slot);
    old->UregisterAll();
}

void LogManager::RegisterLogHandler(std::shared_ptr<ILogHandler> logHandler) {
    if (!logHandler) throw engine::ArgumentNullException("logHandler");
    RefuseWhileLogging("RegisterLogHandler");
    if (std::find(_logHandlers.begin(), _logHandlers.end(), logHandler) != _logHandlers.end()) return;
    // Init comes first: if it throws, the handler is not on the list.
    logHandler->Init();
    _logHandlers.push_back(std::move(logHandler));
}

void LogManager::UnregisterLogHandler(const std::shared_ptr<ILogHandler>& logHandler) {
    RefuseWhileLogging("UnregisterLogHandler");
    auto it = std::find(_logHandlers.begin(), _logHandlers.end(), logHandler);
    if (it == _logHandlers.end()) return;
    auto keep = *it;  // Uninit may drop the caller's last reference
    keep->Uninit();
    // Looked up again because Uninit may have changed the list and made `it` invalid.
    _logHandlers.erase(std::find(_logHandlers.begin(), _logHandlers.end(), keep));
}

void LogManager::UregisterAll() {
    RefuseWhileLogging("UregisterAll");
    while (!_logHandlers.empty()) {
        auto first = _logHandlers.front();
        // Removed before Uninit, so a handler that throws is already off the list.
        _logHandlers.erase(_logHandlers.begin());
        first->Uninit();
    }
}

void LogManager::Log(const std::string& tag, LogLevel logLevel, const std::string& message) {
    // A hook alone is enough to go on: it sees messages even with no handler registered.
    if (_logHandlers.empty() && !LogResponsible) return;
    struct Depth {
        int& n;
        explicit Depth(int& v) : n(v) { ++n; }
        ~Depth() { --n; }
    } depth(_delivering);
    if (!LogResponsible) {
        for (const auto& h : _logHandlers) h->Log(tag, logLevel, message);
        return;
    }
    auto hook = LogResponsible;  // the hook may clear the field while it runs
    lumo::Log reshaped = hook->Log(tag, logLevel, message);
    for (const auto& h : _logHandlers) h->Log(reshaped.Tag, reshaped.LogLevel, reshaped.Message);
}

void LogManager::RefuseWhileLogging(const char* operation) const {
    if (_delivering > 0)
        throw engine::InvalidOperationException(std::string("LogManager.") + operation +
                                                " was called from inside Log: handlers must not change the "
                                                "handler list while a message is being delivered.");
}

}  // namespace lumo
