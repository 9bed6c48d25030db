#include "data/odbc/odbcengine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <vector>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "data/fieldtype.h"
#include "data/odbc/detail/odbchandle.h"
#include "data/odbc/drivertimeouts.h"
#include "text/text.h"

namespace data::odbc {

using detail::Handle;
using detail::succeeded;

namespace {

// The process's one ODBC environment, made on first use.
SQLHENV environment() {
    static Handle env = [] {
        SQLHANDLE raw = nullptr;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &raw)))
            throw DbError("Provider cannot be found. It may not be properly installed.", "",
                          "SQLAllocHandle(SQL_HANDLE_ENV) failed");
        Handle h(SQL_HANDLE_ENV, raw);
        SQLSetEnvAttr(raw, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env.get();
}

SQLCHAR* sqlText(std::string_view text, std::string& holder) {
    holder.assign(text);
    return reinterpret_cast<SQLCHAR*>(holder.data());
}

// Connects `dbc` with the target's string in the form its driver reads back
// intact (see ConnectText).
SQLRETURN driverConnect(SQLHDBC dbc, const OdbcTarget& target) {
    if (target.text == ConnectText::Utf16) {
        const QString wide = text::toQString(target.connectionString);
        std::vector<SQLWCHAR> units(wide.utf16(), wide.utf16() + wide.size());
        units.push_back(0);
        return SQLDriverConnectW(dbc, nullptr, units.data(), SQL_NTS, nullptr, 0, nullptr,
                                 SQL_DRIVER_NOPROMPT);
    }
    std::string utf8 = text::toUtf8(target.connectionString);
    return SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(utf8.data()), SQL_NTS, nullptr,
                            0, nullptr, SQL_DRIVER_NOPROMPT);
}

// The field type of a column as SQLDescribeCol gives it. Some drivers report
// a sized varchar above their own limit (psqlODBC: 255) as long text: with a
// size that SQL Server's varchar could hold, it is a string still.
FieldType fieldTypeOf(SQLSMALLINT sqlType, SQLULEN size) {
    if (sqlType == SQL_LONGVARCHAR && size > 0 && size <= 8000) return FieldType::String;
    switch (sqlType) {
        case SQL_CHAR:
            return FieldType::FixedChar;
        case SQL_VARCHAR:
            return FieldType::String;
        case SQL_LONGVARCHAR:
            return FieldType::Memo;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            return FieldType::WideString;
        case SQL_WLONGVARCHAR:
            return FieldType::WideMemo;
        case SQL_TINYINT:
        case SQL_SMALLINT:
            return FieldType::SmallInt;
        case SQL_INTEGER:
            return FieldType::Integer;
        case SQL_BIGINT:
            return FieldType::LargeInt;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return FieldType::Float;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return FieldType::FMTBcd;
        case SQL_BIT:
            return FieldType::Boolean;
        case SQL_TYPE_DATE:
            return FieldType::Date;
        case SQL_TYPE_TIME:
            return FieldType::Time;
        case SQL_TYPE_TIMESTAMP:
            return FieldType::DateTime;
        case SQL_BINARY:
            return FieldType::Bytes;
        case SQL_VARBINARY:
            return FieldType::VarBytes;
        case SQL_LONGVARBINARY:
            return FieldType::Blob;
        case SQL_GUID:
            return FieldType::Guid;
        default:
            return FieldType::Unknown;
    }
}

enum class Cell { Text, Null, Failed };

// Reads column `c` of the current row as text into `out`. On Failed the
// diagnostics are on the statement handle.
Cell readText(SQLHSTMT stmt, SQLUSMALLINT c, std::string& out) {
    out.clear();
    char buffer[4096];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) return Cell::Text;
        if (!succeeded(rc)) return Cell::Failed;
        if (indicator == SQL_NULL_DATA) return Cell::Null;
        const std::size_t room = sizeof buffer - 1;
        const std::size_t got =
            indicator == SQL_NO_TOTAL || indicator < 0 || static_cast<std::size_t>(indicator) > room
                ? room
                : static_cast<std::size_t>(indicator);
        out.append(buffer, got);
        if (rc == SQL_SUCCESS) return Cell::Text;
    }
}

