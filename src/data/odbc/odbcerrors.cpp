/*
 * Turns the diagnostic records of one ODBC failure into a DbError. meaningOf classifies each
 * record on its own, once withoutDriverPrefixes has cleaned its text: it matches native codes,
 * SQLSTATEs and driver texts to a catalogue message and a Rank. errorFor keeps the first record of
 * the highest rank. It then overrides that choice when the driver reports the connection dead or
 * gave no records at all. The engine code comes from the chosen record, while the engine text
 * joins all records in UTF-8.
 */
#include "data/odbc/odbcerrors.h"

#include <algorithm>

#include "data/catalogue.h"
#include "text/text.h"

namespace data::odbc {

namespace {

// How sure a record is about the cause: the most specific record decides.
enum Rank { Passed = 0, Generic = 1, Network = 2, Specific = 3, Login = 4, Database = 5 };

// One record's verdict. rank orders it against the other records, and message is the catalogue
// text, or the record's own text when Passed. workLost marks work that is gone, and timeout lets
// errorFor keep a timeout whose connection then died.
struct Meaning {
    Rank rank = Passed;
    std::string message;
    bool workLost = false;
    bool timeout = false;
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Both sides go through text::lower, so the drivers' English texts match in any case.
bool containsNoCase(std::string_view text, std::string_view part) {
    return contains(text::lower(text), text::lower(part));
}

bool stateIn(std::string_view state, std::initializer_list<std::string_view> states) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// The name between the first pair of `quote`s after `from`, or "".
std::string quotedName(std::string_view text, char quote, std::size_t from = 0) {
    // For example, quotedName("Invalid object name 'dbo.X'.", '\'') finds the first quote and the
    // next one and gives dbo.X; an unclosed quote gives an empty name.
    const std::size_t open = text.find(quote, from);
    if (open == std::string_view::npos) return {};
    const std::size_t close = text.find(quote, open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

// PostgreSQL's "procedure gettimaxno(unknown, unknown) does not exist": the
// name before the parenthesis.
std::string routineName(std::string_view text) {
    // "procedure " is tried before "function ", and the first word found decides. The name runs to
    // the first '(' or space, or to the end when neither follows (find_first_of gives npos, which
    // substr takes as the rest).
    for (std::string_view word : {"procedure ", "function "}) {
        const std::size_t at = text.find(word);
        if (at == std::string_view::npos) continue;
        std::string_view rest = text.substr(at + word.size());
        const std::size_t end = rest.find_first_of("( ");
        return std::string(rest.substr(0, end));
    }
    return {};
}

// Single quotes are tried first, then double quotes, then a routine name; an empty result means
// none of the three matched.
std::string objectName(std::string_view text) {
    std::string name = quotedName(text, '\'');
    if (name.empty()) name = quotedName(text, '"');
    if (name.empty()) name = routineName(text);
    return name;
}

// Database and login causes are tested first because they outrank everything else, then the
// specific states, then timeout and link states whose message depends on the phase. An unmatched
// record passes its cleaned text through at rank Passed.
Meaning meaningOf(const Diagnostic& d, Phase phase, const LoginNames& names) {
    const std::string text = withoutDriverPrefixes(d.text);
    const std::string_view state = d.sqlState;
    const long native = d.nativeError;

    if (native == 4060 || state == "3D000" ||
        contains(text, text::cp("无法打开登录所请求的数据库")) ||
        (contains(text, "database \"") && contains(text, "\" does not exist")) ||
        containsNoCase(text, "Cannot open database"))
        return {Database, catalogue::databaseCannotOpen(names.database)};
    if (native == 18456 || stateIn(state, {"28000", "28P01"}) ||
        containsNoCase(text, "authentication failed") || containsNoCase(text, "Login failed") ||
        contains(text, text::cp("登录失败")))
        return {Login, catalogue::loginFailed(names.user)};

    // These map to the timeout message with workLost set but timeout left false; at rank Specific
    // they are not changed by errorFor's dead-connection rule.
    if (native == 1205 || stateIn(state, {"40001", "40P01"}))
        return {Specific, catalogue::timeoutExpired(), true};
    if (native == 8152 || native == 2628 || state == "22001")
        return {Specific, catalogue::stringTruncated()};
    // The object name taken from the text goes into the message, and it may be empty.
    if (native == 208 || native == 2812 || stateIn(state, {"42P01", "42S02", "42883"}))
        return {Specific, catalogue::invalidObjectName(objectName(text))};

    const bool timeout = stateIn(state, {"HYT00", "HYT01", "57014"});
    const bool linkLost = stateIn(state, {"08S01", "08007", "57P01", "57P02", "57P03"}) ||
                          containsNoCase(text, "server closed the connection") ||
                          containsNoCase(text, "terminating connection");
    const bool cannotConnect = stateIn(state, {"08001", "08004"});
    // While connecting, a timeout, a lost link or a refused connection all read as a server not
    // found. A refused connection ranks only Generic, so a Login or Database record from the same
    // failure wins over it.
    if (phase == Phase::Connect && (timeout || linkLost || cannotConnect))
        return {cannotConnect ? Generic : Network, catalogue::serverNotFound()};
    // Outside connecting, a timeout keeps its work and sets timeout, which errorFor reads if the
    // connection then dies.
    if (timeout) return {Network, catalogue::timeoutExpired(), false, true};
    if (linkLost) return {Network, catalogue::generalNetworkError(), true};
    if (state == "08003") return {Network, catalogue::connectionFailed(), true};
    return {Passed, text};
}

}  // namespace

// Each leading bracketed group is stripped in turn, e.g. "[A][B]text" becomes "text"; a '[' with
// no ']' stops the stripping and is kept.
std::string withoutDriverPrefixes(std::string_view text) {
    while (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) break;
        text.remove_prefix(close + 1);
    }
    // psqlODBC puts the server's severity in front.
    for (std::string_view severity : {"ERROR: ", "FATAL: "}) {
        // A severity word is removed only at the very front, together with any blanks after it.
        if (text.substr(0, severity.size()) == severity) {
            text.remove_prefix(severity.size());
            while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        }
    }
    // ... and its own words on a line of their own behind the server's.
    const std::size_t driverWords = text.find(";\n");
    // Everything from the first ";\n" on is dropped, then trailing line ends, leaving the server's
    // sentence.
    if (driverWords != std::string_view::npos) text = text.substr(0, driverWords);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

DbError errorFor(const std::vector<Diagnostic>& records, Phase phase, const LoginNames& names,
                 bool connectionDead) {
    // Every record goes into the engine text as "SQLSTATE/native text", joined by " | ", whichever
    // record is chosen.
    std::string all;
    for (const Diagnostic& d : records) {
        if (!all.empty()) all += " | ";
        all += d.sqlState + "/" + std::to_string(d.nativeError) + " " + text::toUtf8(d.text);
    }
    Meaning chosen;
    const Diagnostic* chosenRecord = nullptr;
    for (const Diagnostic& d : records) {
        Meaning m = meaningOf(d, phase, names);
        // Only a strictly higher rank replaces the choice, so the first of equal ranks wins. The
        // first record is always taken, so a record is chosen even when all are Passed.
        if (!chosenRecord || m.rank > chosen.rank) {
            chosen = std::move(m);
            chosenRecord = &d;
        }
    }
    // Only causes below Specific are overridden, so a login, database or specific error still
    // stands when the connection died afterwards.
    if (connectionDead && chosen.rank < Specific) {
        // A driver that gave up waiting closes the connection (FreeTDS after
        // an unanswered cancel): still a timeout, and the work gone with it.
        if (chosen.timeout && phase == Phase::Statement)
            chosen.workLost = true;
        else
            chosen = phase == Phase::Connect
                         ? Meaning{Network, catalogue::serverNotFound()}
                         : Meaning{Network, catalogue::generalNetworkError(), true};
    }
    // With no records, a connect failure or a dead connection becomes a network message, with
    // workLost set only outside connecting; otherwise a fixed English text is used.
    if (!chosenRecord) {
        // A failure the driver said nothing about.
        chosen = connectionDead || phase == Phase::Connect
                     ? Meaning{Network,
                               phase == Phase::Connect ? catalogue::serverNotFound()
                                                       : catalogue::generalNetworkError(),
                               phase != Phase::Connect}
                     : Meaning{Passed, "ODBC call failed without a diagnostic"};
    }
    // For example, a chosen record with state 08S01 and native 0 gives "08S01/0". With no record
    // the code is empty.
    const std::string code =
        chosenRecord ? chosenRecord->sqlState + "/" + std::to_string(chosenRecord->nativeError)
                     : std::string();
    DbError error(std::move(chosen.message), code, all);
    if (chosen.workLost) error.setWorkLost();
    return error;
}

}  // namespace data::odbc
