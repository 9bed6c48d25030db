#pragma once
// An engine factory that wraps the real embedded engine and lets a test watch
// every statement and procedure call, and make any of them fail on command.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"
#include "data/factory/enginefactory.h"
#include "support/forwarding_engine.h"

namespace testing_support {

enum class CallKind { Query, Execute, Procedure };

// One call that reached the engine: statement text, or procedure name with
// the text of its parameters.
struct EngineCall {
    CallKind kind;
    std::string text;
    std::vector<std::string> parameters;
};

struct EngineWatch {
    std::vector<EngineCall> calls;
    // Called before each call goes to the real engine; may throw to fail it.
    std::function<void(const EngineCall&)> before;

    int count(CallKind kind, std::string_view prefix) const {
        int n = 0;
        for (const auto& c : calls) n += c.kind == kind && c.text.rfind(prefix, 0) == 0;
        return n;
    }
};

class WatchedEngine : public ForwardingEngine {
  public:
    WatchedEngine(std::unique_ptr<data::Engine> inner, EngineWatch& watch)
        : ForwardingEngine(std::move(inner)), watch_(watch) {}
    data::ResultSet query(std::string_view sql) override {
        record({CallKind::Query, std::string(sql), {}});
        return ForwardingEngine::query(sql);
    }
    std::int64_t execute(std::string_view sql) override {
        record({CallKind::Execute, std::string(sql), {}});
        return ForwardingEngine::execute(sql);
    }
    void callProcedure(std::string_view name, std::vector<data::Parameter>& params) override {
        EngineCall call{CallKind::Procedure, std::string(name), {}};
        for (const auto& p : params) call.parameters.push_back(p.text.value_or(""));
        record(std::move(call));
        ForwardingEngine::callProcedure(name, params);
    }

  private:
    void record(EngineCall call) {
        watch_.calls.push_back(std::move(call));
        if (watch_.before) watch_.before(watch_.calls.back());
    }

    EngineWatch& watch_;
};

inline data::EngineFactory watchedEngineFactory(EngineWatch& watch) {
    return
        [&watch, real = data::factory::defaultEngineFactory()](const data::ConnectionString& cs) {
            return std::make_unique<WatchedEngine>(real(cs), watch);
        };
}

}  // namespace testing_support
