/*
 * Stores each message as a timestamped record in a deque, tells subscribers, then trims from the
 * oldest end.
 */
#include "framework/logging/internal/MemoryLogHandler.h"

#include "engine/core/Clock.h"

namespace lumo {

void MemoryLogHandler::Log(const std::string& tag, LogLevel logLevel, const std::string& message) {
    LogRecord record(engine::Clock::Current().UtcNow(), tag, logLevel, message);
    _logRecords.push_back(record);
    // _currentSize is read only after this call, so a record that a subscriber logs from inside it
    // is counted too.
    if (_onLogReceived.HasSubscribers()) _onLogReceived.Raise(record);
    // Sizes are summed in 64 bits so a huge budget cannot wrap the running total.
    std::int64_t size = static_cast<std::int64_t>(_currentSize) + record.Size;
    // With a budget of 100, 90 held and a new record of 30, the total 120 drops an oldest record
    // of 40 and stops at 80.
    while (size > _maxSize && !_logRecords.empty()) {
        size -= _logRecords.front().Size;
        _logRecords.pop_front();
    }
    _currentSize = static_cast<std::int32_t>(size);
}

std::string MemoryLogHandler::GetFullLogTxt() const {
    std::string text;
    for (const auto& record : _logRecords) {
        text += record.ToString();
        text += '\n';
    }
    return text;
}

std::vector<std::uint8_t> MemoryLogHandler::GetFullLog() const {
    std::string text = GetFullLogTxt();
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace lumo
