#include "settingstool/core/connectioncheck.h"

#include <algorithm>
#include <vector>

#include "data/connection.h"
#include "data/dberror.h"
#include "data/odbc/odbcengine.h"
#include "data/query.h"
#include "db/translatedberror.h"
#include "settingstool/core/detail/labelled.h"
#include "text/text.h"

namespace settingstool {
namespace {

const char* const kRelations[] = {"TbPartPdfs", "vwPartPdfs"};
const char* const kProcedures[] = {"GetTiMaxNo", "SP_DelPdfFiles"};

// The message the program would show for `e`, as printable text.
void printFailure(const data::DbError& e, std::ostream& err) {
    std::string shown;
    db::TranslateDbError(e.message(), shown);
    std::string utf8 = text::toUtf8(shown);
    std::replace(utf8.begin(), utf8.end(), '\r', '\n');
    err << utf8 << "\n";
    // What the engine said, its code in front unless its text already starts with it.
    std::string said = e.engineText();
    if (said.rfind(e.engineCode(), 0) != 0) said = e.engineCode() + " " + said;
    if (!e.engineCode().empty() || !e.engineText().empty()) err << "engine: " << said << "\n";
}

// Whether the error says that a table, view or procedure does not exist: the
// same test by which the program explains it as such.
bool isMissingObject(const data::DbError& e) {
    const std::string& m = e.message();
    return m.find(text::cp("对象名")) != std::string::npos &&
           m.find(text::cp("无效")) != std::string::npos;
}

// The catalogue query that lists which of the procedures exist, chosen as the
// engine chooses how to call them; empty for a system not known here.
std::string procedureCatalogueQuery(const std::string& dbms) {
    switch (data::odbc::dialectOf(dbms)) {
        case data::odbc::Dialect::SqlServer:
            return "select name from sys.objects where type = 'P' "
                   "and name in ('GetTiMaxNo', 'SP_DelPdfFiles')";
        case data::odbc::Dialect::PostgreSql:
            // Unquoted names are folded to lower case when created; only those
            // on the search path are found by an unqualified call.
            return "select proname from pg_catalog.pg_proc "
                   "where lower(proname) in ('gettimaxno', 'sp_delpdffiles') "
                   "and pg_catalog.pg_function_is_visible(oid)";
        case data::odbc::Dialect::Other:
            break;
    }
    return {};
}

}  // namespace

CheckResult checkConnection(const std::string& connectionString, std::ostream& out,
                            std::ostream& err, data::EngineFactory factory) {
    data::Connection connection(std::move(factory));
    std::vector<std::string> missing;
    try {
        connection.setConnectionString(connectionString);
        data::Engine& engine = connection.engine();
        const std::string dbms = engine.dbmsName();
        detail::labelled(out, "Connected") << dbms << "\n";
        data::Query query(connection);
        query.setSql("select 1");
        query.open();
        detail::labelled(out, "select 1") << "ok\n";
        for (const char* relation : kRelations) {
            query.setSql(std::string("select * from ") + relation + " where 1=0");
            try {
                query.open();
                detail::labelled(out, relation) << "present\n";
            } catch (const data::DbError& e) {
                if (!isMissingObject(e)) throw;
                detail::labelled(out, relation) << "missing\n";
                printFailure(e, err);
                missing.push_back(relation);
            }
        }
        if (dbms == "SQLite") {
            detail::labelled(out, "Procedures") << "carried by the embedded engine\n";
        } else if (const std::string sql = procedureCatalogueQuery(dbms); sql.empty()) {
            detail::labelled(out, "Procedures") << "not checked on " << dbms << "\n";
        } else {
            query.setSql(sql);
            query.open();
            for (const char* procedure : kProcedures) {
                bool found = false;
                for (int row = 1; row <= query.recordCount() && !found; ++row)
                    found = text::equalsNoCase(query.fieldText(row, 0), procedure);
                detail::labelled(out, procedure) << (found ? "present\n" : "missing\n");
                if (!found) missing.push_back(procedure);
            }
        }
    } catch (const data::DbError& e) {
        printFailure(e, err);
        return CheckResult::Failed;
    }
    if (missing.empty()) return CheckResult::Passed;
    for (const std::string& name : missing) err << "missing: " << name << "\n";
    return CheckResult::ObjectsMissing;
}

}  // namespace settingstool
