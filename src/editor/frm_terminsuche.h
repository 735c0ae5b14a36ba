#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <map>

#include "booking/collision_check.h"
#include "booking/collision_recheck.h"
#include "booking/delete_termine.h"
#include "booking/termin_statement.h"
#include "config/color_selector.h"
#include "platform/vb/ole_date.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QToolButton;

namespace calendar {
class WheelHook;
}

namespace output {
struct TerminWordValues;
}

namespace vb {
class Variant;
}

namespace editor {

class DocumentationGrid;

// The appointment window: the one editor in which a single appointment is opened,
// prepared, completed and saved, and from which free slots are searched and appointments
// deleted by criteria. One instance per run, non-modal beside the calendar window;
// closing only hides it (it is destroyed when the program unloads all its windows).
//
// Its code lies in several files by concern: set-up, keys and activation here; the entry
// points and resets (frm_terminsuche_entry.cpp), loading (_load), the resource panel
// (_resources), the person (_person), the date and time fields (_times) and the
// collision display (_collisions).
class FrmTerminsuche : public QMainWindow, public config::ColorReceiver {
    Q_OBJECT

  public:
    explicit FrmTerminsuche(QWidget* parent = nullptr);
    ~FrmTerminsuche() override;

    // --- Window state --------------------------------------------------------------------
    qint32 TerminId = -1;     // the appointment's Kennummer; -1 new, not yet saved
    qint32 TerminPatId = -1;  // its person: -1 none, 1 the dummy person
    QString TerminPatName;    // the name line of TerminPatId as assigned
    qint32 PrevPatId = 0;     // the previous person, offered by the paste button
    QString PrevPatName;
    bool PatFieldTyped = false;         // a key was pressed in the person field
    quint8 TerminColorId = 0;           // the appointment's own colour; 0 none
    vb::OleDate LoadedEditStamp = 0;    // Datum_Bearbeitung as loaded (0 for Null)
    vb::OleDate BookingRunStamp = 0;    // Datum_Bearbeitung as loaded; only loading sets it
    bool TakenOverPlaceholder = false;  // TerminId is a free placeholder taken over
    qint32 ArrivalId = 0;
    QString TerminTableName;         // "Termine", set at the end of the set-up
    vb::OleDate TerminDuration = 0;  // end minus begin as last computed (a day fraction)
    qint32 TerminDayCount = 1;       // calendar days the appointment touches
    // The result of the last collision check; HasCollisions is also set while the
    // check's state is unknown, and saving must refuse while it is.
    bool HasCollisions = false;
    QString CollisionText;
    qint32 CollisionTerminId = -1;
    quint8 CollisionClass = 0;
    booking::CollisionState CollisionCheckState = booking::CollisionState::Free;
    // The colliding appointments that the last check listed, with their edit stamps: what
    // a save accepts, and nothing else.
    QList<booking::SeenRow> ShownCollisions;
    QString WordTemplatePath;  // the Word template found by the set-up; "" none

