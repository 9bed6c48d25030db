/*
 * Constructs DbError from its three texts.
 */
#include "data/dberror.h"

#include <utility>

namespace data {

// Bases initialize before members, so runtime_error copies message before message_ moves it away.
DbError::DbError(std::string message, std::string engineCode, std::string engineText)
    : std::runtime_error(message),
      message_(std::move(message)),
      engineCode_(std::move(engineCode)),
      engineText_(std::move(engineText)) {}

}  // namespace data
