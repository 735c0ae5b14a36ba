#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "calendar/calendar_services.h"
#include "calendar/calendar_state.h"
#include "calendar/page_tabs.h"
#include "calendar/repeat_warning_gate.h"
#include "calendar/view_reading.h"
#include "core/address_receiver.h"
#include "core/sql_condition.h"
#include "platform/os/local_instance.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/ole_date.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;

namespace ui {
class GridView;
class GridModel;
class GuardedTimer;
}  // namespace ui

namespace calendar {

class WheelHook;
struct DayNote;

// The program's main window: one grid in which every view is shown, the page tabs, the
// date bar, the menus and the button bar. The views (time-slot and overview views) lay
// the grid out and fill it through the public members below; the window switches views,
// moves the date, refreshes itself on a timer and takes commands from other programs.
class FrmTerminliste : public QMainWindow, public core::AddressReceiver {
    Q_OBJECT

  public:
    explicit FrmTerminliste(QWidget* parent = nullptr);
    ~FrmTerminliste() override;

    // The grid and its model.
    ui::GridView* MSFlexGrid1 = nullptr;
    ui::GridModel& grid();

    // --- Window-level state ----------------------------------------------------------
    CellMap TableCells;
    PrintBuffer PrintLines;
    QString PrintTitle;
    QString PrintTitle2;
    qint16 SelRow = 0, SelRow2 = 0, SelCol = 0, SelCol2 = 0;
    qint32 SelCellPatId = -1;
    bool SelCellEmpty = false;
    qint16 SelBlockTop = 0, SelBlockBottom = 0, SelBlockLeft = 0, SelBlockRight = 0;
    float GridMouseX = 0, GridMouseY = 0;
    std::vector<qint32> SelectedTermine;
    // The appointments of a person's list marked for printing: ids, each followed by ",".
    QString MarkedTerminIds;
    bool SortDescending = false;
    // The condition of the appointment list (view 4), kept for every refill.
    core::SqlCondition ListWhereClause;
    // The person whose list the print marks belong to.
    qint32 MarkedTerminPerson = -1;
    bool DayNoteChanged = false;
    QString ResWarningText;
    vb::OleDate CellDate = 0;
    qint16 CurrentPageId = 0;
    QString PageStatusFilter;
    qint16 SelectedResource = -1;
    qint16 CurrentTimeSpan = 0;
    qint16 TimeSpanOption = 0;
    QString DayFilter;
    QString TitleSuffix;
    QString TopRowTime;
    vb::OleDate SlotLength = 0;
    bool HasTimeRows = false;
    quint8 LayoutFixedRows = 0, LayoutFixedCols = 0;
    quint8 GridFixedCols = 0;
    qint32 StdColWidth = 0;
    qint32 StdRowHeight = 0;
    float ColWidthFactor = 1.0F;
    QChar MergeSeparator = QChar(0x00A0);
    qint32 ColorGrey = 0x808080;
    qint32 ColorHighlight = 0x00FF00;
    bool ShowCollisions = false;
    bool ShowBasicOnly = false;
    bool ShowAvailable = false;
    bool ShowSearchedResources = false;
    qint32 DayNoteTerminId = 0;
    // The day whose note the label shows (the day it was loaded for); 0 while the label
    // shows no day's note. A save writes there, whatever CellDate says by then.
    vb::OleDate DayNoteDay = 0;
    // The label shows no note because the note of the day shown could not be read (rather
    // than because no day is chosen): what the status line says when the label is clicked.
    bool DayNoteUnread = false;
    QString TerminTableName = QStringLiteral("Termine");
    bool PrintAsText = false;
    // Set when a poll of the shutdown request fails for good (not for a lock, a lost
    // connection or a replaced file); no further polls in this window's life.
    bool ShutdownPollDisabled = false;
    // The day bookmarked in this run (0: none yet).
    vb::OleDate BookmarkDate = 0;

