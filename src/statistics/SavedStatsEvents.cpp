#include "statistics/SavedStatsEvents.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <variant>

#include "engine/core/Utf8.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/Console.h"
#include "engine/platform/PreferenceStore.h"
#include "framework/utils/Exceptions.h"

namespace bexmoor {
namespace {

StatEntry EntryFromJson(const nlohmann::json& e) {
    StatEntry entry;
    const auto& params = e.at("StatParamEntries");
    if (!params.is_null()) {
        entry.StatParamEntries.reserve(params.size());
        for (const auto& p : params) {
            auto text = [&p](const char* name) {
                auto it = p.find(name);
                return it == p.end() || it->is_null() ? std::string() : it->get<std::string>();
            };
            auto number = p.find("number");
            entry.StatParamEntries.push_back({text("key"), text("date"), text("postfix"),
                                              number != p.end() && number->is_boolean() && number->get<bool>()});
        }
    }
    return entry;
}

}  // namespace

StatEntry StatEntry::FromEvent(const lumo::IAnalyticsEvent& analyticsEvent) {
    StatEntry entry;
    entry.StatParamEntries.reserve(analyticsEvent.EventParameters().size());
    for (const auto& p : analyticsEvent.EventParameters()) {
        const bool number =
            std::holds_alternative<std::int32_t>(p.Value()) || std::holds_alternative<std::int64_t>(p.Value());
        entry.StatParamEntries.push_back({p.Key(), lumo::AnalyticsValueToText(p.Value()), p.Postfix(), number});
    }
    return entry;
}

const std::string* StatEntry::Find(std::string_view key) const {
    for (const auto& p : StatParamEntries)
        if (p.key == key) return &p.date;
    return nullptr;
}

void StatEntry::Set(const std::string& key, const std::string& value, const std::string& postfix) {
    for (auto& p : StatParamEntries)
        if (p.key == key) {
            p.date = value;
            return;
        }
    StatParamEntries.push_back({key, value, postfix});
}

namespace {

using OrderedJson = nlohmann::ordered_json;

// One entry as a document, its fields in their stored order; texts made valid UTF-8 first.
OrderedJson EntryDocument(const StatEntry& entry) {
    OrderedJson params = OrderedJson::array();
    for (const auto& p : entry.StatParamEntries) {
        OrderedJson param{{"key", engine::SanitizeUtf8(p.key)},
                          {"date", engine::SanitizeUtf8(p.date)},
                          {"postfix", engine::SanitizeUtf8(p.postfix)}};
        if (p.number) param["number"] = true;
        params.push_back(std::move(param));
    }
    return OrderedJson{{"StatParamEntries", std::move(params)}};
}

std::string Compact(const OrderedJson& doc) { return doc.dump(-1, ' ', false, OrderedJson::error_handler_t::replace); }

}  // namespace

void StatEntry::AppendJson(std::string& out) const { out += Compact(EntryDocument(*this)); }

std::string StatEntry::ToJson() const {
    std::string out;
    AppendJson(out);
    return out;
}

StatEntry StatEntry::FromJson(std::string_view json) {
    try {
        return EntryFromJson(engine::ParseBoundedJson(json));
    } catch (const std::exception& e) {
        throw lumo::SerializationException(std::string("An unsent statistics event is unreadable: ") + e.what());
    }
}

std::string SavedStatsEvents::ToJson() const {
    OrderedJson events = OrderedJson::array();
    for (const auto& entry : Events) events.push_back(EntryDocument(entry));
    return Compact(OrderedJson{{"Events", std::move(events)}});
}

SavedStatsEvents SavedStatsEvents::FromJson(std::string_view json) {
    try {
        auto doc = engine::ParseBoundedJson(json);
        SavedStatsEvents queue;
        const auto& events = doc.at("Events");
        if (events.is_null()) return queue;
        queue.Events.reserve(events.size());
        for (const auto& e : events) queue.Events.push_back(EntryFromJson(e));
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

UnsentStatsQueue::UnsentStatsQueue(engine::PreferenceStore& store, Limits limits) : _store(store), _limits(limits) {
    Migrate();
    for (const auto& [id, size] : _store.QueueSizes(Name)) {
        _sizes.emplace(id, size);
        _bytes += size;
    }
    _count = _sizes.size();
}

void UnsentStatsQueue::Migrate() {
    if (!_store.HasKey(Name)) return;
    auto legacy = SavedStatsEvents::Load(_store, Name);
    auto batch = _store.BeginBatch();
    for (const auto& entry : legacy.Events) _store.QueueAppend(Name, entry.ToJson());
    _store.DeleteKey(Name);
    _store.Save();
    engine::Console::Global().Log("The unsent statistics queue of an older build (" +
                                  std::to_string(legacy.Events.size()) + " events) was moved into its new form");
}

std::int64_t UnsentStatsQueue::Append(const StatEntry& entry, int attempts) {
    std::string text = entry.ToJson();
    auto batch = _store.BeginBatch();
    std::int64_t id = _store.QueueAppend(Name, text);
    if (attempts) _store.QueueUpdate(id, text, attempts);
    _sizes.emplace(id, text.size());
    _bytes += text.size();
    ++_count;
    std::size_t dropped = 0;
    while (_count > 1 && (_count > _limits.MaxEvents || _bytes > _limits.MaxBytes) &&
           dropped < std::max<std::size_t>(_limits.MaxDropsPerAppend, 1)) {
        auto oldest = _sizes.begin();
        _store.QueueRemove(oldest->first);
        _bytes -= oldest->second;
        _sizes.erase(oldest);
        --_count;
        ++dropped;
    }
    if (dropped) {
        // One line for the first drop and then one per hundred: a long offline spell is not a flood.
        bool log = _dropped == 0 || (_dropped + dropped) / 100 != _dropped / 100;
        _dropped += dropped;
        if (log)
            engine::Console::Global().LogWarning(
                "The unsent statistics queue is full (" + std::to_string(_limits.MaxEvents) + " events or " +
                std::to_string(_limits.MaxBytes) + " bytes): " + std::to_string(_dropped) +
                " oldest events dropped so far");
    }
    _store.Save();
    return id;
}

void UnsentStatsQueue::Replace(std::int64_t id, const StatEntry& entry, int attempts) {
    auto it = _sizes.find(id);
    if (it == _sizes.end()) return;
    std::string text = entry.ToJson();
    _bytes = _bytes - it->second + text.size();
    it->second = text.size();
    _store.QueueUpdate(id, text, attempts);
    _store.Save();
}

void UnsentStatsQueue::Remove(std::int64_t id) {
    auto it = _sizes.find(id);
    if (it == _sizes.end()) return;
    _bytes -= it->second;
    _sizes.erase(it);
    --_count;
    _store.QueueRemove(id);
    _store.Save();
}

std::optional<UnsentStatsQueue::Row> UnsentStatsQueue::Parse(const engine::PreferenceStore::QueueRow& row) {
    try {
        return Row{row.Id, StatEntry::FromJson(row.Value), row.Attempts};
    } catch (const std::exception& e) {
        engine::Console::Global().LogError(std::string(e.what()) + " It is kept under \"" + Name +
                                           ".corrupt\" and left out of the queue.");
        auto batch = _store.BeginBatch();
        _store.SetString(std::string(Name) + ".corrupt", row.Value);
        Remove(row.Id);
        return std::nullopt;
    }
}

std::optional<UnsentStatsQueue::Row> UnsentStatsQueue::NewestBefore(std::int64_t beforeId) {
    while (auto row = _store.QueueNewestBefore(Name, beforeId)) {
        if (auto parsed = Parse(*row)) return parsed;
        beforeId = row->Id;
    }
    return std::nullopt;
}

std::vector<UnsentStatsQueue::Row> UnsentStatsQueue::All() {
    std::vector<Row> rows;
    for (const auto& row : _store.QueueOldest(Name, _count + 1))
        if (auto parsed = Parse(row)) rows.push_back(std::move(*parsed));
    return rows;
}

}  // namespace bexmoor
