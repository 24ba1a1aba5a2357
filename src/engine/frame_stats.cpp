/*
 * Splits each frame's time and heap allocations among its sections and sums the samples up as
 * medians, percentiles, means and maxima. BeginFrame sets the marks; Enter and Leave charge the
 * span since the last mark to the running section and switch to another; EndFrame charges the rest
 * and files one sample per series, unless the frame is settling. Only the histograms and totals
 * outlive a frame, and the query methods work from those.
 */
#include "engine/frame_stats.h"

#include "platform/assert.h"

#include <algorithm>
#include <bit>
#include <chrono>

namespace sf {
namespace {

// Log-linear buckets: exact below 32 ns, then 32 per doubling (about 2% wide), up to about 18 minutes.
constexpr int kSubBits = 5;
constexpr uint64_t kSub = uint64_t{1} << kSubBits;
constexpr std::size_t kBuckets = kSub + 36 * kSub;

// Above 31 ns the top six bits pick the bucket. 100 ns has bit width 7, so octave is 1 and within
// is (100 >> 1) - 32 = 18, giving bucket 32 + 32 + 18 = 82, which also takes 101 ns.
std::size_t BucketOf(uint64_t ns) {
    if (ns < kSub) return static_cast<std::size_t>(ns);
    const int octave = static_cast<int>(std::bit_width(ns)) - 1 - kSubBits;  // >= 0
    const uint64_t within = (ns >> octave) - kSub;                           // 0 .. kSub - 1
    const std::size_t bucket =
        kSub + static_cast<std::size_t>(octave) * kSub + static_cast<std::size_t>(within);
    // Longer times all share the last bucket, which keeps the index inside the counts; maxNs still
    // holds their exact value.
    return bucket < kBuckets ? bucket : kBuckets - 1;
}

/// The middle of a bucket, in nanoseconds.
double BucketMiddle(std::size_t bucket) {
    if (bucket < kSub) return static_cast<double>(bucket);
    const std::size_t octave = (bucket - kSub) / kSub;
    // Undoes BucketOf: bucket 82 gives octave 1 and low (32 + 18) << 1 = 100, and half the
    // bucket's width of 2 makes the middle 101.
    const uint64_t low = (kSub + (bucket - kSub) % kSub) << octave;
    return static_cast<double>(low) + static_cast<double>(uint64_t{1} << octave) * 0.5;
}

uint64_t SteadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

constexpr std::size_t Index(FrameSection section) { return static_cast<std::size_t>(section); }
// The whole frame's series sits right behind those of the sections, which is why kSeries is one
// more than Count.
constexpr std::size_t kFrameSeries = Index(FrameSection::Count);

}  // namespace

struct FrameStats::Series {
    std::array<uint32_t, kBuckets> counts{};
    uint64_t totalNs = 0;
    uint64_t maxNs = 0;
    uint64_t totalAllocations = 0;
};

const char* FrameSectionName(FrameSection section) {
    switch (section) {
        case FrameSection::Starts: return "start hooks";
        case FrameSection::Physics: return "physics";
        case FrameSection::Navigation: return "navigation";
        case FrameSection::GameTicks: return "game ticks";
        case FrameSection::Routines: return "routines";
        case FrameSection::Tweens: return "tweens";
        case FrameSection::Camera: return "camera";
        case FrameSection::RenderBuild: return "render build";
        case FrameSection::RenderDraw: return "render draw";
        case FrameSection::Destruction: return "destruction";
        case FrameSection::SceneLoad: return "scene load";
        case FrameSection::Other: return "other";
        case FrameSection::Count: break;
    }
    return "?";
}

FrameStats::FrameStats(AllocationCounter allocations, ClockNs clock)
    : allocations_(allocations),
      clock_(clock ? clock : &SteadyNs),
      series_(std::make_unique<std::array<Series, kSeries>>()) {}

// Defaulted here because Series is complete only in this file, and the unique_ptr needs that to
// delete it.
FrameStats::~FrameStats() = default;

void FrameStats::BeginFrame(float gameSeconds) {
    SF_ASSERT(!inFrame_, "a frame's stats begin twice");
    inFrame_ = true;
    // Tested before this frame's time is taken off, so a frame that begins with any settling time
    // left is left out entirely.
    settling_ = settleLeft_ > 0.0;
    settleLeft_ -= static_cast<double>(gameSeconds);
    frameNs_.fill(0);
    frameAllocations_.fill(0);
    frameDrawCalls_ = 0;
    running_ = FrameSection::Other;
    frameStartAllocations_ = markAllocations_ = Allocations();
    frameStartNs_ = markNs_ = clock_();
}

// Moving both marks along with each charge means no span is counted twice or lost.
void FrameStats::Charge(uint64_t nowNs, uint64_t allocationsNow) {
    frameNs_[Index(running_)] += nowNs - markNs_;
    frameAllocations_[Index(running_)] += allocationsNow - markAllocations_;
    markNs_ = nowNs;
    markAllocations_ = allocationsNow;
}

FrameSection FrameStats::Enter(FrameSection section) {
    const FrameSection interrupted = running_;
    if (!inFrame_) return interrupted;  // a section outside a frame (a render while paused) is not counted
    Charge(clock_(), Allocations());
    running_ = section;
    return interrupted;
}

void FrameStats::Leave(FrameSection resumed) {
    if (!inFrame_) return;
    Charge(clock_(), Allocations());
    running_ = resumed;
}

void FrameStats::EndFrame() {
    SF_ASSERT(inFrame_, "a frame's stats end without a beginning");
    const uint64_t now = clock_();
    const uint64_t allocationsNow = Allocations();
    // The same two readings close the last section and the whole frame, so the sections add up
    // exactly to the frame.
    Charge(now, allocationsNow);
    frameNs_[kFrameSeries] = now - frameStartNs_;
    frameAllocations_[kFrameSeries] = allocationsNow - frameStartAllocations_;
    inFrame_ = false;
    if (settling_) {
        ++settlingFrames_;
        return;
    }
    // Sections that were not entered file a zero, so each series holds one sample per counted
    // frame and FiguresOf can rank them all by frames_.
    for (std::size_t i = 0; i < kSeries; ++i) {
        Series& series = (*series_)[i];
        ++series.counts[BucketOf(frameNs_[i])];
        series.totalNs += frameNs_[i];
        series.maxNs = std::max(series.maxNs, frameNs_[i]);
        series.totalAllocations += frameAllocations_[i];
    }
    framesAllocating_ += frameAllocations_[kFrameSeries] > 0 ? 1 : 0;
    totalDrawCalls_ += static_cast<uint64_t>(frameDrawCalls_);
    maxDrawCalls_ = std::max(maxDrawCalls_, frameDrawCalls_);
    ++frames_;
}

void FrameStats::LevelStarted() {
    if (settleSeconds_ <= 0.0) return;
    // Inside a frame, that frame is left out at once and the full settling time runs from the next
    // one. Between frames, BeginFrame sets the flag from settleLeft_.
    settling_ = inFrame_;
    settleLeft_ = settleSeconds_;
}

FrameStats::Figures FrameStats::FiguresOf(const Series& series) const {
    Figures figures;
    // With no counted frames the figures stay zero, and the divisions below are not reached.
    if (frames_ == 0) return figures;
    const auto quantile = [&](double q) {
        // The smallest bucket that holds at least the q-th share of the frames.
        const auto rank = static_cast<uint64_t>(q * static_cast<double>(frames_ - 1)) + 1;
        uint64_t seen = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            seen += series.counts[b];
            if (seen >= rank) return BucketMiddle(b) * 1e-6;
        }
        return BucketMiddle(kBuckets - 1) * 1e-6;
    };
    const auto frames = static_cast<double>(frames_);
    figures.medianMs = quantile(0.5);
    figures.p99Ms = quantile(0.99);
    figures.meanMs = static_cast<double>(series.totalNs) * 1e-6 / frames;
    figures.maxMs = static_cast<double>(series.maxNs) * 1e-6;
    figures.allocationsPerFrame = static_cast<double>(series.totalAllocations) / frames;
    figures.allocations = series.totalAllocations;
    return figures;
}

FrameStats::Figures FrameStats::Section(FrameSection section) const {
    SF_ASSERT(section != FrameSection::Count, "FrameSection::Count names no section");
    return FiguresOf((*series_)[Index(section)]);
}

FrameStats::Figures FrameStats::Frame() const {
    Figures figures = FiguresOf((*series_)[kFrameSeries]);
    // Only the whole frame has this count; figures from Section leave it at 0.
    figures.framesAllocating = framesAllocating_;
    return figures;
}

FrameStats::DrawCallFigures FrameStats::DrawCalls() const {
    if (frames_ == 0) return {};
    return {static_cast<double>(totalDrawCalls_) / static_cast<double>(frames_), maxDrawCalls_};
}

}  // namespace sf
