/*
 * Serves configurations from memory while the store holds the lasting copy. Seed and Edit write to
 * the store first and then call Reload, which builds one answer per project and swaps the new set
 * in. _mutex guards the copies in memory and the notices, and _editMutex lets one edit run at a
 * time. Writers outside this object are caught by the revision handed to SaveConfig, which gives
 * no value when the save did not go through.
 */
#include "liveops/ConfigCatalog.h"

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/Sha256.h"

namespace liveops {

using Json = nlohmann::ordered_json;

// Loads nothing yet: AnswerFor finds no project until Seed or Reload has run.
ConfigCatalog::ConfigCatalog(IStore& store, bexmoor::ConfigValidationOptions checks) : _store(store), _checks(checks) {}

void ConfigCatalog::Seed(const std::string& answerText, std::int64_t nowMs) {
    Json answer = Json::parse(answerText, nullptr, false);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains("data") || !answer["data"].is_object())
        throw std::runtime_error("the shipped configuration answer has no 'data' object");
    // Entries are all checked before the store is touched, so a malformed answer throws without
    // leaving half a seed behind.
    std::vector<ConfigRecord> seed;
    for (const auto& [key, entry] : answer["data"].items()) {
        if (!entry.is_object() || !entry.value("data", Json()).is_string())
            throw std::runtime_error("the shipped configuration '" + key + "' is not an entry with a 'data' text");
        seed.push_back({key, entry.value("ident", ""), entry.value("projectIdent", ""),
                        entry["data"].get<std::string>(), 1, nowMs});
    }
    // Must be read before SeedConfigs, which fills an empty store. On a first start everything is
    // new, so there is nothing to announce and no older level list to extend.
    const bool firstStart = _store.Configs().empty();
    for (const auto& key : _store.SeedConfigs(seed))
        if (!firstStart) Notice("configuration '" + key + "' added: the game ships it now");
    if (!firstStart) LearnLevelRecords(seed, nowMs);
    Reload();
}

// Matches records by position, not by content. If the store holds 10 and the game ships 12, the
// records at index 10 and 11 are appended and the notice speaks of levels 11-12. A held list that
// is as long or longer is left alone, so running this at each start adds nothing twice.
void ConfigCatalog::LearnLevelRecords(const std::vector<ConfigRecord>& shipped, std::int64_t nowMs) {
    for (const auto& ship : shipped) {
        Json shippedData = Json::parse(ship.Data, nullptr, false);
        if (!shippedData.is_object() || !shippedData.contains(LevelRecordsName) ||
            !shippedData[LevelRecordsName].is_array())
            continue;
        const Json& shippedLevels = shippedData[LevelRecordsName];
        // A few rounds: another node may save the same configuration meanwhile.
        for (int round = 0; round < 3; ++round) {
            // Read afresh in each round, so that a retry extends the newest data and carries its
            // revision.
            std::optional<ConfigRecord> held;
            for (auto& c : _store.Configs())
                if (c.Key == ship.Key) held = std::move(c);
            if (!held) break;
            Json data = Json::parse(held->Data, nullptr, false);
            // A held text that does not parse is no object either, so it also ends here and stays
            // untouched.
            if (!data.is_object() || !data.contains(LevelRecordsName) || !data[LevelRecordsName].is_array()) break;
            Json& levels = data[LevelRecordsName];
            const std::size_t had = levels.size();
            if (had >= shippedLevels.size()) break;
            // The operator's records stay as they are; only the new levels' records are added.
            for (std::size_t i = had; i < shippedLevels.size(); ++i) levels.push_back(shippedLevels[i]);
            auto saved = _store.SaveConfig(ship.Key, data.dump(), held->Revision, nowMs);
            // No value means the held revision was no longer current. After three such rounds the
            // configuration is left as it is, without a notice.
            if (!saved) continue;
            Notice("configuration '" + ship.Key + "': added the records of levels " + std::to_string(had + 1) + "-" +
                   std::to_string(shippedLevels.size()) + " the game now ships (revision " + std::to_string(*saved) +
                   "); the records already held are kept as they were");
            break;
        }
    }
}

