// Date navigation of the calendar window: the date box, the step buttons, today, the date
// picker, the bookmark, the last planned day and the pattern week.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <cmath>

#include "calendar/date_steps.h"
#include "calendar/frm_terminliste.h"
#include "calendar/last_termin_date.h"
#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/date_picker.h"
#include "core/db_connection.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// The field type passed to SavePreference when a date value is stored.
constexpr int kDateFieldType = 8;

// The day a text names, or nothing when it names none.
bool dateValue(const QString& given, vb::OleDate& date) {
    const QString text = given.trimmed();
    if (text.isEmpty() || !vb::IsDate(vb::Variant(text))) {
        return false;
    }
    // Only the whole day is kept: a serial of 45000.6 becomes 45000.
    date = std::floor(vb::CDate(vb::Variant(text)));
    return true;
}

// The date in the date box, or nothing when it holds no valid date.
bool formDateValue(const QLineEdit* box, vb::OleDate& date) {
    return dateValue(box->text(), date);
}

QString dateText(vb::OleDate date) {
    return vb::Format(vb::Variant::fromDate(date), core::gDateFormat);
}

}  // namespace

void FrmTerminliste::setFormDate(vb::OleDate date) {
    tbFormDate->setText(dateText(date));
}

// A pending step date takes precedence over the box text; the table is refreshed either way.
void FrmTerminliste::applyFormDateAndRefresh() {
    // A date set by a step or a command goes into the box only once its day is read.
    if (pendingDate_) {
        takeDate(*pendingDate_);
    } else {
        ActualizeFormDate();
    }
    ActualizeTable(0);
}

void FrmTerminliste::goToDate(vb::OleDate date) {
    takeDate(date);
    ActualizeTable(0);
}

// Drops any waiting step first, so the timer cannot later replace this date. The box is not
// written yet; showFilledDate writes it once the view is filled.
void FrmTerminliste::takeDate(vb::OleDate date) {
    dropWaitingStep();
    applyDate(std::floor(date), false);
}

// Uses the given text's day when it is valid; otherwise the box's valid date is applied again;
// otherwise today.
void FrmTerminliste::takeDateShown(const QString& text) {
    vb::OleDate date = 0;
    if (dateValue(text, date)) {
        takeDate(date);
    } else if (formDateValue(tbFormDate, date)) {
        ActualizeFormDate();
    } else {
        takeDate(vb::Date());
    }
}

// The day is named only when the outermost hold ends: with two nested holds the depth goes 2, 1,
// 0, and showFilledDate runs only at 0.
ui::ScopeExit<std::function<void()>> FrmTerminliste::holdDayNaming() {
    ++refillDepth_;
    return ui::ScopeExit<std::function<void()>>([this] {
        if (--refillDepth_ == 0) {
            showFilledDate();
        }
    });
}

// A pending date is the base, so quick steps add up: two +1 day steps before the timer fires give
// the box's day plus 2.
vb::OleDate FrmTerminliste::stepBase() const {
    if (pendingDate_) {
        return *pendingDate_;
    }
    vb::OleDate date = 0;
    return formDateValue(tbFormDate, date) ? date : vb::Date();
}

QString FrmTerminliste::FormDateText() const {
    // While the box still waits for the view, the stored current date is reported instead of the
    // box's older text.
    if (dateAwaitingView_) {
        return dateText(core::gCurrentDate);
    }
    return tbFormDate != nullptr ? tbFormDate->text() : QString();
}

QString FrmTerminliste::FormDateWeekday() const {
    if (dateAwaitingView_) {
        return vb::Format(vb::Variant::fromDate(core::gCurrentDate), QStringLiteral("Ddd"));
    }
    return lbTag != nullptr ? lbTag->text() : QString();
}

void FrmTerminliste::showFilledDate() {
    if (heldCaption_) {
        SetFormCaption(*heldCaption_);
        heldCaption_.reset();
    }
    if (dateAwaitingView_) {
        dateAwaitingView_ = false;
        // gIgnoreEvents is held true while the box is written and restored afterwards.
        const ui::ValueGuard<bool> quiet(core::gIgnoreEvents, true);
        setFormDate(core::gCurrentDate);
    }
}

void FrmTerminliste::ActualizeFormDate() {
    // The date box is applied: a step that waits for its refill is gone with it.
    dropWaitingStep();
    // The typed text is normalised first; an invalid result only shows the message and leaves the
    // current date unchanged.
    tbFormDate->setText(core::FormatDateInput(tbFormDate->text()));
    vb::OleDate date = 0;
    if (!formDateValue(tbFormDate, date)) {
        StatusBar1->showMessage(QString::fromLatin1(kIncorrectDateFormat));
        return;
    }
    applyDate(date, true);
}

