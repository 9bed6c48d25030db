#pragma once
// What the grid benchmarks share: the million rows of the result grid's six
// columns, an engine that answers every query with rows held in memory (the
// grid measured apart from any database), and timing helpers.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"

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

// An engine that answers every query with the same rows, held in memory.
class MemoryEngine : public data::Engine {
  public:
    // `rows` must outlive the engine.
    explicit MemoryEngine(const data::ResultSet& rows) : rows_(rows) {}
    void open() override { open_ = true; }
    void close() noexcept override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool alive() override { return open_; }
    data::ResultSet query(std::string_view) override { return rows_; }
    std::int64_t execute(std::string_view) override { return 0; }
    std::string dbmsName() const override { return "Memory"; }
    void beginTransaction() override {}
    void commit() override {}
    void rollback() noexcept override {}
    void callProcedure(std::string_view, std::vector<data::Parameter>&) override {}

  private:
    const data::ResultSet& rows_;
    bool open_ = false;
};

}  // namespace bench
