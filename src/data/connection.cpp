#include "data/connection.h"

#include <algorithm>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "data/query.h"

namespace data {

namespace {
// How often a procedure call or a commit inside a unit of work is tried on a
// new connection, as the statement runner tries a statement.
constexpr int kWorkAttempts = 3;
}  // namespace

Connection::Connection(EngineFactory factory) : factory_(std::move(factory)) {}

Connection::~Connection() {
    close();
    for (Query* q : queries_) q->connection_ = nullptr;
}

void Connection::setConnectionString(std::string text) {
    if (connected()) throw DbError("Cannot perform this operation on an open connection");
    connectionString_ = std::move(text);
}

void Connection::open() {
    if (connected()) return;
    for (int attempt = 1;; ++attempt) {
        engine_.reset();
        std::unique_ptr<Engine> engine = factory_(ConnectionString::parse(connectionString_));
        if (!engine) throw DbError("Provider cannot be found. It may not be properly installed.");
        engine->open();
        engine_ = std::move(engine);
        if (!inWork_) return;
        try {
            redoWork();
            return;
        } catch (const DbError& error) {
            // Lost again while the unit was being redone: a new connection
            // redoes it from the start.
            if (!error.workLost() || attempt == kWorkAttempts) throw;
        }
    }
}

void Connection::redoWork() {
    try {
        engine_->beginTransaction();
        for (WorkStep& step : work_) {
            if (step.procedure) {
                std::vector<Parameter> params = step.params;
                engine_->callProcedure(*step.procedure, params);
            } else {
                engine_->execute(step.sql);
            }
        }
    } catch (...) {
        close();
        throw;
    }
}

template <class Send>
auto Connection::sendInWork(Send send) -> decltype(send()) {
    try {
        return send();
    } catch (const DbError& error) {
        if (!inWork_ || !error.workLost()) throw;
        close();
        DbError lost(catalogue::connectionFailed(), error.engineCode(), error.engineText());
        lost.setWorkLost();
        throw lost;
    }
}

ResultSet Connection::query(std::string_view sql) {
    return sendInWork([&] { return engine().query(sql); });
}

std::int64_t Connection::execute(std::string_view sql) {
    if (inWork_ && commitWithNext_) {
        // A lost unit is redone by whoever opens the connection again, and
        // this statement then sent with the commit once more.
        const std::int64_t affected = sendInWork([&] { return engine().executeAndCommit(sql); });
        endWork();
        return affected;
    }
    const std::int64_t affected = sendInWork([&] { return engine().execute(sql); });
    if (inWork_) work_.push_back({std::string(sql), std::nullopt, {}});
    return affected;
}

void Connection::callProcedure(std::string_view name, std::vector<Parameter>& params) {
    const std::vector<Parameter> inputs = params;
    for (int attempt = 1;; ++attempt) {
        try {
            sendInWork([&] { engine().callProcedure(name, params); });
            break;
        } catch (const DbError& error) {
            if (!inWork_ || !error.workLost() || attempt == kWorkAttempts) throw;
            params = inputs;  // again on a new connection, the unit redone
        }
    }
    if (inWork_) work_.push_back({{}, std::string(name), inputs});
}

void Connection::beginWork() {
    if (inWork_) throw DbError("Connection already in a unit of work");
    endWork();
    inWork_ = true;
    if (!connected()) return;  // begun when the connection opens
    try {
        engine_->beginTransaction();
    } catch (const DbError& error) {
        if (!error.workLost()) {
            inWork_ = false;
            throw;
        }
        close();  // begun again on the next connection
    }
}

void Connection::commitWithNextStatement() {
    if (inWork_) commitWithNext_ = true;
}

void Connection::endWork() noexcept {
    inWork_ = false;
    commitWithNext_ = false;
    work_.clear();
}

void Connection::commitWork() {
    if (!inWork_) return;  // committed with its last statement
    struct End {
        Connection& c;
        ~End() { c.endWork(); }
    } end{*this};
    for (int attempt = 1;; ++attempt) {
        try {
            sendInWork([&] { engine().commit(); });
            return;
        } catch (const DbError& error) {
            // The commit may or may not have reached the server; the unit done
            // again on a new connection gives the same end state.
            if (!error.workLost() || attempt == kWorkAttempts) throw;
        }
    }
}

void Connection::rollbackWork() noexcept {
    if (inWork_ && engine_ && engine_->isOpen()) engine_->rollback();
    endWork();
}

void Connection::close() noexcept {
    // A copy: a query may detach itself while it is told.
    const std::vector<Query*> queries = queries_;
    for (Query* q : queries) q->connectionClosing();
    if (engine_) engine_->close();
    engine_.reset();
}

bool Connection::connected() const {
    return engine_ && engine_->isOpen();
}

Engine& Connection::engine() {
    open();
    return *engine_;
}

void Connection::attach(Query* q) {
    queries_.push_back(q);
}

void Connection::detach(Query* q) {
    queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end());
}

}  // namespace data