    // --- Controls --------------------------------------------------------------------
    PageTabs* TabStrip1 = nullptr;
    QComboBox* listResources = nullptr;
    QFrame* frameDate = nullptr;
    QLabel* lbTag = nullptr;
    QLineEdit* tbFormDate = nullptr;
    QPushButton* cmdCalendar = nullptr;
    std::array<QPushButton*, 2> btnDateCount{};
    std::array<QPushButton*, 2> btnDateAddWeek{};
    std::array<QPushButton*, 2> btnDateAddMonth{};
    QPushButton* btnheute = nullptr;
    QFrame* frameViewOptions = nullptr;
    std::array<QRadioButton*, 3> optTimeSpan{};
    QWidget* shapeButtonBarBg = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnBackHistory = nullptr;
    QToolButton* btnShowAvailable = nullptr;
    QToolButton* btnShowCell_Details = nullptr;
    QToolButton* btnTerminsuche = nullptr;
    QToolButton* btnSearch = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnPersonSuche = nullptr;
    QToolButton* btnShowPatientenTermine = nullptr;
    QToolButton* btnPatWeek = nullptr;
    QToolButton* btnSearchPatTermine = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* cmdExport2Excel = nullptr;
    QToolButton* cmdStatistik = nullptr;
    QToolButton* btnHelp = nullptr;
    QLabel* lblDayDateBig = nullptr;
    QLabel* lbKalenderwoche = nullptr;
    QLabel* lbTagesnotizCaption = nullptr;
    QLabel* lblTagesnotiz = nullptr;
    QPlainTextEdit* tbTagesnotiz = nullptr;
    QCheckBox* chkTableMergeRows = nullptr;
    QCheckBox* chkTableAutosizeRows = nullptr;
    QLabel* lbUsageHint = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* imgAttention = nullptr;
    QListWidget* listInkonsistenteTermine = nullptr;
    QFrame* framePopupInfo = nullptr;
    QLabel* lbPopupInfo = nullptr;
    QLabel* imgExtLogo = nullptr;
    QLabel* picDrag = nullptr;
    // The hidden measuring label: word-wrapping, in the grid's font.
    QLabel* lbCellHeight = nullptr;
    // The hand-over button: its caption is the idle text or a record being handled.
    QPushButton* btnDataExchangeDummy = nullptr;
    ui::GuardedTimer* Timer1 = nullptr;
    ui::GuardedTimer* Timer3 = nullptr;
    // The line strips of the separator lines: horizontal (black while the hour-line
    // preference is on, else white) and vertical (always black).
    QPixmap Picture1;
    QPixmap Picture3;

    // --- Menus -------------------------------------------------------------------------
    QMenu* menuFile = nullptr;
    QAction *menuPrint1 = nullptr, *menuProperties = nullptr, *menuPreferences = nullptr,
            *menuProgrammende = nullptr;
    QMenu* menuExport = nullptr;
    QAction* menuExport2Excel = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuAnwesenheit = nullptr;
    std::array<QAction*, 5> menuAnwesend{};
    QAction *menuDetails = nullptr, *menuCreateTermin = nullptr, *menuInsertSamePat = nullptr,
            *menuPatient = nullptr, *menuPatiententermine = nullptr, *menuPatientenwoche = nullptr,
            *menuHighlightPatTermine = nullptr, *menuDelete = nullptr, *menuLine6 = nullptr,
            *menuPatiententermineDeleteDay = nullptr, *menuCopyTermine = nullptr,
            *menuPrint = nullptr, *menuTagesansicht = nullptr;
    QMenu* menuConfig = nullptr;
    QAction *menuConfigDocRoom = nullptr, *menuCol_ShowWeek = nullptr;
    QMenu* menuView = nullptr;
    QAction *menuRefresh = nullptr, *menuShowAvailable = nullptr, *menuShowPatTermine = nullptr,
            *menuShowCollisions = nullptr, *menuShowBasic = nullptr;
    QMenu* menuMoveTo = nullptr;
    QAction *menuToday = nullptr, *menuMasterWeek = nullptr, *menuLastPlannedDay = nullptr,
            *menuBookmarkedGotoDate = nullptr;
    std::array<QAction*, 2> menuDateCount{};
    std::array<QAction*, 2> menuDateAddWeek{};
    QMenu* menuBookmark = nullptr;
    QAction *menuBookmarkedDate = nullptr, *menuBookmarkThisDay = nullptr,
            *menuSetMusterwoche = nullptr;
    QMenu* menuWindow = nullptr;
    // The page entries by page id (nullptr for pages without an entry).
    std::vector<QAction*> menuPages;
    QAction* menuPagesEnd = nullptr;  // the separator after the page entries
    QAction *menuUrlaubsplan = nullptr, *menuCalendar = nullptr, *menuPat = nullptr,
            *menuTermindetails = nullptr, *menuTerminsuche = nullptr, *menuBirthdays = nullptr,
            *menuStatistik = nullptr;
    QMenu* menuExtras = nullptr;
    QMenu* menuResourcen = nullptr;
    QAction *menuDocRoomsDef = nullptr, *menuPagesDef = nullptr, *menuSachbearbeiterDef = nullptr,
            *menuStationsDef = nullptr, *menuColorsDef = nullptr, *menuTerminTypenDef = nullptr,
            *menuTextbausteine = nullptr, *menuDocumentationTypes = nullptr,
            *menuGUI_Terms = nullptr, *menuWeekdaysDef = nullptr, *menuReloadRessources = nullptr;
    QMenu* menuHelpTitle = nullptr;
    QAction *menuHelp = nullptr, *menuHelpFirstSteps = nullptr, *menuInfo = nullptr;

