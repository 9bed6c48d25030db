#pragma once
// What a database engine must do for the layer. Each engine is a library of
// its own that knows this interface, never the other way round; the factory
// above them (data/factory) chooses one by the data source, and tests
// plug in engines that fail on command. Every failure is a DbError carrying a
// catalogue text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/connectionstring.h"
#include "data/resultset.h"

namespace data {

enum class ParamType { VarChar, Integer };
enum class ParamDirection { Input, Output, InputOutput };

struct Parameter {
    std::string name;
    ParamType type = ParamType::VarChar;
    ParamDirection direction = ParamDirection::Input;
    int size = 0;  // declared size; longer input values are still sent whole
    // The value: text (code page 936) for VarChar, number for Integer;
    // nullopt is NULL. Outputs are filled by the engine.
    std::optional<std::string> text;
    std::optional<std::int32_t> number;
};

class Engine {
  public:
    virtual ~Engine() = default;
    virtual void open() = 0;            // throws DbError
    virtual void close() noexcept = 0;  // idempotent
    virtual bool isOpen() const = 0;
    // Whether the open connection still answers (false when closed or dead).
    virtual bool alive() = 0;
    // Runs a statement that returns rows. Statement text is code page 936.
    virtual ResultSet query(std::string_view sql) = 0;
    // Runs a statement without rows; returns the rows affected (-1 if unknown).
    virtual std::int64_t execute(std::string_view sql) = 0;
    // Calls a stored procedure (name as given, e.g. "GetTiMaxNo;1"), binding
    // `params` by position and filling their outputs.
    virtual void callProcedure(std::string_view name, std::vector<Parameter>& params) = 0;

    // The database system as the open connection names itself, as its
    // library or driver reports it (e.g. "PostgreSQL").
    virtual std::string dbmsName() const = 0;

    // A unit of work: the statements and calls after beginTransaction() take
    // effect together at commit() and not at all after rollback() or a lost
    // connection. Throws DbError (rollback never throws).
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // Runs a statement without rows as the last step of the unit and commits
    // the unit with it; returns the rows the statement affected. An engine
    // that can sends both in one round trip. When it throws, nothing of the
    // unit took effect unless the error says the work was lost (then whether
    // the commit reached the server is not known). Throws DbError.
    virtual std::int64_t executeAndCommit(std::string_view sql) {
        const std::int64_t affected = execute(sql);
        commit();
        return affected;
    }
};

// Makes the engine for a parsed connection string (not yet opened).
// Throws DbError when the string names no usable engine.
using EngineFactory = std::function<std::unique_ptr<Engine>(const ConnectionString&)>;

// A procedure's name without the number of its group: "GetTiMaxNo;1" ->
// "GetTiMaxNo"; any other name as it is.
std::string_view withoutNumberSuffix(std::string_view procedure);

}  // namespace data
