#pragma once
// The bodies of PersistentModel's field plumbing, for the models' sources: each includes this and
// instantiates its own model's (`template class PersistentModel<CoinsModel>;`).
#include "progress/BaseModel.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

template <typename Derived>
json::OrderedDocument PersistentModel<Derived>::WriteFields() const {
    return JsonRecord<Derived>::Fields().Write(static_cast<const Derived&>(*this));
}

template <typename Derived>
void PersistentModel<Derived>::ReadFields(const json::Document& doc) {
    JsonRecord<Derived>::Fields().Read(doc, static_cast<Derived&>(*this));
}

}  // namespace bexmoor
