#include "text/text.h"

#include <iconv.h>

#include <QLocale>
#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace text {
namespace {

// One conversion direction of glibc's iconv, opened once per thread (iconv
// descriptors carry state and must not be shared between threads).
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    enum class Stop { Done, Invalid };

    // Converts from `in` onwards, appending to `out`. Stops at the first byte
    // that cannot be converted (or an incomplete sequence at the end) and
    // leaves `in` there.
    Stop convert(std::string_view& in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // initial shift state
        char buffer[4096];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            int err = errno;
            out.append(buffer, sizeof buffer - dstLeft);
            in.remove_prefix(in.size() - srcLeft);
            if (rc == static_cast<std::size_t>(-1) && err != E2BIG) return Stop::Invalid;
        }
        return Stop::Done;
    }

  private:
    iconv_t cd_;
};

Converter& decoder() {
    thread_local Converter c("UTF-8", "CP936");
    return c;
}

Converter& encoder() {
    thread_local Converter c("CP936", "UTF-8");
    return c;
}

// Length of the UTF-8 sequence whose first byte is `lead` (1 for a stray byte).
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Upper- and lower-case forms of every code page 936 character, built once
// from the user's locale. A character keeps its form when its case partner
// is not in the code page or would need a different number of bytes.
struct CaseTables {
    std::array<unsigned char, 256> upperSingle{};
    std::array<unsigned char, 256> lowerSingle{};
    std::array<std::uint16_t, 65536> upperDouble{};
    std::array<std::uint16_t, 65536> lowerDouble{};

    CaseTables() {
        const QLocale locale = QLocale::system();
        for (int b = 0; b < 256; ++b) {
            upperSingle[b] = lowerSingle[b] = static_cast<unsigned char>(b);
        }
        for (int b = 'a'; b <= 'z'; ++b) upperSingle[b] = static_cast<unsigned char>(b - 32);
        for (int b = 'A'; b <= 'Z'; ++b) lowerSingle[b] = static_cast<unsigned char>(b + 32);
        for (int code = 0; code < 65536; ++code) {
            upperDouble[code] = lowerDouble[code] = static_cast<std::uint16_t>(code);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                std::string_view in(bytes, 2);
                std::string utf8;
                if (decoder().convert(in, utf8) != Converter::Stop::Done) continue;
                const QString ch = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
                const int code = (lead << 8) | trail;
                upperDouble[code] = partner(locale.toUpper(ch), ch, code);
                lowerDouble[code] = partner(locale.toLower(ch), ch, code);
            }
        }
    }

    static std::uint16_t partner(const QString& mapped, const QString& original, int code) {
        if (mapped == original) return static_cast<std::uint16_t>(code);
        std::string cp936;
        if (!fromUtf8(mapped.toStdString(), cp936) || cp936.size() != 2) {
            return static_cast<std::uint16_t>(code);
        }
        return static_cast<std::uint16_t>((static_cast<unsigned char>(cp936[0]) << 8) |
                                          static_cast<unsigned char>(cp936[1]));
    }
};

const CaseTables& caseTables() {
    static const CaseTables tables;
    return tables;
}

// Maps into `out`, reusing its capacity.
void mapCase(std::string_view s, bool toUpper, std::string& out) {
    out.assign(s);
    if (isAscii(s)) {
        for (char& c : out) {
            if (toUpper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c ^= 0x20;
        }
        return;
    }
    const CaseTables& t = caseTables();
    const auto& single = toUpper ? t.upperSingle : t.lowerSingle;
    const auto& dbl = toUpper ? t.upperDouble : t.lowerDouble;
    for (std::size_t i = 0; i < out.size();) {
        if (charLength(out, i) == 2) {
            const int code =
                (static_cast<unsigned char>(out[i]) << 8) | static_cast<unsigned char>(out[i + 1]);
            const std::uint16_t mapped = dbl[code];
            out[i] = static_cast<char>(mapped >> 8);
            out[i + 1] = static_cast<char>(mapped & 0xFF);
            i += 2;
        } else {
            out[i] = static_cast<char>(single[static_cast<unsigned char>(out[i])]);
            ++i;
        }
    }
}

}  // namespace

