#pragma once
// ConfigCatalog: the configurations the service serves, as the game downloads them. It keeps
// the stored configurations and the answer text built from them (with its ETag) in memory,
// rebuilt after every save; the store is seeded from the shipped answer at the first start.
// Edits run the game's configuration checks first: an edit they refuse changes nothing.
//
//   ConfigCatalog catalog(store, {.LevelTemplates = 10});
//   catalog.Seed(shippedAnswerText, nowMs);
//   auto answer = catalog.Answer("Bexmoor");   // {"data": {...}} and its ETag
//   auto edit = catalog.Edit("main", newJson, revision, nowMs);
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "liveops/Store.h"
#include "progress/ConfigValidation.h"

namespace liveops {

class ConfigCatalog {
public:
    struct Answer {
        std::string Body;
        std::string ETag;  // a quoted strong validator of the body
    };
    struct EditResult {
        bool Saved = false;
        std::vector<std::string> Problems;  // why the edit was refused
        std::int64_t Revision = 0;          // the new revision when saved
    };

    ConfigCatalog(IStore& store, bexmoor::ConfigValidationOptions checks);

    // The member of a configuration holding one record per level ({"Levels": [{...}, ...]}).
    static constexpr const char* LevelRecordsName = "Levels";

    // Stores the configurations of `answerText` (the game's shipped answer) that the store does
    // not hold: all of them at the first start. At a later start it also adds to a held
    // configuration of level records the records of levels the game ships beyond those held
    // (an earlier start was seeded before they existed), as a new revision; records already
    // held are never changed. What it added at a later start is in Notices(). Throws
    // StoreError, or std::runtime_error when the text is no configuration answer.
    void Seed(const std::string& answerText, std::int64_t nowMs);
    // What Seed added to a store seeded before, one line each (for the log and the dashboard).
    std::vector<std::string> Notices() const;
    // Re-reads the store (after another service saved, for instance).
    void Reload();

    // The answer for the project `projectIdent`; nullopt when no configuration belongs to it.
    std::optional<Answer> AnswerFor(const std::string& projectIdent) const;
    std::vector<ConfigRecord> Configs() const;

    // Replaces the data of `key` when the checks pass and the stored revision is still
    // `revision`. The data is stored as compact JSON.
    EditResult Edit(const std::string& key, const std::string& data, std::int64_t revision, std::int64_t nowMs);

private:
    void Rebuild(std::vector<ConfigRecord> configs);
    void LearnLevelRecords(const std::vector<ConfigRecord>& shipped, std::int64_t nowMs);
    void Notice(std::string text);

    IStore& _store;
    bexmoor::ConfigValidationOptions _checks;
    mutable std::mutex _mutex;
    std::vector<ConfigRecord> _configs;
    std::vector<std::pair<std::string, Answer>> _answers;  // by project
    std::vector<std::string> _notices;
    std::mutex _editMutex;
};

}  // namespace liveops
