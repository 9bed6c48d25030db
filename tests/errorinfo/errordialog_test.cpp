// The error dialog's size: its title shows whole in a title bar, and a long
// message still wraps at a message box's width.
#include "errorinfo/errordialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "errorinfo_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);  // never destroyed, as Qt wants
    return *app;
}

const QString kTitle = QString::fromUtf8("执行过程出现以下错误:");

// The outer width the dialog takes once shown (a message box fixes its size then).
QSize shownSize(QMessageBox& box) {
    box.show();
    QApplication::processEvents();
    const QSize size = box.size();
    box.hide();
    return size;
}

int titleAdvance(const QString& title) {
    QFont bold = QApplication::font("QWorkspaceTitleBar");
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title);
}

TEST(ErrorDialog, ShortMessagesLeaveRoomForTheWholeTitle) {
    application();
    const int lineHeight = QFontMetrics(QApplication::font()).height();
    for (const QString& message :
         {QString::fromUtf8("文件不存在"), QStringLiteral("x"), QString()}) {
        SCOPED_TRACE(message.toStdString());
        const auto box = errorinfo::makeErrorDialog(kTitle, message, nullptr);
        const QSize size = shownSize(*box);
        // The title in bold, and a title bar's icon and three buttons beside it.
        EXPECT_GE(size.width(), titleAdvance(kTitle) + 4 * lineHeight);
        EXPECT_LE(size.width(), titleAdvance(kTitle) + 12 * lineHeight);
        EXPECT_EQ(box->windowTitle(), kTitle);
        EXPECT_EQ(box->text(), message);
    }
}

TEST(ErrorDialog, LongMessagesWrapAtAMessageBoxWidth) {
    application();
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    const struct {
        const char* why;
        QString message;
    } cases[] = {
        {"Chinese without spaces", QString::fromUtf8("数据库连接失败").repeated(40)},
        {"words", QStringLiteral("The statement could not be executed ").repeated(20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto box = errorinfo::makeErrorDialog(kTitle, c.message, nullptr);
        const QSize size = shownSize(*box);
        EXPECT_LE(size.width(), std::max(600, screenWidth / 2 + 100));
        EXPECT_GE(size.width(), titleAdvance(kTitle));
        const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->height(), 3 * QFontMetrics(label->font()).lineSpacing());  // wrapped
    }
}

TEST(ErrorDialog, TitleBarWidthIsCappedAtTheScreen) {
    application();
    const QFont font = QApplication::font();
    const QString longTitle = kTitle.repeated(50);
    EXPECT_EQ(errorinfo::titleBarWidth(longTitle, font, 800), 800);
    EXPECT_EQ(errorinfo::titleBarWidth(kTitle, font, 0), 0);
    EXPECT_GT(errorinfo::titleBarWidth(kTitle, font, 4000), titleAdvance(kTitle));
    EXPECT_LT(errorinfo::titleBarWidth(kTitle, font, 4000),
              errorinfo::titleBarWidth(kTitle + kTitle, font, 4000));
}

}  // namespace
