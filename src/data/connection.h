#pragma once
// The one database connection: holds an OLE DB connection string, opens its
// engine on demand, and closes every query on it when it closes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"

namespace data {

class Query;

class Connection {
  public:
    // `factory` makes the engine each time the connection opens
    // (data/factory/enginefactory.h has the program's own).
    explicit Connection(EngineFactory factory);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Code page 936.
    const std::string& connectionString() const { return connectionString_; }
    // Throws DbError while the connection is open (close it first).
    void setConnectionString(std::string text);

    void open();            // no-op when open; throws DbError
    void close() noexcept;  // closes the queries on this connection too
    bool connected() const;

    // The open engine, opening the connection first when needed. Throws DbError.
    Engine& engine();

    // A statement or a procedure call on the engine, opening the connection
    // first when needed. Throws DbError.
    ResultSet query(std::string_view sql);
    std::int64_t execute(std::string_view sql);
    void callProcedure(std::string_view name, std::vector<Parameter>& params);

    // A unit of work (see WorkUnit, which is how it is used): what is sent
    // between begin and commit takes effect together or not at all. What
    // writes is remembered, and a connection opened again during the unit
    // (after the link was lost, or by the statement runner's reconnect)
    // carries it out again before anything else, so the unit goes on as if
    // the connection had never been lost. A failure that undid the unit on
    // the server closes the connection: a statement then fails with
    // connectionFailed() (the runner reconnects and tries again), a procedure
    // call and the commit are tried again on a new connection, three times in
    // all. Units do not nest.
    void beginWork();   // throws DbError
    void commitWork();  // throws DbError; the unit ends either way; no-op once committed
    // The next execute() is the unit's last step: it is sent together with
    // the commit (one round trip on engines that can), and once it succeeds
    // the unit is committed and over. When it fails the unit stays open, as
    // after any failed statement.
    void commitWithNextStatement();
    void rollbackWork() noexcept;
    bool inWork() const { return inWork_; }

  private:
    struct WorkStep {
        std::string sql;                       // a statement, or
        std::optional<std::string> procedure;  // a call with its inputs
        std::vector<Parameter> params;
    };
    void redoWork();
    void endWork() noexcept;
    // Runs `send` on the engine; a failure that undid the unit closes the
    // connection and is returned as connectionFailed() with the engine's codes.
    template <class Send>
    auto sendInWork(Send send) -> decltype(send());

    friend class Query;
    void attach(Query* q);
    void detach(Query* q);

    EngineFactory factory_;
    std::string connectionString_;
    std::unique_ptr<Engine> engine_;
    std::vector<Query*> queries_;
    bool inWork_ = false;
    bool commitWithNext_ = false;
    std::vector<WorkStep> work_;
};

// Begins a unit of work on the connection and rolls it back when it leaves
// scope uncommitted.
class WorkUnit {
  public:
    explicit WorkUnit(Connection& connection) : connection_(connection) { connection_.beginWork(); }
    ~WorkUnit() {
        if (!done_) connection_.rollbackWork();
    }
    WorkUnit(const WorkUnit&) = delete;
    WorkUnit& operator=(const WorkUnit&) = delete;
    void commit() {
        done_ = true;
        connection_.commitWork();
    }
    // See Connection::commitWithNextStatement.
    void commitWithNextStatement() { connection_.commitWithNextStatement(); }

  private:
    Connection& connection_;
    bool done_ = false;
};

}  // namespace data
