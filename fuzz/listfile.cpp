// The list file reader and the line splitter. The input is the list file's
// bytes; its lines are compared with a plain reading of the same bytes, and
// each line and the whole input are split and joined back.
#include "app/core/listfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "platform/files.h"
#include "text/text.h"

namespace {

// The distinct lines of `bytes` read the simple way: the text ends at the
// first 0x1A, every CR is dropped, lines end at LF, and a last line without
// LF counts when any byte of it (a CR included) is there.
std::vector<std::string> expectedLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::set<std::string> seen;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string line(bytes.substr(0, lf));
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (seen.insert(text::upper(line)).second) lines.push_back(line);
    }
    return lines;
}

void checkSplit(std::string_view line, char delimiter) {
    std::vector<std::string> fields = {"untouched"};
    const int n = app::SplitStr(line, delimiter, fields);
    if (n == 0) {
        fuzzing::require(fields.size() == 1 && fields[0] == "untouched",
                         "a blank text leaves the list");
        return;
    }
    fuzzing::require(n == static_cast<int>(fields.size()) && n <= 1001, "the count is the list's");
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) joined += delimiter;
        joined += fields[i];
    }
    if (n == 1001) {
        fuzzing::require(line.substr(0, joined.size()) == joined, "kept fields are the text's");
    } else {
        fuzzing::require(joined == line || joined + delimiter == line,
                         "the fields joined give the text back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool once = [] {
        platform::setExecutableDirForTesting(fuzzing::scratchDir());
        return true;
    }();
    (void)once;
    const std::string_view bytes = fuzzing::asText(data, size);
    {
        std::FILE* f = std::fopen((fuzzing::scratchDir() + "DxfFiles.TXT").c_str(), "wb");
        fuzzing::require(f != nullptr, "the list file can be written");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::vector<std::string> lines = {"left over"};
    app::LoadFileToList("DxfFiles.TXT", lines);
    fuzzing::require(lines == expectedLines(bytes), "the lines read are the file's distinct lines");

    for (const std::string& line : lines) checkSplit(line, '*');
    if (!bytes.empty()) checkSplit(bytes.substr(1), bytes[0]);
    return 0;
}
