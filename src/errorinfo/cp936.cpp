/*
 * Converts code page 936 text to UTF-8 with iconv, and turns every line break into one chosen
 * character. cp936ToUtf8 opens a fresh descriptor on each call and converts through a 256-byte
 * buffer in rounds, appending what each round produced. A byte iconv rejects becomes U+FFFD, and
 * the descriptor is reset before the next round. Without a descriptor, ASCII bytes pass unchanged
 * and every other byte becomes U+FFFD.
 */
#include "cp936.h"

#include <iconv.h>

#include <cerrno>

namespace errorinfo {

namespace {

class Converter {
  public:
    Converter() : cd_(iconv_open("UTF-8", "CP936")) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as (iconv_t)-1, so only a real descriptor is ever closed.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string cp936ToUtf8(std::string_view cp936) {
    std::string out;
    Converter conv;
    if (!conv.valid()) {
        // No converter: keep ASCII, mark everything else.
        for (unsigned char c : cp936) out += c < 0x80 ? std::string(1, char(c)) : kReplacement;
        return out;
    }
    out.reserve(cp936.size() * 3 / 2 + 4);
    // iconv's input parameter is char** although it only reads through it.
    char* in = const_cast<char*>(cp936.data());
    std::size_t inLeft = cp936.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(conv.get(), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means the buffer filled; the loop starts a new round with `in` already
        // advanced.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL (a lead byte at the end): skip one byte.
            out += kReplacement;
            ++in;
            --inLeft;
            // Resets the conversion state so the skipped byte leaves no partial character behind.
            iconv(conv.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::string replaceLineBreaks(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
        } else {
            out += replacement;
            // A CR directly followed by LF counts as one break: "a\r\nb" with ' ' gives "a b", not
            // "a  b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return out;
}

}  // namespace errorinfo