    // --- Controls ------------------------------------------------------------------------
    // Tool row.
    QToolButton *btnNeu = nullptr, *btnCopy = nullptr, *cmdAnschlusstermin = nullptr,
                *btnDelete1 = nullptr, *btnPrint = nullptr, *cmdExport_to_Word = nullptr,
                *btnCopyToClipboard = nullptr, *btnHelp = nullptr,
                *btnShowPatientenTermine = nullptr, *btnPatWeek = nullptr,
                *btnShowDayTermine = nullptr;
    std::array<QPushButton*, 2> btnReservierung{};  // 0 tool row, 1 booking tab
    std::array<QPushButton*, 2> btnPatient{};       // 0 the field's heading, 1 tool row
    QLabel* IndexDisplay = nullptr;
    QLabel* lbModifiedDate = nullptr;
    // Person.
    QLineEdit* tbPatient = nullptr;
    QLabel* lbPatId = nullptr;
    QLabel* lbPrevPat = nullptr;
    QToolButton *btnPastePat = nullptr, *cmdDummyCustomer = nullptr, *btnPatDel = nullptr;
    QWidget* FocusDummy = nullptr;
    // Dates, times, duration.
    std::array<QLineEdit*, 2> tbDatum{};
    std::array<QLineEdit*, 2> tbZeit{};
    QLineEdit* tbDauer = nullptr;
    std::array<QLabel*, 2> lbTag{};
    QLabel* lbTage = nullptr;
    std::array<QPushButton*, 2> btnDatumStep{}, btnDatumEndeStep{}, btnZeitBeginnStep{},
        btnZeitEndeStep{}, btnDauerStep{}, cmdCalendar{};
    QPushButton *btnheute = nullptr, *btnEqualEndDate = nullptr, *cmdSetWholeDay = nullptr;
    std::array<QPushButton*, 2> cmdFindNextFreeTermin{};
    // Notes, type, operator, colour, status and collisions.
    QPlainTextEdit* tbInfo = nullptr;
    QToolButton* btnTextbausteine = nullptr;
    QListWidget* listTextbausteine = nullptr;
    QComboBox* listTerminType = nullptr;
    QComboBox* listBearbeiter = nullptr;
    QLabel* lbColor = nullptr;
    QLabel* lbStatus = nullptr;
    QLabel* lbCollisions = nullptr;
    QLabel* lbCollisiontitle = nullptr;
    // Static labels by their index (only the indexes the window uses exist).
    std::array<QLabel*, 17> Label1{};
    std::array<QLabel*, 10> lbZeit{};
    // Lower tab control: book, search, delete.
    QTabWidget* SSTab1 = nullptr;
    QGroupBox* frameReserveOptions = nullptr;
    QToolButton* btnShowReserveDetails = nullptr;
    QCheckBox *chkBasicPattern = nullptr, *chkUntilLastPlannedDay = nullptr,
              *chkDeleteCollisions = nullptr, *chkKeepPatCollisions = nullptr;
    QLineEdit *tbSplitIntervall = nullptr, *tbRepeatDays = nullptr, *tbOmitWeeks = nullptr;
    QLabel *lbSplit = nullptr, *Label2 = nullptr;
    std::array<QLabel*, 2> lbOmitWeeks{};
    std::array<QCheckBox*, 8> chkWeekdays{};  // 1 Sunday .. 7 Saturday
    std::array<QRadioButton*, 2> optSearchMode{};
    QCheckBox* chkShowOccupied_with_Pats = nullptr;
    QPushButton *btnShowGapTable = nullptr, *btnShowOccupiedResourcesTable = nullptr,
                *btnPlatzhalterSearch = nullptr, *btnFindDay = nullptr;
    QLabel* lbPlatzhalterModeDescription = nullptr;
    std::array<QRadioButton*, 6> optDeleteOptions{};
    QCheckBox *chkDeletePatLess = nullptr, *chkDeleteSameWeekday = nullptr;
    QPushButton* btnDelete = nullptr;
    // Right tab control: resources, alarm, documentation.
    QTabWidget* SSTab2 = nullptr;
    QFrame* frameResContainer2 = nullptr;
    QFrame* frameResources = nullptr;
    QScrollBar* VScroll1 = nullptr;
    std::array<QPushButton*, 4> btnDocRooms_Definition{};
    QPushButton* btnUntersuchungen_Def = nullptr;
    QLabel* lbActualAlarnDiff = nullptr;
    QLineEdit *tbAlarmDaysDist = nullptr, *tbAlarmDatum = nullptr, *tbAlarmZeit = nullptr,
              *tbAlarmSoundFile = nullptr;
    QComboBox *listAlarmTimeUnit = nullptr, *listStations = nullptr;
    QLabel* lbAlarmTag = nullptr;
    std::array<QPushButton*, 2> btnAlarmDaysStep{}, btnAlarmDatumStep{}, btnAlarmZeitStep{};
    QToolButton *cmdPlayAlarmSound = nullptr, *cmdSearchAlarmSoundPath = nullptr,
                *cmdDeleteAlarm = nullptr;
    // The documentation tab: the appointment's treatment documentation entries.
    DocumentationGrid* Documentation = nullptr;