void FrmTerminliste::applyDate(vb::OleDate date, bool intoTheBoxNow) {
    // Only the invalid-date message is cleared; any other status message stays.
    if (StatusBar1->currentMessage() == QLatin1String(kIncorrectDateFormat)) {
        StatusBar1->clearMessage();
    }
    core::gIgnoreEvents = true;
    core::gCurrentDate = date;
    dateAwaitingView_ = !intoTheBoxNow;
    if (intoTheBoxNow) {
        setFormDate(core::gCurrentDate);
    }
    DayFilter = BuildDayFilter(core::gCurrentDate);
    // A positive count for days after today; a text id of 0 leaves the title without a suffix.
    const qint64 days = vb::DateDiff(QStringLiteral("d"), vb::Date(), core::gCurrentDate);
    const int textId = RelativeDayTextId(days);
    TitleSuffix = textId != 0 ? core::LoadText(textId) : QString();
    core::gIgnoreEvents = false;
}

void FrmTerminliste::tbFormDate_Change() {
    vb::OleDate date = 0;
    // Text that is no valid date leaves the weekday and the big label unchanged.
    if (!formDateValue(tbFormDate, date)) {
        return;
    }
    lbTag->setText(vb::Format(vb::Variant::fromDate(date), QStringLiteral("Ddd")));
    lblDayDateBig->setText(lbTag->text() + QLatin1Char(' ') + tbFormDate->text());
    // A person's appointments and a result list show their title in the label; a date
    // view laid out after them writes the week again.
    if (gTableMode != kPersonListMode && gTableMode != kConditionListMode) {
        writeCalendarWeek();
    } else {
        layoutDateHeadings();
    }
}

void FrmTerminliste::ShowCalendarWeek(bool shown) {
    lbKalenderwoche->setVisible(shown);
    if (shown) {
        writeCalendarWeek();
    }
}

void FrmTerminliste::writeCalendarWeek() {
    vb::OleDate date = 0;
    if (!formDateValue(tbFormDate, date)) {
        return;
    }
    // Calendar week: Monday the first day, the first week the one with four days in the year.
    lbKalenderwoche->setText(core::LoadText(296) + QLatin1Char(' ') +
                             QString::number(vb::oleToDate(date).weekNumber()));
    layoutDateHeadings();
}

void FrmTerminliste::tbFormDate_KeyDown(int KeyCode) {
    constexpr int kEnter = 13;
    if (KeyCode == kEnter) {
        // Key code 13 is Enter; only Enter applies the box and refreshes the table.
        applyFormDateAndRefresh();
    }
}

void FrmTerminliste::tbFormDate_Edited() {
    // Typing into the box drops a waiting step, so the timer cannot overwrite what is being typed.
    dropWaitingStep();
}

void FrmTerminliste::dropWaitingStep() {
    // Without a pending date there is nothing to cancel, and no wait cursor was pushed for it.
    if (!pendingDate_) {
        return;
    }
    pendingDate_.reset();
    Timer1->stop();
    if (stepCursorShown_) {
        QApplication::restoreOverrideCursor();
        stepCursorShown_ = false;
    }
}

void FrmTerminliste::tbFormDate_DblClick() {
    cmdCalendar_Click();
}

void FrmTerminliste::restartDateStepTimer() {
    Timer1->stop();
    // Each step restarts the full interval, so a series of quick steps leads to one refresh. The
    // wait cursor is pushed only once, matching the single restore.
    Timer1->start();
    if (!stepCursorShown_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        stepCursorShown_ = true;
    }
}

// The steps keep their date until the timer applies it: the date box shows the day shown.
void FrmTerminliste::btnDateCount_MouseUp(int Index) {
    // Ignored while gIgnoreEvents is set; the month step below has no such check.
    if (core::gIgnoreEvents) {
        return;
    }
    pendingDate_ = DayStep(stepBase(), Index);
    restartDateStepTimer();
}

void FrmTerminliste::btnDateAddWeek_MouseUp(int Index) {
    if (core::gIgnoreEvents) {
        return;
    }
    pendingDate_ = WeekStep(stepBase(), Index);
    restartDateStepTimer();
}

void FrmTerminliste::btnDateAddMonth_MouseUp(int Index) {
    pendingDate_ = MonthStep(stepBase(), Index);
    restartDateStepTimer();
}

