#pragma once
// An engine that answers every query with rows held in memory: the result
// grid tested and measured apart from any database.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/resultset.h"
#include "support/null_engine.h"

namespace testing_support {

// Every query answers a copy of `*rows`, which its owner may change between
// queries. Each statement and procedure call, which would change the
// database, adds one to `*changes` when that is given; a statement reports no
// row affected.
class MemoryEngine : public NullEngine {
  public:
    explicit MemoryEngine(std::shared_ptr<const data::ResultSet> rows, int* changes = nullptr)
        : rows_(std::move(rows)), changes_(changes) {}
    data::ResultSet query(std::string_view) override { return *rows_; }
    std::int64_t execute(std::string_view) override {
        count();
        return 0;
    }
    void callProcedure(std::string_view, std::vector<data::Parameter>&) override { count(); }
    std::string dbmsName() const override { return "Memory"; }

  private:
    void count() {
        if (changes_) ++*changes_;
    }

    std::shared_ptr<const data::ResultSet> rows_;
    int* changes_;
};

}  // namespace testing_support
