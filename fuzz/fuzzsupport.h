#pragma once
// What the fuzz targets share: a private folder for the files they write, the
// input split into parts, and a check that stops the run with a message when
// a property of the code under test does not hold.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace fuzzing {

// Stops the run (libFuzzer keeps the input as a crash) when `holds` is false.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property does not hold: %s\n", what);
    std::abort();
}

// A folder of the process's own, made on first use and kept for the whole
// run; in memory (/dev/shm) where that exists, since the targets write files
// on every input. Has a trailing '/'. Removed when the run ends normally; a
// crash leaves it for a look.
inline const std::string& scratchDir() {
    static const testing_support::TempDir dir(std::filesystem::is_directory("/dev/shm")
                                                  ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path());
    return dir.path();
}

// Splits the input at `separator` into at most `count` parts; the last part
// takes the rest. Missing parts are empty.
inline std::vector<std::string_view> parts(std::string_view input, char separator,
                                           std::size_t count) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const std::size_t at = input.find(separator);
        if (at == std::string_view::npos) break;
        out.push_back(input.substr(0, at));
        input.remove_prefix(at + 1);
    }
    out.push_back(input);
    out.resize(count);
    return out;
}

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
