// View switching, view options and view commands of the calendar window.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <cmath>

#include "calendar/appointment_search.h"
#include "calendar/calendar_services.h"
#include "calendar/current_cell.h"
#include "calendar/frm_terminliste.h"
#include "calendar/overview_views.h"
#include "calendar/time_slot_views.h"
#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/input_box.h"
#include "core/pending_events.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/db/connection.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// Blank or whitespace-only text is rejected before the date check.
bool isValidDate(const QString& text) {
    return !text.trimmed().isEmpty() && vb::IsDate(vb::Variant(text));
}

QString formattedDate(vb::OleDate date) {
    return vb::Format(vb::Variant::fromDate(date), core::gDateFormat);
}

// The title of a view mode, for a view whose code is not installed.
QString modeTitle(int mode) {
    // Pairs the placeholder "%s" with the genitive term for persons, for the texts that contain
    // it. Modes not listed give an empty title.
    const QStringList genitive{QStringLiteral("%s"), refdata::gTermPersonGenitive};
    switch (mode) {
        case 0:
            return core::LoadText(137).trimmed();
        case 1:
            return core::LoadText(252, genitive);
        case 4:
            return core::LoadText(186);
        case 7:
            return core::LoadText(143);
        case 8:
            return core::LoadText(140);
        case 9:
            return core::LoadText(142);
        case 10:
            return core::LoadText(144);
        case 11:
            return core::LoadText(141, genitive);
        case 15:
        case 16:
            return core::LoadText(145);
        case 17:
            return core::LoadText(146);
        default:
            return {};
    }
}

}  // namespace

// Fallback for a view whose code is not installed: a 2 by 2 grid with one header row and column
// and the title in the corner. Events are ignored while it is built (the guard restores the flag
// on return), and the map is rebuilt at the grid's size so lookups on these cells stay in range.
void FrmTerminliste::showEmptyView(int mode, const QString& title) {
    ui::GridModel& g = grid();
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    g.setRedraw(false);
    g.clear();
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setRows(2);
    g.setCols(2);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setMergeCells(ui::flexMergeNever);
    g.setTextMatrix(0, 0, title);
    // The title is shown whole.
    g.setColWidth(0, std::max(g.colWidth(0), g.cellTextWidthTwips(0, 0)));
    g.setRedraw(true);
    LayoutFixedRows = 1;
    LayoutFixedCols = 1;
    GridFixedCols = 1;
    HasTimeRows = false;
    TableCells.recreate(g.rows(), g.cols());
    gTableMode = mode;
    PrintTitle = title;
    SetFormCaption(title);
}

// Maps the page type to a view mode and runs that mode's layout; when the component for it is not
// installed, the empty view titled with the page name is shown instead. A type with no mode
// returns with the tab selected and the grid unchanged.
void FrmTerminliste::layoutPageType(int pageType, const QString& resources) {
    TimeSlotViews* timeSlot = timeSlotViews();
    OverviewViews* overview = overviewViews();
    const QString title = refdata::gPages.value(CurrentPageId).Name;
    // The layouts select the tab of the page they show; an empty view does the same.
    SelectPageTab(QString::number(CurrentPageId));
    const int mode = PageTypeViewMode(pageType);
    switch (mode) {
        case kDayPlanMode:
            if (timeSlot != nullptr) {
                timeSlot->InitDayTable(*this, -1);
                return;
            }
            break;
        case kResourceWeekMode:
            if (timeSlot != nullptr) {
                timeSlot->InitResourceWeekTable(*this, resources);
                return;
            }
            break;
        case kWeekPlanMode:
            if (timeSlot != nullptr) {
                timeSlot->InitWeekTable(*this, -1);
                return;
            }
            break;
        case kRoughListMode:
            if (overview != nullptr) {
                overview->InitGrobListeTable(*this);
                return;
            }
            break;
        case kRoughOverviewMode:
            if (overview != nullptr) {
                overview->InitCoarseTable(*this);
                return;
            }
            break;
        case kYearWeeksMode:
            if (overview != nullptr) {
                overview->InitYearTableWeeks(*this);
                return;
            }
            break;
        case kYearMonthsMode:
            if (overview != nullptr) {
                overview->InitYearTableMonths(*this);
                return;
            }
            break;
        case kSequenceMode:
            if (overview != nullptr) {
                // Page types 17, 18 and 19 are the sequence's kinds 1, 2 and 3.
                overview->InitTerminsequenzTable(*this, pageType - 16);
                return;
            }
            break;
        default:
            return;  // no layout: the grid keeps the view shown
    }
    showEmptyView(mode, title);
}

