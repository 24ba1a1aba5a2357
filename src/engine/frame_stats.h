#pragma once
// Where a frame's time and heap allocations go, section by section, for the developer's profiler view.
#include <array>
#include <cstdint>
#include <memory>

namespace sf {

/// The parts of a frame the stats tell apart, in frame order. `Other` is whatever no section claims.
enum class FrameSection : uint8_t {
    Starts,
    Physics,
    Navigation,
    GameTicks,
    Routines,
    Tweens,
    Camera,
    RenderBuild,
    RenderDraw,
    Destruction,
    SceneLoad,
    Other,
    Count
};

const char* FrameSectionName(FrameSection section);

/// Collects per-frame time and allocations of each section. Time is exclusive: a section entered inside
/// another stops the outer one's clock until it leaves, so the sections and `Other` add up to the frame.
/// Samples go into fixed histograms (about 2% wide), so recording never allocates and the memory stays the
/// same however long the game runs. With SetSettleSeconds, the frame a level starts in and those of its
/// first seconds of game time (pools filling, first copies of templates) are counted apart and left out of
/// the figures, which then describe the steady play. Main thread only.
class FrameStats {
public:
    /// Counts the process's heap allocations so far; null when there is no counter.
    using AllocationCounter = uint64_t (*)();
    /// Nanoseconds on a monotonic clock.
    using ClockNs = uint64_t (*)();

    /// `clock` null: the steady clock.
    explicit FrameStats(AllocationCounter allocations = nullptr, ClockNs clock = nullptr);
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    /// Game time the frame advances by, in seconds.
    void BeginFrame(float gameSeconds);
    void EndFrame();
    /// Leaves a level's start out of the figures: its frame and those of the next `seconds` of game time
    /// (0, the default: none).
    void SetSettleSeconds(double seconds) { settleSeconds_ = seconds; }
    /// A level started (in the running frame, or before the next).
    void LevelStarted();
    /// Charges the time since the last change to the running section and starts `section`; returns the one
    /// it interrupted, for Leave.
    FrameSection Enter(FrameSection section);
    void Leave(FrameSection resumed);

    struct Figures {
        double medianMs = 0.0;
        double p99Ms = 0.0;
        double meanMs = 0.0;
        double maxMs = 0.0;  // exact, not a bucket
        double allocationsPerFrame = 0.0;
        uint64_t allocations = 0;   // in all the frames of the figures
        long framesAllocating = 0;  // frames that allocated at all
    };
    Figures Section(FrameSection section) const;
    Figures Frame() const;

    /// Adds the draw calls the running frame issues (or would, headless).
    void CountDrawCalls(int calls) { frameDrawCalls_ += calls; }
    struct DrawCallFigures {
        double mean = 0.0;
        int max = 0;
    };
    DrawCallFigures DrawCalls() const;
    /// Frames in the figures.
    long Frames() const { return frames_; }
    /// Frames left out as levels started.
    long SettlingFrames() const { return settlingFrames_; }
    bool CountsAllocations() const { return allocations_ != nullptr; }

    /// Enters a section for its lifetime; does nothing with null stats, so an untimed frame pays one test.
    class Scope {
    public:
        Scope(FrameStats* stats, FrameSection section)
            : stats_(stats), resumed_(stats ? stats->Enter(section) : FrameSection::Other) {}
        ~Scope() {
            if (stats_) stats_->Leave(resumed_);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FrameStats* stats_;
        FrameSection resumed_;
    };

private:
    struct Series;
    static constexpr std::size_t kSeries = static_cast<std::size_t>(FrameSection::Count) + 1;  // + the frame

    void Charge(uint64_t nowNs, uint64_t allocationsNow);
    uint64_t Allocations() const { return allocations_ ? allocations_() : 0; }
    Figures FiguresOf(const Series& series) const;

    AllocationCounter allocations_;
    ClockNs clock_;
    std::unique_ptr<std::array<Series, kSeries>> series_;
    std::array<uint64_t, kSeries> frameNs_{};  // this frame's time and allocations so far, by section
    std::array<uint64_t, kSeries> frameAllocations_{};
    FrameSection running_ = FrameSection::Other;
    uint64_t markNs_ = 0;
    uint64_t markAllocations_ = 0;
    uint64_t frameStartNs_ = 0;
    uint64_t frameStartAllocations_ = 0;
    bool inFrame_ = false;
    bool settling_ = false;  // the running frame is left out
    double settleSeconds_ = 0.0;
    double settleLeft_ = 0.0;  // game seconds still to leave out
    long frames_ = 0;
    long settlingFrames_ = 0;
    long framesAllocating_ = 0;
    int frameDrawCalls_ = 0;
    int maxDrawCalls_ = 0;
    uint64_t totalDrawCalls_ = 0;
};

}  // namespace sf
