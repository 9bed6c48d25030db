// The Qt platform services: message boxes on a headless platform, the wait
// cursor, the application font, and installing and restoring them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include "platform/waitcursor.h"
#include "text/text.h"
#include "ui/appfont.h"
#include "ui/platformservices.h"
#include "uitesting.h"

namespace {

using platform::MessageButtons;
using platform::MessageResult;

// Makes sure the shared offscreen application exists before each test runs.
class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::uiTestApplication(); }
};

// On the offscreen platform no box is drawn: show writes the title and text to standard error and
// answers with the request's default button.
TEST_F(ServicesTest, OffscreenBoxesGoToStandardErrorAndAnswerTheDefaultButton) {
    ASSERT_TRUE(ui::headlessPlatform());
    ui::QtMessageBoxService service;
    struct Case {
        MessageButtons buttons;
        MessageResult defaultButton;
        MessageResult answer;
    };
    const Case cases[] = {
        {MessageButtons::Ok, MessageResult::Ok, MessageResult::Ok},
        {MessageButtons::YesNo, MessageResult::No, MessageResult::No},
        {MessageButtons::OkCancel, MessageResult::Cancel, MessageResult::Cancel},
    };
    for (const Case& c : cases) {
        platform::MessageBoxRequest box;
        box.title = "Exportdxf";
        box.text = text::cp("确定删除?");
        box.buttons = c.buttons;
        box.defaultButton = c.defaultButton;
        testing::internal::CaptureStderr();
        EXPECT_EQ(service.show(box), c.answer);
        // The expected output is UTF-8 even though box.text holds code page 936 bytes, so show
        // converts the text before writing it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Exportdxf: 确定删除?\n");
    }
}

TEST_F(ServicesTest, InstallsForItsLifetimeAndRestoresWhatWasThere) {
    testing_support::RecordingMessageBoxService recording;
    platform::MessageBoxRequest box;
    box.text = "x";
    {
        // While services lives, boxes go to the Qt service and the application font is in force.
        // The recording service made earlier gets nothing during that time.
        ui::PlatformServices services;
        // Every widget made from now on takes the application font.
        EXPECT_EQ(QApplication::font().pixelSize(), 11);
        EXPECT_EQ(QApplication::font().families(), ui::applicationFont().families());

        testing::internal::CaptureStderr();
        platform::showMessage(box);
        // An empty title still leaves the ": " separator in front of the text.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), ": x\n");
        EXPECT_TRUE(recording.boxes.empty());

        platform::WaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // release drops the override cursor before the WaitCursor leaves scope.
        wait.release();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // Once the services are destroyed, boxes reach the recording service again.
    platform::showMessage(box);
    EXPECT_EQ(recording.boxes.size(), 1u);
    {
        platform::WaitCursor wait;  // the hooks are gone with the services
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ServicesTest, FontIsTahoma11PixelsWithAChineseFallback) {
    const QFont font = ui::applicationFont();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.families(),
              QStringList({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei")}));
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei")));
    // Tahoma is checked as the resolved family only when its font file is present. The Chinese
    // fallback family must be registered in every case.
    if (QFile::exists(QLatin1String(ui::kTahomaPath))) {
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Tahoma"));
    }
}

}  // namespace