// Refills the shown view by gTableMode through the installed component; Mode reaches only the day
// fill. The day note is saved first, and the current cell and range are captured before the fill
// rebuilds the grid and put back afterwards.
void FrmTerminliste::ActualizeTable(int Mode) {
    SaveOpenDayNote();
    // The date and the title of the view show with what the refill read of it.
    const auto filled = holdDayNaming();
    ui::GridModel& g = grid();
    const int row = g.row();
    const int col = g.col();
    const int rowSel = g.rowSel();
    const int colSel = g.colSel();
    framePopupInfo->hide();
    // A view shows its own status (a resource's name, a warning) while it is shown; the
    // warning on the date box stays until a valid date is taken.
    if (StatusBar1->currentMessage() != QLatin1String(kIncorrectDateFormat)) {
        StatusBar1->clearMessage();
    }
    // While set, NoteGridSelection, the cell and selection handlers and the timer's refill skip
    // their work. The scope exit clears it and closes the temporary connection even when a fill
    // throws.
    core::gGridBusy = true;
    ui::ScopeExit done([] {
        core::gDB_Close_Temp();
        core::gGridBusy = false;
    });
    TimeSlotViews* timeSlot = timeSlotViews();
    OverviewViews* overview = overviewViews();
    // Modes without a case, and a missing component, leave the grid as it is.
    switch (gTableMode) {
        case 0:
            if (timeSlot != nullptr) {
                timeSlot->Fill_DayTable(*this, Mode, -1);
            }
            break;
        case 1:
            if (overview != nullptr) {
                overview->Fill_PatientenTermineTable(*this, core::gSelectedPatId);
            }
            break;
        case 4:
            if (overview != nullptr) {
                overview->Fill_SQLTable(*this);
            }
            break;
        case 7:
            if (overview != nullptr) {
                overview->Fill_GrobListeTable(*this);
            }
            break;
        case 8:
            if (timeSlot != nullptr) {
                timeSlot->Fill_ResourceWeekTable(*this, SelectedResource);
            }
            break;
        case 9:
            if (timeSlot != nullptr) {
                timeSlot->Fill_WeekTable(*this, -1);
            }
            break;
        case 10:
            if (overview != nullptr) {
                overview->Fill_CoarseTable(*this);
            }
            break;
        case 11:
            if (timeSlot != nullptr) {
                timeSlot->Fill_PatWeekTable(*this, core::gSelectedPatId);
            }
            break;
        case 15:
            if (overview != nullptr) {
                overview->Fill_YearTableWeeks(*this);
            }
            break;
        case 16:
            if (overview != nullptr) {
                overview->Fill_YearTableMonths(*this);
            }
            break;
        case 17:
        case 18:
        case 19:
            if (overview != nullptr) {
                overview->Fill_TerminsequenzTable(*this);
            }
            break;
        default:
            break;
    }
    // A save that reached the file right before the network dropped was reported as done;
    // the view read afterwards shows it, and the line says once that it need not be repeated.
    if (db::takeCommitSavedBeforeDrop()) {
        StatusBar1->showMessage(core::LoadText(3205));
    }
    // From here on a failure leaves the selection where the fill put it.
    try {
        if (core::gTableMergeRows && (row != rowSel || col != colSel)) {
            g.setMergeCells(ui::flexMergeNever);
        }
    } catch (const std::exception&) {
    }
    // Kept apart from the merge step, so a failure there still restores the current cell.
    try {
        KeepCurrentCell(g, {row, col, rowSel, colSel});
    } catch (const std::exception&) {
    }
}

