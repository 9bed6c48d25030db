#include "db/statementrunner.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "db/translatedberror.h"
#include "errors/errorgateway.h"
#include "platform/waitcursor.h"
#include "text/text.h"

namespace db {
namespace {

enum class Kind { Open, Exec };

constexpr int kReconnectAttempts = 3;

bool hasUnpairedApostrophe(const std::string& sql) {
    return std::count(sql.begin(), sql.end(), '\'') % 2 != 0;
}

bool callsForReconnect(const std::string& message, Kind kind) {
    if (message == text::cp("连接失败") || message == text::cp("超时已过期")) return true;
    return kind == Kind::Open && message.find(text::cp("一般性网络错误")) != std::string::npos;
}

std::int32_t runOnce(data::Query& query, const std::string& sql, Kind kind) {
    query.setSql(sql);
    if (kind == Kind::Open) {
        query.open();
        return query.recordCount();
    }
    const std::int64_t affected = query.execute();
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(affected, std::numeric_limits<std::int32_t>::max()));
}

// Closes the shared connection and brings it back: the query is opened again
// (which runs its statement) for rows, the connection alone otherwise.
// Failures leave as they are.
void reestablish(data::Query& query, Kind kind) {
    platform::WaitCursor cursor;
    query.connection().close();
    if (kind == Kind::Open) {
        query.open();
    } else {
        query.connection().open();
    }
}

std::int32_t run(data::Query& query, const std::string& sql, Kind kind, bool isRetry) {
    if (hasUnpairedApostrophe(sql)) {
        errors::ShowErrMsg(text::cp("不能存在单个英文单引号"));
        return -1;
    }
    platform::WaitCursor cursor;
    try {
        return runOnce(query, sql, kind);
    } catch (const std::exception& error) {
        // Any failure with a text is reported here, not only the layer's
        // (running out of memory on a large result is one); a failure without
        // text goes on to the caller.
        const std::string message = error.what();
        if (message.empty()) throw;
        // No message is ever shown under the wait cursor, also not by a
        // retry: the cursor is back to default between the attempts and only
        // shows while the connection is being re-established.
        cursor.release();
        if (!isRetry && callsForReconnect(message, kind)) {
            for (int attempt = 0; attempt < kReconnectAttempts; ++attempt) {
                reestablish(query, kind);
                const std::int32_t result = run(query, sql, kind, true);
                if (result != -1) return result;
            }
        }
        std::string shown;
        TranslateDbError(message, shown);
        errors::ShowErrMsg(shown);
        return -1;
    }
}

}  // namespace

std::int32_t OpenQuery(data::Query& query, const std::string& sql) {
    return run(query, sql, Kind::Open, false);
}

std::int32_t ExecQuery(data::Query& query, const std::string& sql) {
    return run(query, sql, Kind::Exec, false);
}

}  // namespace db
