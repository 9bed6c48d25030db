#include "db/translatedberror.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text.h"

namespace {

// The layout shown for a recognised error, built from UTF-8 pieces.
std::string explained(const std::string& explanationUtf8, const char* code,
                      const std::string& errUtf8) {
    return text::cp(explanationUtf8) + "\r" + text::cp("错误代码：") + code +
           "\r---------------\r" + text::cp("错误原始信息：") + text::cp(errUtf8);
}

const std::string kRule4 =
    "服务器连接不上，或是您的客户端长时间未用，或是您的网络中断过，请重新点击查询再试!";
const std::string kRule3Tail =
    "不允许修改(具体栏位参照【配置表格】功能中设定的中文定义)，因为他是与其它表格数据关联的字段";

}  // namespace

TEST(TranslateDbError, RecognisedAndUnrecognisedTexts) {
    struct Case {
        std::string err;       // UTF-8
        std::string expected;  // code page 936
    };
    const Case cases[] = {
        // Rule 1: the first 对象名 and the first 无效 are removed, the original kept below.
        {"对象名 'TbX' 无效。",
         explained("表、视图或存储过程不存在： 'TbX' 。", "1", "对象名 'TbX' 无效。")},
        {"对象名 'a' 无效, 对象名 'b' 无效",
         explained("表、视图或存储过程不存在： 'a' , 对象名 'b' 无效", "1",
                   "对象名 'a' 无效, 对象名 'b' 无效")},
        // Rule 2: replacements act on the text already changed; case-sensitive.
        {"Field 'Success' not found",
         explained("控件：表栏位 'Success' 没有发现", "2", "Field 'Success' not found")},
        {"field 'Success' not found", text::cp("field 'Success' not found")},
        // Rule 3: the cut starts right behind the first "column", keeping the blank.
        {"The UPDATE conflicted with the REFERENCE constraint, column 'No'. column 'X'",
         explained("栏位： 'No'. column 'X'" + kRule3Tail, "2",
                   "The UPDATE conflicted with the REFERENCE constraint, column 'No'. column 'X'")},
        // Rules 4 and 5 need the whole text.
        {"连接失败", explained(kRule4, "3", "连接失败")},
        {"超时已过期", explained(kRule4, "3", "超时已过期")},
        {"连接失败。", text::cp("连接失败。")},
        {"[DBNETLIB]连接失败", text::cp("[DBNETLIB]连接失败")},
        {"将截断字符串或二进制数据",
         explained("当前操作事务的数据表栏位存储宽度不够，请从后台数据库加长栏位宽度!", "4",
                   "将截断字符串或二进制数据")},
        {"将截断字符串或二进制数据。", text::cp("将截断字符串或二进制数据。")},
        // Rules 6 and 7: when both hold the later one decides.
        {"用户 'sa' 登录失败。",
         explained("帐套配置中的帐号或密码错误，导致无法正常登录服务器！请网管修正帐套配置！", "5",
                   "用户 'sa' 登录失败。")},
        {"无法打开登录所请求的数据库 \"Parts\"。登录失败。",
         explained("帐套配置中的数据库名称错误，导致无法正常登录服务器！请网管修正帐套配置！", "6",
                   "无法打开登录所请求的数据库 \"Parts\"。登录失败。")},
        {"无法打开登录所请求的数据库 \"Parts\"。登录失败。用户 'sa' 登录失败。",
         explained("帐套配置中的数据库名称错误，导致无法正常登录服务器！请网管修正帐套配置！", "6",
                   "无法打开登录所请求的数据库 \"Parts\"。登录失败。用户 'sa' 登录失败。")},
        // Rule 8: its explanation has a line break of its own.
        {"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server 不存在或拒绝访问。",
         explained("帐套配置中的服务器名称配置错误或服务器暂时无法连接，导致无法正常登录服务器！"
                   "\r请稍后再试，如果仍然不行，请网管修正帐套配置！",
                   "5", "[DBNETLIB][ConnectionOpen (Connect()).]SQL Server 不存在或拒绝访问。")},
        // Rule 1 applies, but rule 8 is later and decides.
        {"对象名 Server 无效 不存在或拒绝访问",
         explained("帐套配置中的服务器名称配置错误或服务器暂时无法连接，导致无法正常登录服务器！"
                   "\r请稍后再试，如果仍然不行，请网管修正帐套配置！",
                   "5", "对象名 Server 无效 不存在或拒绝访问")},
        // A rule of two fragments needs both: either one alone leaves the text as it is.
        {"对象名 'TbX'", text::cp("对象名 'TbX'")},
        {"'TbX' 无效", text::cp("'TbX' 无效")},
        {"Field 'Success'", text::cp("Field 'Success'")},
        {"'Success' not found", text::cp("'Success' not found")},
        {"The UPDATE conflicted with the REFERENCE constraint",
         text::cp("The UPDATE conflicted with the REFERENCE constraint")},
        {"The UPDATE conflicted, column 'No'", text::cp("The UPDATE conflicted, column 'No'")},
        {"用户 'sa' 无权访问。", text::cp("用户 'sa' 无权访问。")},
        {"登录失败。", text::cp("登录失败。")},
        {"无法打开登录所请求的数据库 \"Parts\"。",
         text::cp("无法打开登录所请求的数据库 \"Parts\"。")},
        {"文件不存在或拒绝访问", text::cp("文件不存在或拒绝访问")},
        {"[DBNETLIB]SQL Server", text::cp("[DBNETLIB]SQL Server")},
        {"sql server 不存在或拒绝访问。", text::cp("sql server 不存在或拒绝访问。")},
        // No rule: the text byte for byte, also the layer's network text.
        {"[DBNETLIB][ConnectionWrite (send()).]一般性网络错误。请检查网络文档。",
         text::cp("[DBNETLIB][ConnectionWrite (send()).]一般性网络错误。请检查网络文档。")},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out = "left over";
        db::TranslateDbError(text::cp(c.err), out);
        EXPECT_EQ(out, c.expected) << c.err;
    }
}

TEST(TranslateDbError, NoMatchKeepsBytesThatAreNotText) {
    const std::string err("x\r\n\x81\xFF\0y", 7);
    std::string out;
    db::TranslateDbError(err, out);
    EXPECT_EQ(out, err);
}

TEST(TranslateDbError, RemovalNeverStartsOnASecondByte) {
    // In code page 936 "段扌А" is B6 CE DE D0 A7 A1: its bytes from the second
    // on spell "无效" (CE DE D0 A7), which must not be taken for the word.
    const std::string err = text::cp("对象名 'T段扌А' 无效");
    ASSERT_NE(err.find(text::cp("无效")), err.rfind(text::cp("无效")));
    std::string out;
    db::TranslateDbError(err, out);
    EXPECT_EQ(out, explained("表、视图或存储过程不存在： 'T段扌А' ", "1", "对象名 'T段扌А' 无效"));
}
