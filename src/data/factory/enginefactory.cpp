/*
 * Builds the default engine factory, a lambda that parses each connection string's Data Source and
 * makes a SQLite engine for a file or an ODBC engine for anything else.
 */
#include "data/factory/enginefactory.h"

#include "data/datasource.h"
#include "data/odbc/odbcengine.h"
#include "data/sqlite/sqliteengine.h"
#include "platform/files.h"

namespace data::factory {

EngineFactory defaultEngineFactory() {
    return [](const ConnectionString& cs) -> std::unique_ptr<Engine> {
        // A missing Data Source parses as an empty server name, so it goes to ODBC.
        const DataSource source = DataSource::parse(cs.value("Data Source").value_or(""));
        if (source.kind == DataSource::Kind::SqliteFile) {
            // The name is program text; the file is found by its file-system name.
            std::string path = platform::pathFromText(source.path);
            // A path not starting with '/' gets the executable's folder in front; an empty path
            // stays empty.
            if (!path.empty() && path.front() != '/') path = platform::executableDir() + path;
            // The engine gets both the name as written and the resolved file path.
            return std::make_unique<sqlite::SqliteEngine>(source.path, std::move(path));
        }
        return std::make_unique<odbc::OdbcEngine>(odbc::odbcTargetOf(cs));
    };
}

}  // namespace data::factory
