#pragma once
// An OLE DB connection string, parsed by the OLE DB rules: keywords compared
// without regard to case, ';' separated, blanks around keywords and unquoted
// values ignored, values quoted with '"' or '\'' (the quote doubled inside),
// "==" for '=' inside a keyword, the last of a repeated keyword wins except
// Provider (the first wins).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class ConnectionString {
  public:
    // Never throws: text that cannot be parsed yields what could be read.
    static ConnectionString parse(std::string_view text);

    // The value of `keyword` (case-insensitive), or nullopt when absent.
    std::optional<std::string> value(std::string_view keyword) const;
    // Pairs in first-seen order, keywords as written.
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// `value` as it is written behind "Keyword=" so that parse() reads it back
// unchanged: as it is when it needs nothing, else in quotes. It needs them
// when it holds ';', begins with a quote or '=' (read as "==" in the
// keyword), or has a blank at either end (trimmed). The quote is '"', or '\''
// when the value holds '"' but no '\''; the chosen quote is doubled inside.
// Never throws but std::bad_alloc.
std::string quotedValue(std::string_view value);

}  // namespace data
