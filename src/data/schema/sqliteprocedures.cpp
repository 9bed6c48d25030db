#include "data/schema/sqliteprocedures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/dberror.h"
#include "text/text.h"

namespace data::schema {

namespace {

// The procedure's parameter at `index`, or the server's complaint that it is missing.
Parameter& argument(std::vector<Parameter>& params, std::size_t index, std::string_view procedure,
                    std::string_view name) {
    if (index >= params.size()) {
        throw DbError(text::format(text::cp("过程或函数 '%s' 需要参数 '@%s'，但未提供该参数。"),
                                   {procedure, name}));
    }
    return params[index];
}

std::optional<std::string> inputText(const Parameter& p) {
    if (p.type == ParamType::Integer) {
        if (!p.number) return std::nullopt;
        return std::to_string(*p.number);
    }
    return p.text;
}

void setOutput(Parameter& p, std::int64_t value) {
    p.text = std::to_string(value);
    p.number = static_cast<std::int32_t>(value);
}

void setOutput(Parameter& p, std::string value) {
    p.text = std::move(value);
    p.number.reset();
}

// GetTiMaxNo(TableName in, curNum out): the next number for the name, 1 for
// a name never seen; it never starts again, whatever the date.
void getTiMaxNo(sqlite::SqliteSession& session, std::vector<Parameter>& params) {
    const Parameter& tableName = argument(params, 0, "GetTiMaxNo", "TableName");
    Parameter& curNum = argument(params, 1, "GetTiMaxNo", "curNum");
    std::int64_t number = 0;
    session.inTransaction([&] {
        number = session
                     .run(
                         "INSERT INTO TbTiMaxNo (TableName, CurNum) VALUES (?1, 1) "
                         "ON CONFLICT (TableName) DO UPDATE SET CurNum = CurNum + 1 "
                         "RETURNING CurNum",
                         {inputText(tableName).value_or("")})
                     .lastInteger;
    });
    setOutput(curNum, number);
}

// SP_DelPdfFiles(No, Ver, File in; OutFlag, OutMsg out): removes the earlier
// registrations of the file, so that it is registered once. Called inside a
// unit of work, it runs under the write lock that the unit took at its start
// and holds to the commit of the insert after it: another connection
// registering the same file waits, then finds the committed row and removes
// it, so the file keeps one row.
void delPdfFiles(sqlite::SqliteSession& session, std::vector<Parameter>& params) {
    argument(params, 0, "SP_DelPdfFiles", "No");
    argument(params, 1, "SP_DelPdfFiles", "Ver");
    const Parameter& file = argument(params, 2, "SP_DelPdfFiles", "File");
    Parameter& outFlag = argument(params, 3, "SP_DelPdfFiles", "OutFlag");
    Parameter& outMsg = argument(params, 4, "SP_DelPdfFiles", "OutMsg");
    // One statement takes effect on its own: no transaction around it.
    const std::int64_t removed =
        session.run("DELETE FROM TbPartPdfs WHERE FilePath = ?1 COLLATE NOCASE", {inputText(file)})
            .changed;
    setOutput(outFlag, 1);
    setOutput(outMsg, text::format(text::cp("已删除该文件的%d条原有记录"),
                                   {static_cast<long long>(removed)}));
}

struct Entry {
    std::string_view name;
    sqlite::SqliteProcedure procedure;
};

constexpr Entry kProcedures[] = {
    {"GetTiMaxNo", getTiMaxNo},
    {"SP_DelPdfFiles", delPdfFiles},
};

}  // namespace

sqlite::SqliteProcedure findSqliteProcedure(std::string_view name) {
    for (const Entry& e : kProcedures)
        if (text::equalsNoCase(name, e.name)) return e.procedure;
    return nullptr;
}

}  // namespace data::schema
