#pragma once
// What the grid benchmarks share: the million rows of the result grid's six
// columns, the grid tests' engine that answers every query with rows held in
// memory (the grid measured apart from any database), and timing helpers.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"
#include "support/memory_engine.h"

namespace bench {

constexpr int kRows = 1000000;
constexpr int kColumns = 6;
inline const char* const kFields[] = {"RowNum",  "ComponentNo", "ComponentVer",
                                      "Station", "SuccessName", "FilePath"};
inline const int kWidths[] = {30, 200, 40, 100, 60, 300};

using Clock = std::chrono::steady_clock;

// Milliseconds since `since`.
inline double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
