#pragma once
// What a procedure carried out on the embedded engine may do with the
// engine's open connection: run a statement with bound values, and run a
// piece of work as one transaction. The procedures themselves are the parts
// database's, kept with its schema (data/schema/sqliteprocedures.h);
// the engine looks them up by name.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/engine.h"

namespace data::sqlite {

class SqliteSession {
  public:
    struct Outcome {
        std::int64_t changed = 0;      // rows the statement changed
        std::int64_t lastInteger = 0;  // first column of the last row it gave, 0 when none
    };

    // Runs the statement `sql` (code page 936; of several, the first), its
    // ?1, ?2, ... bound to `values` as text (code page 936; nullopt is NULL).
    // Throws DbError.
    virtual Outcome run(std::string_view sql,
                        const std::vector<std::optional<std::string>>& values) = 0;
    // Runs `work` as one transaction under the write lock, committed when
    // `work` returns and undone when it throws; inside a unit of work already
    // begun it is a savepoint of that unit. Throws DbError and what `work`
    // throws.
    virtual void inTransaction(const std::function<void()>& work) = 0;

  protected:
    ~SqliteSession() = default;
};

// A procedure: reads its inputs from `params` by position and fills its
// outputs there. Throws DbError.
using SqliteProcedure = void (*)(SqliteSession& session, std::vector<Parameter>& params);

}  // namespace data::sqlite