// Shows a page by its index in gPages: a date box without a valid date takes vb::Date() first. The
// page's times and slot length are set before the layout, and the refill runs with events allowed.
void FrmTerminliste::Show_PageArrayPage(int Page_id) {
    core::ShowFormRestored(this);
    if (!isValidDate(tbFormDate->text())) {
        takeDate(vb::Date());
    }
    tbFormDate_Change();
    int p = Page_id;
    // An index outside the list falls back to page 0: with 5 pages, 7 or -1 gives 0.
    if (p > refdata::gPages.size() - 1 || p < 0) {
        p = 0;
    }
    // An invisible page is replaced by the first visible one; if none is visible the index stays.
    if (p < refdata::gPages.size() && refdata::gPages[p].Visible != refdata::kTrue) {
        for (int i = 0; i < refdata::gPages.size(); ++i) {
            if (refdata::gPages[i].Visible == refdata::kTrue) {
                p = i;
                break;
            }
        }
    }
    CurrentPageId = static_cast<qint16>(p);
    const refdata::PageRec page = refdata::gPages.value(p);
    PageStatusFilter = page.pg_apptype_filter;
    refdata::gDayStart = page.ZeitBeginn;
    refdata::gDayEnd = page.ZeitEnde;
    refdata::gSlotMinutes = page.TableTimeDiff;
    SetTableInterval();
    MarkedTerminIds.clear();
    // Only page type 8 keeps the chosen resource; the list is cleared with events ignored so that
    // listResources_Click does not run.
    if (page.PageType != 8) {
        SelectedResource = -1;
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        listResources->setCurrentIndex(-1);
    }
    layoutPageType(page.PageType, page.Resources);
    // Events are allowed again before the refill, whatever the layout left.
    core::gIgnoreEvents = false;
    ActualizeTable(0);
}

// Lays out the requested view for the given date and refills it. The person week (11) is laid out
// and filled for Pat_id directly and returns without ActualizeTable; any other unlisted mode
// refills the view already shown.
void FrmTerminliste::Show_Terminplan(const QString& NewDate, int newTableMode, qint32 Pat_id) {
    // A person's week is filled below, outside the refill: its day is named once it is read.
    const auto named = holdDayNaming();
    core::ShowFormRestored(this);
    takeDateShown(NewDate);
    TimeSlotViews* timeSlot = timeSlotViews();
    OverviewViews* overview = overviewViews();
    switch (newTableMode) {
        case 7:
            if (overview != nullptr) {
                overview->InitGrobListeTable(*this);
            } else {
                showEmptyView(7, modeTitle(7));
            }
            break;
        case 8:
            if (timeSlot != nullptr) {
                timeSlot->InitResourceWeekTable(*this, QString());
            } else {
                showEmptyView(8, modeTitle(8));
            }
            break;
        case 9:
            if (timeSlot != nullptr) {
                timeSlot->InitWeekTable(*this, -1);
            } else {
                showEmptyView(9, modeTitle(9));
            }
            break;
        case 10:
            if (overview != nullptr) {
                overview->InitCoarseTable(*this);
            } else {
                showEmptyView(10, modeTitle(10));
            }
            break;
        case 11:
            if (timeSlot != nullptr) {
                timeSlot->InitPatWeekTable(*this);
                timeSlot->Fill_PatWeekTable(*this, Pat_id);
            } else {
                showEmptyView(11, modeTitle(11));
            }
            core::gIgnoreEvents = false;
            return;
        case 15:
            if (overview != nullptr) {
                overview->InitYearTableWeeks(*this);
            } else {
                showEmptyView(15, modeTitle(15));
            }
            break;
        case 16:
            if (overview != nullptr) {
                overview->InitYearTableMonths(*this);
            } else {
                showEmptyView(16, modeTitle(16));
            }
            break;
        case 17:
            if (overview != nullptr) {
                overview->InitTerminsequenzTable(*this, 1);
            } else {
                showEmptyView(17, modeTitle(17));
            }
            break;
        default:
            break;
    }
    core::gIgnoreEvents = false;
    ActualizeTable(0);
}

