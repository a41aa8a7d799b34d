#pragma once
// BaseModel: a piece of the player's progress, saved whole as one JSON document under its own
// preference-store key. Load fills the model (defaults, written back at once, for a missing
// document; defaults in memory only, with an error log line, for an unreadable one); every
// mutating operation of a model ends with Save, which writes and commits the store. An operation
// that changes several models (a purchase, a chest opening, a gift) holds a Transaction, so all of
// their documents reach the file in one commit or none does.
//
// A model's stored fields are its public data members named in its field list; references to
// services and other models, events and computed properties stay out of the document.
#include <cstdint>
#include <string>

#include "engine/platform/PreferenceStore.h"
#include "progress/JsonRecord.h"

namespace bexmoor {

class BaseModel {
public:
    virtual ~BaseModel() = default;
    BaseModel(const BaseModel&) = delete;
    BaseModel& operator=(const BaseModel&) = delete;

    // Reads the model from the store.
    void Load();
    // Writes the model to the store and commits it.
    void Save();
    // The model as the document Save writes.
    std::string ToJsonText() const;
    // Holds the store's commits until it ends: every Save meanwhile lands in one commit.
    [[nodiscard]] engine::PreferenceStore::Batch Transaction() { return _store.BeginBatch(); }

protected:
    explicit BaseModel(engine::PreferenceStore& store) : _store(store) {}
    // `value` + `change` (|change| within 2^62), stopping at the ends of the int range instead of
    // wrapping around: a stored count may hold anything.
    static int AddClamped(int value, std::int64_t change);
    virtual std::string GetPrefsKey() const = 0;
    virtual void InitByDefaultValues() = 0;
    virtual json::OrderedDocument WriteFields() const = 0;
    virtual void ReadFields(const json::Document& doc) = 0;

private:
    engine::PreferenceStore& _store;
};

// The field-list plumbing every model shares: `Derived` specialises JsonRecord<Derived>. The bodies
// are in progress/ModelFields.h; each model's source instantiates its own
// (`template class PersistentModel<CoinsModel>;`), so headers need no JSON library.
template <typename Derived>
class PersistentModel : public BaseModel {
protected:
    using BaseModel::BaseModel;
    json::OrderedDocument WriteFields() const override;
    void ReadFields(const json::Document& doc) override;
};

}  // namespace bexmoor