    // --- Set-up, layout, caption, position ----------------------------------------------
    void Form_Load();
    void Form_Resize();
    void Form_Activate();
    void Form_Deactivate();
    void Form_QueryUnload(bool sessionEnding);
    void Form_Unload();
    void SetFormCaption(const QString& Text);
    void LoadMainWindowPositions();
    void SaveMainWindowPositions();
    // The window's place as stored: left, top, width, height in twips and the state.
    QString MainWindowPositionText() const;
    void menuProgrammende_Click();

    // --- Refresh timer, shutdown, hooks, hand-over --------------------------------------
    void Timer3_Timer();
    void CheckShutdownRequest();
    void MouseWheel(int MouseKeys, int Rotation, int Xpos, int Ypos);
    void MarkDayTableFullHoursEntireRows();
    void btnDataExchangeDummy_Click();
    // Handles a hand-over record from another program and answers it through reply:
    // "BUSY" while the window is not ready for a command, or something can close it while
    // the record is handled (data care, the unloading of all windows, the program's end);
    // otherwise the record goes through the hand-over button to the person import, whose
    // answer goes out as soon as the import gives it (AnswerHandOver), before the import
    // goes on with what can ask the user: "OK" when it took the record, else "REFUSED" and
    // its reason. A record whose handling the window's closing cut short before the import
    // answered is answered "BUSY", so that it is handed over again.
    void HandOverRecord(const QString& record, const os::RecordReply& reply);
    // The window is ready for a command (its hand-over button shows the idle caption and
    // neither a view fill nor a program prompt is under way).
    bool ReadyForCommand() const;

    // --- View switching ------------------------------------------------------------------
    void ActualizeTable(int Mode);
    void Show_PageArrayPage(int Page_id);
    void Show_Terminplan(const QString& NewDate, int newTableMode, qint32 Pat_id);
    void ShowDay(const QString& NewDate);
    void ShowDayAvailableSelected(vb::OleDate NewDate, qint16 Res_id);
    void ShowPatientenTermine(qint32 PatId);
    void ShowSQL(const core::SqlCondition& WhereClause, qint16 TimeSpan, const QString& myCaption);
    void Fill_GapTable(const QString& StartDate);
    void menuCopyTermine_Click();
    void TabStrip1_Click();
    void TabStrip1_MouseDown(int Button);
    void menuPages_Click(int Index);
    void listResources_Click();
    // True while the grid shows the view that the page of the current tab lays out, on
    // that page (not a list, a person's week or a single resource's week opened from it).
    bool PageViewShown() const;

