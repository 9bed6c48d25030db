#include "app/core/registrationrun.h"

#include <ctime>

#include "app/core/listfile.h"
#include "data/query.h"
#include "db/procedurecalls.h"
#include "db/statementrunner.h"
#include "errors/errorgateway.h"
#include "platform/files.h"
#include "text/text.h"

namespace app {

namespace {

constexpr char kInsertFormat[] =
    "insert into TbPartPdfs (ImportNo, ComponentNo,ComponentVer,Station,FilePath,Success, "
    "Type) values (%s,%s,%s,%s,%s,%s,'dxf')";
constexpr char kResultStatement[] = "select * from vwPartPdfs where ImportNo=";
constexpr char kNumberName[] = "ExportDxfs";
constexpr int kNumberWidth = 3;
constexpr char kDelimiter = '*';
constexpr int kFieldsNeeded = 5;

bool listFileExists() {
    return platform::fileExists(platform::executableDir() + kListFileName);
}

}  // namespace

std::string LocalDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y%m%d", &local);
    return buffer;
}

RegistrationRun::RegistrationRun(data::Query& tempAQ, data::Query& temp2AQ, data::Query& listAQ,
                                 std::vector<std::string>& cb, std::vector<std::string>& cb2,
                                 RunWindow window, DateSource today)
    : tempAQ_(tempAQ),
      temp2AQ_(temp2AQ),
      listAQ_(listAQ),
      cb_(cb),
      cb2_(cb2),
      window_(std::move(window)),
      today_(std::move(today)) {}

void RegistrationRun::BitBtn2Click() {
    if (!listFileExists()) {
        errors::ShowErrMsg(text::cp("没有找到数据文件"));
        return;
    }
    const std::string date = today_();
    const std::string number = db::GetMaxNo(kNumberName, tempAQ_.connection(), kNumberWidth);
    importNo_ = "DN" + date + number;
    ImportDxfList(importNo_);
    db::OpenQuery(listAQ_, kResultStatement + text::quoted(importNo_));

    // Rule 1 whatever the outcome; rule 2 after it even when rule 1 asked to
    // close, unless that request failed.
    if (window_.autoExitTicked()) window_.requestClose();
    const auto& args = window_.arguments;
    if (!args.empty() && args.front() == "auto") {
        // Makes the first failed row current; throws on an unopened result.
        if (!listAQ_.locate("Success", "0")) window_.requestClose();
    }
}

void RegistrationRun::ImportDxfList(const std::string& importNo) {
    if (!listFileExists()) return;
    LoadFileToList(kListFileName, cb_);
    const std::string quotedImportNo = text::quoted(importNo);
    std::string purgeMessage;
    for (const std::string& line : cb_) {
        if (SplitStr(line, kDelimiter, cb2_) < kFieldsNeeded) continue;
        // The purge and the insert of one line take effect together: an insert
        // that fails leaves the file's earlier registration in place, and a
        // connection lost in between never leaves the file registered nowhere.
        data::WorkUnit unit(temp2AQ_.connection());
        db::DelPdfFiles(temp2AQ_.connection(), cb2_[4], purgeMessage);
        unit.commitWithNextStatement();  // the insert carries the commit
        const std::int32_t inserted = db::ExecQuery(
            temp2AQ_, text::format(kInsertFormat, {quotedImportNo, text::quoted(cb2_[1]),
                                                   text::quoted(cb2_[2]), text::quoted(cb2_[3]),
                                                   text::quoted(cb2_[4]), text::quoted(cb2_[0])}));
        if (inserted != -1) unit.commit();
    }
}

RgbColour RowFontColour(std::string_view successText) {
    return successText == "1" ? RgbColour{0, 128, 0} : RgbColour{255, 0, 0};
}

}  // namespace app
