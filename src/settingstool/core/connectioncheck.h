#pragma once
// Tries the connection the program would use and looks for the objects of the
// parts database it needs.
#include <ostream>
#include <string>

#include "data/factory/enginefactory.h"

namespace settingstool {

enum class CheckResult {
    Passed,
    Failed,         // no connection, or a statement failed
    ObjectsMissing  // connected, but a table, view or procedure is missing
};

// Opens a connection with `connectionString` (code page 936), runs
// "select 1", reads the table TbPartPdfs and the view vwPartPdfs without rows,
// and looks the procedures GetTiMaxNo and SP_DelPdfFiles up in the catalogue
// of the database system the engine names (the embedded engine carries them
// itself). Progress goes to `out`; a failure goes to `err` as the program
// would show it (its translated message, lines broken by '\n'), followed by
// the engine's own code and text; each missing object is named. UTF-8.
// Never throws a DbError.
CheckResult checkConnection(const std::string& connectionString, std::ostream& out,
                            std::ostream& err,
                            data::EngineFactory factory = data::factory::defaultEngineFactory());

}  // namespace settingstool
