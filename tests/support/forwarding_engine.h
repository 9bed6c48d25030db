#pragma once
// The base of the tests' engines that wrap a real one: every call goes on to
// the engine inside, so a wrapper overrides only the calls it watches.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"

namespace testing_support {

// Forwards each call to `inner` and returns or throws what it does.
// executeAndCommit is not forwarded: the interface's own runs this engine's
// execute() and then commit(), so that a wrapper sees the statement too.
class ForwardingEngine : public data::Engine {
  public:
    explicit ForwardingEngine(std::unique_ptr<data::Engine> inner) : inner_(std::move(inner)) {}
    void open() override { inner_->open(); }
    void close() noexcept override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool alive() override { return inner_->alive(); }
    data::ResultSet query(std::string_view sql) override { return inner_->query(sql); }
    std::int64_t execute(std::string_view sql) override { return inner_->execute(sql); }
    void callProcedure(std::string_view name, std::vector<data::Parameter>& params) override {
        inner_->callProcedure(name, params);
    }
    std::string dbmsName() const override { return inner_->dbmsName(); }
    void beginTransaction() override { inner_->beginTransaction(); }
    void commit() override { inner_->commit(); }
    void rollback() noexcept override { inner_->rollback(); }

  private:
    std::unique_ptr<data::Engine> inner_;
};

}  // namespace testing_support
