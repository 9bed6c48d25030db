#pragma once
// The settings tool for administrators: writes the program's server settings
// file, shows it decoded, and tries the connection it describes.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace settingstool {

// The tool's exit codes.
enum ExitCode : int {
    kDone = 0,            // written, shown, or the connection test passed
    kCheckFailed = 1,     // the connection or one of its statements failed
    kBadArguments = 2,    // unknown command or option, a value that cannot be stored
    kWriteFailed = 3,     // the settings file could not be written
    kObjectsMissing = 4,  // connected, but a table, view or procedure is missing
};

// The text of --help.
std::string helpText();

// Runs the tool on its arguments (without the program name), in the locale's
// encoding (UTF-8). "--dir FOLDER" makes the tool act for the program in that
// folder: its settings file, and a relative embedded database path, are taken
// from there instead of the tool's own folder. Reports go to `out`, failures
// to `err`. "--password -" reads the password's line from `in`; "--password"
// last, with no value, asks for it on the terminal `terminal` without echo
// (the prompt on `err`), and is refused when that is no terminal. Returns an
// ExitCode; never throws for bad input.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in, int terminal);

// As above, with the process's standard input as `in` and `terminal`.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace settingstool
