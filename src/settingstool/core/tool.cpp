/*
 * The settings tool's command line runs through here. parse turns the arguments into Options and
 * checks them. run fetches a password from standard input or the terminal when asked, points the
 * executable folder at --dir, writes and then shows the settings file, and for "test" checks a
 * connection string composed from the file as read back. Each BadArgument and WriteFailed thrown
 * on the way becomes a message on err and an exit code. Writing must finish before showing,
 * because showing and testing read the file rather than the update.
 */
#include "settingstool/core/tool.h"

#include <unistd.h>

#include <iostream>
#include <optional>

#include "platform/files.h"
#include "settings/settings.h"
#include "settingstool/core/connectioncheck.h"
#include "settingstool/core/passwordinput.h"
#include "settingstool/core/serversettingsfile.h"
#include "settingstool/core/storedvalue.h"

namespace settingstool {
namespace {

constexpr char kProgram[] = "ExportDxfSettings";

// Where the password comes from when it is not on the command line.
enum class PasswordFrom { Arguments, StandardInput, Terminal };

// command stays empty until "write", "show" or "test" is seen. passwordFrom tells run whether
// update.password is only a placeholder still to be filled.
struct Options {
    bool help = false;
    std::string command;
    std::optional<std::string> dir;
    SettingsUpdate update;  // code page 936
    PasswordFrom passwordFrom = PasswordFrom::Arguments;
};

// A timeout as written: empty (back to the program's default) or whole
// seconds from 1 to 999999, without leading zeros.
bool isTimeout(const std::string& s) {
    // timeoutSeconds returns the normalised seconds or empty, so only text already in that form
    // passes: "30" passes, "030" becomes "30" and fails, and "0" becomes empty and fails. The
    // empty string itself passes and means back to the default.
    return s.empty() || settings::timeoutSeconds(s) == s;
}

// "0" (no port) or a TCP port number, written plainly.
bool isPort(const std::string& s) {
    // Allowing at most five digits keeps std::stoi within int range.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // A leading zero is refused except for "0" itself: "08080" fails here, while "65536" passes
    // these tests and fails on the bound.
    if (s.size() > 1 && s.front() == '0') return false;
    return std::stoi(s) <= 65535;
}

std::optional<std::string>* settingFor(SettingsUpdate& update, const std::string& option) {
    if (option == "--server") return &update.server;
    if (option == "--user") return &update.user;
    if (option == "--password") return &update.password;
    if (option == "--database") return &update.database;
    if (option == "--port") return &update.port;
    if (option == "--connect-timeout") return &update.connectTimeout;
    if (option == "--command-timeout") return &update.commandTimeout;
    // --dir also comes back null; parse tells it apart from an unknown option by its name.
    return nullptr;
}

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Returns at once, so later arguments are not checked: "--help --bogus" shows help, but
        // "--bogus --help" throws first.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return o;
        }
        // An argument without "--" is the command, and only one is accepted; "-h" was already
        // handled above.
        if (arg.rfind("--", 0) != 0) {
            if (!o.command.empty()) throw BadArgument("unexpected argument '" + arg + "'");
            if (arg != "write" && arg != "show" && arg != "test")
                throw BadArgument("unknown command '" + arg + "'");
            o.command = arg;
            continue;
        }
        // "--name value" or "--name=value"
        const std::size_t eq = arg.find('=');
        // The value is split off at the first '=', so it may itself hold '='; "--password=" sets
        // an empty password.
        const std::string name = arg.substr(0, eq);
        std::optional<std::string>* target = settingFor(o.update, name);
        if (!target && name != "--dir") throw BadArgument("unknown option '" + name + "'");
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value even when it starts with "--", so "--user
            // --port" sets the user to "--port".
            value = args[++i];
        } else if (name == "--password") {
            // Last, without a value: asked for on the terminal.
            if (*target) throw BadArgument(name + " given twice");
            *target = std::string();
            o.passwordFrom = PasswordFrom::Terminal;
            continue;
        } else {
            throw BadArgument(name + " needs a value");
        }
        if (name == "--dir") {
            if (o.dir) throw BadArgument("--dir given twice");
            o.dir = value;
            continue;
        }
        if (*target) throw BadArgument(name + " given twice");
        // Both "--password -" and "--password=-" select reading from standard input.
        if (name == "--password" && value == "-") {
            *target = std::string();
            o.passwordFrom = PasswordFrom::StandardInput;
            continue;
        }
        *target = argumentToCp936(value, name);
    }
    if (o.command.empty()) throw BadArgument("no command given");
    const SettingsUpdate& u = o.update;
    const bool anySetting = u.server || u.user || u.password || u.database || u.port ||
                            u.connectTimeout || u.commandTimeout;
    // Values go with write only, while --dir is allowed with any command.
    if (o.command != "write" && anySetting)
        throw BadArgument("values are given to the write command only");
    if (o.command == "write" && !anySetting) throw BadArgument("write needs at least one value");
    // Only the server must not be empty; an empty user, password or database is written as given.
    if (u.server && u.server->empty())
        throw BadArgument("--server is empty; the program would have no server to connect to");
    if (u.port && !isPort(*u.port))
        throw BadArgument("--port must be 0 (no port) or a port number from 1 to 65535");
    // The checks run on the code page 936 text, in which digits are the same single bytes as in
    // UTF-8.
    for (const auto& [option, value] : {std::pair{"--connect-timeout", &u.connectTimeout},
                                        std::pair{"--command-timeout", &u.commandTimeout}}) {
        if (*value && !isTimeout(**value))
            throw BadArgument(std::string(option) +
                              " must be whole seconds from 1 to 999999, or empty for the "
                              "program's default");
    }
    return o;
}

}  // namespace

