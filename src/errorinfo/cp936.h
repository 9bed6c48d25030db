#pragma once
// Code page 936 -> UTF-8 for the library's own use. The library is loaded into
// the program at run time and stands alone, so it converts with iconv itself
// rather than link the program's static text library a second time.
#include <string>
#include <string_view>

namespace errorinfo {

// Bytes that are not valid code page 936 each become U+FFFD. Never throws
// except std::bad_alloc.
std::string cp936ToUtf8(std::string_view cp936);

// Every line break (CR, LF or CR LF) becomes `replacement`.
std::string replaceLineBreaks(std::string_view text, char replacement);

}  // namespace errorinfo