    // The resource and service boxes and the services' colour markers, by id; nullptr
    // for an id without a box.
    QCheckBox* chkDocRoom(int id) const;
    QCheckBox* chkUntersuchungen(int id) const;
    QLabel* ShpUntersuchung(int id) const;

    // --- Menus ---------------------------------------------------------------------------
    QMenu *menuFile = nullptr, *menuDelete = nullptr, *menuEdit = nullptr, *menuView = nullptr;
    QAction *menuNew = nullptr, *menuDelete1 = nullptr, *menuDeleteOptions = nullptr,
            *menuClose = nullptr, *menuDuplicate = nullptr, *menuPat = nullptr,
            *menuPatTermine = nullptr, *menuHelp = nullptr;
    std::array<QAction*, 1> menuLine{};

    // --- Entry points (frm_terminsuche_entry.cpp) -----------------------------------------
    void ShowTermin(qint32 id, int Mode);
    void CreateTermin(const QString& Uhrzeit0, const QString& Uhrzeit1, const QString& myDate1,
                      const QString& myDate2, qint32 DocRoomId, qint32 TempPatId, quint8 Anwesend,
                      int TerminTyp_Id);
    void FindTermin(const QString& Datum);
    // Termin_id above 0 names a free placeholder taken over, as the calendar showed it when
    // the user picked it with edit stamp shownEditStamp: the save changes it only while it
    // is unchanged since and still has no person.
    void SetTerminProperties(const QString& Uhrzeit0, const QString& Uhrzeit1,
                             const QString& strDate1, const QString& strDate2, qint32 Termin_id,
                             vb::OleDate shownEditStamp);
    void NewTermin();
    void ResetTerminOptions();
    void btnNeu_Click();
    void cmdExport_to_Word_Click();
    void menuNew_Click();
    // The print button: the print dialog offering the printout of this appointment.
    void btnPrint_Click();
    void SSTab1_Click();
    void SSTab2_Click();

    // --- Side commands (frm_terminsuche_side.cpp) --------------------------------------------
    // Text blocks for the notes, the appointment as text on the clipboard, its change
    // history, the help page of the tab shown and the jump to its day; none of them saves.
    void Fill_TextbausteinList();
    void btnTextbausteine_MouseUp(Qt::MouseButton Button);
    void InsertTextbaustein();
    // The names of the ticked and shown services, in the panel's order.
    QStringList TickedMethodNames() const;
    // The appointment as the clipboard receives it: lines ending in CR LF.
    QString TerminClipboardText() const;
    // The appointment as the letter receives it: the person last loaded (gPerson), the first
    // date, the times, the ticked and shown resources by kind and services, the type when its
    // id is above 1, the note and the operator.
    output::TerminWordValues WordValues() const;
    void btnCopyToClipboard_Click();
    void lbModifiedDate_DblClick();
    // The help page of the tabs shown, "" on the documentation tab.
    QString HelpTopicOfTabs() const;
    void btnHelp_Click();
    void btnShowDayTermine_Click();

    // --- Set-up, keys, activation, closing (frm_terminsuche.cpp) -----------------------------
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    // A key pressed in control `target` (the focused control): the window acts on the keys
    // of its keyboard map first; the key reaches the control as well.
    void Form_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift, QWidget* target);
    // Whether the key closes the window (Esc outside a documentation cell, Alt+F4), with
    // the control that has the focus; the second form for a key pressed now.
    static bool closesWindow(int KeyCode, Qt::KeyboardModifiers held, const QWidget* focused);
    bool closesWindow(const QKeyEvent& key) const;
    // Whether the key saves (Enter on the booking tab outside the fields where Enter has a
    // meaning of its own, Ctrl+S), with the control that has the focus; the second form for
    // a key pressed now.
    bool savesWindow(int KeyCode, Qt::KeyboardModifiers held, const QWidget* focused) const;
    bool savesWindow(const QKeyEvent& key) const;
    void menuClose_Click();

