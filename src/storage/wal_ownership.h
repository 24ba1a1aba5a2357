#pragma once
#include <filesystem>
#include <string>

namespace sf {

/// Why the write-ahead log `wal` cannot have been written for the database `database`, or empty when it can.
///
/// Read from the files alone, before SQLite opens them (SQLite would apply any log it finds): a log without
/// a database, a log of another page size, or a log whose last commit leaves the database smaller than the
/// file is (the store never shrinks its file) is another database's. A log whose header or frames do not
/// check out is none of that: SQLite ignores such frames itself.
std::string ForeignWalReason(const std::filesystem::path& database, const std::filesystem::path& wal);

}  // namespace sf
