// SPDX-License-Identifier: BSD-3-Clause
// An output file that appears whole or not at all: written to a temporary
// file in the same folder (so that the rename stays on one file system) and
// renamed over the target only when the writer says it succeeded. A run
// that fails, or an object destroyed before commit, removes the temporary
// file and leaves any earlier file of that name as it was.
#pragma once

#include <cstdio>
#include <string>

namespace lorvane::tools {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary file beside target; on failure returns false
    // with why set.
    bool open(const std::string& target, std::string& why);

    std::FILE* stream() const { return stream_; }

    // Closes the temporary file and renames it to the target.
    bool commit(std::string& why);

private:
    void discard();

    std::string target_, temporary_;
    std::FILE* stream_ = nullptr;
};

}  // namespace lorvane::tools