    // --- What the grid shows of the file (frm_terminliste_reading.cpp) ----------------------
    // The fills of the views read the file before they change the grid. A fill whose read
    // fails keeps the grid's picture where ShowsReadView says that it is still the one the
    // last whole read of the same view left; otherwise it shows the view with nothing read.
    // `query` names what the fill reads (its query, with the values bound to it).
    bool ShowsReadView(const QString& query) const;
    // A fill read its view whole: the status line's notice of a failed read goes.
    void ViewRead(const QString& query);
    // A fill read one part of the view again (one appointment, one column).
    void ViewPartRead();
    // A fill could not read the file; `kept`: the grid keeps its picture. Until a fill reads,
    // the status line says how old the picture is, or that the view shows nothing read. A
    // view that shows nothing read shows no day note either: the note shown belonged to the
    // view before, and an edit of it must not be saved to that day.
    void ViewNotRead(bool kept);
    // The status line's notice of a view not read (a permanent part of the status bar, which
    // the cell information does not cover).
    QLabel* lbRefreshState = nullptr;

    // --- Date navigation -------------------------------------------------------------------
    // Applies the date box to gCurrentDate, DayFilter and TitleSuffix; a date typed shows in
    // the box as typed. A step waiting for its refill is dropped.
    void ActualizeFormDate();
    // The date the views show and head their titles with, as the date box gives it: the box's
    // text, or, while a date set by a button or the picker waits for its appointments, that
    // date; and its weekday as the label beside the box shows it.
    QString FormDateText() const;
    QString FormDateWeekday() const;
    void tbFormDate_Change();
    // Shows the label lbKalenderwoche with the calendar week of the date in the date box
    // ("CW" and the week's number), or hides it. Every view that shows the week shows it
    // through here: a list shows its title in the same label, and a view laid out after it
    // would otherwise keep that title.
    void ShowCalendarWeek(bool shown);
    void tbFormDate_KeyDown(int KeyCode);
    // The user types into the date box: a step that waits for its refill is dropped, and the
    // box shows what is typed until Enter applies it.
    void tbFormDate_Edited();
    void tbFormDate_DblClick();
    void btnDateCount_MouseUp(int Index);
    void btnDateAddWeek_MouseUp(int Index);
    void btnDateAddMonth_MouseUp(int Index);
    void Timer1_Timer();
    void menuDateCount_Click(int Index);
    void menuDateAddWeek_Click(int Index);
    void btnheute_Click();
    void menuToday_Click();
    void cmdCalendar_Click();
    void menuCalendar_Click();
    void menuBookmarkThisDay_Click();
    void menuBookmarkedDate_Click();
    void menuBookmarkedGotoDate_Click();
    void menuLastPlannedDay_Click();
    void menuMasterWeek_Click();
    void menuSetMusterwoche_Click();

    // --- Grid preparation ------------------------------------------------------------------
    void SetStandardRowHeights();
    void AutosizeTableRows(int FirstRow, int LastRow);
    void ClearTableBody();
    void ResetTableCells();
    void ClearTableWithPictures();
    void ResetCellAlignment(int FromCol);
    void ClearPageResourceColumns();
    void SetTableInterval();
    void SelectPageTab(const QString& PageIndexText);
    void SelectListResource(int ResId);
    void ShowCalendarViewControls();
    void ShowPatCommands(bool Show);
    QString AddViewOptionsCaption(const QString& Text) const;

    // --- View options and view commands ----------------------------------------------------
    void btnShowAvailable_Click();
    void menuShowAvailable_Click();
    void menuShowCollisions_Click();
    void menuShowBasic_Click();
    void menuShowPatTermine_Click();
    void optTimeSpan_Click(int Index);
    void menuTagesansicht_Click();
    void menuCol_ShowWeek_Click();
    void menuUrlaubsplan_Click();
    void btnPatWeek_Click();
    void menuPatientenwoche_Click();
    void btnShowPatientenTermine_Click();
    void btnSearchPatTermine_Click();
    void menuPatiententermine_Click();
    void btnRefresh_Click();
    void menuRefresh_Click();
    void btnBackHistory_Click();
    void HighlightPatTermine(int Mode, qint32 PatId);
    void menuHighlightPatTermine_Click();

