#pragma once
// One field list per record, shared by the JSON reader and the writer: the writer emits the
// fields in declaration order as one compact object; the reader fills an existing object, matching
// each field to a member of the same name (exactly, else without regard to case), leaving fields
// the document does not mention untouched and ignoring members without a field. Any mismatch
// (wrong type, not an object, unparseable text) throws engine::FormatException.
//
//   template <> const JsonFields<CoinsModel>& JsonRecord<CoinsModel>::Fields() {
//       static const auto fields = JsonFields<CoinsModel>().Add("CoinsCount", &CoinsModel::CoinsCount);
//       return fields;
//   }
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DateTime.h"
#include "engine/core/Exceptions.h"
#include "progress/JsonRecord.h"

namespace bexmoor {

template <typename T>
concept JsonRecordType = requires {
    JsonRecord<T>::Fields();
}
&&std::is_class_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, engine::DateTime>;

namespace json {

// Parses a text within engine::JsonBounds' default depth and length; throws engine::FormatException
// with the parser's message (or the bound the text exceeds).
Document Parse(std::string_view text);
// The member `name` of `object`: the exact name, else the first one equal without regard to case.
const Document* FindMember(const Document& object, std::string_view name);
[[noreturn]] void ThrowType(const Document& value, const char* expected);

void ReadValue(const Document& j, bool& out);
void ReadValue(const Document& j, int& out);
void ReadValue(const Document& j, std::int64_t& out);
void ReadValue(const Document& j, float& out);
void ReadValue(const Document& j, std::string& out);
void ReadValue(const Document& j, std::optional<std::string>& out);
void ReadValue(const Document& j, engine::DateTime& out);
template <typename X>
void ReadValue(const Document& j, std::vector<X>& out);
template <JsonRecordType X>
void ReadValue(const Document& j, X& out);

OrderedDocument WriteValue(bool v);
OrderedDocument WriteValue(int v);
OrderedDocument WriteValue(std::int64_t v);
OrderedDocument WriteValue(float v);
OrderedDocument WriteValue(const std::string& v);
OrderedDocument WriteValue(const std::optional<std::string>& v);
OrderedDocument WriteValue(const engine::DateTime& v);
template <typename X>
OrderedDocument WriteValue(const std::vector<X>& v);
template <JsonRecordType X>
OrderedDocument WriteValue(const X& v);

}  // namespace json

template <typename T>
class JsonFields {
public:
    // Adds the field `name` stored in `member`.
    template <typename M>
    JsonFields&& Add(const char* name, M T::*member) && {
        _fields.push_back(Field{
            name,
            [member](const json::Document& j, T& target) { json::ReadValue(j, target.*member); },
            [member](const T& source) { return json::WriteValue(source.*member); },
        });
        return std::move(*this);
    }

    // Fills `target` from the object `doc` (see the header comment).
    void Read(const json::Document& doc, T& target) const {
        if (!doc.is_object()) json::ThrowType(doc, "object");
        for (const auto& field : _fields) {
            const json::Document* member = json::FindMember(doc, field.Name);
            if (!member) continue;
            try {
                field.Read(*member, target);
            } catch (const engine::FormatException& e) {
                throw engine::FormatException(std::string(e.Message()) + " Path '" + field.Name + "'.");
            }
        }
    }
    // The names of the fields, in declaration order.
    std::vector<std::string_view> Names() const {
        std::vector<std::string_view> names;
        for (const auto& field : _fields) names.push_back(field.Name);
        return names;
    }
    // The fields of `source` in declaration order.
    json::OrderedDocument Write(const T& source) const {
        json::OrderedDocument doc = json::OrderedDocument::object();
        for (const auto& field : _fields) doc[field.Name] = field.Write(source);
        return doc;
    }
    // Parses `text` and fills `target`.
    void ReadText(std::string_view text, T& target) const { Read(json::Parse(text), target); }
    // One compact line.
    std::string WriteText(const T& source) const { return Write(source).dump(); }

private:
    struct Field {
        std::string Name;
        std::function<void(const json::Document&, T&)> Read;
        std::function<json::OrderedDocument(const T&)> Write;
    };
    std::vector<Field> _fields;
};

// ---- templates ----
namespace json {

template <typename X>
void ReadValue(const Document& j, std::vector<X>& out) {
    if (j.is_null()) {
        out.clear();
        return;
    }
    if (!j.is_array()) ThrowType(j, "array");
    std::vector<X> items;
    items.reserve(j.size());
    for (const auto& element : j) {
        X item{};
        ReadValue(element, item);
        items.push_back(std::move(item));
    }
    out = std::move(items);
}

template <JsonRecordType X>
void ReadValue(const Document& j, X& out) {
    JsonRecord<X>::Fields().Read(j, out);
}

template <typename X>
OrderedDocument WriteValue(const std::vector<X>& v) {
    OrderedDocument array = OrderedDocument::array();
    for (const auto& item : v) array.push_back(WriteValue(item));
    return array;
}

template <JsonRecordType X>
OrderedDocument WriteValue(const X& v) {
    return JsonRecord<X>::Fields().Write(v);
}

}  // namespace json
}  // namespace bexmoor
