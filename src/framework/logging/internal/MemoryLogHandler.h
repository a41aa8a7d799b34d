#pragma once
// Keeps the most recent log records within a byte budget (the records' Size estimates) and
// announces each new record, e.g. for an in-game log viewer or for attaching the recent log to
// an error report.
//
//   auto memory = std::make_shared<lumo::MemoryLogHandler>(256 * 1024);
//   lumo::LogManager::Instance().RegisterLogHandler(memory);
//   report.Attach(memory->GetFullLogTxt());
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "framework/logging/ILogHandler.h"
#include "framework/logging/internal/ILogRecordsProvider.h"

namespace lumo {

class MemoryLogHandler final : public ILogHandler, public ILogRecordsProvider {
public:
    static constexpr std::int32_t DefaultMaxSize = 1048576;

    explicit MemoryLogHandler(std::int32_t maxSize = DefaultMaxSize) : _maxSize(maxSize) {}

    void Init() override {}
    void Uninit() override {}
    // Keeps a record stamped with the current time, announces it, then drops the oldest records
    // while the budget is exceeded (a record larger than the whole budget is dropped as well).
    void Log(const std::string& tag, LogLevel logLevel, const std::string& message) override;

    // Every kept record's line followed by "\n", oldest first; "" when nothing is kept.
    std::string GetFullLogTxt() const;
    // GetFullLogTxt as UTF-8 bytes.
    std::vector<std::uint8_t> GetFullLog() const;

    const std::deque<LogRecord>& LogRecords() const override { return _logRecords; }
    AtomicEvent<const LogRecord&>& OnLogReceived() override { return _onLogReceived; }
    // The sum of the kept records' sizes.
    std::int32_t CurrentSize() const { return _currentSize; }
    std::int32_t MaxSize() const { return _maxSize; }

private:
    std::int32_t _maxSize;
    std::int32_t _currentSize = 0;
    std::deque<LogRecord> _logRecords;
    AtomicEvent<const LogRecord&> _onLogReceived;
};

}  // namespace lumo
