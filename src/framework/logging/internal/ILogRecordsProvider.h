#pragma once
// A source of kept log records that announces each new one.
#include <deque>

#include "framework/logging/LogRecord.h"
#include "framework/utils/AtomicEvent.h"

namespace lumo {

class ILogRecordsProvider {
public:
    virtual ~ILogRecordsProvider() = default;
    // The kept records, oldest first.
    virtual const std::deque<LogRecord>& LogRecords() const = 0;
    // Raised with every new record.
    virtual AtomicEvent<const LogRecord&>& OnLogReceived() = 0;
};

}  // namespace lumo
