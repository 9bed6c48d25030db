#pragma once
// The base of the tests' engines: an engine that reaches no database. Each
// double derives from it and overrides only what it does differently.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"
#include "data/resultset.h"

namespace testing_support {

// open() and close() only track whether it is open, and it stays alive while
// open; a query answers an empty result without fields, a statement affects
// no row, a procedure call leaves its outputs as they are, and the unit of work
// does nothing (executeAndCommit is the interface's: execute, then commit).
// Answers whether open or not. Never throws.
class NullEngine : public data::Engine {
  public:
    void open() override { open_ = true; }
    void close() noexcept override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool alive() override { return open_; }
    data::ResultSet query(std::string_view) override { return data::ResultSet(); }
    std::int64_t execute(std::string_view) override { return 0; }
    void callProcedure(std::string_view, std::vector<data::Parameter>&) override {}
    std::string dbmsName() const override { return "Null"; }
    void beginTransaction() override {}
    void commit() override {}
    void rollback() noexcept override {}

  private:
    bool open_ = false;
};

}  // namespace testing_support