    // --- Loading (frm_terminsuche_load.cpp) --------------------------------------------------
    void LoadTermin();
    void SelectTerminTyp(qint32 TypId);
    void SelectBearbeiter(qint32 BearbeiterId);
    void listTerminType_Click();

    // --- Resource panel (frm_terminsuche_resources.cpp) ------------------------------------
    void Fill_ResourceLists();
    void UncheckResources(int Which);
    void UncheckUntersuchungen();
    void chkDocRoom_Click(int Index);
    void chkUntersuchungen_Click(int Index);
    void btnDocRooms_Definition_Click(int Index);
    void btnUntersuchungen_Def_Click();
    void MouseWheel(int MouseKeys, int Rotation, int Xpos, int Ypos);
    void VScroll1_Change();
    // The panel's places in twips, as the panel's rules give them (for its users and tests).
    int panelTopTwips(const QWidget* control) const;
    int panelHeightTwips() const;
    // The height of a row of the panel in twips, at least a line of the panel's font.
    int panelRowTwips() const;

    // --- Person (frm_terminsuche_person.cpp) --------------------------------------------------
    void tbPatient_KeyDown(int KeyCode);
    void tbPatient_LostFocus();
    void tbPatient_Click();
    void SearchPat();
    // True when a person is assigned and the field shows its name line as the window set it
    // (for the dummy person its placeholder).
    bool fieldNamesAssignedPerson() const;
    // Before a save: true when the person field names the appointment's person, is empty, or
    // holds free text (person management off). A field cleared over a person lets go of it. A
    // name that is no person's, also one typed over the assigned person, is looked up again
    // (asking again whether to create it); false, with the focus in the field, when that gives
    // no person.
    bool PersonFieldSettled();
    qint32 CreateNewPat(const QString& Nachname, const QString& Vorname, QString& NameLine);
    void ShowPat();
    void AddMainAdress(qint32 Pat_id, int Mode);
    void RemovePat();
    // The assigned person leaves the appointment and, above the dummy person, becomes the
    // previous person; the field and the labels are left to the caller.
    void letGoOfPerson();
    // The hint under the field for a person the appointment is booked for: text 572, and no
    // previous person offered.
    void showBookedHere();
    void SelectPat();
    void btnPastePat_Click();
    void btnPatDel_Click();
    void btnPatient_Click(int Index);
    void cmdDummyCustomer_Click();
    void btnShowPatientenTermine_Click();
    void btnPatWeek_Click();
    void menuPat_Click();
    void menuPatTermine_Click();

    // --- Dates, times, duration (frm_terminsuche_times.cpp) ----------------------------------
    void CalcDauer();
    void SetEndTimeFromDauer();
    void CheckDatumInput(int Index);
    void CheckZeitDauerInput(QLineEdit* Field);
    void StepDatum(int Index, int direction);
    void StepZeit(int Index, int direction);
    void LimitToDayTime();
    void btnDauerStep_Click(int Index);
    void btnheute_Click();
    void btnEqualEndDate_Click();
    void cmdSetWholeDay_Click();
    void cmdCalendar_Click(int Index);
    void tbDatum_Change(int Index);
    void tbDatum_GotFocus(int Index);
    void tbZeit_GotFocus(int Index);
    void tbDauer_GotFocus();

    // --- Collisions (frm_terminsuche_collisions.cpp) -----------------------------------------
    // Returns at once on the delete tab and while gIgnoreEvents is set; otherwise checks.
    void CheckCollisions(bool Display, bool AnyFree);
    void ShowOccupationState();
    void clearOccupationWarnDisplay();
    void lbCollisions_DblClick();