// Keeps only the text after the first blank, so "Mon <date>" becomes "<date>". The show flags are
// cleared; a view other than the day view switches to the day view of page 0, and the date is
// taken after the layout.
void FrmTerminliste::ShowDay(const QString& NewDate) {
    QString text = NewDate;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        text = text.mid(blank + 1);
    }
    core::ShowFormRestored(this);
    ShowAvailable = false;
    ShowSearchedResources = false;
    ShowCollisions = false;
    ShowBasicOnly = false;
    if (gTableMode != 0) {
        CurrentPageId = 0;
        if (TimeSlotViews* timeSlot = timeSlotViews()) {
            timeSlot->InitDayTable(*this, -1);
        } else {
            showEmptyView(0, refdata::gPages.value(0).Name);
        }
        core::gIgnoreEvents = false;
    }
    takeDateShown(text);
    ActualizeTable(0);
}

void FrmTerminliste::ShowDayAvailableSelected(vb::OleDate NewDate, qint16 Res_id) {
    core::ShowFormRestored(this);
    if (TimeSlotViews* timeSlot = timeSlotViews()) {
        timeSlot->InitDayTableSelected(*this, Res_id);
    } else {
        showEmptyView(0, refdata::gResources.value(Res_id).Name);
    }
    core::gIgnoreEvents = false;
    // The flags are set after the layout and before the refill, which reads them.
    ShowAvailable = true;
    ShowSearchedResources = true;
    takeDate(NewDate);
    ActualizeTable(0);
}

void FrmTerminliste::ShowPatientenTermine(qint32 PatId) {
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    core::gSelectedPatId = PatId;
    // Only the first showing selects time span 1, checking its option with events ignored so that
    // optTimeSpan_Click does not refill.
    if (!gPatientenTermineShown) {
        gPatientenTermineShown = true;
        TimeSpanOption = 1;
        CurrentTimeSpan = 1;
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        optTimeSpan[1]->setChecked(true);
    }
    OverviewViews* overview = overviewViews();
    // gTableMode is set before the layout, which then runs as mode 1, and again after it. The
    // extra column with header text 1654 is added only when switching into this view, not on each
    // call.
    if (gTableMode != 1) {
        gTableMode = 1;
        if (overview != nullptr) {
            overview->InitPatientenTermineTable(*this);
        } else {
            showEmptyView(1, modeTitle(1));
        }
        gTableMode = 1;
        lbKalenderwoche->show();
        ui::GridModel& g = grid();
        g.setCols(g.cols() + 1);
        g.setColWidth(g.cols() - 1, StdColWidth);
        g.setTextMatrix(0, g.cols() - 1, core::LoadText(1654));
    }
    // Filled directly, not through ActualizeTable, so gGridBusy is not set for this fill.
    if (overview != nullptr) {
        overview->Fill_PatientenTermineTable(*this, core::gSelectedPatId);
    }
}

// Without the overview component, only the time span is kept and an empty view titled with the
// caption is shown.
void FrmTerminliste::ShowSQL(const core::SqlCondition& WhereClause, qint16 TimeSpan,
                             const QString& myCaption) {
    if (OverviewViews* overview = overviewViews()) {
        overview->ShowSQL(*this, WhereClause, TimeSpan, myCaption);
        return;
    }
    core::ShowFormRestored(this);
    CurrentTimeSpan = TimeSpan;
    showEmptyView(4, myCaption);
}

