#include "data/catalogue.h"

#include "text/text.h"

namespace data::catalogue {

namespace {

// `before` + name + `after`, the fixed parts written in UTF-8 here; the name
// is already code page 936 and is copied as it is.
std::string around(std::string_view before, std::string_view name, std::string_view after) {
    std::string out = text::cp(before);
    out += name;
    out += text::cp(after);
    return out;
}

}  // namespace

std::string connectionFailed() {
    return text::cp("连接失败");
}

std::string generalNetworkError() {
    return text::cp("[DBNETLIB][ConnectionWrite (send()).]一般性网络错误。请检查网络文档。");
}

std::string timeoutExpired() {
    return text::cp("超时已过期");
}

std::string serverNotFound() {
    return text::cp("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server 不存在或拒绝访问。");
}

std::string loginFailed(std::string_view user) {
    return around("用户 '", user, "' 登录失败。");
}

std::string databaseCannotOpen(std::string_view database) {
    return around("无法打开登录所请求的数据库 \"", database, "\"。登录失败。");
}

std::string invalidObjectName(std::string_view name) {
    return around("对象名 '", name, "' 无效。");
}

std::string stringTruncated() {
    return text::cp("将截断字符串或二进制数据");
}

std::string fieldNotFound(std::string_view field) {
    std::string out = "Field '";
    out += field;
    out += "' not found";
    return out;
}

}  // namespace data::catalogue
