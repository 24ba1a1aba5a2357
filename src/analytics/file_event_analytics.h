#pragma once
#include "platform/analytics.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace sf {

/// The event-analytics service of this build: reported events wait in memory, and SendNow appends each as
/// one JSON line to `analytics_events.jsonl` in the data folder:
///     {"event":"level_finish","parameters":{"level_number":3,"result":"win","time":30,"death":1}}
/// Events still buffered when the service is destroyed are sent then. Delivery failures keep the events
/// buffered for the next SendNow and are kept in LastError; the game is never told.
class FileEventAnalytics final : public EventAnalytics {
public:
    static constexpr const char* kFileName = "analytics_events.jsonl";

    /// Throws std::runtime_error naming the file when it cannot be opened for appending.
    explicit FileEventAnalytics(const std::filesystem::path& dataFolder);
    ~FileEventAnalytics() override;

    void ReportEvent(std::string_view name, const AnalyticsParams& params) override;
    void SendNow() override;

    std::size_t BufferedCount() const { return buffered_; }
    const std::string& LastError() const { return lastError_; }

private:
    std::filesystem::path file_;
    std::ofstream out_;
    // The events waiting, each a line ended by its newline (JSON text has none of its own), in one text
    // that keeps its memory between sends.
    std::string buffer_;
    std::size_t buffered_ = 0;
    std::string lastError_;
};

}  // namespace sf
