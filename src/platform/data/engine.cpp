#include "platform/data/engine.h"

#include "platform/data/catalogue.h"
#include "platform/data/dberror.h"
#include "platform/data/sqlite/sqliteengine.h"
#include "platform/files.h"
#include "platform/text.h"

namespace data {

EngineFactory defaultEngineFactory() {
    return [](const ConnectionString& cs) -> std::unique_ptr<Engine> {
        const std::string dataSource = cs.value("Data Source").value_or("");
        if (std::optional<std::string> name = sqlitePathOf(dataSource)) {
            std::string path =
                !name->empty() && name->front() != '/' ? platform::executableDir() + *name : *name;
            return std::make_unique<SqliteEngine>(*name, std::move(path));
        }
        // Server engines are not part of this build: report what a client
        // that cannot reach the server reports.
        throw DbError(catalogue::serverNotFound(), "",
                      "no engine for Data Source '" + text::toUtf8(dataSource) + "'");
    };
}

}  // namespace data