// One line on standard error for each failure: what the server said, which
// the user sees only as the translated message.
void logFailure(const DbError& error) {
    std::string said = error.engineText();
    for (char& c : said)
        if (c == '\n' || c == '\r') c = ' ';
#ifdef __GLIBC__
    const char* program = program_invocation_short_name;  // the program or the settings tool
#else
    const char* program = "ExportDxf";
#endif
    std::fprintf(stderr, "%s: database error: %s -> %s\n", program, said.c_str(),
                 text::toUtf8(error.message()).c_str());
}

}  // namespace

Dialect dialectOf(std::string_view dbmsName) {
    if (text::lower(dbmsName).find("sql server") != std::string::npos) return Dialect::SqlServer;
    if (text::lower(dbmsName).find("postgres") != std::string::npos) return Dialect::PostgreSql;
    return Dialect::Other;
}

OutputSource outputSourceOf(Dialect dialect, bool sentRow) {
    switch (dialect) {
        case Dialect::SqlServer:
            return OutputSource::Bound;  // a row before the outputs is the procedure's own
        case Dialect::PostgreSql:
        case Dialect::Other:
            break;
    }
    return sentRow ? OutputSource::Row : OutputSource::Bound;
}

std::string procedureCallText(Dialect dialect, std::string_view procedure, std::size_t count) {
    std::string markers;
    for (std::size_t i = 0; i < count; ++i) markers += i ? ",?" : "?";
    switch (dialect) {
        case Dialect::SqlServer:
            return "{call " + std::string(procedure) + "(" + markers + ")}";
        case Dialect::PostgreSql:
            return "CALL " + std::string(withoutNumberSuffix(procedure)) + "(" + markers + ")";
        case Dialect::Other:
            break;
    }
    return "{call " + std::string(withoutNumberSuffix(procedure)) + "(" + markers + ")}";
}

OdbcEngine::OdbcEngine(OdbcTarget target) : target_(std::move(target)) {}

OdbcEngine::~OdbcEngine() {
    OdbcEngine::close();  // not virtually: the object is being destroyed
}

// The header names ODBC's types by what they are, so as not to include <sql.h>.
static_assert(std::is_same_v<SQLSMALLINT, short> && std::is_same_v<SQLHANDLE, void*>);

void OdbcEngine::fail(short type, void* handle, Phase phase) {
    std::vector<Diagnostic> records = detail::diagnostics(type, handle);
    bool dead = false;
    if (phase == Phase::Statement && dbc_) {
        SQLUINTEGER state = SQL_CD_FALSE;
        if (succeeded(SQLGetConnectAttr(dbc_->get(), SQL_ATTR_CONNECTION_DEAD, &state, 0, nullptr)))
            dead = state == SQL_CD_TRUE;
        if (type != SQL_HANDLE_DBC) {
            // A statement's failure may have left its cause on the connection.
            for (Diagnostic& d : detail::diagnostics(SQL_HANDLE_DBC, dbc_->get()))
                records.push_back(std::move(d));
        }
    }
    DbError error = errorFor(records, phase, {target_.user, target_.database}, dead);
    logFailure(error);
    // Closed later, by whoever catches this: the statement handle that
    // failed is still alive here, and freeing the connection first would
    // leave it dangling.
    if (error.workLost()) lost_ = true;
    // Outside a unit, a failed statement takes nothing with it.
    if (dbc_ && manualCommit_ && !inUnit_ && !lost_)
        SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
    throw error;
}

