#pragma once
#include "platform/settings_store.h"

#include <map>
#include <string>
#include <variant>

namespace sf {

/// A settings store in memory, for tests of game code. Behaves like the device store key for key (kinds,
/// defaults, NaN) and counts flushes so tests can check that writes are flushed. Nothing can kill it or fail
/// its writes, so a transaction has nothing to undo and its writes apply at once.
class MemorySettingsStore final : public SettingsStore {
public:
    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void ReadString(std::string_view key, std::string& out) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void Flush() override {
        ++flushCount_;
        unflushedWrites_ = 0;
    }
    void BeginTransaction() override {}
    void CommitTransaction() override {}

    int FlushCount() const { return flushCount_; }
    /// Writes since the last flush; 0 right after a flush.
    int UnflushedWrites() const { return unflushedWrites_; }

private:
    // monostate stands for a value that cannot be read as any kind (a NaN float), as in the device store.
    using Value = std::variant<std::monostate, std::string, int32_t, float>;
    void Put(std::string_view key, Value value);
    template <class T>
    const T* Find(std::string_view key) const;

    std::map<std::string, Value, std::less<>> values_;
    int flushCount_ = 0;
    int unflushedWrites_ = 0;
};

}  // namespace sf