void FrmTerminliste::Fill_GapTable(const QString& StartDate) {
    if (OverviewViews* overview = overviewViews()) {
        overview->Fill_GapTable(*this, StartDate);
        return;
    }
    core::ShowFormRestored(this);
    showEmptyView(5, core::LoadText(399) + QStringLiteral(" : ") + core::LoadText(400));
}

void FrmTerminliste::menuCopyTermine_Click() {
    // Copying opens only after the administrator password check succeeds.
    if (core::CheckAdminPassword()) {
        RunCopyTermineOpener();
    }
}

void FrmTerminliste::TabStrip1_Click() {
    if (core::gIgnoreEvents || TabStrip1->currentIndex() < 0) {
        return;
    }
    // The tab's data holds the page index in gPages.
    Show_PageArrayPage(TabStrip1->tabData(TabStrip1->currentIndex()).toInt());
}

void FrmTerminliste::TabStrip1_MouseDown(int Button) {
    // Pending events run before the button is checked; the label then uses the current tab's text.
    core::RunPendingEvents();
    if (Button != 2) {
        return;
    }
    menuConfigDocRoom->setText(core::LoadText(139) + QLatin1Char(' ') +
                               TabStrip1->tabText(TabStrip1->currentIndex()) +
                               QStringLiteral(" ...."));
    menuConfig->popup(QCursor::pos());
}

// True only when the current tab's page is the one shown, lies within gPages, and its page type
// maps to the view mode now shown.
bool FrmTerminliste::PageViewShown() const {
    const int tab = TabStrip1->currentIndex();
    if (tab < 0) {
        return false;
    }
    const int page = TabStrip1->tabData(tab).toInt();
    if (page != CurrentPageId || page < 0 || page >= refdata::gPages.size()) {
        return false;
    }
    const int mode = PageTypeViewMode(refdata::gPages[page].PageType);
    return mode != kNoTableMode && mode == gTableMode;
}

void FrmTerminliste::menuPages_Click(int Index) {
    if (Index >= 0) {
        Show_PageArrayPage(Index);
    }
}

void FrmTerminliste::listResources_Click() {
    if (core::gIgnoreEvents || listResources->currentIndex() < 0) {
        return;
    }
    // The item data holds the resource id. Views 0, 8 and 9 are laid out again for that resource
    // alone (the week layout takes it as "D<id>;") and filled directly; other views refill through
    // ActualizeTable.
    SelectedResource = static_cast<qint16>(listResources->currentData(core::kItemDataRole).toInt());
    TimeSlotViews* timeSlot = timeSlotViews();
    switch (gTableMode) {
        case 0:
            if (timeSlot != nullptr) {
                timeSlot->InitDayTable(*this, SelectedResource);
                timeSlot->Fill_DayTable(*this, 0, SelectedResource);
            }
            break;
        case 8:
            if (timeSlot != nullptr) {
                timeSlot->InitResourceWeekTable(*this,
                                                QStringLiteral("D%1;").arg(SelectedResource));
                timeSlot->Fill_ResourceWeekTable(*this, SelectedResource);
            }
            break;
        case 9:
            if (timeSlot != nullptr) {
                timeSlot->InitWeekTable(*this, SelectedResource);
                timeSlot->Fill_WeekTable(*this, SelectedResource);
            }
            break;
        default:
            ActualizeTable(0);
            break;
    }
    core::gIgnoreEvents = false;
}

// --- View options and commands ---------------------------------------------------------

void FrmTerminliste::btnShowAvailable_Click() {
    // Only the day and week views show free slots. The mode passed is gTableMode, which only the
    // day fill reads, as 0.
    if (gTableMode != 0 && gTableMode != 8 && gTableMode != 9) {
        return;
    }
    ShowAvailable = true;
    ShowCollisions = false;
    ShowBasicOnly = false;
    ActualizeTable(gTableMode);
}