void OdbcEngine::open() {
    if (dbc_) return;
    if (!target_.refusal.empty()) {
        // Sent nowhere: the driver would get another value than the settings hold.
        DbError error(target_.refusal, "", "refused before connecting");
        logFailure(error);
        throw error;
    }
    SQLHANDLE raw = nullptr;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &raw)))
        fail(SQL_HANDLE_ENV, environment(), Phase::Connect);
    Handle dbc(SQL_HANDLE_DBC, raw);
    SQLSetConnectAttr(
        raw, SQL_ATTR_LOGIN_TIMEOUT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(target_.loginTimeoutSeconds)), 0);
    const SQLRETURN rc = driverConnect(raw, target_);
    if (!succeeded(rc)) {
        DbError error = errorFor(detail::diagnostics(SQL_HANDLE_DBC, raw), Phase::Connect,
                                 {target_.user, target_.database});
        logFailure(error);
        throw error;
    }
    char name[256] = {};
    SQLSMALLINT length = 0;
    SQLGetInfo(raw, SQL_DBMS_NAME, name, sizeof name, &length);
    dbmsName_ = name;
    dialect_ = dialectOf(dbmsName_);
    char driver[256] = {};
    SQLGetInfo(raw, SQL_DRIVER_NAME, driver, sizeof driver, &length);
    queryTimeoutSeconds_ = queryTimeoutFor(driver, target_.queryTimeoutSeconds);
    dbc_ = std::make_unique<Handle>(std::move(dbc));
    if (dialect_ == Dialect::PostgreSql) {
        // The program's text is code page 936; the server converts.
        Handle stmt = newStatement();
        runDirect(stmt, "SET client_encoding = 'GBK'");
    }
}

void OdbcEngine::close() noexcept {
    if (!dbc_) return;
    SQLDisconnect(dbc_->get());
    dbc_.reset();
    lost_ = false;
    manualCommit_ = false;
    inUnit_ = false;
}

bool OdbcEngine::alive() {
    if (!dbc_ || lost_) return false;
    SQLUINTEGER state = SQL_CD_FALSE;
    if (!succeeded(SQLGetConnectAttr(dbc_->get(), SQL_ATTR_CONNECTION_DEAD, &state, 0, nullptr)))
        return true;
    return state != SQL_CD_TRUE;
}

void OdbcEngine::ensureLive() {
    if (alive()) return;
    close();
    DbError error(catalogue::connectionFailed(), "08003", "the connection is closed or dead");
    error.setWorkLost();
    throw error;
}

Handle OdbcEngine::newStatement() {
    SQLHANDLE raw = nullptr;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_->get(), &raw)))
        fail(SQL_HANDLE_DBC, dbc_->get(), Phase::Statement);
    SQLSetStmtAttr(raw, SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeoutSeconds_)), 0);
    return Handle(SQL_HANDLE_STMT, raw);
}

void OdbcEngine::runDirect(Handle& stmt, std::string_view sql) {
    std::string holder;
    const SQLRETURN rc =
        SQLExecDirect(stmt.get(), sqlText(sql, holder), static_cast<SQLINTEGER>(sql.size()));
    if (!succeeded(rc) && rc != SQL_NO_DATA) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
}

ResultSet OdbcEngine::query(std::string_view sql) {
    ensureLive();
    Handle stmt = newStatement();
    runDirect(stmt, sql);
    SQLSMALLINT columns = 0;
    // Row counts of statements before the one with rows come first.
    for (;;) {
        if (!succeeded(SQLNumResultCols(stmt.get(), &columns)))
            fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
        if (columns > 0) break;
        const SQLRETURN more = SQLMoreResults(stmt.get());
        if (more == SQL_NO_DATA) return ResultSet();
        if (!succeeded(more)) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
    }
    std::vector<std::string> names;
    std::vector<FieldType> types;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!succeeded(SQLDescribeCol(stmt.get(), c, name, sizeof name, &nameLength, &sqlType,
                                      &size, &digits, &nullable)))
            fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
        names.emplace_back(reinterpret_cast<const char*>(name));
        types.push_back(fieldTypeOf(sqlType, size));
    }
    ResultSet result(std::move(names));
    for (int c = 0; c < columns; ++c) result.setFieldType(c, types[c]);
    std::string cell;
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA) break;
        if (!succeeded(rc)) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            switch (readText(stmt.get(), c, cell)) {
                case Cell::Text:
                    result.appendText(cell);
                    break;
                case Cell::Null:
                    result.appendNull();
                    break;
                case Cell::Failed:
                    fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
            }
        }
    }
    result.shrinkToFit();
    settle();
    return result;
}

