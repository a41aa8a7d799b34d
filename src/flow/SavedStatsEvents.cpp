/*
 * Turns analytics events into text entries and moves the whole queue between memory and one
 * preference key. Save writes what ToJson returns and Load reads it back through FromJson, so the
 * two must agree on names and nesting. Nothing is cached between calls: to change the stored
 * queue, a caller loads it, edits the copy and saves it in full.
 */
#include "flow/SavedStatsEvents.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Console.h"
#include "engine/platform/PreferenceStore.h"
#include "framework/analytics/AnalyticsJsonWriter.h"
#include "framework/utils/Exceptions.h"

namespace bexmoor {

StatEntry StatEntry::FromEvent(const lumo::IAnalyticsEvent& analyticsEvent) {
    StatEntry entry;
    entry.StatParamEntries.reserve(analyticsEvent.EventParameters().size());
    for (const auto& p : analyticsEvent.EventParameters())
        entry.StatParamEntries.push_back({p.Key(), lumo::AnalyticsValueToText(p.Value()), p.Postfix()});
    return entry;
}

// A comma goes before each element except the first, so empty lists stay valid: an empty queue
// gives {"Events":[]}. The literals leave out the quotes around values, which WriteString has to
// supply.
std::string SavedStatsEvents::ToJson() const {
    using W = lumo::AnalyticsJsonWriter;
    std::string out = R"({"Events":[)";
    for (std::size_t i = 0; i < Events.size(); ++i) {
        if (i) out += ',';
        out += R"({"StatParamEntries":[)";
        const auto& params = Events[i].StatParamEntries;
        for (std::size_t k = 0; k < params.size(); ++k) {
            if (k) out += ',';
            out += R"({"key":)";
            W::WriteString(out, params[k].key);
            out += R"(,"date":)";
            W::WriteString(out, params[k].date);
            out += R"(,"postfix":)";
            W::WriteString(out, params[k].postfix);
            out += '}';
        }
        out += "]}";
    }
    out += "]}";
    return out;
}

SavedStatsEvents SavedStatsEvents::FromJson(std::string_view json) {
    try {
        auto doc = nlohmann::json::parse(json);
        SavedStatsEvents queue;
        const auto& events = doc.at("Events");
        // A null list reads as an empty queue, while a missing "Events" makes at() throw above.
        if (events.is_null()) return queue;
        queue.Events.reserve(events.size());
        for (const auto& e : events) {
            StatEntry entry;
            const auto& params = e.at("StatParamEntries");
            if (!params.is_null()) {
                entry.StatParamEntries.reserve(params.size());
                for (const auto& p : params) {
                    // A missing or null field reads as an empty text; a value of another type,
                    // such as a number, makes get throw and so rejects the whole document.
                    auto text = [&p](const char* name) {
                        auto it = p.find(name);
                        return it == p.end() || it->is_null() ? std::string() : it->get<std::string>();
                    };
                    entry.StatParamEntries.push_back({text("key"), text("date"), text("postfix")});
                }
            }
            queue.Events.push_back(std::move(entry));
        }
        return queue;
    } catch (const std::exception& e) {
        throw lumo::SerializationException(std::string("The unsent-event queue is unreadable: ") + e.what());
    }
}

SavedStatsEvents SavedStatsEvents::Load(engine::PreferenceStore& store, const std::string& key) {
    auto text = store.TryGetString(key);
    if (!text) return {};
    try {
        return FromJson(*text);
    } catch (const std::exception& e) {
        engine::Console::Global().LogError(std::string(e.what()) + " It is kept under \"" + key +
                                           ".corrupt\" and a new queue is started.");
        // The copy is written before the original is deleted, and one Save commits both. With the
        // key cleared, the next Load starts empty and does not report the same text again.
        store.SetString(key + ".corrupt", *text);
        store.DeleteKey(key);
        store.Save();
        return {};
    }
}

void SavedStatsEvents::Save(engine::PreferenceStore& store, const std::string& key) const {
    store.SetString(key, ToJson());
    store.Save();
}

}  // namespace bexmoor
