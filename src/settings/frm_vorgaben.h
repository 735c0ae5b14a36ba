#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <map>

#include "settings/settings_map.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;

// The program settings window: the database path of the settings file, this
// workstation's options and the program-wide preferences, on four tabs, with Save,
// Cancel and Help below them, and the care of the shared database. Shown without being
// modal; closing always unloads it.
namespace settings {

// The tabs of SSTab1.
enum SettingsTab : int {
    kTabGeneral = 0,
    kTabWorkstation = 1,
    kTabDataCare = 2,
    kTabAppointments = 3,
};

// Why the window is opened: it decides what a refused administrator password leaves.
enum class SettingsOpening {
    Normal,          // the menu, Alt+F2, a failed database open at start
    BackupReminder,  // refused: only the backup stays possible
    IndexAlert,      // refused: the window closes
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
    // The monitor of logged-in workstations ticks with this timer.
    QTimer* Timer1;

    // The labels of the window by their index.
    std::map<int, QLabel*> Label1;

    // General tab.
    QLabel* lbInstallStatus;
    QLineEdit* tbDBName;
    QPushButton* btnSearchDB_Path;
    QCheckBox* chkDB_keep_closed;
    QPushButton* btnEditPrintHeader;
    QCheckBox* chkPrintHeader;
    QPushButton* btnEdit_GUI_Terms;
    QLineEdit* tbPassword;
    QLineEdit* tbNetworkExePath;
    QPushButton* btnSearchNetworkExePath;
    QPushButton* btnMoveInstallationToNetwork;

    // Workstation tab.
    QCheckBox* chkUserUsername_as_Computername;
    QLabel* lbComputerName;
    QLabel* lbSystemUserName;
    QComboBox* listStations;
    QPushButton* btnStations;
    QComboBox* listStartupForm;
    QCheckBox* chkShowBirthdays_on_startup;
    QCheckBox* chkStation_is_ReadOnly;
    QCheckBox* chkCreateDesktopLink;
    QCheckBox* chkCreateAutostartLink;

    // Data care tab: the backup frame.
    QGroupBox* Frame1;
    QPushButton* btnDoBackup;
    QCheckBox* chkBackupDate2FileName;
    QLabel* lbLastBackupSavedDate;
    QLabel* lbLastBackupSavedOnStation;
    QLabel* lbBackupPath;
    std::array<QRadioButton*, 3> optBackupReminder;
    // The data care frame.
    QGroupBox* Frame2;
    QLabel* lbDatacareHint;
    QLabel* lbLastDefragDate;
    QPushButton* btnDefragMDB;
    QLabel* lbLastRepairDate;
    QPushButton* btnRepairMDB;
    QLabel* lbObsoleteTermineCount;
    QPushButton* btnDeleteOldTermine;
    QLineEdit* tbDeleteOldTerminSecurityDistanceDays;
    QPushButton* cmdDeleteTerminDuplicates;
    QPushButton* cmdSQL;
    QLabel* lbPatCount;
    // The monitor of logged-in workstations and the shutdown of all.
    QCheckBox* chkCheckForOnlineComputer;
    QLabel* lbOnlineComputers;
    QPushButton* btnShutdown;
    QCheckBox* chkShutdownAll_includingThisOne;
    // Never shown.
    QPushButton* btnErasePatDuplicates;
    QPushButton* cmdDeleteUnusedCustomers;

    // Appointments tab.
    QCheckBox* chkPatsEnabled;
    QCheckBox* chkAnrede_im_Tagesplan;
    QCheckBox* chkTel_im_Tagesplan;
    QCheckBox* chkAdr_im_Tagesplan;
    QCheckBox* chkGebDat_im_Tagesplan;
    QCheckBox* chkPersInfo_im_Tagesplan;
    QCheckBox* chkKdNr_im_Tagesplan;
    QCheckBox* chkBearbeiter_im_Tagesplan;
    QCheckBox* chkTerminnotiz_im_Tagesplan;
    QCheckBox* chkTableToolTipsEnabled;
    QCheckBox* chkHourSeparatorLinesVisible;
    QCheckBox* chkPatTerminDruckOhneRaum;
    QCheckBox* chkBearbeiterSubscriptionRequired;
    QCheckBox* chkHide_XXXXX_Cols;
    QCheckBox* chkAllowCollisions;
    QCheckBox* chkAlarmRepeat;
    QCheckBox* chkFontColorAutomatic;
    QCheckBox* chkMilitaryTime;
    QCheckBox* chkPatSimultaneousProhibit;
    QCheckBox* chkDeleteBasicCustomer;
    std::array<QRadioButton*, 3> optFillSubCellDetails;
    QLineEdit* tbFontSize;
    std::array<QPushButton*, 2> btnFontSizeStep;  // "+" and "-"
    QLineEdit* tbPrintFontSize;
    QLineEdit* tbPrintTextWrapLen;
    QLineEdit* tbPrinterLeftOffset;
    QLineEdit* tbPrinterTopOffset;
    QLabel* lbTableFixedRowColBackColor;
    QLabel* lbNormalTerminColor;
    QLineEdit* tbCopyMusterDatum;
    QPushButton* btnShowMusterWoche;
    QPushButton* btnTextbausteine;
    QPushButton* btnWeekdays;
    QLineEdit* tbAlarmSoundFile;
    QToolButton* cmdPlayAlarmSound;
    QToolButton* cmdSearchAlarmSoundPath;
    std::array<QFrame*, 2> Line1;

