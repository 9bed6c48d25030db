// The connection-string parser on any text: never fails, every keyword it
// reports is found again by value(), and writing the pairs back out in the
// quoted form gives the same pairs when parsed again.
#include "data/connectionstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzsupport.h"

namespace {

// The written form of one pair: '=' in the keyword doubled, the value in
// double quotes with inner double quotes doubled.
std::string written(const std::string& keyword, const std::string& value) {
    std::string out;
    for (char c : keyword) out += c == '=' ? std::string("==") : std::string(1, c);
    out += "=\"";
    for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += "\";";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = data::ConnectionString::parse(fuzzing::asText(data, size));
    std::string again;
    for (const auto& [keyword, value] : parsed.pairs()) {
        fuzzing::require(!keyword.empty(), "no empty keyword");
        const auto found = parsed.value(keyword);
        fuzzing::require(found && *found == value, "value() finds each keyword's value");
        again += written(keyword, value);
    }
    const auto reparsed = data::ConnectionString::parse(again);
    fuzzing::require(reparsed.pairs() == parsed.pairs(), "the written pairs parse back the same");
    return 0;
}
