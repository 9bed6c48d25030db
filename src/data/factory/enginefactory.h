#pragma once
// The one place that knows every engine: it reads the connection string's
// Data Source (see data/datasource.h) and makes the engine it names.
// Only this library and the programs built on it link both engines.
#include "data/engine.h"

namespace data::factory {

// Chooses by Data Source: "sqlite:PATH" (relative to the executable's folder,
// ",PORT" ignored) -> the embedded SQLite engine; "odbc:DSN" -> that ODBC data
// source; anything else -> SQL Server through ODBC. The engine is not yet
// opened. Never throws; a string no engine can take fails when opened.
EngineFactory defaultEngineFactory();

}  // namespace data::factory
