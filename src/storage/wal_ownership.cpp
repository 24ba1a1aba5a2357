/*
 * Decides from raw bytes whether a log could belong to a database. It first replays the log's
 * checksum chain to find the page count of its last valid commit, and only a log with such a
 * commit is compared with the database's presence, page size and length. An empty result therefore
 * also covers logs that are missing, too short or without a valid commit.
 */
#include "storage/wal_ownership.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

namespace sf {
namespace {

// The layouts of SQLite's file formats (sqlite.org/fileformat.html): big-endian fields.
constexpr std::size_t kDatabaseHeaderBytes = 100;
constexpr std::size_t kWalHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
// The two magic numbers differ in their lowest bit, which tells the byte order in which
// checksummed words are read; the header fields themselves are big-endian in both cases.
constexpr uint32_t kWalMagicLittleEndianSums = 0x377f0682;
constexpr uint32_t kWalMagicBigEndianSums = 0x377f0683;

uint32_t BigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

uint32_t LittleEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[3]} << 24) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[0];
}

struct Checksum {
    uint32_t s1 = 0;
    uint32_t s2 = 0;
    bool operator==(const Checksum&) const = default;
};

// SQLite's log checksum over `size` bytes (a multiple of 8), continuing from `sum`.
Checksum Sum(const unsigned char* bytes, std::size_t size, bool bigEndian, Checksum sum) {
    // Each sum feeds the other, so the order of words matters, and both wrap at 32 bits. From
    // zero, the words 1, 2 give s1 = 1 and s2 = 3; the words 3, 4 then give s1 = 1 + 3 + 3 = 7 and
    // s2 = 3 + 4 + 7 = 14.
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const uint32_t x0 = bigEndian ? BigEndian32(bytes + i) : LittleEndian32(bytes + i);
        const uint32_t x1 = bigEndian ? BigEndian32(bytes + i + 4) : LittleEndian32(bytes + i + 4);
        sum.s1 += x0 + sum.s2;
        sum.s2 += x1 + sum.s1;
    }
    return sum;
}

std::vector<unsigned char> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The database size in pages after the log's last valid commit; nullopt when it holds no valid commit.
std::optional<uint32_t> LastCommittedPages(const std::vector<unsigned char>& wal, uint32_t pageSize) {
    // The caller has already checked that the log holds a whole header with a known magic number,
    // so these reads stay in bounds.
    const bool bigEndian = BigEndian32(wal.data()) == kWalMagicBigEndianSums;
    // The header's last 8 bytes hold the checksum of the 24 before them, and that sum also seeds
    // the first frame's.
    Checksum sum = Sum(wal.data(), 24, bigEndian, {});
    if (sum != Checksum{BigEndian32(wal.data() + 24), BigEndian32(wal.data() + 28)}) return std::nullopt;
    const uint32_t salt1 = BigEndian32(wal.data() + 16);
    const uint32_t salt2 = BigEndian32(wal.data() + 20);
    std::optional<uint32_t> committed;
    // A frame cut off at the end of the file is not read.
    for (std::size_t at = kWalHeaderBytes; at + kFrameHeaderBytes + pageSize <= wal.size();
         at += kFrameHeaderBytes + pageSize) {
        const unsigned char* frame = wal.data() + at;
        // SQLite restarts a log from its beginning with new salts, so a frame with other salts is
        // left over from an earlier pass and ends the valid part.
        if (BigEndian32(frame + 8) != salt1 || BigEndian32(frame + 12) != salt2) break;
        // The sum covers the first 8 bytes of the frame header and the page, but not the salts or
        // the stored checksum. It carries on from the previous frame, so one damaged frame
        // invalidates everything after it.
        sum = Sum(frame, 8, bigEndian, sum);
        sum = Sum(frame + kFrameHeaderBytes, pageSize, bigEndian, sum);
        if (sum != Checksum{BigEndian32(frame + 16), BigEndian32(frame + 20)}) break;
        // Only a commit frame carries a page count. Frames with counts 0, 12, 0 yield 12, as the
        // last one belongs to an unfinished transaction.
        if (const uint32_t pages = BigEndian32(frame + 4); pages != 0) committed = pages;
    }
    return committed;
}

}  // namespace

std::string ForeignWalReason(const std::filesystem::path& database, const std::filesystem::path& wal) {
    const std::vector<unsigned char> log = ReadAll(wal);
    if (log.size() < kWalHeaderBytes) return {};
    const uint32_t magic = BigEndian32(log.data());
    if (magic != kWalMagicLittleEndianSums && magic != kWalMagicBigEndianSums) return {};
    const uint32_t walPageSize = BigEndian32(log.data() + 8);
    const std::optional<uint32_t> committedPages = LastCommittedPages(log, walPageSize);
    if (!committedPages) return {};

    std::error_code ec;
    const auto databaseBytes = std::filesystem::file_size(database, ec);
    if (ec || databaseBytes < kDatabaseHeaderBytes) return "there is no database beside it";
    std::array<unsigned char, kDatabaseHeaderBytes> header{};
    std::ifstream in(database, std::ios::binary);
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (!in) return "the database's header cannot be read";
    // The 16-bit field cannot hold 65536, so the format stores 1 for it. Bytes 0x10 0x00 mean
    // 4096; 0x00 0x01 mean 65536.
    const uint32_t stored = (uint32_t{header[16]} << 8) | header[17];
    const uint32_t pageSize = stored == 1 ? 65536 : stored;
    if (walPageSize != pageSize)
        return "its pages are " + std::to_string(walPageSize) + " bytes, the database's " +
               std::to_string(pageSize);
    // A database of 40960 bytes with 4096-byte pages has 10 pages: a commit at 8 is foreign, while
    // 10 or 12 passes, since a log may hold growth not yet copied.
    const auto filePages = databaseBytes / pageSize;
    if (*committedPages < filePages)
        return "it would cut the database from " + std::to_string(filePages) + " pages to " +
               std::to_string(*committedPages);
    return {};
}

}  // namespace sf