    // --- Printing ----------------------------------------------------------------------------
    // The print picture and the print entries of the File and Edit menus: the print
    // dialog for the view shown.
    void btnPrint_Click();
    void menuPrint1_Click();
    void menuPrint_Click();
    // --- Commands that open the configuration editors (behind the administrator lock) --
    void menuDocRoomsDef_Click();
    void menuPagesDef_Click();
    void menuConfigDocRoom_Click();
    void menuProperties_Click();
    // The table editor on a table with the caption text 340 around a text id's text.
    void OpenTableDefinition(const QString& table, const QString& caption);
    void menuReloadRessources_Click();
    // --- Commands that open other windows (frm_terminliste_windows.cpp) -------------------
    void menuPreferences_Click();
    void menuPatient_Click();
    // The appointment window prepared for a free-slot search from today; refused on a
    // read-only workstation.
    void btnSearch_Click();
    void menuTerminsuche_Click();
    void cmdStatistik_Click();
    void menuStatistik_Click();
    // The help page of the view shown.
    void btnHelp_Click();
    void menuHelp_Click();
    void menuHelpFirstSteps_Click();
    void menuInfo_Click();

    // --- Export ----------------------------------------------------------------------------
    void menuExport2Excel_Click();
    void cmdExport2Excel_Click();

    // --- Selection and cell information (frm_terminliste_selection.cpp) --------------------
    void HandleCellSelection(int Row, int Col, int Button, int Shift);
    void ShowCellInfo(int Row, int Col);
    void MSFlexGrid1_MouseDown(int Button, int Shift);
    void MSFlexGrid1_EnterCell();
    void MSFlexGrid1_SelChange();
    void MSFlexGrid1_Scroll();
    // Form_MouseMove and lbPopupInfo_MouseMove: the pop-up goes.
    void HidePopupInfo();

    // --- Creating and opening from cells (frm_terminliste_cells.cpp) -----------------------
    void MSFlexGrid1_DblClick();
    void ShowCellDetails(int Row, int Row2, int Col, int Col2, bool AltHeld);
    void CreateCellTermin(int myRow, int myRow2, int myCol, int myCol2);
    bool CheckOverbooking(qint32 Kennummer);
    void btnShowCell_Details_Click();
    void menuTermindetails_Click();
    void menuDetails_Click();
    void btnTerminsuche_Click();
    void menuCreateTermin_Click();

    // --- Persons, deletions, presence, clipboard (frm_terminliste_writes.cpp) --------------
    void AddMainAdress(qint32 New_Pat_Id, bool Entered_remotely) override;
    void menuInsertSamePat_Click();
    void menuDelete_Click();
    void btnDelete_Click();
    void DeleteCellTermin(qint32 Kennummer);
    void menuPatiententermineDeleteDay_Click();
    void SetAnwesend(quint8 Anwesend);
    qint32 GetArrivalId(qint32 Kennummer);
    void menuAnwesend_Click(int Index);
    void CopyTerminToClipboard(qint32 Kennummer);

    // --- Keys (frm_terminliste_keys.cpp) -----------------------------------------------------
    // Returns true when the key was taken as a command; KeyCode may be changed (keypad
    // digits become main-row digits).
    bool Form_KeyDown(int& KeyCode, int Shift);
    void MSFlexGrid1_KeyDown(int KeyCode, int Shift);

    // --- Drag and drop (frm_terminliste_drag.cpp) ---------------------------------------------
    bool DragActive = false;
    bool DragCopy = false;
    qint16 DragOriginRow = 0, DragRowOffset = 0, DragRowCount = 0;
    vb::OleDate DragOriginTime = 0;
    float DragOffsetX = 0, DragOffsetY = 0;
    int HoverRow = -1, HoverCol = -1;
    void StartDragTermin(int Shift);
    void DropCellTermin();
    void SelectMouseCell();
    void ExpandSelectionToTermin(qint32 Id);
    // True for a cell below the fixed rows and right of the fixed columns.
    bool IsDataCell(int Row, int Col) const;
    void CollectSelectedTermine();
    vb::OleDate GetCellDateTime(int Row, int Col) const;
    void MSFlexGrid1_MouseMove(int Button, int Shift, const QPoint& Pos);
    void MSFlexGrid1_MouseUp(int Button, int Shift, const QPoint& Pos);

