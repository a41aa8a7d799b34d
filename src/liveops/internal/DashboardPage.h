#pragma once
// DashboardPage: the HTML of the dashboard (activity per day, events per type, the level
// funnel, the latest error logs with their traces, the configuration editor) and of its login
// page, and the CSV export of events. Everything that came from outside is escaped; the page's
// only script carries the response's nonce.
#include <cstdint>
#include <string>

#include "liveops/ConfigCatalog.h"
#include "liveops/Store.h"

namespace liveops {

struct DashboardView {
    int Days = 30;      // days of activity shown
    int LogCount = 20;  // latest error logs shown
};

std::string RenderLoginPage(const std::string& nonce, const std::string& message);
std::string RenderDashboard(IStore& store, const ConfigCatalog& catalog, const std::string& csrf,
                            const std::string& nonce, const DashboardView& view = {});

// The CSV header line and one event's line (RFC 4180 quoting, CRLF line ends).
std::string EventsCsvHeader();
std::string EventCsvLine(std::int64_t id, const EventRecord& e);

}  // namespace liveops
