/*
 * Loads a whole regular file into a string, up to a size limit. ReadInputFile opens the path,
 * checks the kind and size of what it opened, then reads in blocks to the end. A failure at any
 * step returns nullopt and puts a phrase in why that reads on after a file name; success leaves
 * why untouched.
 */
#include "platform/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sf {

namespace {

/// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A copy would close the same descriptor number a second time, by when it might belong to
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        // A failed open leaves -1 here, and there is nothing to close.
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

}  // namespace

std::optional<std::string> ReadInputFile(const std::filesystem::path& file, std::string& why,
                                         std::size_t maxBytes) {
    // Opened without blocking and checked on the open descriptor, so a pipe cannot stall the open and
    // nothing can be swapped in between the check and the read.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        why =
            errno == ENOENT ? "does not exist" : std::string("cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        why = std::string("cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    // open follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) {
        why = KindOf(info.st_mode);
        return std::nullopt;
    }
    const auto tooLarge = [&] {
        why = "is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    };
    // Turns down an oversized file before any of it is read.
    if (static_cast<std::size_t>(info.st_size) > maxBytes) return tooLarge();
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before it got any data, so it is simply tried again.
            if (errno == EINTR) continue;
            why = std::string("cannot be read (") + std::strerror(errno) + ")";
            return std::nullopt;
        }
        // Checked before appending, so text never exceeds maxBytes: with a limit of 100 and 80
        // bytes held, a read of 20 fits and one of 21 fails.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();  // it grew meanwhile
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace sf
