/*
 * Finds damage in an SQLite save, salvages the settings rows that can still be read and words the
 * message about it. FindDamage returns the problem with copies of the rows, which own their values
 * and so outlive the statement they came from. RestoreRows writes such rows into an open database
 * that already has the settings table. DamagedName finds a free name for setting the old file
 * aside, and DamageNotice describes the outcome.
 */
#include "storage/damaged_store.h"

#include <sqlite3.h>

#include <set>

namespace sf {
namespace {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A null result means that the statement did not compile; the reason is then in the connection's
// error state, where FindDamage reads it.
Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

// Extended codes keep the primary code in the low byte, so SQLITE_CORRUPT_INDEX (779 = 11 + 3 *
// 256) counts as damage too.
bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT; }

// The check's report on one line, without the name of the database, which is always "main".
std::string OneLine(std::string text) {
    const std::string heading = "*** in database main ***\n";
    if (text.starts_with(heading)) text.erase(0, heading.size());
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// Reads rows in `order` until the scan ends or meets the damage; each key is kept once.
void ReadRows(sqlite3* db, const char* order, std::set<std::string>& seen, std::vector<SalvagedRow>& rows) {
    const std::string sql = std::string("SELECT key, value FROM settings ORDER BY key ") + order;
    Statement select = Prepare(db, sql.c_str());
    if (!select) return;
    // An error ends the loop just as the end of the rows does, and what was read before it is
    // kept.
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        // insert also records the key, so the second scan skips rows the first one found.
        if (key == nullptr || !seen.insert(key).second) continue;
        // A column's value lasts only until the next step, so the row keeps a duplicate, which
        // also preserves its type.
        rows.push_back({key, std::unique_ptr<sqlite3_value, SqliteValueFree>(
                                 sqlite3_value_dup(sqlite3_column_value(select.get(), 1)))});
    }
}

// SQLite refuses every read of a file shorter than its header says, unless the schema is writable; that
// lets the check and the reads below reach the pages that are there. Nothing is written either way.
class ReadShortFile {
public:
    explicit ReadShortFile(sqlite3* db) : db_(db) {
        sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    }
    ~ReadShortFile() { sqlite3_exec(db_, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr); }
    ReadShortFile(const ReadShortFile&) = delete;
    ReadShortFile& operator=(const ReadShortFile&) = delete;

private:
    sqlite3* db_;
};

}  // namespace

void SqliteValueFree::operator()(sqlite3_value* value) const { sqlite3_value_free(value); }

std::optional<Damage> FindDamage(sqlite3* db) {
    // Lives until the function returns, so it covers the salvaging reads as well as the check.
    const ReadShortFile shortFile(db);
    Statement check = Prepare(db, "PRAGMA quick_check");
    if (!check) {
        // Other failures, such as a locked database, say nothing about damage and give no result.
        if (!IsDamage(sqlite3_errcode(db))) return std::nullopt;
        // When not even the check can be prepared, no row is read and SQLite's error text is the
        // report.
        Damage damage{sqlite3_errmsg(db), {}};
        return damage;
    }
    const int rc = sqlite3_step(check.get());
    std::string problem;
    if (rc == SQLITE_ROW) {
        // Only the first row of the report is used: it is "ok" or begins the list of problems.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        problem = OneLine(text != nullptr ? text : "");
        if (problem == "ok") return std::nullopt;
    } else if (IsDamage(rc)) {
        problem = sqlite3_errmsg(db);
    } else {
        return std::nullopt;
    }
    // Ends the check before the scans start, after its error text has been copied.
    check.reset();
    // Read from both ends: a scan stops at the first damaged page, and the keys beyond it may still read.
    Damage damage{problem, {}};
    std::set<std::string> seen;
    // With keys a to e and damage at c, the first scan yields a and b, the second e and d.
    ReadRows(db, "ASC", seen, damage.rows);
    ReadRows(db, "DESC", seen, damage.rows);
    return damage;
}

// Stops at the first failure; rows already written stay unless the caller has a transaction around
// the call.
bool RestoreRows(sqlite3* db, const std::vector<SalvagedRow>& rows) {
    Statement insert = Prepare(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)");
    if (!insert) return false;
    for (const SalvagedRow& row : rows) {
        // A statement that has been stepped takes new bindings only after a reset.
        sqlite3_reset(insert.get());
        // SQLITE_STATIC leaves the key uncopied, which works because the row outlives the step
        // below.
        if (sqlite3_bind_text64(insert.get(), 1, row.key.data(), row.key.size(), SQLITE_STATIC,
                                SQLITE_UTF8) != SQLITE_OK ||
            sqlite3_bind_value(insert.get(), 2, row.value.get()) != SQLITE_OK ||
            sqlite3_step(insert.get()) != SQLITE_DONE)
            return false;
    }
    return true;
}

std::filesystem::path DamagedName(const std::filesystem::path& file) {
    // A name is also taken when just its -wal or -shm companion exists, since SQLite would pair
    // that with a database of this name. symlink_status makes a dangling link count as existing.
    const auto taken = [](const std::filesystem::path& name) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::path part = name;
            part += suffix;
            if (std::filesystem::exists(std::filesystem::symlink_status(part, ec))) return true;
        }
        return false;
    };
    std::filesystem::path name = file;
    name += ".damaged";
    // For save.db this tries save.db.damaged, then save.db.damaged.2, save.db.damaged.3 and so on.
    for (int n = 2; taken(name); ++n) {
        name = file;
        name += ".damaged." + std::to_string(n);
    }
    return name;
}

std::string DamageNotice(const std::filesystem::path& file, const Damage& damage,
                         const std::filesystem::path& keptAs) {
    const std::string notice = "the save " + file.string() + " is damaged (" + damage.problem + "); ";
    const std::string keys =
        std::to_string(damage.rows.size()) + (damage.rows.size() == 1 ? " key" : " keys");
    // An empty keptAs selects the wording for a file that was not set aside, where the rows are
    // merely shown.
    if (keptAs.empty())
        return notice + (damage.rows.empty() ? "no key in it can be read"
                                             : "showing the " + keys + " that can still be read");
    return notice + "kept it untouched as " + keptAs.string() +
           (damage.rows.empty() ? " and started a new save: no key in it could be read"
                                : " and started again from the " + keys + " that could still be read");
}

}  // namespace sf