    // --- Day note --------------------------------------------------------------------------
    // Loads the note of Day into the label and DayNoteTerminId; a Day of 0 or less shows none.
    void GetTagesnotiz(vb::OleDate Day);
    // Reads the note of Day; false when it could not be read (the failure is told as the
    // refresh tells it): the label then shows no note and a save has no day to write to, so
    // that the note of the day shown before is neither shown as this day's nor saved over.
    // `unreachable`, where given, says whether the failure was the file out of reach.
    bool ReadTagesnotiz(vb::OleDate Day, DayNote& note, bool* unreachable = nullptr);
    // Shows the note read for Day in the label: a save writes there. A text of that day that
    // could not be saved is shown instead, marked as not saved.
    void ShowTagesnotiz(vb::OleDate Day, const DayNote& note);
    // The label shows the typed text that could not be saved, marked so (text 4389), never as
    // the stored note; it is kept with its day (KeepUnsavedDayNote) until a save succeeds, and
    // the editor takes it up again.
    void ShowUnsavedDayNote(const QString& text);
    // Before the program ends at the user's word: a note open in the editor is saved, and notes
    // that could not be saved are named in a question. True when the program may end (none is
    // left, or Yes discarded them).
    bool MayEndWithUnsavedDayNotes();
    // The day whose note a view shows beside its grid, where it shows one and is not the day
    // plan (whose fill loads its note itself); 0 otherwise. Its fill reads the note with its
    // appointments.
    vb::OleDate ShownDayNoteDay() const;
    // The label shows no day's note and a save has none to write to; `unread`: the note of
    // the day shown could not be read (otherwise no day is chosen).
    void ClearTagesnotiz(bool unread);
    // Opens the editor over the label, the cursor after the note (not on a read-only
    // workstation). While the label shows no day's note, the status line says why it can't.
    void lblTagesnotiz_Click();
    // Saves when the editor is open, otherwise opens it.
    void lbTagesnotizCaption_Click();
    // A click on the window's free area saves an open note.
    void Form_Click();
    void tbTagesnotiz_Change();
    // Escape saves; every key restarts the refresh timer's interval.
    void tbTagesnotiz_KeyUp(int KeyCode, int Shift);
    // Hides the editor and stores a changed note on the day it was loaded for.
    void tbTagesnotiz_LostFocus();
    // Saves an open editor's note before the view is filled again (the date may change).
    void SaveOpenDayNote();
    // The editor is open over the label with text typed and not stored yet.
    bool TypingDayNote() const;

    // --- Double bookings of the day ---------------------------------------------------------
    // Lists the day's double bookings (once per fill), or explains the missing resources.
    void imgAttention_Click();
    // Opens the chosen appointment with missing resources (not the fill's own selection).
    void listInkonsistenteTermine_Click();
    // The list's current row when a mouse button last went down on it.
    int ListRowAtPress = -1;
    // The room the window keeps below the grid: the bottom row of check boxes and, while it
    // shows, the list of appointments with missing resources.
    int GridRoomBelow() const;
    // Puts the list of appointments with missing resources below the grid, as wide as the
    // grid: it covers no control.
    void PlaceInconsistentList();
    // The grid shortened by the list's room while it shows, or given it back, and the list
    // put below it.
    void InconsistentListShownOrHidden();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void ConnectDayNote();
    void ConnectDoubleBookings();
    bool DayNoteEvent(QObject* watched, QEvent* event);
    // Takes the day picked in the date picker for this window, shows it and fills the view.
    void takePickedDate();