void FrmTerminliste::menuShowAvailable_Click() {
    btnShowAvailable_Click();
}

void FrmTerminliste::menuShowCollisions_Click() {
    ShowCollisions = true;
    ShowBasicOnly = false;
    ShowAvailable = false;
    ShowSearchedResources = false;
    ActualizeTable(0);
}

void FrmTerminliste::menuShowBasic_Click() {
    ShowBasicOnly = true;
    ShowCollisions = false;
    ShowAvailable = false;
    ShowSearchedResources = false;
    ActualizeTable(0);
}

void FrmTerminliste::menuShowPatTermine_Click() {
    ShowAvailable = false;
    ShowSearchedResources = false;
    ShowCollisions = false;
    ShowBasicOnly = false;
    ActualizeTable(0);
    // The highlight runs after the refill, on the cells it filled.
    HighlightPatTermine(0, SelCellPatId);
}

void FrmTerminliste::optTimeSpan_Click(int Index) {
    if (core::gIgnoreEvents) {
        return;
    }
    TimeSpanOption = static_cast<qint16>(Index);
    // The option index is also the time span handed to the fills.
    CurrentTimeSpan = static_cast<qint16>(Index);
    ActualizeTable(0);
}

void FrmTerminliste::menuTagesansicht_Click() {
    ui::GridModel& g = grid();
    const auto dayOf = [](qint32 serial) { return formattedDate(serial); };
    QString day;
    try {
        // The day of the selection by view: list views 1 to 5 read the text of column 0, view 7
        // the row's date value, views 8 to 11 the header row's value in the column, the year views
        // the cell's date value; any other view, or a failed read, takes the date box.
        if (gTableMode >= 1 && gTableMode <= 5) {
            day = g.textMatrix(SelRow, 0);
        } else if (gTableMode == 7) {
            day = dayOf(TableCells.value(SelRow, 0, 0));
        } else if (gTableMode >= 8 && gTableMode <= 11) {
            day = dayOf(TableCells.value(0, SelCol, 0));
        } else if (gTableMode == 15 || gTableMode == 16) {
            day = dayOf(TableCells.value(SelRow, SelCol, 2));
        } else {
            day = tbFormDate->text();
        }
    } catch (const std::exception&) {
        // A selection outside the grid or the map: the day shown.
        day = tbFormDate->text();
    }
    ShowDay(day);
}

void FrmTerminliste::menuCol_ShowWeek_Click() {
    if (TimeSlotViews* timeSlot = timeSlotViews()) {
        timeSlot->InitResourceWeekTable(*this, QStringLiteral("D%1;").arg(SelectedResource));
    } else {
        showEmptyView(8, refdata::gResources.value(SelectedResource).Name);
    }
    core::gIgnoreEvents = false;
    ActualizeTable(0);
}

void FrmTerminliste::menuUrlaubsplan_Click() {
    // Lists absences over time span 1 under text 181.
    ShowSQL(core::SqlCondition{refdata::gAbsenceStatusFilter, {}}, 1, core::LoadText(181));
}

void FrmTerminliste::btnPatWeek_Click() {
    if (TimeSlotViews* timeSlot = timeSlotViews()) {
        timeSlot->InitPatWeekTable(*this);
        timeSlot->Fill_PatWeekTable(*this, core::gSelectedPatId);
    } else {
        showEmptyView(11, modeTitle(11));
    }
    core::gIgnoreEvents = false;
}

void FrmTerminliste::menuPatientenwoche_Click() {
    btnPatWeek_Click();
}

void FrmTerminliste::btnShowPatientenTermine_Click() {
    ShowPatientenTermine(core::gSelectedPatId);
}

