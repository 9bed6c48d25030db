#include "settingstool/core/storedvalue.h"

#include "text/text.h"

namespace settingstool {
namespace {

constexpr std::size_t kMaxValueBytes = 2047;  // what the settings reader keeps

// The blanks that the settings reader trims around a value.
bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string hexByte(unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[c >> 4] + kDigits[c & 0xF];
}

}  // namespace

std::string argumentToCp936(std::string_view utf8, std::string_view option) {
    std::string cp936;
    if (!text::fromUtf8(utf8, cp936)) {
        throw BadArgument("the value of " + std::string(option) +
                          " is not UTF-8 text or holds a character that code page 936 lacks");
    }
    return cp936;
}

std::string storedForm(std::string_view plain, bool scramble, std::string_view key) {
    const std::string name(key);
    if (plain.size() > kMaxValueBytes) {
        throw BadArgument(name + " is longer than " + std::to_string(kMaxValueBytes) +
                          " bytes in code page 936; the program would read it cut");
    }
    std::string stored(plain);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const unsigned char p = static_cast<unsigned char>(plain[i]);
        if (scramble) stored[i] = static_cast<char>(p ^ 0x11);
        const char s = stored[i];
        // A stored zero byte (a plain zero, or plain 0x11 when not scrambled)
        // would end the value early; a stored line break ends the line.
        if (p == 0 || s == 0 || s == '\r' || s == '\n') {
            throw BadArgument(name + " holds the byte " + hexByte(p) +
                              ", which the settings file cannot hold");
        }
    }
    const bool quote = !stored.empty() && (isTrimmed(stored.front()) || isTrimmed(stored.back()) ||
                                           stored.find_first_of("\"'") != std::string::npos);
    return quote ? "\"" + stored + "\"" : stored;
}

}  // namespace settingstool
