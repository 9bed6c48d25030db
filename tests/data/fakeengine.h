/*
 * Builds test doubles that stand in for a database engine. fakeFactory returns a factory that
 * records each connection's Data Source in a shared FakeLog and makes a FakeEngine serving a copy
 * of the given rows, while each engine counts its calls in that same log. The log is held by
 * reference, so it must outlive every factory and engine made from it.
 */
#pragma once
// An engine that serves a fixed result and records what it was asked.
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/engine.h"
#include "support/null_engine.h"

namespace testing_support {

struct FakeLog {
    int opens = 0;
    int queries = 0;
    int executes = 0;
    std::string lastConnectionString;  // Data Source seen by the factory
    std::string lastProcedure;
    std::vector<data::Parameter> lastParams;
};

class FakeEngine : public NullEngine {
  public:
    FakeEngine(data::ResultSet rows, FakeLog& log) : rows_(std::move(rows)), log_(log) {}
    void open() override {
        ++log_.opens;
        NullEngine::open();
    }
    data::ResultSet query(std::string_view) override {
        ++log_.queries;
        return rows_;
    }
    std::int64_t execute(std::string_view) override {
        ++log_.executes;
        // Every statement reports three affected rows, whatever its text.
        return 3;
    }
    std::string dbmsName() const override { return "Fake"; }
    void callProcedure(std::string_view name, std::vector<data::Parameter>& params) override {
        log_.lastProcedure = std::string(name);
        // Copied before outputs are filled, so the log shows what the caller passed.
        log_.lastParams = params;
        for (auto& p : params) {
            if (p.direction != data::ParamDirection::Input) p.text = "out";
        }
    }

  private:
    data::ResultSet rows_;
    FakeLog& log_;
};

inline data::EngineFactory fakeFactory(data::ResultSet rows, FakeLog& log) {
    return [rows, &log](const data::ConnectionString& cs) -> std::unique_ptr<data::Engine> {
        // A string without Data Source is recorded as "".
        log.lastConnectionString = cs.value("Data Source").value_or("");
        return std::make_unique<FakeEngine>(rows, log);
    };
}

// Rows of one field "Name" with the values given ("" stands for itself).
inline data::ResultSet namesResult(const std::vector<std::string>& names) {
    data::ResultSet rs({"Id", "Name"});
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Ids count from 1: {"a","b"} gives rows (1,a) and (2,b).
        const std::string id = std::to_string(i + 1);
        rs.appendRow({std::string_view(id), std::string_view(names[i])});
    }
    return rs;
}

}  // namespace testing_support
