#pragma once
// The one exception type of the data-access layer. Its message is the text the
// rest of the program recognises (code page 936, see the catalogue in
// catalogue.h); the engine's own code and text are kept for logs.
#include <stdexcept>
#include <string>

namespace data {

class DbError : public std::runtime_error {
  public:
    explicit DbError(std::string message, std::string engineCode = {}, std::string engineText = {});
    // The reported text, code page 936. May be empty (a failure without text).
    const std::string& message() const { return message_; }
    const std::string& engineCode() const { return engineCode_; }  // e.g. SQLSTATE or SQLite code
    const std::string& engineText() const { return engineText_; }  // UTF-8

  private:
    std::string message_;
    std::string engineCode_;
    std::string engineText_;
};

}  // namespace data
