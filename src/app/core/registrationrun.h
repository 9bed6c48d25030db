#pragma once
// The registration run: gives the run a new import number, registers every
// line of the DXF list file in the parts database, loads the rows of that
// import into the result query and applies the two exit rules. Free of
// widgets: the window hands in its queries, its two hidden lists and the
// few things only it can do.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace data {
class Query;
}

namespace app {

// The file the export step leaves beside the executable.
inline constexpr char kListFileName[] = "DxfFiles.TXT";

// What the run needs of the main window.
struct RunWindow {
    // Whether the auto-exit check box is ticked.
    std::function<bool()> autoExitTicked;
    // Asks the window to close; takes effect after the run. May throw (the
    // option file could not be stored): the run then ends there.
    std::function<void()> requestClose;
    // The command-line arguments after the program's own name.
    std::vector<std::string> arguments;
};

// The local date now as "YYYYMMDD".
std::string LocalDateText();

class RegistrationRun {
  public:
    using DateSource = std::function<std::string()>;

    // `tempAQ` and `temp2AQ` lend their connection to the number allocation and
    // the purge calls, `temp2AQ` runs the inserts and `listAQ` receives the
    // result rows. `cb` and `cb2` are the window's lists of distinct lines and
    // of the fields of one line. All are borrowed and must outlive the run.
    RegistrationRun(data::Query& tempAQ, data::Query& temp2AQ, data::Query& listAQ,
                    std::vector<std::string>& cb, std::vector<std::string>& cb2, RunWindow window,
                    DateSource today = LocalDateText);

    // Performs the run. A missing list file is reported through the error
    // dialog and ends the run without touching the database. Failures of the
    // number allocation, of reading the list file, of a purge call, of the
    // search of exit rule 2 on an unopened result and of a close request are
    // not caught: they end the run and reach the caller.
    void BitBtn2Click();

    // Registers every line of the list file that has at least five fields
    // under `importNo`: the purge call for its file path, then one insert
    // through the statement runner (a failed insert has been reported there
    // and the next line follows), the two in one unit of work that is undone
    // when the insert fails. Does nothing when the list file is missing.
    void ImportDxfList(const std::string& importNo);

    // The import number of the last run that got one; empty before.
    const std::string& importNo() const { return importNo_; }

  private:
    data::Query& tempAQ_;
    data::Query& temp2AQ_;
    data::Query& listAQ_;
    std::vector<std::string>& cb_;
    std::vector<std::string>& cb2_;
    RunWindow window_;
    DateSource today_;
    std::string importNo_;
};

// The font colour of a result row, as red, green and blue.
struct RgbColour {
    int red;
    int green;
    int blue;
    bool operator==(const RgbColour& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

// The colour rule of the result grid, given the row's `Success` as text (a
// NULL reads as empty text): green RGB(0,128,0) for exactly "1", red
// RGB(255,0,0) for anything else.
RgbColour RowFontColour(std::string_view successText);

}  // namespace app
