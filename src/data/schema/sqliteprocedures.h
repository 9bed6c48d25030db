#pragma once
// The parts database's stored procedures on the embedded SQLite database,
// beside their PostgreSQL and SQL Server versions (postgresql.sql,
// sqlserver.sql): GetTiMaxNo and SP_DelPdfFiles. SQLite has no stored
// procedures, so they are C++ over the engine's session; the SQLite engine
// looks them up here by name.
#include <string_view>

#include "data/sqlite/sqlitesession.h"

namespace data::schema {

// The procedure called `name` (without ";1", compared without regard to
// case); nullptr when the parts database has none of that name.
sqlite::SqliteProcedure findSqliteProcedure(std::string_view name);

}  // namespace data::schema
