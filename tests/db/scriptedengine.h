#pragma once
// A database engine for tests that fails on command. One Script is shared by
// every engine the connection makes (it makes a new one on each open), so a
// test can say what the opens and statements do and count what happened.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/dberror.h"
#include "data/engine.h"
#include "platform/waitcursor.h"
#include "support/null_engine.h"

namespace testing_support {

// nullopt succeeds; a text fails with a data::DbError carrying it ("" is a
// failure without text). Outcomes are used up in order; then all succeed.
using Outcomes = std::deque<std::optional<std::string>>;

struct Script {
    Outcomes opens;
    Outcomes statements;
    int rows = 3;               // rows of every query result
    std::int64_t affected = 1;  // rows affected by every executed statement
    // Carries out a procedure call; the default leaves the outputs untouched.
    std::function<void(std::string_view, std::vector<data::Parameter>&)> procedure;
    // Called with every statement before its scripted outcome, to fail in
    // other ways than with a DbError.
    std::function<void(std::string_view)> onStatement;

    int openCount = 0;
    int closeCount = 0;
    std::vector<std::string> sent;  // statements and procedure names, in order
};

class ScriptedEngine : public NullEngine {
  public:
    explicit ScriptedEngine(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    void open() override {
        failIfScripted(script_->opens);
        ++script_->openCount;
        NullEngine::open();
    }
    void close() noexcept override {
        if (isOpen()) ++script_->closeCount;
        NullEngine::close();
    }
    data::ResultSet query(std::string_view sql) override {
        send(sql);
        data::ResultSet result({"n"});
        for (int i = 0; i < script_->rows; ++i) result.appendRow({std::string_view("1")});
        return result;
    }
    std::int64_t execute(std::string_view sql) override {
        send(sql);
        return script_->affected;
    }
    std::string dbmsName() const override { return "Fake"; }
    void callProcedure(std::string_view name, std::vector<data::Parameter>& params) override {
        send(name);
        if (script_->procedure) script_->procedure(name, params);
    }

  private:
    static void failIfScripted(Outcomes& outcomes) {
        if (outcomes.empty()) return;
        const std::optional<std::string> outcome = outcomes.front();
        outcomes.pop_front();
        if (outcome) throw data::DbError(*outcome);
    }
    void send(std::string_view what) {
        script_->sent.emplace_back(what);
        if (script_->onStatement) script_->onStatement(what);
        failIfScripted(script_->statements);
    }

    std::shared_ptr<Script> script_;
};

inline data::EngineFactory scriptedFactory(std::shared_ptr<Script> script) {
    return [script](const data::ConnectionString&) -> std::unique_ptr<data::Engine> {
        return std::make_unique<ScriptedEngine>(script);
    };
}

// Counts the wait cursor and knows whether it shows right now.
class CountingCursor : public platform::CursorHooks {
  public:
    CountingCursor() { platform::setCursorHooks(this); }
    ~CountingCursor() override { platform::setCursorHooks(nullptr); }
    void setWait() override {
        ++sets;
        waiting = true;
    }
    void restoreDefault() override {
        ++restores;
        waiting = false;
    }
    int sets = 0;
    int restores = 0;
    bool waiting = false;
};

}  // namespace testing_support
