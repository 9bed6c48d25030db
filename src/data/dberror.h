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

    // Whether the server undid the open unit of work with this failure: the
    // link was lost, or the server rolled the transaction back (a deadlock
    // victim). Only a fresh connection can go on.
    bool workLost() const { return workLost_; }
    DbError& setWorkLost() {
        workLost_ = true;
        return *this;
    }

  private:
    std::string message_;
    std::string engineCode_;
    std::string engineText_;
    bool workLost_ = false;
};

}  // namespace data
