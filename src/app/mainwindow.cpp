#include "app/mainwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <array>

#include "app/core/registrationrun.h"
#include "data/connection.h"
#include "data/factory/enginefactory.h"
#include "data/query.h"
#include "grid/dbgrideh.h"
#include "settings/settings.h"
#include "text/text.h"
#include "ui/application.h"
#include "ui/errorhandler.h"

namespace app {

TFExportPdf* FExportPdf = nullptr;

namespace {

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 559;
constexpr int kPanel2Height = 49;
constexpr int kStatusBarHeight = 19;
constexpr int kStartTimerMs = 100;
constexpr const char* kInitialSql = "select * from TbPartLibrary";

// A caption written in UTF-8 here, held in code page 936 like every text of
// the program, shown through Qt.
QString caption(std::string_view utf8) {
    return text::toQString(text::cp(utf8));
}

template <class Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* frame = named(new QFrame(parent), name);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    return frame;
}

}  // namespace

TFExportPdf::TFExportPdf(QWidget* parent) : QWidget(parent, Qt::Window) {
    createControls();
    ui::runGuarded([this] { FormCreate(); });
}

TFExportPdf::~TFExportPdf() {
    // The grid and the queries go before the connection they work through.
    DBGrid_Proc->setDataSet(nullptr);
    ListDS.DataSet = nullptr;
    ListAQ.reset();
    Temp2AQ.reset();
    TempAQ.reset();
}

