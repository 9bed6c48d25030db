/*
 * Turns administrator arguments into bytes the settings file can hold. argumentToCp936 converts
 * UTF-8 to code page 936. storedForm scrambles the value when asked, rejects bytes that would cut
 * the value or break its line, and adds quotes where the reader would otherwise trim blanks or
 * strip quotes.
 */
#include "settingstool/core/storedvalue.h"

#include "platform/profile.h"
#include "settings/settings.h"
#include "text/text.h"

namespace settingstool {
namespace {

std::string hexByte(unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Two upper-case hex digits; for example 200 gives "0xC8".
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
    if (plain.size() > platform::kMaxProfileValueBytes) {
        throw BadArgument(name + " is longer than " +
                          std::to_string(platform::kMaxProfileValueBytes) +
                          " bytes in code page 936; the program would read it cut");
    }
    std::string stored(plain);
    // The scramble maps one byte to one byte, so stored[i] still corresponds to plain[i] in the
    // loop below.
    if (scramble) settings::EncodeCfgValue(plain, stored);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const unsigned char p = static_cast<unsigned char>(plain[i]);
        const char s = stored[i];
        // A stored zero byte (a plain zero, or the scramble key itself when
        // scrambled) would end the value early; a stored line break ends the line.
        if (p == 0 || s == 0 || s == '\r' || s == '\n') {
            throw BadArgument(name + " holds the byte " + hexByte(p) +
                              ", which the settings file cannot hold");
        }
    }
    // For example, the stored bytes " ab" or "a'b" get enclosing double quotes; the reader drops
    // exactly that pair, so the inner bytes come back unchanged.
    const bool quote = !stored.empty() && (platform::isProfileBlank(stored.front()) ||
                                           platform::isProfileBlank(stored.back()) ||
                                           stored.find_first_of("\"'") != std::string::npos);
    return quote ? "\"" + stored + "\"" : stored;
}

}  // namespace settingstool