void FrmTerminliste::btnSearchPatTermine_Click() {
    const QStringList genitive{QStringLiteral("%s"), refdata::gTermPersonGenitive};
    const QString typed = core::AskInputBox(core::LoadText(561, genitive),
                                            core::LoadText(560, genitive), false, nullptr, this)
                              .trimmed();
    // Empty or blank input cancels the search.
    if (typed.isEmpty()) {
        return;
    }
    ShowSQL(AppointmentSearchCondition(typed), 1,
            core::LoadText(275, {QStringLiteral("%s"), refdata::gTermPersons}) +
                QStringLiteral(" \"") + typed + QLatin1Char('"'));
}

void FrmTerminliste::menuPatiententermine_Click() {
    btnShowPatientenTermine_Click();
}

void FrmTerminliste::btnRefresh_Click() {
    ActualizeTable(0);
}

void FrmTerminliste::menuRefresh_Click() {
    btnRefresh_Click();
}

void FrmTerminliste::btnBackHistory_Click() {
    core::ShowStartView();
}

// Paints the data cells grey, then colours cells by person: mode 0 colours every cell with a
// person, those of PatId differently, any other mode only those of PatId. The scope exit puts the
// selection back and allows events even on the early return.
void FrmTerminliste::HighlightPatTermine(int Mode, qint32 PatId) {
    constexpr qint32 kGreyBack = 0xD0D0D0;
    constexpr qint32 kGridLines = 0xB0B0B0;
    constexpr qint32 kGreen = 0x00FF00;
    constexpr qint32 kOrange = 0x00C0FF;
    ui::GridModel& g = grid();
    core::gIgnoreEvents = true;
    g.setRedraw(false);
    // Colouring moves the grid's current cell; the user's selection goes back where it
    // was, still under gIgnoreEvents, so that no handler records the cells passed.
    const int row = g.row();
    const int col = g.col();
    const int rowSel = g.rowSel();
    const int colSel = g.colSel();
    ui::ScopeExit done([&g, row, col, rowSel, colSel] {
        g.setRow(row);
        g.setCol(col);
        g.setRowSel(rowSel);
        g.setColSel(colSel);
        g.setRedraw(true);
        core::gIgnoreEvents = false;
    });
    g.setBackColor(kGreyBack);
    g.setGridColor(kGridLines);
    const int firstRow = g.fixedRows();
    const int firstCol = g.fixedCols();
    // A grid with no data cells keeps only the grey background and grid colour.
    if (firstRow >= g.rows() || firstCol >= g.cols()) {
        return;
    }
    g.setRow(firstRow);
    g.setCol(firstCol);
    // The range over all data cells with repeat fill applies one background to the whole range;
    // single fill then lets each later set colour one cell.
    g.setRowSel(g.rows() - 1);
    g.setColSel(g.cols() - 1);
    g.setFillStyle(ui::flexFillRepeat);
    g.setCellBackColor(kGreyBack);
    g.setFillStyle(ui::flexFillSingle);
    g.setRow(firstRow);
    g.setCol(firstCol);
    for (int r = firstRow; r < g.rows(); ++r) {
        for (int c = firstCol; c < g.cols(); ++c) {
            // Grid cells beyond the map have no person and stay grey.
            if (r >= TableCells.rowCount() || c >= TableCells.colCount()) {
                continue;
            }
            const qint32 person = TableCells.value(r, c, 1);
            qint32 color = 0;
            if (Mode == 0) {
                if (person > 0) {
                    color = person == PatId ? kOrange : kGreen;
                }
            } else if (person == PatId) {
                color = kGreen;
            }
            if (color != 0) {
                g.setRow(r);
                g.setCol(c);
                g.setCellBackColor(color);
            }
        }
    }
}

void FrmTerminliste::menuHighlightPatTermine_Click() {
    HighlightPatTermine(1, SelCellPatId);
}

}  // namespace calendar

namespace calendar {

void FrmTerminliste::menuExport2Excel_Click() {
    RunViewExport();
}

void FrmTerminliste::cmdExport2Excel_Click() {
    menuExport2Excel_Click();
}

}  // namespace calendar