void FrmTerminliste::Timer1_Timer() {
    // Stopped first so that the timer fires only once per series of steps.
    Timer1->stop();
    if (stepCursorShown_) {
        QApplication::restoreOverrideCursor();
        stepCursorShown_ = false;
    }
    applyFormDateAndRefresh();
}

void FrmTerminliste::menuDateCount_Click(int Index) {
    btnDateCount_MouseUp(Index);
}

void FrmTerminliste::menuDateAddWeek_Click(int Index) {
    btnDateAddWeek_MouseUp(Index);
}

void FrmTerminliste::btnheute_Click() {
    goToDate(vb::Date());
    // Only modes 0, 8 and 9 scroll to the current time; the other modes just show today.
    if (gTableMode != 0 && gTableMode != 8 && gTableMode != 9) {
        return;
    }
    ui::GridModel& g = grid();
    const vb::OleDate now = vb::Time();
    // Minutes since the day's start, divided by the slot length, give the row: with the day
    // starting at 08:00, the time 10:40 and 15-minute slots, 160 minutes give trunc(10.67)=10, so
    // r = LayoutFixedRows + 10.
    const double minutes = (now - refdata::gDayStart) * 1440.0;
    // A slot length of zero or less falls back to 15 minutes, so the division stays defined.
    const int slotMinutes = refdata::gSlotMinutes > 0 ? refdata::gSlotMinutes : 15;
    const int r = LayoutFixedRows + static_cast<int>(std::trunc(minutes / slotMinutes));
    if (g.rows() <= g.fixedRows()) {
        return;
    }
    // A time before the day's start shows the first body row, and a time past the end shows the
    // last row.
    if (r < g.fixedRows()) {
        g.setTopRow(g.fixedRows());
    } else if (r < g.rows()) {
        g.setTopRow(r);
    } else {
        g.setTopRow(g.rows() - 1);
    }
}

void FrmTerminliste::menuToday_Click() {
    btnheute_Click();
}

void FrmTerminliste::cmdCalendar_Click() {
    core::FrmCalendar& picker = core::frmCalendar();
    // UniqueConnection keeps repeated openings of the picker from connecting again, so a chosen
    // day is taken only once.
    connect(&picker, &core::FrmCalendar::dayChosen, this, &FrmTerminliste::takePickedDate,
            Qt::UniqueConnection);
    picker.ShowDate(core::gCurrentDate, this);
}

void FrmTerminliste::menuCalendar_Click() {
    cmdCalendar_Click();
}

void FrmTerminliste::menuBookmarkThisDay_Click() {
    BookmarkDate = core::gCurrentDate;
    menuBookmarkedDate->setText(QStringLiteral(">> ") + dateText(BookmarkDate));
    menuBookmarkedDate->setVisible(true);
    menuBookmarkedGotoDate->setText(dateText(BookmarkDate) + QStringLiteral(" (") +
                                    core::LoadText(170) + QStringLiteral(")"));
    menuBookmarkedGotoDate->setVisible(true);
}

void FrmTerminliste::menuBookmarkedDate_Click() {
    goToDate(BookmarkDate);
}

void FrmTerminliste::menuBookmarkedGotoDate_Click() {
    menuBookmarkedDate_Click();
}

void FrmTerminliste::menuLastPlannedDay_Click() {
    goToDate(GetLastTerminDate());
}

void FrmTerminliste::menuMasterWeek_Click() {
    goToDate(core::gCopyMusterDatum);
}

void FrmTerminliste::menuSetMusterwoche_Click() {
    if (!core::CheckAdminPassword()) {
        return;
    }
    // The new pattern week is the Monday of the current date's week; the question shows both the
    // old and the new date.
    const vb::OleDate monday = std::floor(core::GetWeekStart(core::gCurrentDate));
    const QString question =
        core::LoadText(1768, {QStringLiteral("%s1"), dateText(core::gCopyMusterDatum),
                              QStringLiteral("%s2"), dateText(monday)});
    if (ui::MsgBox(question, ui::vbOKCancel | ui::vbQuestion, core::LoadText(263)) != ui::vbOK) {
        return;
    }
    // The value in memory changes even when the database cannot be opened; it is stored as a
    // preference only when it can.
    core::gCopyMusterDatum = monday;
    if (!core::gDB_Open_Temp()) {
        return;
    }
    core::SavePreference(QStringLiteral("CopyMusterDatum"), vb::Variant::fromDate(monday),
                         kDateFieldType);
}

}  // namespace calendar