std::int64_t OdbcEngine::execute(std::string_view sql) {
    ensureLive();
    Handle stmt = newStatement();
    runDirect(stmt, sql);
    std::int64_t affected = -1;
    for (;;) {
        SQLLEN count = -1;
        if (succeeded(SQLRowCount(stmt.get(), &count)) && count >= 0) affected = count;
        const SQLRETURN more = SQLMoreResults(stmt.get());
        if (more == SQL_NO_DATA) break;
        if (!succeeded(more)) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
    }
    settle();
    return affected;
}

void OdbcEngine::callProcedure(std::string_view name, std::vector<Parameter>& params) {
    ensureLive();
    Handle stmt = newStatement();
    struct Binding {
        std::string buffer;
        SQLINTEGER number = 0;
        SQLLEN indicator = 0;
    };
    std::vector<Binding> bindings(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        Parameter& p = params[i];
        Binding& b = bindings[i];
        const bool output = p.direction != ParamDirection::Input;
        // Outputs go both ways where the server wants INOUT arguments.
        const SQLSMALLINT io =
            !output ? SQL_PARAM_INPUT
            : (p.direction == ParamDirection::Output && dialect_ == Dialect::SqlServer)
                ? SQL_PARAM_OUTPUT
                : SQL_PARAM_INPUT_OUTPUT;
        SQLRETURN rc;
        if (p.type == ParamType::Integer) {
            b.number = p.number.value_or(0);
            b.indicator = p.number ? 0 : SQL_NULL_DATA;
            rc = SQLBindParameter(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), io, SQL_C_SLONG,
                                  SQL_INTEGER, 0, 0, &b.number, 0, &b.indicator);
        } else {
            const std::string value = p.text.value_or("");
            // A value longer than its declared size is sent whole.
            const std::size_t size = std::max<std::size_t>(
                {static_cast<std::size_t>(std::max(p.size, 1)), value.size(), 1});
            b.buffer.assign(size + 1, '\0');
            std::memcpy(b.buffer.data(), value.data(), value.size());
            b.indicator = p.text ? static_cast<SQLLEN>(value.size()) : SQL_NULL_DATA;
            rc = SQLBindParameter(stmt.get(), static_cast<SQLUSMALLINT>(i + 1), io, SQL_C_CHAR,
                                  SQL_VARCHAR, size, 0, b.buffer.data(),
                                  static_cast<SQLLEN>(b.buffer.size()), &b.indicator);
        }
        if (!succeeded(rc)) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
    }
    runDirect(stmt, procedureCallText(dialect_, name, params.size()));

    // Every result is drained first: the bound outputs are filled only once
    // the last has been read. The first row is kept where it may carry the
    // outputs (outputSourceOf); SQL Server's are never in a row.
    const bool rowMayCarry = outputSourceOf(dialect_, true) == OutputSource::Row;
    std::vector<std::optional<std::string>> fromRow;
    bool sentRow = false;
    for (;;) {
        SQLSMALLINT columns = 0;
        if (rowMayCarry && !sentRow && succeeded(SQLNumResultCols(stmt.get(), &columns)) &&
            columns > 0) {
            sentRow = true;
            const SQLRETURN rc = SQLFetch(stmt.get());
            if (!succeeded(rc) && rc != SQL_NO_DATA)
                fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
            std::string cell;
            for (SQLUSMALLINT c = 1; rc != SQL_NO_DATA && c <= columns; ++c) {
                switch (readText(stmt.get(), c, cell)) {
                    case Cell::Text:
                        fromRow.emplace_back(cell);
                        break;
                    case Cell::Null:
                        fromRow.emplace_back(std::nullopt);
                        break;
                    case Cell::Failed:
                        fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
                }
            }
        }
        const SQLRETURN more = SQLMoreResults(stmt.get());
        if (more == SQL_NO_DATA) break;
        if (!succeeded(more)) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
    }
    const bool useRow = outputSourceOf(dialect_, !fromRow.empty()) == OutputSource::Row;
    std::size_t next = 0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        Parameter& p = params[i];
        if (p.direction == ParamDirection::Input) continue;
        const Binding& b = bindings[i];
        std::optional<std::string> value;
        if (useRow) {
            if (next < fromRow.size()) value = fromRow[next++];
        } else if (b.indicator != SQL_NULL_DATA) {
            value = p.type == ParamType::Integer
                        ? std::to_string(b.number)
                        : std::string(b.buffer.c_str(), std::strlen(b.buffer.c_str()));
        }
        p.text = value;
        p.number.reset();
        if (value && p.type == ParamType::Integer) {
            try {
                p.number = std::stoi(*value);
            } catch (const std::exception&) {
                p.number.reset();
            }
        }
    }
    settle();
}