void TFExportPdf::createControls() {
    setObjectName(QStringLiteral("FExportPdf"));
    setWindowTitle(caption("导出DXF文件..."));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(kClientWidth, kClientHeight);

    Label2 = named(new QLabel(caption("版本"), this), "Label2");
    Label2->setGeometry(168, 356, 33, 13);
    Label2->hide();
    E_Ver = named(new QLineEdit(this), "E_Ver");
    E_Ver->setGeometry(200, 352, 97, 21);
    E_Ver->hide();

    ADOConnection1 = std::make_unique<data::Connection>(data::factory::defaultEngineFactory());
    TempAQ = std::make_unique<data::Query>(*ADOConnection1);
    Temp2AQ = std::make_unique<data::Query>(*ADOConnection1);
    ListAQ = std::make_unique<data::Query>(*ADOConnection1);
    for (data::Query* query : {TempAQ.get(), Temp2AQ.get(), ListAQ.get()})
        query->setSql(kInitialSql);

    Panel1 = panel(this, "Panel1");
    GroupBox2 = named(new QGroupBox(caption("工艺清单"), Panel1), "GroupBox2");
    Panel2 = panel(this, "Panel2");

    // The hidden lists lie behind the grid, so they are made first.
    cb = named(new QComboBox(GroupBox2), "cb");
    cb->setGeometry(488, 264, 145, 21);
    cb->hide();
    cb2 = named(new QComboBox(GroupBox2), "cb2");
    cb2->setGeometry(488, 304, 145, 21);
    cb2->hide();

    DBGrid_Proc = named(new grid::TDBGridEh(GroupBox2), "DBGrid_Proc");
    using grid::TAlignment;
    DBGrid_Proc->addColumn("RowNum", text::cp("序号"), TAlignment::taCenter, 30);
    DBGrid_Proc->addColumn("ComponentNo", text::cp("图号"), TAlignment::taCenter, 200);
    DBGrid_Proc->addColumn("ComponentVer", text::cp("版本"), TAlignment::taCenter, 40);
    DBGrid_Proc->addColumn("Station", text::cp("工站"), TAlignment::taCenter, 100);
    DBGrid_Proc->addColumn("SuccessName", text::cp("转出结果"), TAlignment::taCenter, 60);
    DBGrid_Proc->addColumn("FilePath", text::cp("文件"), TAlignment::taRightJustify, 300);
    ListDS.DataSet = ListAQ.get();
    DBGrid_Proc->setDataSet(ListDS.DataSet);

    CheckBox1 = named(new QCheckBox(caption("全部成功自动退出"), Panel2), "CheckBox1");
    CheckBox1->setGeometry(72, 16, 161, 17);
    auto* saveButton = named(new QPushButton(caption("保存"), Panel2), "Bt_Save");
    saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveButton->setGeometry(285, 6, 100, 35);
    Bt_Exit = named(new QPushButton(caption("关闭"), Panel2), "Bt_Exit");
    Bt_Exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Bt_Exit->setGeometry(402, 6, 100, 35);
    BitBtn2 = named(new QPushButton(QStringLiteral("BitBtn2"), Panel2), "BitBtn2");
    BitBtn2->setGeometry(576, 16, 75, 25);
    BitBtn2->hide();

    SB = named(new QStatusBar(this), "SB");

    setTabOrder(DBGrid_Proc, Bt_Exit);
    setTabOrder(Bt_Exit, saveButton);
    setTabOrder(saveButton, CheckBox1);
    DBGrid_Proc->setFocus();  // taken when the window is first activated

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(kStartTimerMs);

    // Every handler is guarded: an error it lets out goes to the default error
    // handler here, never through Qt's own frames.
    connect(Timer1, &QTimer::timeout, this, [this] { ui::runGuarded([this] { Timer1Timer(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { BitBtn2Click(); }); });
    connect(Bt_Exit, &QPushButton::clicked, this,
            [this] { ui::runGuarded([this] { Bt_ExitClick(); }); });
    connect(saveButton, &QPushButton::clicked, this, [this] { modalResult_ = ModalResult::Ok; });

    // Rows in green or red by their Success, in every column.
    DBGrid_Proc->setOnGetCellParams([](grid::TDBGridEh& sender, const grid::TColumnEh&, QFont&,
                                       QColor& fontColor, QColor&, grid::TGridDrawState) {
        const RgbColour colour = RowFontColour(sender.drawingFieldText("Success"));
        fontColor = QColor(colour.red, colour.green, colour.blue);
    });
    // The run keeps its lines and fields in plain lists; the hidden combo
    // boxes are never read, so they are not filled.
    auto lists = std::make_shared<std::array<std::vector<std::string>, 2>>();
    setRegistrationRun([this, lists] {
        RunWindow window;
        window.autoExitTicked = [this] { return CheckBox1->isChecked(); };
        window.requestClose = [this] { Close(); };
        window.arguments = ui::commandLineArguments();
        RegistrationRun(*TempAQ, *Temp2AQ, *ListAQ, (*lists)[0], (*lists)[1], std::move(window))
            .BitBtn2Click();
    });

    alignControls();
    Timer1->start();
}

// Panel1 takes the height that Panel2 and the status bar leave; the group box
// fills Panel1 inside its bevel and the grid fills the box below its caption.
void TFExportPdf::alignControls() {
    const int w = width();
    const int h = height();
    const int strips = kPanel2Height + kStatusBarHeight;
    const int panel1Height = std::max(0, h - strips);
    Panel1->setGeometry(0, 0, w, panel1Height);
    Panel2->setGeometry(0, panel1Height, w, kPanel2Height);
    SB->setGeometry(0, panel1Height + kPanel2Height, w, kStatusBarHeight);
    const QRect box = Panel1->rect().adjusted(1, 1, -1, -1);
    GroupBox2->setGeometry(box);
    DBGrid_Proc->setGeometry(
        QRect(2, 15, std::max(0, box.width() - 4), std::max(0, box.height() - 17)));
}

void TFExportPdf::FormCreate() {
    std::string composed;  // also applied to ADOConnection1, which is all that is needed
    settings::SetADOConString(*ADOConnection1, settings::kServerSettingsFileName, composed);
    CheckBox1->setChecked(settings::ReadConfigBool("Config.ini", "option", "close", false));
}

void TFExportPdf::FormClose() {
    settings::WriteConfigBool("Config.ini", "option", "close", CheckBox1->isChecked());
}

void TFExportPdf::Timer1Timer() {
    // The run starts once the window has been shown, painted or not: a window
    // that comes up minimised, or that nothing ever paints, must not wait
    // forever. A window on the screen that has not been painted yet is
    // painted first, since the run keeps the loop busy until it ends.
    if (!isVisible()) return;
    const QWindow* handle = windowHandle();
    // A window shown but not exposed yet (the window system has not mapped
    // it: a busy machine) is given a few ticks to come up, so that it is not
    // left blank while the run holds the loop; a minimised one is not waited
    // for.
    constexpr int kExposeWaitTicks = 10;
    if (!painted_ && handle && !handle->isExposed() && !isMinimized() &&
        unexposedTicks_++ < kExposeWaitTicks)
        return;
    Timer1->stop();
    if (!painted_ && handle && handle->isExposed()) repaint();
    BitBtn2->click();
}

void TFExportPdf::Bt_ExitClick() {
    Close();
}

void TFExportPdf::BitBtn2Click() {
    if (registrationRun_) registrationRun_();
}

void TFExportPdf::Close() {
    FormClose();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TFExportPdf::setRegistrationRun(std::function<void()> run) {
    registrationRun_ = std::move(run);
}

void TFExportPdf::showEvent(QShowEvent* event) {
    // Centred on the whole screen, not its work area, once: later shows leave
    // the window where the user put it.
    if (!placed_) {
        placed_ = true;
        if (QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->geometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void TFExportPdf::paintEvent(QPaintEvent* event) {
    painted_ = true;
    QWidget::paintEvent(event);
}

void TFExportPdf::resizeEvent(QResizeEvent* event) {
    alignControls();
    QWidget::resizeEvent(event);
}

void TFExportPdf::closeEvent(QCloseEvent* event) {
    // Closing ends the message loop through Close(); until then, and whenever
    // Close() fails, the window stays.
    event->ignore();
    ui::runGuarded([this] { Close(); });
}

}  // namespace app
