// Reading and writing profile files. The input is, separated by zero bytes: a
// section, a key, a value, a second section and key, and the file's bytes.
// A written value reads back as written, a refused write leaves the file as
// it was, and no other key changes its value.
#include "platform/profile.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzzsupport.h"
#include "text/text.h"

namespace {

constexpr char kDefault[] = "\x01(none)";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A value that the reader gives back exactly as it was written: nothing to
// trim, no enclosing quotes to drop, not longer than the reader's limit.
bool readsBackAsIs(std::string_view value) {
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    return trim(value) == value && !quoted && value.size() <= 2047;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto p = fuzzing::parts(fuzzing::asText(data, size), '\0', 6);
    const std::string_view section = p[0], key = p[1], value = p[2];
    const std::string_view otherSection = p[3], otherKey = p[4], file = p[5];
    const std::string path = fuzzing::scratchDir() + "Config.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    const std::string read = platform::readProfileString(path, section, key, kDefault);
    fuzzing::require(read.size() <= 2047, "a value read is at most 2047 bytes");
    const std::string otherBefore =
        platform::readProfileString(path, otherSection, otherKey, kDefault);

    if (!platform::writeProfileString(path, section, key, value)) {
        fuzzing::require(readAll(path) == file, "a refused write leaves the file");
        return 0;
    }
    if (readsBackAsIs(value)) {
        fuzzing::require(platform::readProfileString(path, section, key, kDefault) == value,
                         "a written value reads back");
    }
    const bool sameKey = text::equalsNoCase(trim(section), trim(otherSection)) &&
                         text::equalsNoCase(trim(key), trim(otherKey));
    if (!sameKey) {
        fuzzing::require(
            platform::readProfileString(path, otherSection, otherKey, kDefault) == otherBefore,
            "writing one key leaves the others");
    }
    return 0;
}
