#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sf {

/// The device's persistent key/value store of strings, 32-bit ints and 32-bit floats.
///
/// Each key holds one value of one kind. Reading a key that is absent, or that holds a value of another
/// kind, yields the default the caller passes. A setter replaces the key's value and kind. Stores report
/// no failures to the game: a setter returns nothing, and an implementation that cannot write keeps the
/// value (reads see it), retries, and keeps its own record of the failure for the app to show.
///
/// Main thread only. Implementations keep setters cheap enough to call from a frame (a pickup sets a key).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    /// GetString with no default, into `out`: a store that can reuses out's memory, so reading a key as
    /// often as a pickup saves does not allocate.
    virtual void ReadString(std::string_view key, std::string& out) const { out = GetString(key); }
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    /// A NaN cannot be stored: setting one leaves a key that reads as the default.
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;

    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;

    /// Removes the key; an absent key is no error.
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    /// Asks the store to bring what was set to persistent storage. Never blocks the caller on a disk sync.
    virtual void Flush() = 0;

    /// The writes between a begin and its commit are one change: a process killed in between leaves none of
    /// them, and a write that fails undoes the others. Reads in between see them. Pairs nest; only the
    /// outermost commit makes the change. Use SettingsTransaction rather than calling these directly.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
};

/// Makes the writes to `store` during its lifetime one change (SettingsStore::BeginTransaction).
class SettingsTransaction {
public:
    explicit SettingsTransaction(SettingsStore& store) : store_(store) { store_.BeginTransaction(); }
    ~SettingsTransaction() { store_.CommitTransaction(); }
    SettingsTransaction(const SettingsTransaction&) = delete;
    SettingsTransaction& operator=(const SettingsTransaction&) = delete;

private:
    SettingsStore& store_;
};

}  // namespace sf
