/*
 * Wraps two parts-database procedures: each builds a StoredProc, adds typed parameters whose order
 * must match the procedure's positions, executes it and reads outputs back by index through
 * outputText or outputInteger, which turn a NULL output into ConversionError.
 */
#include "db/procedurecalls.h"

#include <charconv>

#include "data/query.h"
#include "data/storedproc.h"
#include "db/conversionerror.h"
#include "db/statementrunner.h"

namespace db {
namespace {

data::Parameter varChar(std::string name, data::ParamDirection direction, int size,
                        std::string value) {
    data::Parameter p;
    p.name = std::move(name);
    p.type = data::ParamType::VarChar;
    p.direction = direction;
    p.size = size;
    p.text = std::move(value);
    return p;
}

data::Parameter integer(std::string name, data::ParamDirection direction, int size,
                        std::int32_t value) {
    data::Parameter p;
    p.name = std::move(name);
    p.type = data::ParamType::Integer;
    p.direction = direction;
    p.size = size;
    p.number = value;
    return p;
}

// An output as text: its text, or the decimal text of a number.
std::string outputText(const data::Parameter& p) {
    // Text wins when both are set; a number alone, say 7, gives "7".
    if (p.text) return *p.text;
    if (p.number) return std::to_string(*p.number);
    throw ConversionError("Output parameter '" + p.name + "' is NULL and cannot be read as text");
}

// An output as a 32-bit integer: its number, or its text when that is one.
std::int32_t outputInteger(const data::Parameter& p) {
    if (p.number) return *p.number;
    if (!p.text) {
        throw ConversionError("Output parameter '" + p.name +
                              "' is NULL and cannot be read as an integer");
    }
    std::int32_t value = 0;
    const std::string& s = *p.text;
    // The whole text must be a decimal 32-bit integer: "42" passes, while " 42", "+42", "4x" and
    // "9999999999" (out of range) all throw.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        throw ConversionError("Output parameter '" + p.name + "' ('" + s + "') is not an integer");
    }
    return value;
}

}  // namespace

std::string GetMaxNo(const std::string& tableName, data::Connection& connection, int width) {
    data::StoredProc proc(connection, "GetTiMaxNo;1");
    proc.addParameter(varChar("TableName", data::ParamDirection::Input, 30, tableName));
    proc.addParameter(varChar("curNum", data::ParamDirection::Output, 10, ""));
    proc.execute();
    // Index 1 is curNum, the second parameter added. Example: width 6 turns "42" into "000042"; a
    // width of 0 or less leaves the number as it came.
    std::string number = outputText(proc.parameter(1));
    if (width > 0 && number.size() < static_cast<std::size_t>(width)) {
        number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    }
    return number;
}

int DelPdfFiles(data::Connection& connection, const std::string& filePath, std::string& outMsg) {
    outMsg.clear();
    data::StoredProc proc(connection, "SP_DelPdfFiles;1");
    {
        // Only to bring back a lost connection; the rows are not looked at.
        data::Query probe(connection);
        OpenQuery(probe, "select 1");
    }
    // The same filePath fills No, Ver and File; OutFlag is sent with 1 before the call.
    proc.addParameter(varChar("No", data::ParamDirection::Input, 50, filePath));
    proc.addParameter(varChar("Ver", data::ParamDirection::Input, 50, filePath));
    proc.addParameter(varChar("File", data::ParamDirection::Input, 50, filePath));
    proc.addParameter(integer("OutFlag", data::ParamDirection::Output, 10, 1));
    proc.addParameter(varChar("OutMsg", data::ParamDirection::Output, 200, ""));
    proc.execute();
    // Positions 3 and 4 are OutFlag and OutMsg in the order added; if either conversion throws,
    // outMsg stays as cleared at the start.
    const int flag = outputInteger(proc.parameter(3));
    outMsg = outputText(proc.parameter(4));
    return flag;
}

}  // namespace db