std::string cp(std::string_view utf8) {
    std::string out;
    if (!fromUtf8(utf8, out)) {
        throw std::invalid_argument("text not representable in code page 936: " +
                                    std::string(utf8));
    }
    return out;
}

std::string toUtf8(std::string_view cp936) {
    if (isAscii(cp936)) return std::string(cp936);
    std::string out;
    out.reserve(cp936.size() + cp936.size() / 2);
    while (decoder().convert(cp936, out) == Converter::Stop::Invalid) {
        out += "\xEF\xBF\xBD";  // U+FFFD for the one byte that does not convert
        cp936.remove_prefix(1);
    }
    return out;
}

bool fromUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    if (isAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    return encoder().convert(utf8, out) == Converter::Stop::Done;
}

bool isValidCp936(std::string_view bytes) {
    if (isAscii(bytes)) return true;
    std::string ignored;
    return decoder().convert(bytes, ignored) == Converter::Stop::Done;
}

QString toQString(std::string_view cp936) {
    const std::string utf8 = toUtf8(cp936);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    std::string_view in(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::string out;
    if (isAscii(in)) return std::string(in);
    out.reserve(in.size());
    while (encoder().convert(in, out) == Converter::Stop::Invalid) {
        out += '?';
        in.remove_prefix(std::min(in.size(), utf8Length(static_cast<unsigned char>(in[0]))));
    }
    return out;
}

std::size_t charLength(std::string_view bytes, std::size_t i) {
    return (isLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
}

std::size_t find(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size()) return std::string_view::npos;
    std::size_t boundary = 0;  // a character start at or before every candidate
    for (std::size_t pos = hay.find(needle, from); pos != std::string_view::npos;
         pos = hay.find(needle, pos + 1)) {
        while (boundary < pos) boundary += charLength(hay, boundary);
        if (boundary != pos) continue;  // would start on a second byte
        // The match must also end on a character boundary, so that it never
        // takes only the first byte of a double-byte character.
        std::size_t end = pos;
        while (end < pos + needle.size()) end += charLength(hay, end);
        if (end == pos + needle.size()) return pos;
    }
    return std::string_view::npos;
}

std::string upper(std::string_view cp936) {
    std::string out;
    mapCase(cp936, true, out);
    return out;
}

void upperInto(std::string_view cp936, std::string& out) {
    mapCase(cp936, true, out);
}

std::string lower(std::string_view cp936) {
    std::string out;
    mapCase(cp936, false, out);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Case mapping keeps ASCII in ASCII and every other character outside it,
    // so a text of ASCII only equals nothing but another one. Deciding that
    // here spares building the case tables (milliseconds on first use), e.g.
    // for a Chinese section name in a settings file read at start-up.
    if (isAscii(a) != isAscii(b)) return false;
    return upper(a) == upper(b);
}

int compareNoCase(std::string_view a, std::string_view b) {
    const int c = upper(a).compare(upper(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') {
            out += fmt[i];
            continue;
        }
        if (i + 1 >= fmt.size()) throw std::invalid_argument("format: lone '%' at the end");
        const char kind = fmt[++i];
        if (kind == '%') {
            out += '%';
            continue;
        }
        if (kind != 's' && kind != 'd') {
            throw std::invalid_argument(std::string("format: unknown placeholder %") + kind);
        }
        if (next == args.end()) throw std::invalid_argument("format: too few arguments");
        if (next->isText() != (kind == 's')) {
            throw std::invalid_argument(std::string("format: wrong argument kind for %") + kind);
        }
        if (kind == 's') {
            out += next->textValue();
        } else {
            out += std::to_string(next->numberValue());
        }
        ++next;
    }
    if (next != args.end()) throw std::invalid_argument("format: too many arguments");
    return out;
}

}  // namespace text
