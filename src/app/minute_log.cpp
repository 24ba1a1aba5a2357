/*
 * Collects frame times and writes one line of statistics per period. Open must succeed first,
 * since Add and Finish do nothing without a file. Add stores a frame and then checks the clock, so
 * a period ends only when a frame arrives. Finish writes the remainder.
 */
#include "app/minute_log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace sf {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
    }
    return -1;
}

MinuteLog::~MinuteLog() {
    if (file_ != nullptr) std::fclose(file_);
}

bool MinuteLog::Open(const std::filesystem::path& file, double periodSeconds, std::string& error) {
    file_ = std::fopen(file.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot write the frame statistics " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    periodSeconds_ = periodSeconds;
    start_ = periodStart_ = Clock::now();
    return true;
}

void MinuteLog::Add(double seconds) {
    if (file_ == nullptr) return;
    frames_.push_back(seconds);
    if (std::chrono::duration<double>(Clock::now() - periodStart_).count() >= periodSeconds_) WriteLine();
}

void MinuteLog::Finish() {
    if (file_ != nullptr && !frames_.empty()) WriteLine();
}

void MinuteLog::WriteLine() {
    std::sort(frames_.begin(), frames_.end());
    // Picks a sorted frame, rounding the index down: with 4 frames, 0.5 gives index 1. There must
    // be at least one frame, because size() - 1 would wrap on an empty list.
    const auto at = [&](double share) {
        const auto i = static_cast<std::size_t>(share * static_cast<double>(frames_.size() - 1));
        return frames_[i] * 1000.0;
    };
    const auto now = Clock::now();
    std::fprintf(file_, "%.1f %zu %.3f %.3f %.3f %ld\n", std::chrono::duration<double>(now - start_).count(),
                 frames_.size(), at(0.5), at(0.99), frames_.back() * 1000.0, ResidentKiB());
    std::fflush(file_);
    frames_.clear();
    periodStart_ = now;
}

}  // namespace sf