    // The read-only workstation is told so (text 390); true when it is.
    bool refusedReadOnly() const;
    // The cell map value, 0 outside the map.
    qint32 cellValue(int row, int col, int value) const;
    void createControls();
    // Sizes the controls that show a text to it and places the row of the resource picker.
    void layoutTextControls();
    // Places the big date and the calendar week so that both show whole at the width.
    void layoutDateHeadings();
    void createMenus();
    void connectControls();
    void connectConfigurationCommands();
    void connectWindowCommands();
    void setTexts();
    void fillResourcePicker();
    void buildPages();
    void paintLineStrips();
    void paintSeparatorLines(QPainter& painter, const ui::GridModel& model);
    // Writes a date into the date box in the program's date format.
    void setFormDate(vb::OleDate date);
    // Applies the date box, or the date that a step or a command set (goToDate), and refills
    // the view. A date set so shows in the box, its labels and the title only with the day's
    // appointments, once the refill has read them (showFilledDate).
    void applyFormDateAndRefresh();
    // Sets gCurrentDate, DayFilter and TitleSuffix to `date`, writing it into the date box now
    // or, for a date that waits for its refill, once that has read it.
    void applyDate(vb::OleDate date, bool intoTheBoxNow);
    // Forgets a step that waits for its refill, and stops its timer.
    void dropWaitingStep();
    // Shows `date`, set by a button, the picker, the bookmark or a menu command: the date box,
    // its labels and the title keep naming the day shown until its appointments are read.
    void goToDate(vb::OleDate date);
    // Takes `date` for the view to come: gCurrentDate, DayFilter and TitleSuffix now, the date
    // box and its labels once the refill has read the day's appointments. A step that waits
    // for its refill is dropped.
    void takeDate(vb::OleDate date);
    // Takes the day `text` names, as another window hands it, for the view to come; where it
    // names none, applies the date box, or takes today where the box holds no date either.
    void takeDateShown(const QString& text);
    // Holds the date box, its labels and the title, as a refill does, until the scope given
    // and every refill begun meanwhile have ended: a road to another day whose view is filled
    // outside a refill (a person's week) names the day only with the appointments it read.
    [[nodiscard]] ui::ScopeExit<std::function<void()>> holdDayNaming();
    // The date the day steps start from: one waiting for its refill, the date box's, or today.
    vb::OleDate stepBase() const;
    // After a refill: the date that waited for it goes into the date box (and its labels), and
    // the title the fill gave shows.
    void showFilledDate();
    void restartDateStepTimer();
    // Writes the calendar week of the date in the date box into lbKalenderwoche.
    void writeCalendarWeek();
    // An empty grid headed with a view's title, for a view whose code is not installed.
    void showEmptyView(int mode, const QString& title);
    void layoutPageType(int pageType, const QString& resources);

    WheelHook* wheelHook_ = nullptr;
    // Warnings of the refresh timer's ticks, shown once per episode.
    RepeatWarningGate tickWarnings_;
    // What the grid shows of the file, for the fills and the status line.
    ViewReading reading_;
    // The hourglass shown while the date steps wait for their refill.
    bool stepCursorShown_ = false;
    // A date set by a step or a command, not yet applied; and the one applied that waits for
    // the refill to read its appointments before the date box shows it.
    std::optional<vb::OleDate> pendingDate_;
    bool dateAwaitingView_ = false;
    // Refills under way (ActualizeTable, holdDayNaming), and the title a fill gave meanwhile:
    // it shows when the refill has ended, with the view it heads.
    int refillDepth_ = 0;
    std::optional<QString> heldCaption_;
};

// The program's calendar window: created and set up on first use and registered with
// the form registry.
FrmTerminliste& frmTerminliste();
bool frmTerminlisteLoaded();
// Forgets the window (after it was deleted), so the next use creates it again.
void releaseFrmTerminliste();

// The idle caption of the hand-over button.
inline constexpr const char* kReadyForCommand = "Ready for command";
// The status text of a date box that holds no date.
inline constexpr const char* kIncorrectDateFormat = "Incorrect date format";

}  // namespace calendar
