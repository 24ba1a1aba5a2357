#pragma once
// Frame times and resident memory of a long run, for the soak (scripts/soak): every `periodSeconds` of wall
// time a line "SECONDS FRAMES P50_MS P99_MS MAX_MS RSS_KB" is appended to a file (seconds since the start,
// frames in the period, the work of a frame without the wait for the frame cap, the resident set at the
// period's end), and each line reaches the file as it is made.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace sf {

class MinuteLog {
public:
    MinuteLog() = default;
    MinuteLog(const MinuteLog&) = delete;
    MinuteLog& operator=(const MinuteLog&) = delete;
    ~MinuteLog();

    /// Opens `file` for writing; false (with `error`) when it cannot.
    bool Open(const std::filesystem::path& file, double periodSeconds, std::string& error);
    /// One frame's work took `seconds`; writes the period's line when the period is over.
    void Add(double seconds);
    /// Writes what the unfinished period holds.
    void Finish();

private:
    void WriteLine();

    using Clock = std::chrono::steady_clock;
    std::FILE* file_ = nullptr;
    double periodSeconds_ = 60.0;
    Clock::time_point start_;
    Clock::time_point periodStart_;
    std::vector<double> frames_;
};

/// The process's resident set in KiB, or -1 where /proc cannot tell.
long ResidentKiB();

}  // namespace sf
