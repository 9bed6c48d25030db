#pragma once
// The engine for a parts database on a server, through the ODBC driver
// manager: SQL Server through FreeTDS, PostgreSQL through psqlODBC, or any
// data source by name. Text crosses as code page 936 (the client character
// set is GBK), so nothing is converted here. Every connect has a login
// timeout and every statement a query timeout, so no call waits forever.
// The way procedures are called follows the database system the driver
// reports. Each failure is also written to standard error as one line with
// the driver's own codes and texts, for the administrator.
#include <memory>
#include <string>

#include "data/engine.h"
#include "data/odbc/odbcerrors.h"
#include "data/odbc/odbctarget.h"

namespace data::odbc {

namespace detail {
class Handle;  // an ODBC handle (detail/odbchandle.h), kept out of this header with <sql.h>
}

// How a database system wants stored procedures called.
enum class Dialect {
    SqlServer,   // "{call name;1(?,?)}", outputs after the last result
    PostgreSql,  // "CALL name(?,?)", outputs as the one row it returns
    Other,       // "{call name(?,?)}"
};

// The dialect for a DBMS name as SQLGetInfo(SQL_DBMS_NAME) gives it.
Dialect dialectOf(std::string_view dbmsName);

// Where the outputs of a procedure call are read once its results are
// drained.
enum class OutputSource {
    Row,    // the first row the call sent, in the order of the outputs
    Bound,  // the bound parameters' buffers
};

// SQL Server gives outputs only in the bound parameters, after any result
// sets the procedure sends; PostgreSQL's CALL, and a system not known here,
// give them as the row the call returns (`sentRow`), else in the buffers.
OutputSource outputSourceOf(Dialect dialect, bool sentRow);

// The statement text that calls `procedure` ("GetTiMaxNo;1") with `count`
// parameter markers in `dialect`.
std::string procedureCallText(Dialect dialect, std::string_view procedure, std::size_t count);

class OdbcEngine : public Engine {
  public:
    explicit OdbcEngine(OdbcTarget target);
    ~OdbcEngine() override;
    OdbcEngine(const OdbcEngine&) = delete;
    OdbcEngine& operator=(const OdbcEngine&) = delete;

    // Throws DbError with the catalogue text for a refused login, a database
    // that cannot be opened, or a server that cannot be reached in time.
    void open() override;
    void close() noexcept override;
    // False once a failure has shown the connection lost: the connection
    // opens anew on its next use.
    bool isOpen() const override { return dbc_ && !lost_; }
    // False when closed or when the driver has found the connection dead.
    bool alive() override;
    ResultSet query(std::string_view sql) override;
    std::int64_t execute(std::string_view sql) override;
    void callProcedure(std::string_view name, std::vector<Parameter>& params) override;
    std::string dbmsName() const override { return dbmsName_; }
    void beginTransaction() override;
    void commit() override;
    void rollback() noexcept override;
    // On PostgreSQL the statement and the COMMIT go as one text, one round
    // trip; elsewhere one after the other.
    std::int64_t executeAndCommit(std::string_view sql) override;

  private:
    // Throws connectionFailed() without sending anything when the connection
    // is closed or the driver knows it is dead.
    void ensureLive();
    detail::Handle newStatement();
    void runDirect(detail::Handle& stmt, std::string_view sql);
    // `type` and `handle` are ODBC's SQLSMALLINT and SQLHANDLE.
    [[noreturn]] void fail(short type, void* handle, Phase phase);
    void setAutocommit(bool on);
    // Commits what a statement outside a unit of work did, once autocommit is
    // off. Throws DbError.
    void settle();

    OdbcTarget target_;
    std::unique_ptr<detail::Handle> dbc_;  // null when closed
    std::string dbmsName_;
    Dialect dialect_ = Dialect::Other;
    // What the driver is told for each statement so that it gives up within
    // the target's Command Timeout (see drivertimeouts.h).
    int queryTimeoutSeconds_ = 0;
    bool lost_ = false;
    bool manualCommit_ = false;  // the driver's autocommit is off
    bool inUnit_ = false;        // between beginTransaction and commit/rollback
};

}  // namespace data::odbc
