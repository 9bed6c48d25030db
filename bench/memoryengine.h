#pragma once
// An engine that answers every query with the same rows held in memory, for
// the benchmarks that measure the grid apart from any database.
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/engine.h"

namespace bench {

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
