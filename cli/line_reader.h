// SPDX-License-Identifier: BSD-3-Clause
// Reading a text stream line by line, with a buffer that is reused, so that
// a file of any size is read in the memory of its longest line.
#pragma once

#include <cstdio>
#include <string>

namespace lorvane::tools {

// Reads the next line into line, without its line ending (\n or \r\n);
// false at the end of the stream.
inline bool readLine(std::FILE* in, std::string& line) {
    line.clear();
    char chunk[4096];
    bool any = false;
    while (std::fgets(chunk, sizeof chunk, in)) {
        any = true;
        line += chunk;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace lorvane::tools
