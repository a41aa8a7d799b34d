#pragma once
// The unsent-event queue as stored in the preference store: compact JSON of
// {"Events":[{"StatParamEntries":[{"key":..,"date":..,"postfix":..},..]},..]}, oldest first.
// Each entry keeps an event's parameters in order with their values as text (the field is named
// "date" whatever the value is).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/analytics/IAnalyticsEvent.h"

namespace engine {
class PreferenceStore;
}

namespace bexmoor {

struct StatParamEntry {
    std::string key;
    std::string date;
    std::string postfix;
    bool operator==(const StatParamEntry&) const = default;
};

struct StatEntry {
    std::vector<StatParamEntry> StatParamEntries;
    bool operator==(const StatEntry&) const = default;

    // One entry per parameter of `analyticsEvent`, in order, values as text.
    static StatEntry FromEvent(const lumo::IAnalyticsEvent& analyticsEvent);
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

}  // namespace bexmoor