void ConfigCatalog::Notice(std::string text) {
    std::lock_guard lock(_mutex);
    _notices.push_back(std::move(text));
}

std::vector<std::string> ConfigCatalog::Notices() const {
    std::lock_guard lock(_mutex);
    return _notices;
}

void ConfigCatalog::Reload() { Rebuild(_store.Configs()); }

// The costly part, dumping and hashing, works on local data; the lock is taken only for the two
// moves at the end, so readers see the old set or the new one, not a mixture of records and
// answers.
void ConfigCatalog::Rebuild(std::vector<ConfigRecord> configs) {
    std::map<std::string, Json> byProject;
    for (const auto& c : configs) {
        Json& doc = byProject[c.ProjectIdent];
        // The map creates a null value for a project seen for the first time; it becomes an empty
        // answer here.
        if (doc.is_null()) doc = Json{{"data", Json::object()}};
        // The configuration goes in as a string, so the client gets JSON text inside JSON and has
        // to parse it a second time.
        doc["data"][c.Key] = Json{{"ident", c.Ident}, {"projectIdent", c.ProjectIdent}, {"data", c.Data}};
    }
    std::vector<std::pair<std::string, Answer>> answers;
    for (auto& [project, doc] : byProject) {
        std::string body = doc.dump();
        auto digest = engine::Sha256(body);
        // The tag is the first 16 bytes of the hash as 32 hex digits, in quotes. Keys keep the
        // order of insertion, so the order in which the store lists configurations affects both
        // body and tag.
        answers.push_back({project, {body, "\"" + engine::ToHex(digest.data(), 16) + "\""}});
    }
    std::lock_guard lock(_mutex);
    _configs = std::move(configs);
    _answers = std::move(answers);
}

std::optional<ConfigCatalog::Answer> ConfigCatalog::AnswerFor(const std::string& projectIdent) const {
    std::lock_guard lock(_mutex);
    for (const auto& [project, answer] : _answers)
        if (project == projectIdent) return answer;
    return std::nullopt;
}

std::vector<ConfigRecord> ConfigCatalog::Configs() const {
    std::lock_guard lock(_mutex);
    return _configs;
}

ConfigCatalog::EditResult ConfigCatalog::Edit(const std::string& key, const std::string& data, std::int64_t revision,
                                              std::int64_t nowMs) {
    // Held from the read to the save, so two edits in this process cannot each pass the checks
    // against a set that lacks the other's change.
    std::lock_guard edit(_editMutex);
    EditResult result;
    auto configs = _store.Configs();
    const ConfigRecord* target = nullptr;
    for (const auto& c : configs)
        if (c.Key == key) target = &c;
    if (!target) {
        result.Problems.push_back("there is no configuration '" + key + "'");
        return result;
    }
    try {
        // Bounds are checked on the raw text, before the parser builds a document from it.
        engine::CheckJsonBounds(data);
    } catch (const engine::FormatException& e) {
        result.Problems.push_back(target->Ident + ": " + e.what());
        return result;
    }
    Json parsed = Json::parse(data, nullptr, false);
    if (parsed.is_discarded()) {
        result.Problems.push_back(target->Ident + ": the text is not JSON");
        return result;
    }
    std::string compact = parsed.dump();
    // The whole set the game would download after this edit, checked as the game reads it.
    std::map<std::string, std::string, std::less<>> set;
    // Only configurations of the same project count, with the new text standing in for the one
    // being edited.
    for (const auto& c : configs)
        if (c.ProjectIdent == target->ProjectIdent) set[c.Ident] = c.Key == key ? compact : c.Data;
    result.Problems = bexmoor::ValidateConfigSet(set, _checks);
    if (!result.Problems.empty()) return result;
    // The caller's revision is passed, not the one just read: an edit begun at revision 3 must
    // fail once the store is at 4, or it would overwrite that change unseen.
    auto saved = _store.SaveConfig(key, compact, revision, nowMs);
    if (!saved) {
        result.Problems.push_back("'" + key + "' was changed by someone else meanwhile (now revision " +
                                  std::to_string(target->Revision) + "); reload and edit again");
        return result;
    }
    Reload();
    result.Saved = true;
    result.Revision = *saved;
    return result;
}

}  // namespace liveops