    // Set by a save just before the window closes itself.
    bool SettingsSaved = false;

    // Loading: captions, the installation status and every stored value.
    void Form_Load();
    void Fill_StationList();
    void Fill_StartupFormList();
    // The WHERE clause of the past appointments older than N days, sparing the pattern
    // week of tbCopyMusterDatum.
    QString GetOldTermineFilter(int N) const;

    // Saves the settings and closes the window so that the start runs again.
    void btnSave_Click();
    // Closes the window without saving.
    void btnClose_Click();
    // The input guards of the print boxes, run when the box loses the focus.
    void tbPrintFontSize_LostFocus();
    void tbPrintTextWrapLen_LostFocus();

    // Commands and sub-editors.
    void btnHelp_Click();
    void btnSearchDB_Path_Click();
    void btnEditPrintHeader_Click();
    void btnEdit_GUI_Terms_Click();
    void btnStations_Click();
    void cmdSQL_Click();
    void btnTextbausteine_Click();
    void btnWeekdays_Click();
    void btnShowMusterWoche_Click();
    void btnFontSizeStep_Click(int Index);
    void lbNormalTerminColor_Click();
    void lbTableFixedRowColBackColor_Click();
    void cmdPlayAlarmSound_MouseDown(Qt::MouseButton Button);
    void cmdSearchAlarmSoundPath_Click();
    // The launcher boxes and the move of the installation (frm_vorgaben_files.cpp).
    void chkCreateDesktopLink_Click();
    void chkCreateAutostartLink_Click();
    void btnSearchNetworkExePath_Click();
    void btnMoveInstallationToNetwork_Click();

    // Data care: compacting, repair, backup, clean-ups, the monitor of logged-in
    // workstations and the shutdown of all (frm_vorgaben_datacare.cpp).
    void btnDefragMDB_Click();
    void btnRepairMDB_Click();
    void btnDoBackup_Click();
    void btnDeleteOldTermine_Click();
    void cmdDeleteTerminDuplicates_Click();
    void btnErasePatDuplicates_Click();
    void cmdDeleteUnusedCustomers_Click();
    void chkCheckForOnlineComputer_Click();
    void Timer1_Timer();
    void btnShutdown_Click();

    // After a refused administrator password from the backup reminder: everything but
    // the backup, Cancel and Help is locked.
    void RestrictToBackup();
    bool restrictedToBackup() const { return restrictedToBackup_; }

    // The values the controls held after the loading, as they would be saved.
    const SettingsValues& loadedValues() const { return loaded_; }
    // The values the controls hold now, as they would be saved.
    SettingsValues currentValues() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    // Esc closes the window as Cancel does.
    void reject() override;

  private:
    friend void resetSettingsWindow();
    friend void ShowSettingsWindow(int tab, SettingsOpening opening);
    // What follows the window, whatever closes it.
    void Form_Unload();
    // Builds the controls of each tab.
    void buildGeneralTab();
    void buildWorkstationTab();
    void buildDataCareTab();
    void buildAppointmentsTab();
    void connectCommands();
    void connectFileCommands();
    void offerInstallationMove();
    void launcherBoxClicked(QCheckBox* box, int folder);
    void connectDataCare();
    void switchMonitorOff();
    int onlineTicks_ = 0;  // refreshes of the monitor since the window opened
    void setCaptions();
    void showInstallStatus();
    void showPreferences();
    void readStationRow();
    void showCounts();
    void pickLabelColor(QLabel* label);
    bool saveStationRow(const SettingsValues& changed);
    QLabel* addLabel(int index, QGridLayout* layout, int row, int column, int span = 1);
    // Releases the window without the rules of its closing.
    void release();
    bool unloaded_ = false;
    bool restrictedToBackup_ = false;
    // Whether the database was open when the window opened: a command of its data care may
    // close it and be unable to open it again (the network gone meanwhile).
    bool openedWithADatabase_ = false;
    SettingsValues loaded_;
};

// The settings window, created and set up on first use; opening it while it is open
// only brings it to the front.
FrmVorgaben& frmVorgaben();
bool frmVorgabenLoaded();

// Shows the settings window without making it modal, on tab `tab` when it is 0 or more.
// A window created anew asks for the administrator password when one is set and was not
// given in this run; refused, the window closes, or after the backup reminder only the
// backup stays possible.
void ShowSettingsWindow(int tab = -1, SettingsOpening opening = SettingsOpening::Normal);

// The program start that a save of the window runs again. The program installs it.
void setStartRunner(std::function<void()> start);

// The help topics of the tabs.
QString HelpTopicOfTab(int tab);

// Closes and deletes the window without any of its closing rules, and removes the
// installed start (tests).
void resetSettingsWindow();

}  // namespace settings
