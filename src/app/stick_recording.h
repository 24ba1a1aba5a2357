#pragma once
// Writes what the stick did, frame by frame, as a joystick script (app/joystick_script.h) that steers a
// replay exactly: a line whenever the stick moves, at the game time of the frame that saw it, with enough
// digits that the replay reads back the very same numbers. Each line reaches the file as it is made, so a
// session that crashes or is killed keeps its recording up to that frame.
#include "platform/math.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace sf {

class StickRecording {
public:
    StickRecording() = default;
    StickRecording(const StickRecording&) = delete;
    StickRecording& operator=(const StickRecording&) = delete;
    /// Opens `file` for writing and writes the header comment; false (with `error`) when it cannot.
    bool Open(const std::filesystem::path& file, const std::string& header, std::string& error);
    ~StickRecording();

    /// The stick of the frame that starts at game time `seconds`.
    void Sample(double seconds, Vec2 stick);
    /// False once a write has failed.
    bool Ok() const { return ok_; }
    /// What made the first failed write fail.
    const std::string& Failure() const { return reason_; }

private:
    std::FILE* file_ = nullptr;
    bool ok_ = true;
    std::string reason_;
    bool any_ = false;
    Vec2 last_{0.0f};
};

}  // namespace sf
