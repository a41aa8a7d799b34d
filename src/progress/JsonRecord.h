#pragma once
// What headers need of the JSON records: the document types (declared, not defined) and the
// JsonRecord<T> field-list hook. The field lists themselves, and everything that reads or writes a
// document, live in progress/JsonFields.h, which only sources include.
#include <nlohmann/json_fwd.hpp>

namespace bexmoor {

template <typename T>
class JsonFields;

// Specialised for each record type: its field list.
template <typename T>
struct JsonRecord {
    static const JsonFields<T>& Fields();
};

namespace json {

using Document = nlohmann::ordered_json;
using OrderedDocument = nlohmann::ordered_json;

}  // namespace json

}  // namespace bexmoor
