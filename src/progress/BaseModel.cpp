#include "progress/BaseModel.h"

#include <algorithm>
#include <limits>

#include "engine/platform/BoundedJson.h"
#include "engine/platform/Console.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

void BaseModel::Load() {
    const std::string key = GetPrefsKey();
    std::string stored = _store.GetString(key);
    if (stored.empty()) {
        InitByDefaultValues();
        Save();
        return;
    }
    try {
        ReadFields(json::Parse(stored));
    } catch (const std::exception& e) {
        engine::Console::Global().LogError("Wrong json " + engine::TextExcerpt(stored, 400) + " from key " + key +
                                           " Exception:" + e.what());
        // The unreadable text stays stored until the model next changes: nothing is overwritten
        // on a read, so a document a newer build wrote is not lost to an older one.
        InitByDefaultValues();
    }
}

int BaseModel::AddClamped(int value, std::int64_t change) {
    std::int64_t sum = std::int64_t(value) + change;
    return static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void BaseModel::Save() {
    _store.SetString(GetPrefsKey(), ToJsonText());
    _store.Save();
}

std::string BaseModel::ToJsonText() const { return WriteFields().dump(); }

}  // namespace bexmoor
