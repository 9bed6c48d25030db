/*
 * Turns a raw database error text into a message for the user: each rule below tests fragments of
 * the text, a later matching rule overwrites the explanation and code of an earlier one, and when
 * none matched the text passes through unchanged.
 */
#include "db/translatedberror.h"

#include <string_view>

#include "text/text.h"

namespace db {
namespace {

// A plain byte search, unlike replaceFirst; used only to decide whether a rule applies.
bool contains(std::string_view text, std::string_view fragment) {
    return text.find(fragment) != std::string_view::npos;
}

// The first occurrence of `fragment`, looked for character by character so a
// match never starts on the second byte of a double-byte character, replaced
// by `replacement`; the text is unchanged when there is none.
std::string replaceFirst(std::string text, std::string_view fragment,
                         std::string_view replacement) {
    const std::size_t pos = text::find(text, fragment);
    if (pos != std::string::npos) text.replace(pos, fragment.size(), replacement);
    return text;
}

}  // namespace

void TranslateDbError(const std::string& err, std::string& out) {
    out.clear();
    std::string explanation;
    const char* code = nullptr;

    if (contains(err, text::cp("对象名")) && contains(err, text::cp("无效"))) {
        std::string rest = replaceFirst(err, text::cp("对象名"), "");
        rest = replaceFirst(std::move(rest), text::cp("无效"), "");
        explanation = text::cp("表、视图或存储过程不存在：") + rest;
        code = "1";
    }
    if (contains(err, "Field") && contains(err, "not found")) {
        std::string rest = replaceFirst(err, "Field", text::cp("表栏位"));
        rest = replaceFirst(std::move(rest), "not found", text::cp("没有发现"));
        explanation = text::cp("控件：") + rest;
        code = "2";
    }
    if (contains(err, "REFERENCE") && contains(err, "column")) {
        const std::string_view column = "column";
        const std::size_t pos = text::find(err, column);
        // Everything after the first "column" becomes the column part; it is empty if the
        // character-by-character search finds no start.
        const std::string after = pos == std::string::npos ? "" : err.substr(pos + column.size());
        explanation = text::cp("栏位：") + after +
                      text::cp(
                          "不允许修改(具体栏位参照【配置表格】功能中设定的中文定义)，"
                          "因为他是与其它表格数据关联的字段");
        code = "2";
    }
    if (err == text::cp("连接失败") || err == text::cp("超时已过期")) {
        explanation = text::cp(
            "服务器连接不上，或是您的客户端长时间未用，或是您的网络中断过，请重新点击查询再试!");
        code = "3";
    }
    if (err == text::cp("将截断字符串或二进制数据")) {
        explanation = text::cp("当前操作事务的数据表栏位存储宽度不够，请从后台数据库加长栏位宽度!");
        code = "4";
    }
    // Both login rules need the same first fragment; when both match, the later one with code 6 is
    // what remains.
    if (contains(err, text::cp("登录失败")) && contains(err, text::cp("用户"))) {
        explanation =
            text::cp("帐套配置中的帐号或密码错误，导致无法正常登录服务器！请网管修正帐套配置！");
        code = "5";
    }
    if (contains(err, text::cp("登录失败")) &&
        contains(err, text::cp("无法打开登录所请求的数据库"))) {
        explanation =
            text::cp("帐套配置中的数据库名称错误，导致无法正常登录服务器！请网管修正帐套配置！");
        code = "6";
    }
    if (contains(err, "Server") && contains(err, text::cp("不存在或拒绝访问"))) {
        explanation =
            text::cp(
                "帐套配置中的服务器名称配置错误或服务器暂时无法连接，导致无法正常登录服务器！") +
            "\r" + text::cp("请稍后再试，如果仍然不行，请网管修正帐套配置！");
        // Code 5 is shared with the account rule above, so the code alone does not tell these two
        // cases apart.
        code = "5";
    }

    if (code == nullptr) {
        out = err;
        return;
    }
    // The result is the explanation, a carriage return, the code label and code, a carriage
    // return, fifteen dashes, a carriage return, then the original-text label followed by the
    // untouched error text.
    out = explanation + "\r" + text::cp("错误代码：") + code + "\r" + std::string(15, '-') + "\r" +
          text::cp("错误原始信息：") + err;
}

}  // namespace db
