#pragma once
// Extra logins on the PostgreSQL test server, for tests of logins whose name
// and password are anything a site may choose.
#include <cstdio>
#include <string>

#include "support/pg_server.h"

namespace testing_support {

// Makes (or makes again) the login `name` with `password` (both UTF-8, any
// characters) as a member of the program's login "exportdxf", so it has that
// login's rights on the parts database. True when psql succeeded (its
// messages go to the test's output).
inline bool makePgLogin(const PgServer& server, const std::string& name,
                        const std::string& password) {
    const auto doubled = [](const std::string& s, char quote) {
        std::string out(1, quote);
        for (char c : s) {
            out += c;
            if (c == quote) out += quote;
        }
        return out + quote;
    };
    const std::string role = doubled(name, '"');
    const std::string sql = "drop role if exists " + role + ";\ncreate role " + role +
                            " login password " + doubled(password, '\'') + " in role exportdxf;\n";
    // The statement goes on standard input: no shell quoting can touch it.
    const std::string command =
        "PGPASSWORD=pw PGCLIENTENCODING=UTF8 /usr/lib/postgresql/15/bin/psql -X -q "
        "-v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
        std::to_string(server.port()) + " -U postgres -d parts -f -";
    FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return false;
    std::fwrite(sql.data(), 1, sql.size(), pipe);
    return pclose(pipe) == 0;
}

}  // namespace testing_support
