/*
 * Chooses the engine from the Data Source value. A value sqlitePathOf accepts gives a SqliteEngine
 * on a file; any other value gives an ODBC engine built from the whole connection string.
 */
#include "platform/data/engine.h"

#include "platform/data/odbc/odbcengine.h"
#include "platform/data/sqlite/sqliteengine.h"
#include "platform/files.h"
#include "platform/text.h"

namespace data {

EngineFactory defaultEngineFactory() {
    return [](const ConnectionString& cs) -> std::unique_ptr<Engine> {
        const std::string dataSource = cs.value("Data Source").value_or("");
        if (std::optional<std::string> name = sqlitePathOf(dataSource)) {
            // The name is program text; the file is found by its file-system name.
            std::string path = platform::pathFromText(*name);
            // A relative file name is resolved against the executable's folder, not the working
            // directory; executableDir already ends with a slash.
            if (!path.empty() && path.front() != '/') path = platform::executableDir() + path;
            return std::make_unique<SqliteEngine>(*name, std::move(path));
        }
        return std::make_unique<odbc::OdbcEngine>(odbc::odbcTargetOf(cs));
    };
}

}  // namespace data