std::int64_t OdbcEngine::executeAndCommit(std::string_view sql) {
    if (dialect_ != Dialect::PostgreSql || !inUnit_) return Engine::executeAndCommit(sql);
    ensureLive();
    Handle stmt = newStatement();
    // On a line of its own, so that a comment at the statement's end cannot
    // take the COMMIT with it. A failed statement skips the COMMIT and leaves
    // the transaction to be rolled back.
    runDirect(stmt, std::string(sql) + "\n;COMMIT");
    SQLLEN count = -1;
    if (!succeeded(SQLRowCount(stmt.get(), &count))) count = -1;
    for (;;) {
        const SQLRETURN more = SQLMoreResults(stmt.get());
        if (more == SQL_NO_DATA) break;
        if (!succeeded(more)) fail(SQL_HANDLE_STMT, stmt.get(), Phase::Statement);
    }
    inUnit_ = false;
    return count;
}

void OdbcEngine::setAutocommit(bool on) {
    const SQLRETURN rc = SQLSetConnectAttr(dbc_->get(), SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                               on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                           0);
    if (!succeeded(rc)) fail(SQL_HANDLE_DBC, dbc_->get(), Phase::Statement);
}

// Switching the driver's autocommit costs a round trip with some drivers
// (FreeTDS sends a transaction-manager request: begin a transaction when it is
// switched off, roll back when on; before TDS 7.2 a BEGIN TRANSACTION
// statement), so once a unit has switched it
// off it stays off, and what runs outside a unit is committed after it.
void OdbcEngine::beginTransaction() {
    ensureLive();
    if (!manualCommit_) {
        setAutocommit(false);
        manualCommit_ = true;
    }
    inUnit_ = true;
}

void OdbcEngine::commit() {
    ensureLive();
    inUnit_ = false;
    if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_COMMIT))) {
        // Whether the server committed is not known: the unit is to be done again.
        try {
            fail(SQL_HANDLE_DBC, dbc_->get(), Phase::Statement);
        } catch (DbError& error) {
            error.setWorkLost();
            lost_ = true;
            throw;
        }
    }
}

void OdbcEngine::rollback() noexcept {
    inUnit_ = false;
    if (dbc_) SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
}

void OdbcEngine::settle() {
    if (!manualCommit_ || inUnit_) return;
    if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_COMMIT)))
        fail(SQL_HANDLE_DBC, dbc_->get(), Phase::Statement);
}

}  // namespace data::odbc