    // --- Saving (frm_terminsuche_booking.cpp) ----------------------------------------------
    bool BookingDone = false;      // the last booking wrote at least one row
    vb::OleDate NewEditStamp = 0;  // the stamp of the last statement parts, then of the write
    booking::TerminStatementParts TerminParts;  // the outputs of BuildTerminSQL
    // The window's values as the statements take them.
    booking::TerminFields TerminFieldValues() const;
    void BuildTerminSQL();
    void StartReservierung(bool Force);
    bool ReserveTermin(bool HideWhenDone);
    void SaveTermin();
    void RestoreBearbeiter(bool Keep);
    void Receive_SelectedColor(int myColor_Id) override;
    // The colour box: a press or the mouse moving over it opens the colour pop-up beside
    // it; moving over the rest of the options frame hides the pop-up.
    void lbColor_MouseDown();
    void lbColor_MouseMove();
    void frameReserveOptions_MouseMove();
    void btnReservierung_Click(int Index);
    void cmdAnschlusstermin_Click();
    void btnCopy_Click();
    void menuDuplicate_Click();
    void listBearbeiter_Click();
    // Runs after a save's collision check and before its questions and its write: the
    // moment in which another workstation's booking can come between (set by tests).
    std::function<void()> saveCheckedHook;

    // --- Searches (frm_terminsuche_search.cpp) ----------------------------------------------
    // The matching days of the last search, from index 0; their number and explanation.
    std::array<vb::OleDate, 301> FoundDays{};
    qint16 FoundDayCount = 0;
    QString FoundDaysHint;
    // A next-free search runs: searching and saving wait for it; closing stops it.
    bool FreeSlotSearchRunning = false;
    void CountSelectedResources();
    void cmdFindNextFreeTermin_Click(int Index);
    void btnPlatzhalterSearch_Click();
    void btnShowOccupiedResourcesTable_Click();
    void btnShowGapTable_Click();
    void btnFindDay_Click();
    // True when it did not search; otherwise the days found are in FoundDays.
    bool FindPlaceholderDays(const QString& StartDate);
    bool FindMatchingDays(const QString& StartDate);

    // --- Booking options (frm_terminsuche_options.cpp) -------------------------------------
    QFrame* frameReserveDetails = nullptr;  // the expert options, hidden at first
    QFrame* frameWeekdays = nullptr;
    std::array<QPushButton*, 2> btnIntervallStep{}, btnRepeatDaysStep{};
    QLabel* lbRepeatEndDate = nullptr;
    vb::OleDate LastPlannedDay = 0;
    void btnShowReserveDetails_Click();
    void btnIntervallStep_Click(int Index);
    void tbSplitIntervall_MouseDown();
    void tbSplitIntervall_LostFocus();
    void btnRepeatDaysStep_Click(int Index);
    void tbRepeatDays_Change();
    void chkUntilLastPlannedDay_Click();
    void chkDeleteCollisions_Click();
    // The type's rules beyond its colour: a type without persons unticks the services and
    // removes the person (runs after listTerminType_Click).
    void applyTerminTypeRules();

    // --- Alarm settings (frm_terminsuche_alarm.cpp) ----------------------------------------
    void Fill_StationsList();
    void ShowAlarm();
    void CalcAlarmFromDistance();
    void btnAlarmDaysStep_Click(int Index);
    void btnAlarmDatumStep_Click(int Index);
    void btnAlarmZeitStep_Click(int Index);
    void cmdDeleteAlarm_Click();
    void cmdPlayAlarmSound_MouseDown(Qt::MouseButton Button);
    void cmdSearchAlarmSoundPath_Click();
    // The window is shown and holds something a save would write that differs from what
    // an entry point opened it with: an alarm must not replace it.
    bool holdsUnsavedChanges() const;
    // Everything a save of the window would write, as its controls and variables hold it.
    QStringList savedValues() const;

