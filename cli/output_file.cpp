// SPDX-License-Identifier: BSD-3-Clause
#include "output_file.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lorvane::tools {

// An object never committed removes its temporary file here; commit clears temporary_, so a
// renamed file is left in place.
OutputFile::~OutputFile() { discard(); }

// Both members are cleared, so a second call does nothing.
void OutputFile::discard() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::open(const std::string& target, std::string& why) {
    // Any temporary file left from an earlier open is removed first.
    discard();
    target_ = target;
#if defined(_WIN32)
    // "x": fails rather than reuse a file of that name.
    for (int attempt = 0; attempt < 100 && !stream_; ++attempt) {
        // The name uses the process id and the attempt count, trying up to 100 names such as
        // "out.csv.tmp1234-0", then "-1", until one does not yet exist.
        temporary_ = target + ".tmp" + std::to_string(_getpid()) + "-" + std::to_string(attempt);
        stream_ = std::fopen(temporary_.c_str(), "wbx");
    }
    if (!stream_) {
        why = std::strerror(errno);
        temporary_.clear();
        return false;
    }
#else
    // mkstemp replaces the six X characters with a unique suffix and creates the file.
    std::string name = target + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    temporary_ = name;
    // mkstemp makes the file private (0600); the result gets the permissions
    // a newly created file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        why = std::strerror(errno);
        close(fd);
        // Removes the file mkstemp created; stream_ is already null.
        discard();
        return false;
    }
#endif
    return true;
}

// Must follow a successful open, as it uses stream_ directly.
bool OutputFile::commit(std::string& why) {
    // Flushing before closing lets a write error be seen; on failure the temporary is removed and
    // the target is untouched.
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        why = std::strerror(errno);
        discard();
        return false;
    }
#if defined(_WIN32)
    // std::rename on Windows fails when the target exists, so the replacing move is used instead.
    const bool renamed = MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    const bool renamed = std::rename(temporary_.c_str(), target_.c_str()) == 0;
#endif
    if (!renamed) {
        why = std::strerror(errno);
        discard();
        return false;
    }
    // Cleared so that the destructor's discard does not try to remove the name that was moved.
    temporary_.clear();
    return true;
}

}  // namespace lorvane::tools
