#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The program settings window: the database path of the settings file, this
// workstation's options and the program-wide preferences, on four tabs, with Save,
// Cancel and Help below them. Shown without being modal; closing always unloads it.
namespace settings {

// The tabs of SSTab1.
enum SettingsTab : int {
    kTabGeneral = 0,
    kTabWorkstation = 1,
    kTabDataCare = 2,
    kTabAppointments = 3,
};

class FrmVorgaben : public QDialog {
    Q_OBJECT
  public:
    explicit FrmVorgaben(QWidget* parent = nullptr);
    ~FrmVorgaben() override;

    // The tab control and each tab's page with the grid that holds its controls.
    QTabWidget* SSTab1;
    QWidget* tabGeneral;
    QWidget* tabWorkstation;
    QWidget* tabDataCare;
    QWidget* tabAppointments;
    QGridLayout* layoutGeneral;
    QGridLayout* layoutWorkstation;
    QGridLayout* layoutDataCare;
    QGridLayout* layoutAppointments;

    QPushButton* btnHelp;
    QPushButton* btnSave;
    QPushButton* btnClose;

    // The labels of the window by their index.
    std::map<int, QLabel*> Label1;
    // The database path and its file choice (General tab).
    QLineEdit* tbDBName;
    QPushButton* btnSearchDB_Path;
    // The company name and address of the print header, edited in the memo window.
    QLabel* lbPrintHeader;
    QPushButton* btnEditPrintHeader;

    // Set by a save just before the window closes itself.
    bool SettingsSaved = false;

    // Sets the captions and shows the values (the database path).
    void Form_Load();
    // Saves the settings and closes the window so that the start runs again.
    void btnSave_Click();
    // Closes the window without saving.
    void btnClose_Click();
    // Opens the help topic of the tab shown.
    void btnHelp_Click();
    // Chooses the database file.
    void btnSearchDB_Path_Click();
    // Opens the memo window with the company name and address.
    void btnEditPrintHeader_Click();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    // Esc closes the window as Cancel does.
    void reject() override;

  private:
    friend void resetSettingsWindow();
    // What follows the window, whatever closes it.
    void Form_Unload();
    QLabel* addLabel(int index, QGridLayout* layout, int row, int column);
    bool unloaded_ = false;
};

// The settings window, created and set up on first use; opening it while it is open
// only brings it to the front.
FrmVorgaben& frmVorgaben();
bool frmVorgabenLoaded();

// Shows the settings window without making it modal, on tab `tab` when it is 0 or more.
void ShowSettingsWindow(int tab = -1);

// The program start that a save of the window runs again. The program installs it.
void setStartRunner(std::function<void()> start);

// The help topics of the tabs.
QString HelpTopicOfTab(int tab);

// Closes and deletes the window without any of its closing rules, and removes the
// installed start (tests).
void resetSettingsWindow();

}  // namespace settings
