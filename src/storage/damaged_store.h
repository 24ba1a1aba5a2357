#pragma once
// A settings file that SQLite's quick check finds damaged: reading out what it still holds, and the name it
// is kept under, untouched, once the store starts again from that.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_value;

namespace sf {

struct SqliteValueFree {
    void operator()(sqlite3_value* value) const;
};

/// One key read out of a damaged file, its value of the kind SQLite kept it as.
struct SalvagedRow {
    std::string key;
    std::unique_ptr<sqlite3_value, SqliteValueFree> value;
};

struct Damage {
    /// The quick check's first complaint, or the error that stopped it.
    std::string problem;
    /// Every row that could still be read, each key once.
    std::vector<SalvagedRow> rows;
};

/// Runs `PRAGMA quick_check` on the open connection; nullopt when the file is sound. A file SQLite cannot
/// read at all (not a database, an I/O error) is no damage of this kind: the open reports it.
std::optional<Damage> FindDamage(sqlite3* db);

/// Writes the rows into the `settings` table of `db`; false when a write fails.
bool RestoreRows(sqlite3* db, const std::vector<SalvagedRow>& rows);

/// The first of `<file>.damaged`, `<file>.damaged.2`, ... that no file (or its log) holds yet.
std::filesystem::path DamagedName(const std::filesystem::path& file);

/// The one line that tells the player what happened to the save.
std::string DamageNotice(const std::filesystem::path& file, const Damage& damage,
                         const std::filesystem::path& keptAs);

}  // namespace sf
