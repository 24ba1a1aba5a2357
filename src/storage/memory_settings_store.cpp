/*
 * Keeps settings in an ordered map of typed values and counts the writes made since the last
 * flush. Typed getters look up through Find, so a value of another kind reads as absent. Setters
 * store through Put, except when SetString can overwrite a stored text in place.
 */
#include "storage/memory_settings_store.h"

#include <cmath>

namespace sf {

template <class T>
const T* MemorySettingsStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    // The pointer aims into the map, so it holds only until that entry is changed or erased.
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

bool MemorySettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string MemorySettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void MemorySettingsStore::ReadString(std::string_view key, std::string& out) const {
    const std::string* value = Find<std::string>(key);
    out.assign(value ? std::string_view(*value) : std::string_view());
}

int32_t MemorySettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* value = Find<int32_t>(key);
    return value ? *value : defaultValue;
}

float MemorySettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

void MemorySettingsStore::Put(std::string_view key, Value value) {
    const auto it = values_.find(key);
    // A std::string key is built only for a new entry.
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    ++unflushedWrites_;
}

void MemorySettingsStore::SetString(std::string_view key, std::string_view value) {
    // A key written again keeps its memory.
    const auto it = values_.find(key);
    if (auto* text = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second)) {
        text->assign(value);
        // Counted here because this path returns before reaching Put.
        ++unflushedWrites_;
        return;
    }
    Put(key, std::string(value));
}
void MemorySettingsStore::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void MemorySettingsStore::SetFloat(std::string_view key, float value) {
    // A NaN leaves an entry of no kind: HasKey finds it, GetFloat returns the default.
    Put(key, std::isnan(value) ? Value{} : Value{value});
}

void MemorySettingsStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    // Deleting a missing key counts as no write, while DeleteAll counts one even on an empty map.
    if (it == values_.end()) return;
    values_.erase(it);
    ++unflushedWrites_;
}

void MemorySettingsStore::DeleteAll() {
    values_.clear();
    ++unflushedWrites_;
}

}  // namespace sf
