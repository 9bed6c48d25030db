/*
 * Removes a trailing ";1" group number from a procedure name.
 */
#include "data/engine.h"

namespace data {

std::string_view withoutNumberSuffix(std::string_view procedure) {
    // Only ";1" is removed: "P;2" stays as it is, and ";1" alone becomes empty.
    if (procedure.size() >= 2 && procedure.substr(procedure.size() - 2) == ";1")
        procedure.remove_suffix(2);
    return procedure;
}

}  // namespace data
