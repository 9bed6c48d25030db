#include <cctype>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "text/text.h"

namespace settings {
namespace {

// Option files live in this folder beside the executable.
std::string configFolder() {
    return platform::executableDir() + "Config";
}

enum class Truth { Missing, False, True };

// Reads an integer: optional sign, then decimal digits, or hexadecimal digits
// behind "$", "x" or "0x" (either case). Only whether it is zero matters, so
// numbers of any length count (none is rejected for being too large).
Truth integerTruth(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == s.size()) return Truth::Missing;  // no digits at all
    bool nonZero = false;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return Truth::Missing;
        nonZero = nonZero || c != '0';
    }
    return nonZero ? Truth::True : Truth::False;
}

}  // namespace

bool ReadConfigBool(std::string_view fileName, std::string_view section, std::string_view key,
                    bool defaultValue) {
    if (section.empty() || key.empty()) return false;
    const std::string path = configFolder() + "/" + platform::pathFromText(fileName);
    switch (integerTruth(platform::readProfileString(path, section, key, ""))) {
        case Truth::True:
            return true;
        case Truth::False:
            return false;
        case Truth::Missing:
            break;
    }
    return defaultValue;
}

void WriteConfigBool(std::string_view fileName, std::string_view section, std::string_view key,
                     bool value) {
    if (section.empty() || key.empty()) return;
    const std::string folder = configFolder();
    if (!platform::directoryExists(folder)) platform::createDirectory(folder);
    const std::string path = folder + "/" + platform::pathFromText(fileName);
    if (!platform::writeProfileString(path, section, key, value ? "1" : "0")) {
        throw WriteFailed(text::format("Unable to write to %s", {platform::textFromPath(path)}));
    }
}

}  // namespace settings
