#pragma once
// The tool's one window: the result grid in a group box above a strip with
// the auto-exit option and the buttons, an empty status bar below, and the
// start-up timer that starts the registration run once the window has been
// shown.
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace data {
class Connection;
class Query;
}  // namespace data

namespace grid {
class TDBGridEh;
}

namespace app {

// The link between ListAQ and the grid. The grid is bound straight to the
// query (TDBGridEh::setDataSet); this records which query that is.
struct TDataSource {
    data::Query* DataSet = nullptr;
};

class TFExportPdf : public QWidget {
    Q_OBJECT
  public:
    // Creates every member, then runs FormCreate; an error in FormCreate is
    // shown by the default error handler and the window is still created.
    // Timer1 runs from here on.
    explicit TFExportPdf(QWidget* parent = nullptr);
    ~TFExportPdf() override;

    // Members in their declared order. Widgets belong to their Qt parents, the
    // connection and the queries to the window; all of them live as long as it.
    QLabel* Label2;                       // hidden
    QLineEdit* E_Ver;                     // hidden
    std::unique_ptr<data::Query> TempAQ;  // never opened; lends its connection
    std::unique_ptr<data::Connection> ADOConnection1;
    std::unique_ptr<data::Query> Temp2AQ;
    QFrame* Panel1;
    QGroupBox* GroupBox2;
    QFrame* Panel2;
    std::unique_ptr<data::Query> ListAQ;
    grid::TDBGridEh* DBGrid_Proc;
    TDataSource ListDS;
    QPushButton* Bt_Exit;
    QStatusBar* SB;        // always empty
    QComboBox* cb;         // hidden: the distinct lines of the list file
    QComboBox* cb2;        // hidden: the fields of one line
    QCheckBox* CheckBox1;  // the auto-exit option
    QTimer* Timer1;
    QPushButton* BitBtn2;  // hidden: its click is the registration run

    // Puts the connection string on ADOConnection1 (unopened) and sets
    // CheckBox1 from the option file.
    void FormCreate();
    // Stores CheckBox1 in the option file. Throws what WriteConfigBool throws.
    void FormClose();
    // Ignored until the window has been shown (minimised or not, painted or
    // not); then stops Timer1 for good, paints the window if it is on the
    // screen unpainted, and clicks BitBtn2.
    void Timer1Timer();
    // Makes a close request.
    void Bt_ExitClick();
    // The registration run: calls the run set by setRegistrationRun (nothing
    // when none is set). Throws what the run throws.
    void BitBtn2Click();

    // The close request of the close button, the close box, Alt+F4 and the
    // run's exit rules: runs FormClose, then posts the application's exit
    // (code 0); the window stays on the screen until the loop takes it. Throws
    // what FormClose throws, and then nothing is posted: the window stays open
    // and a later request tries again.
    void Close();

    // What BitBtn2Click runs; the window calls it once per start.
    void setRegistrationRun(std::function<void()> run);

    // Set by the "保存" button and read by nothing, as the window is never modal.
    enum class ModalResult { None, Ok };
    ModalResult modalResult() const { return modalResult_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void createControls();
    void alignControls();

    std::function<void()> registrationRun_;
    ModalResult modalResult_ = ModalResult::None;
    bool placed_ = false;
    bool painted_ = false;
    int unexposedTicks_ = 0;  // ticks that found the window shown but not yet exposed
};

// The single instance, set by the entry point for the life of the message loop.
extern TFExportPdf* FExportPdf;

}  // namespace app
