#include "app/stick_recording.h"

#include <cerrno>
#include <cstring>

namespace sf {

bool StickRecording::Open(const std::filesystem::path& file, const std::string& header, std::string& error) {
    file_ = std::fopen(file.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot write the recording " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (std::fprintf(file_, "# %s\n# seconds x y\n", header.c_str()) < 0 || std::fflush(file_) != 0) {
        error = "cannot write the recording " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

StickRecording::~StickRecording() {
    if (file_ != nullptr) std::fclose(file_);
}

void StickRecording::Sample(double seconds, Vec2 stick) {
    // The stick rests before a script's first line, so a resting start needs none.
    if (file_ == nullptr || stick == last_ || (!any_ && stick == Vec2{0.0f})) {
        last_ = stick;
        return;
    }
    last_ = stick;
    any_ = true;
    // 17 significant digits bring a double back exactly, 9 a float.
    if (std::fprintf(file_, "%.17g %.9g %.9g\n", seconds, static_cast<double>(stick.x),
                     static_cast<double>(stick.y)) < 0 ||
        std::fflush(file_) != 0) {
        if (ok_) reason_ = std::strerror(errno);
        ok_ = false;
    }
}

}  // namespace sf
