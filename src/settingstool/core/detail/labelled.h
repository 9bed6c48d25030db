#pragma once
// One line of the tool's report: a label in a column of its own, then the value.
#include <iomanip>
#include <ostream>
#include <string>

namespace settingstool::detail {

inline std::ostream& labelled(std::ostream& out, const std::string& label) {
    return out << std::left << std::setw(20) << label + ":";
}

}  // namespace settingstool::detail
