#pragma once
// An output of a stored procedure that came back NULL (or not as a number
// where one is needed) and so cannot be converted to the value the program
// relies on.
#include <stdexcept>
#include <string>

namespace db {

class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace db