    // --- Deletion (frm_terminsuche_delete.cpp) ---------------------------------------------
    QFrame* frameDeleteOptions = nullptr;
    void btnDelete_Click();
    void btnDelete1_Click();
    void menuDelete1_Click();
    void menuDeleteOptions_Click();
    void chkDeleteSameWeekday_Click();
    // Deletes the rows meeting Where, reports the outcome and clears the window for a new
    // appointment; an appointment not saved yet only clears the window.
    void DeleteTermine(const core::SqlCondition& Where,
                       booking::ExpectedRows expected = booking::ExpectedRows::Any);
    // Options 2 and 3: checks the date and time fields, asks, deletes and reports.
    void DeleteTerminRange();

  signals:
    // Enter (outside the fields that give it their own meaning) or Ctrl+S asks to save,
    // as the save buttons do.
    void saveKeyPressed();
    // The appointment's dates or times changed, or the alarm tab was chosen: the alarm
    // display is to be rebuilt from the alarm fields.
    void alarmDisplayStale();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void createToolRow(QWidget* body);
    void createAppointmentFields(QWidget* body);
    void createBookingTabs(QWidget* body);
    void createRightTabs(QWidget* body);
    void createMenus();
    void connectControls();
    void connectSideCommands();
    void connectTimeFields();
    void connectPersonControls();
    void setTexts();
    void fitTextRows();
    // The saving, booking options and alarm controls: created and connected by their own
    // files.
    void setupBookingControls();
    void setupOptionControls();
    // The row of the worked weekdays, set up when the window loads.
    void layOutWeekdays();
    void setupAlarmControls();
    void setupDeleteControls();
    void setupSearchControls();
    // savedValues() as an entry point (ShowTermin, CreateTermin, FindTermin) left them.
    QStringList openedValues_;
    // The caption of the control that has the focus, as the searches title their notes.
    QString activeControlCaption() const;
    bool freeSlotSearchCancelled_ = false;
    // The window's place, as the set-up gives it.
    void placeWindow();
    void hideForWorkstationMode();
    // Scrolls the resource panel to its top when its scroll bar is shown.
    void scrollPanelToTop();
    // Writes a time of day into a time field in the program's time format.
    void setTimeField(QLineEdit* field, vb::OleDate time);
    // The person field gets the focus; a failure is ignored.
    void focusPersonField();
    // The box of a resource or service, created at run time the first time it is needed.
    QCheckBox* makeResourceBox(int id, bool service);
    // The panel's row in twips and in whole pixels, set as the panel is filled.
    int panelRowTwips_ = 0;
    int panelRowPixels_ = 0;
    // The begin and end instants, when all four fields hold valid values.
    bool readInstants(vb::OleDate& begin, vb::OleDate& end) const;
    // The events of the date, time and duration fields and of the person field; true when
    // the event is used up.
    bool timeFieldEvent(QObject* watched, QEvent* event);
    bool personFieldEvent(QObject* watched, QEvent* event);
    bool colorBoxEvent(QObject* watched, QEvent* event);
    // Shows a message for a date the fields can't hold and gives true.
    bool refuseDate(vb::OleDate date) const;
    // Ticks the boxes of a stored resource list; tells of undefined and hidden entries.
    void tickResourceList(const vb::Variant& Resources);

    // The collision check with display, whatever tab is shown: every save runs it first, and
    // a refused save shows the current state with it.
    void checkCollisionsForSave();
    void runCollisionCheck(bool Display, bool AnyFree);
    // What the user agreed to before the save of one appointment (frm_terminsuche_booking).
    booking::CollisionConsent saveConsent_;
    std::map<int, QCheckBox*> docRoomBoxes_;
    std::map<int, QCheckBox*> methodBoxes_;
    std::map<int, QLabel*> methodMarkers_;
    calendar::WheelHook* wheelHook_ = nullptr;
    // The key event acted on last and the control it was first delivered to.
    const QEvent* lastKeyEvent_ = nullptr;
    QPointer<QWidget> lastKeyTarget_;
};

// The program's appointment window, created and set up on first use.
FrmTerminsuche& frmTerminsuche();
bool frmTerminsucheLoaded();

}  // namespace editor