std::string helpText() {
    return std::string("Usage: ") + kProgram + " [--dir FOLDER] COMMAND [VALUES]\n" +
           R"(
Writes, shows and tests the server settings of ExportDxf (ServerCfg.ini in the
program's folder).

Commands:
  write   write the values given (the others keep what the file holds; the
          file is created when missing), then show the settings
  show    show the settings decoded, the password masked, and the connection
          string the program composes from them
  test    show the settings, connect with them, run "select 1" and check that
          the table TbPartPdfs, the view vwPartPdfs and the procedures
          GetTiMaxNo and SP_DelPdfFiles exist

Values (write):
  --server HOST     the server: HOST, HOST\INSTANCE, odbc:DSN (an ODBC data
                    source by name) or sqlite:PATH (the embedded database)
  --user NAME       the login
  --password TEXT   the password; "--password -" reads it from the first
                    line of standard input, and "--password" last, with no
                    value, asks for it on the terminal without echo, so that
                    it shows neither in the process list nor in the history
  --database NAME   the database
  --port NUMBER     the server's TCP port; 0 for none (an instance or a data
                    source name decides)
  --connect-timeout SECONDS
                    how long a login may take (ConnectTimeout; 15 when not
                    set); empty for the default
  --command-timeout SECONDS
                    how long one statement may take (CommandTimeout; 30 when
                    not set); empty for the default
  Each value may also be given as --name=VALUE. Values are stored scrambled
  (the server and the timeouts plain) in code page 936. A value the driver
  cannot be given intact is warned of (and refused by the program).

Options:
  --dir FOLDER      act for the program in FOLDER instead of this tool's own
                    folder: its ServerCfg.ini, and a relative sqlite: path
  --help, -h        show this text

Exit codes:
  0  done; the test passed
  1  the connection or one of its statements failed (the program's message
     and the database's own code and text are printed)
  2  bad arguments, or a value the settings file cannot hold
  3  the settings file could not be written
  4  connected, but a table, view or procedure is missing (each is named)
)";
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Standard input serves both as the stream for "--password -" and as the terminal to prompt
    // on.
    return run(args, out, err, std::cin, STDIN_FILENO);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in, int terminal) {
    try {
        Options options = parse(args);
        if (options.passwordFrom == PasswordFrom::StandardInput) {
            options.update.password = argumentToCp936(readPasswordLine(in), "--password");
        } else if (options.passwordFrom == PasswordFrom::Terminal) {
            // The prompt goes to err, so out holds only the report.
            options.update.password =
                argumentToCp936(askWithoutEcho(terminal, "Password: ", err), "--password");
        }
        if (options.help) {
            out << helpText();
            return kDone;
        }
        if (options.dir) {
            if (!platform::directoryExists(*options.dir))
                throw BadArgument("no folder '" + *options.dir + "'");
            // The program of that folder reads its files from there.
            platform::setExecutableDirForTesting(*options.dir);
        }
        const std::string path = platform::executableDir() + settings::kServerSettingsFileName;
        if (options.command == "write") writeServerSettings(path, options.update);
        // Showing after writing reads the file back, so the printed values are what the program
        // itself will read.
        showServerSettings(path, out);
        if (options.command != "test") return kDone;
        // The connection string is composed from the file again rather than from the update, so
        // the test uses exactly what the program would.
        const std::string connectionString =
            settings::ComposeConnectionString(settings::ReadServerSettings(path));
        switch (checkConnection(connectionString, out, err)) {
            case CheckResult::Passed:
                out << "The connection works.\n";
                return kDone;
            case CheckResult::ObjectsMissing:
                return kObjectsMissing;
            case CheckResult::Failed:
                break;
        }
        // Reached only for CheckResult::Failed, which exits with kCheckFailed.
        return kCheckFailed;
    } catch (const BadArgument& e) {
        err << kProgram << ": " << e.what() << "\nTry '" << kProgram << " --help'.\n";
        // This catches a BadArgument from any step, including storedForm during write and reading
        // the password, and adds a pointer to --help.
        return kBadArguments;
    } catch (const settings::WriteFailed& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kWriteFailed;
    }
}

}  // namespace settingstool
