// The error translation on any text: never fails, and either gives the text
// back unchanged or an explanation followed by its code 1..6, a line of
// hyphens and the original text.
#include "db/translatedberror.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string err(fuzzing::asText(data, size));
    std::string out = "left over";
    db::TranslateDbError(err, out);
    if (out == err) return 0;

    // Read from the end: the explanation before it may hold any text.
    static const std::string codeLabel = "\r" + text::cp("错误代码：");
    static const std::string originalLabel = "\r---------------\r" + text::cp("错误原始信息：");
    const std::size_t tail = codeLabel.size() + 1 + originalLabel.size() + err.size();
    fuzzing::require(out.size() > tail, "an explanation comes first");
    const std::string_view rest = std::string_view(out).substr(out.size() - tail);
    fuzzing::require(rest.substr(0, codeLabel.size()) == codeLabel, "the code is labelled");
    const char code = rest[codeLabel.size()];
    fuzzing::require(code >= '1' && code <= '6', "the code is 1..6");
    fuzzing::require(rest.substr(codeLabel.size() + 1, originalLabel.size()) == originalLabel,
                     "the original text is labelled after a line of hyphens");
    fuzzing::require(rest.substr(rest.size() - err.size()) == err, "the original text ends it");
    return 0;
}
