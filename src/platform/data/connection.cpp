/*
 * Connection owns its engine and a plain list of the queries attached to it, kept by attach and
 * detach, which only its friend Query can call. close notifies every query on the list before
 * dropping the engine.
 */
#include "platform/data/connection.h"

#include <algorithm>

#include "platform/data/dberror.h"
#include "platform/data/query.h"

namespace data {

Connection::Connection(EngineFactory factory) : factory_(std::move(factory)) {}

Connection::~Connection() {
    close();
    // After closing, each query still attached has its back pointer to this connection cleared.
    for (Query* q : queries_) q->connection_ = nullptr;
}

void Connection::setConnectionString(std::string text) {
    if (connected()) throw DbError("Cannot perform this operation on an open connection");
    connectionString_ = std::move(text);
}

void Connection::open() {
    if (connected()) return;
    // An engine that exists but is no longer open is dropped before the factory builds a new one
    // from the freshly parsed string.
    engine_.reset();
    std::unique_ptr<Engine> engine = factory_(ConnectionString::parse(connectionString_));
    if (!engine) throw DbError("Provider cannot be found. It may not be properly installed.");
    engine->open();
    engine_ = std::move(engine);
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
