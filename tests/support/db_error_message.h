#pragma once
// The message of the DbError that `f` throws, or "(no error)" when it throws
// none: a failure and its catalogue text in one comparison.
#include <functional>
#include <string>

#include "data/dberror.h"

namespace testing_support {

inline std::string dbErrorMessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const data::DbError& e) {
        return e.message();
    }
    return "(no error)";
}

}  // namespace testing_support
