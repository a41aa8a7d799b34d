#pragma once
// The unsent-event queue. Each entry keeps an event's parameters in order with their values as
// text (the field is named "date" whatever the value is), as compact JSON
// {"StatParamEntries":[{"key":..,"date":..,"postfix":..},..]}.
//
// UnsentStatsQueue keeps one store row per entry, in order, so appending or removing one costs the
// same at any length. Older builds kept the whole queue as one document under "notsendedevents",
// {"Events":[entry,..]} oldest first (SavedStatsEvents); the first start of this build moves such a
// document into rows, in order, in one commit.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/PreferenceStore.h"
#include "framework/analytics/IAnalyticsEvent.h"

namespace bexmoor {

struct StatParamEntry {
    std::string key;
    std::string date;
    std::string postfix;
    // The value was a whole number (stored as "number": true; texts and older entries leave it out).
    bool number = false;
    bool operator==(const StatParamEntry&) const = default;
};

struct StatEntry {
    std::vector<StatParamEntry> StatParamEntries;
    bool operator==(const StatEntry&) const = default;

    // One entry per parameter of `analyticsEvent`, in order, values as text.
    static StatEntry FromEvent(const lumo::IAnalyticsEvent& analyticsEvent);
    // The value of the parameter named `key` (without postfix), if the entry has one.
    const std::string* Find(std::string_view key) const;
    // Sets the parameter `key` to `value`, in place, or appends it with `postfix`.
    void Set(const std::string& key, const std::string& value, const std::string& postfix);

    // The compact JSON form of one entry, appended to `out`.
    void AppendJson(std::string& out) const;
    std::string ToJson() const;
    // Parses one entry (a JSON object); another shape throws lumo::SerializationException.
    static StatEntry FromJson(std::string_view json);
};

struct SavedStatsEvents {
    std::vector<StatEntry> Events;

    // The compact JSON form.
    std::string ToJson() const;
    // Parses the JSON form; a document of another shape throws lumo::SerializationException.
    static SavedStatsEvents FromJson(std::string_view json);

    // The queue stored under `key`: empty when missing. An unreadable document is logged, kept
    // under `key` + ".corrupt" for inspection, and an empty queue is returned.
    static SavedStatsEvents Load(engine::PreferenceStore& store, const std::string& key);
    // Writes the queue under `key` and commits the store.
    void Save(engine::PreferenceStore& store, const std::string& key) const;
};

class UnsentStatsQueue {
public:
    // The store's queue of rows, and the key of the older builds' document.
    static constexpr const char* Name = "notsendedevents";

    // Mobile analytics libraries keep about this much; beyond it the oldest entries go.
    struct Limits {
        std::size_t MaxEvents = 1000;
        std::size_t MaxBytes = 5 * 1024 * 1024;
        // The most rows one Append drops: a queue far over its limits (an older build's, or one
        // opened with smaller limits) comes down over several appends instead of in one long stall.
        std::size_t MaxDropsPerAppend = 64;
    };
    struct Row {
        std::int64_t Id = 0;
        StatEntry Entry;
        int Attempts = 0;  // times the server refused it
    };

    // Opens the queue in `store`, moving an older build's document into rows first.
    explicit UnsentStatsQueue(engine::PreferenceStore& store) : UnsentStatsQueue(store, Limits()) {}
    UnsentStatsQueue(engine::PreferenceStore& store, Limits limits);

    // Stores `entry` as the newest row and commits; drops the oldest rows beyond the limits (counted,
    // logged; at most MaxDropsPerAppend of them). Returns the row's id.
    std::int64_t Append(const StatEntry& entry, int attempts = 0);
    // Rewrites a row's entry and attempt count, and commits.
    void Replace(std::int64_t id, const StatEntry& entry, int attempts);
    // Removes a row and commits.
    void Remove(std::int64_t id);
    // The newest row whose id is below `beforeId`. An unreadable row is logged, set aside under
    // "notsendedevents.corrupt" and skipped.
    std::optional<Row> NewestBefore(std::int64_t beforeId);
    // Every row, oldest first.
    std::vector<Row> All();

    std::size_t Count() const { return _count; }
    std::size_t Bytes() const { return _bytes; }
    // Entries dropped by the limits since this queue was opened.
    std::size_t Dropped() const { return _dropped; }

private:
    void Migrate();
    std::optional<Row> Parse(const engine::PreferenceStore::QueueRow& row);

    engine::PreferenceStore& _store;
    Limits _limits;
    std::map<std::int64_t, std::size_t> _sizes;  // each row's bytes, oldest first
    std::size_t _count = 0;
    std::size_t _bytes = 0;
    std::size_t _dropped = 0;
};

}  // namespace bexmoor
