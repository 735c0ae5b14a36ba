// The search tab and the next-free buttons of the appointment window: the next free slot
// (strict or tolerant), the lists of free placeholders, existing appointments and gaps in
// the calendar window, and the matching days shown in their own small list.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

#include "booking/collision_check.h"
#include "booking/free_slot_search.h"
#include "booking/matching_days.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/sql_condition.h"
#include "core/texts.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/event_hooks.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// Runs the search tab and the next-free buttons. cmdFindNextFreeTermin_Click turns the date and
// time fields, the grid step and the ticked resources into a FreeSlotRequest. It locks the
// controls the search touches and runs booking::FindNextFreeSlot with a callback that keeps window
// events flowing, then writes the slot found back into the fields. The list buttons build an
// SqlCondition through listCondition and hand it to the calendar window. btnFindDay_Click runs
// FindPlaceholderDays and then FindMatchingDays; both read and write FoundDays, FoundDayCount and
// FoundDaysHint, and the second narrows the first one's days. CountSelectedResources sets the
// shared timeslot counters that the handlers test first.
QString formattedDate(vb::OleDate value, const QString& format) {
    return vb::Format(vb::Variant::fromDate(value), format);
}

bool holds(const QLineEdit* field) {
    return textHoldsDate(field->text());
}

std::array<bool, 8> workedWeekdays() {
    // Index 0 stays false; indexes 1 to 7 take the weekday's Enabled flag from gWeekdays.
    std::array<bool, 8> worked{};
    for (int d = 1; d <= 7; ++d) {
        worked[d] = refdata::gWeekdays.value(d).Enabled == refdata::kTrue;
    }
    return worked;
}

// The resources whose Marked flag is set, in id order.
QList<int> markedResources() {
    QList<int> ids;
    for (int id = 0; id < refdata::gResources.size(); ++id) {
        if (refdata::isDefinedResource(id) && refdata::gResources[id].Marked != refdata::kFalse) {
            ids << id;
        }
    }
    return ids;
}

// The condition of the search tab's lists: the resource condition, the person term, the
// lower bound on `fromColumn` from the date field when it holds a date, and the upper bound
// counted from today.
core::SqlCondition listCondition(const QString& resources, const QString& personTerm,
                                 const QString& fromColumn, const QLineEdit* dateField) {
    // The person term must be empty or end in " AND ", because the next part is appended straight
    // after it. Parameters bind in the order of the ? marks. For example, resources R, the term
    // "Patient_Id <= 0 AND " and a date in the field give R AND Patient_Id <= 0 AND Datum_Beginn
    // >= ? AND Datum_Beginn < ?, with the field's date and today plus gSearchDays.
    core::SqlCondition condition;
    if (!resources.trimmed().isEmpty()) {
        condition.where = resources + QStringLiteral(" AND ");
    }
    condition.where += personTerm;
    if (holds(dateField)) {
        condition.where += fromColumn + QStringLiteral(" >= ? AND ");
        condition.params << vb::Variant::fromDate(dateOfText(dateField->text()));
    }
    condition.where += QStringLiteral("Datum_Beginn < ?");
    condition.params << vb::Variant::fromDate(vb::Date() + core::gSearchDays);
    return condition;
}

// Puts the days found into the window's array from index 0 and sets their number.
void storeDays(const QList<vb::OleDate>& days, std::array<vb::OleDate, 301>& found, qint16& count) {
    // At most kMaxFoundDays days are stored and the rest are dropped. Slots past the new count are
    // left untouched.
    count = static_cast<qint16>(std::min<qsizetype>(days.size(), booking::kMaxFoundDays));
    for (int i = 0; i < count; ++i) {
        found[static_cast<size_t>(i)] = days[i];
    }
}

QString resourceWords() {
    return refdata::gTermPractitioners + QLatin1Char('/') + refdata::gTermRooms;
}

}  // namespace

void FrmTerminsuche::setupSearchControls() {
    // Index 0 is the strict search and index 1 the tolerant one; the handler gets the index and
    // sets anyFree for 1.
    for (int i = 0; i < 2; ++i) {
        cmdFindNextFreeTermin[i]->setEnabled(true);
        connect(cmdFindNextFreeTermin[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { cmdFindNextFreeTermin_Click(i); }));
    }
    SSTab1->widget(1)->setEnabled(true);
    connect(btnPlatzhalterSearch, &QPushButton::clicked, this,
            guardedHandler([this] { btnPlatzhalterSearch_Click(); }));
    connect(btnShowOccupiedResourcesTable, &QPushButton::clicked, this,
            guardedHandler([this] { btnShowOccupiedResourcesTable_Click(); }));
    connect(btnShowGapTable, &QPushButton::clicked, this,
            guardedHandler([this] { btnShowGapTable_Click(); }));
    connect(btnFindDay, &QPushButton::clicked, this,
            guardedHandler([this] { btnFindDay_Click(); }));
}

// The text of the focused button, or the program title when no button with text has the focus; it
// serves as a message box title.
QString FrmTerminsuche::activeControlCaption() const {
    if (const auto* button = qobject_cast<const QAbstractButton*>(focusWidget())) {
        if (!button->text().isEmpty()) {
            return button->text();
        }
    }
    return core::gTitle;
}

// The resource count stops at the first ticked box painted in the occupied colour. The callers
// here only test that count against zero. The service count is always complete.
void FrmTerminsuche::CountSelectedResources() {
    HasCollisions = false;
    timeslot::gMarkedResourceCount = 0;
    timeslot::gMarkedMethodCount = 0;
    for (const auto& [id, box] : docRoomBoxes_) {
        if (!box->isChecked()) {
            continue;
        }
        ++timeslot::gMarkedResourceCount;
        if (backColor(box) == booking::kOccupiedColor) {
            HasCollisions = true;
            break;
        }
    }
    for (const auto& [id, box] : methodBoxes_) {
        if (box->isChecked()) {
            ++timeslot::gMarkedMethodCount;
        }
    }
    // More than one ticked service switches to the second search mode, which makes
    // btnPlatzhalterSearch_Click use the any-resource condition.
    if (timeslot::gMarkedMethodCount > 1) {
        optSearchMode[1]->setChecked(true);
    }
    ShowOccupationState();
}

// --- Next free slot ------------------------------------------------------------------------

void FrmTerminsuche::cmdFindNextFreeTermin_Click(int Index) {
    // The flag stays set while the search lets window events run, so a second click cannot start
    // another search.
    if (FreeSlotSearchRunning) {
        return;
    }
    CountSelectedResources();
    if (timeslot::gMarkedResourceCount == 0) {
        ui::MsgBox(
            core::LoadText(1104, {QStringLiteral("%s"), refdata::gTermPractitioner +
                                                            QLatin1Char('/') + refdata::gTermRoom}),
            ui::vbCritical, core::LoadText(185));
        return;
    }
    // A grid step below 1 minute is treated as 1 minute.
    const int step = std::max<int>(1, refdata::gSlotMinutes);
    const vb::OleDate now = vb::Now();
    const vb::OleDate today = vb::Date();
    if (!holds(tbDatum[0]) || dateOfText(tbDatum[0]->text()) < today) {
        tbDatum[0]->setText(formattedDate(today, core::gDateFormat));
        // The current hour, its minute reduced to the last multiple of the grid step.
        const int minute = minuteOfDay(now);
        // For example, at 10:47 with a 15-minute step: minute 647, 47 % 15 = 2, so the field gets
        // 645, which is 10:45.
        setTimeField(tbZeit[0], timeOfMinutes(minute - (minute % 60) % step));
    }
    tbDatum[1]->setText(tbDatum[0]->text());
    const qint64 day = static_cast<qint64>(std::floor(dateOfText(tbDatum[0]->text())));
    // The search starts one step after the time in the field. For example, a date with 10:45 and a
    // step of 15 starts at 11:00, counted in minutes from day 0. Without a time, the search starts
    // exactly at the day's start.
    qint64 first = day * 1440;
    if (holds(tbZeit[0])) {
        first += minuteOfDay(timeOfText(tbZeit[0]->text())) + step;
    } else {
        setTimeField(tbZeit[0], refdata::gDayStart);
        first += minuteOfDay(refdata::gDayStart);
    }
    // Splits a minute count into days and seconds of the day. The loop then steps forward until
    // the start is no longer in the past.
    const auto instant = [](qint64 minutes) {
        return vb::joinOleDate(minutes / 1440, static_cast<int>(minutes % 1440) * 60);
    };
    while (instant(first) < now) {
        first += step;
    }

    booking::FreeSlotRequest request;
    request.firstStart = instant(first);
    // TerminDuration is a fraction of a day, so multiplying by 1440 gives minutes.
    request.lengthMinutes = static_cast<int>(std::llround(TerminDuration * 1440.0));
    request.stepMinutes = step;
    request.dayStartMinute = minuteOfDay(refdata::gDayStart);
    request.dayEndMinute = minuteOfDay(refdata::gDayEnd);
    request.searchDays = core::gSearchDays;
    request.weekdayWorked = workedWeekdays();
    for (const auto& [id, box] : docRoomBoxes_) {
        if (box->isChecked()) {
            request.ticked.insert(id);
        }
    }
    request.anyFree = Index == 1;
    request.terminId = TerminId;
    request.patId = TerminPatId;
    request.patSimultaneousProhibit = core::gPatSimultaneousProhibit;
    // A failed database open returns before any control is locked.
    if (!core::gDB_Open_Temp()) {
        return;
    }

    // While the search lets window events run, neither a second search nor a save (the save
    // buttons, the follow-up command) nor an edit of the fields it writes may start; closing
    // the window stops it. Of the user's input only the request to close the window is taken
    // meanwhile; a click on a locked control is dropped, and so is a save key: other keys and
    // clicks wait for the search's end, and go with the window when the user closes it.
    QPointer<FrmTerminsuche> self(this);
    const QList<QWidget*> locked{cmdFindNextFreeTermin[0],
                                 cmdFindNextFreeTermin[1],
                                 btnReservierung[0],
                                 btnReservierung[1],
                                 cmdAnschlusstermin,
                                 SSTab1->widget(1),
                                 tbDatum[0],
                                 tbDatum[1],
                                 tbZeit[0],
                                 tbZeit[1],
                                 tbDauer};
    // Only the controls enabled right now are disabled and later re-enabled, so a control that was
    // already disabled stays disabled. QPointer skips a control deleted during the search.
    QList<QPointer<QWidget>> unlocked;
    for (QWidget* control : locked) {
        if (control->isEnabled()) {
            unlocked << control;
            control->setEnabled(false);
        }
    }
    FreeSlotSearchRunning = true;
    freeSlotSearchCancelled_ = false;
    // Runs on every return below, including after the window is gone. The running flag is a
    // member, so it is reset only while the window still exists.
    ui::ScopeExit unlock([&] {
        for (const QPointer<QWidget>& control : unlocked) {
            if (control) {
                control->setEnabled(true);
            }
        }
        if (self) {
            FreeSlotSearchRunning = false;
        }
    });
    booking::FreeSlotResult result;
    core::ClosingCancels closing(
        this, [this](const QKeyEvent& key) { return closesWindow(key); },
        [this](const QKeyEvent& key) { return savesWindow(key); });
    {
        const ui::WaitCursor busy;
        // The callback returns false to stop the search: on a close request seen while pending
        // events ran, when the window is destroyed, or when freeSlotSearchCancelled_ is set.
        result = booking::FindNextFreeSlot(core::gDB, request, [&] {
            return closing.runPendingEvents() && !self.isNull() && !freeSlotSearchCancelled_;
        });
    }
    // The window was destroyed while events ran, so no member may be touched.
    if (self.isNull()) {
        return;
    }
    if (result.outcome == booking::FreeSlotOutcome::Cancelled) {
        // The user asked to close the window, which stopped the search first.
        if (closing.cancelled()) {
            close();
        }
        return;
    }
    // movedDay means the slot lies on other days, so both date fields change. tried means a slot
    // was tried, so the times are written and the duration recomputed even when the outcome is not
    // Found.
    if (result.movedDay) {
        tbDatum[0]->setText(formattedDate(result.dayOfStart, core::gDateFormat));
        tbDatum[1]->setText(formattedDate(result.dayOfEnd, core::gDateFormat));
    }
    if (result.tried) {
        setTimeField(tbZeit[0], result.start);
        setTimeField(tbZeit[1], result.end);
        CalcDauer();
    }
    switch (result.outcome) {
        case booking::FreeSlotOutcome::Found:
            // The collision check recolours the boxes for the new times.
            CheckCollisions(true, false);
            return;
        case booking::FreeSlotOutcome::NoWorkedDay:
            ui::MsgBox(QStringLiteral("You must activate at least one weekday in your resource "
                                      "definition for \"") +
                           core::LoadText(199) + QStringLiteral("\"."),
                       ui::vbExclamation, core::LoadText(199));
            return;
        case booking::FreeSlotOutcome::NotInRange:
            ui::MsgBox(
                core::LoadText(1077, {QStringLiteral("%s"), QString::number(core::gSearchDays)}),
                ui::vbExclamation, core::LoadText(1078));
            return;
        case booking::FreeSlotOutcome::Cancelled:
            return;
    }
}

// --- Lists in the calendar window ----------------------------------------------------------

void FrmTerminsuche::btnPlatzhalterSearch_Click() {
    // BuildTerminSQL fills TerminParts first. Mode 0 requires all ticked resources and any other
    // mode requires any of them. Only appointments with Patient_Id <= 0 are listed, starting on or
    // after the date in the field.
    BuildTerminSQL();
    calendar::frmTerminliste().ShowSQL(
        listCondition(
            optSearchMode[0]->isChecked() ? TerminParts.ResAllWhere : TerminParts.ResAnyWhere,
            QStringLiteral("Patient_Id <= 0 AND "), QStringLiteral("Datum_Beginn"), tbDatum[0]),
        1, core::LoadText(1047));
}

// The lower bound is on Datum_Ende, so an appointment that started before the date but ends on or
// after it is still listed. The patient term appears only when the box is ticked.
void FrmTerminsuche::btnShowOccupiedResourcesTable_Click() {
    BuildTerminSQL();
    calendar::frmTerminliste().ShowSQL(
        listCondition(TerminParts.ResAnyWhere,
                      chkShowOccupied_with_Pats->isChecked() ? QStringLiteral("Patient_Id > 0 AND ")
                                                             : QString(),
                      QStringLiteral("Datum_Ende"), tbDatum[0]),
        1, core::LoadText(399));
}

void FrmTerminsuche::btnShowGapTable_Click() {
    CountSelectedResources();
    if (timeslot::gMarkedResourceCount == 0) {
        ui::MsgBox(core::LoadText(402), ui::vbInformation, activeControlCaption());
        return;
    }
    // The gap table starts at the field's date, or at today when the field holds none.
    calendar::frmTerminliste().Fill_GapTable(
        holds(tbDatum[0]) ? tbDatum[0]->text() : formattedDate(vb::Date(), core::gDateFormat));
}

// --- Matching days -------------------------------------------------------------------------

void FrmTerminsuche::btnFindDay_Click() {
    CountSelectedResources();
    // Needs a ticked resource, a ticked service, or a current type above 1.
    if (timeslot::gMarkedResourceCount == 0 && timeslot::gMarkedMethodCount == 0 &&
        timeslot::gCurrentTerminType < 2) {
        ui::MsgBox(core::LoadText(407), ui::vbInformation, activeControlCaption());
        return;
    }
    FoundDays.fill(0);
    FoundDayCount = 0;
    FoundDaysHint.clear();
    if (!holds(tbDatum[0])) {
        tbDatum[0]->setText(formattedDate(vb::Date(), core::gDateFormat));
    }
    // floor drops the time of day, so the searches start at the day's beginning.
    FoundDays[0] = std::floor(dateOfText(tbDatum[0]->text()));
    const QString start = formattedDate(FoundDays[0], core::gDateFormat);
    // The result is true when no placeholder search ran, because no type is chosen or the type is
    // 1. Then FindMatchingDays searches without candidates. A placeholder search that found no day
    // skips the matching step, so the list stays empty.
    const bool placeholdersSkipped = FindPlaceholderDays(start);
    if (placeholdersSkipped || FoundDayCount > 0) {
        FindMatchingDays(start);
    }
    if (FoundDayCount <= 0) {
        ui::MsgBox(core::LoadText(1079), ui::vbInformation, core::LoadText(185));
        return;
    }
    FrmMatchingDaysList& list = frmMatchingDaysList();
    list.show();
    list.raise();
    list.lbHint->setText(FoundDaysHint);
    list.lbHint2->setText(core::LoadText(1121));
    // The guard keeps the filling of listFoundDates from acting as a user's choice.
    const core::IgnoreEventsGuard quiet;
    list.listFoundDates->clear();
    for (int i = 0; i < FoundDayCount; ++i) {
        const vb::OleDate day = FoundDays[static_cast<size_t>(i)];
        auto* item =
            new QListWidgetItem(formattedDate(day, QStringLiteral("Ddd")) + QStringLiteral("   ") +
                                formattedDate(day, core::gDateFormat));
        // The day is kept as a whole number under UserRole.
        item->setData(Qt::UserRole, static_cast<qlonglong>(day));
        list.listFoundDates->addItem(item);
    }
}

bool FrmTerminsuche::FindPlaceholderDays(const QString& StartDate) {
    // Returns true when it skipped the search and false after a search, or when the database
    // cannot be opened.
    if (listTerminType->currentIndex() < 0 || timeslot::gCurrentTerminType == 1) {
        return true;
    }
    if (!core::gDB_Open_Temp()) {
        return false;
    }
    QList<vb::OleDate> days;
    {
        const ui::WaitCursor busy;
        days = booking::FindPlaceholderDays(
            core::gDB, dateOfText(StartDate), core::gSearchDays, timeslot::gCurrentTerminType,
            timeslot::gMarkedResourceCount > 0 ? markedResources() : QList<int>{});
    }
    storeDays(days, FoundDays, FoundDayCount);
    FoundDaysHint += QString::number(days.size()) + QLatin1Char(' ') +
                     core::LoadText(1076, {QStringLiteral("%s"), listTerminType->currentText()}) +
                     QStringLiteral("\n");
    return false;
}

bool FrmTerminsuche::FindMatchingDays(const QString& StartDate) {
    // Without ticked resources there is nothing to match, and FoundDays keeps the placeholder
    // days.
    if (timeslot::gMarkedResourceCount == 0) {
        return true;
    }
    if (!core::gDB_Open_Temp()) {
        return false;
    }
    booking::MatchingDaysRequest request;
    for (int i = 0; i < FoundDayCount; ++i) {
        // The placeholder days found so far become candidates; with no placeholder search the list
        // is empty.
        request.candidates << FoundDays[static_cast<size_t>(i)];
    }
    request.start = dateOfText(StartDate);
    request.searchDays = core::gSearchDays;
    request.weekdayWorked = workedWeekdays();
    request.dayStart = refdata::gDayStart;
    request.dayEnd = refdata::gDayEnd;
    request.slotMinutes = refdata::gSlotMinutes;
    request.resourceIds = markedResources();
    QList<vb::OleDate> days;
    {
        const ui::WaitCursor busy;
        days = booking::FindMatchingDays(core::gDB, request);
    }
    // With candidates present, the resource part of the hint is joined to the placeholder line by
    // the 1073 text.
    if (FoundDayCount > 0) {
        FoundDaysHint += core::LoadText(1073) + QLatin1Char(' ');
    }
    if (!days.isEmpty()) {
        FoundDaysHint +=
            core::LoadText(1075, {QStringLiteral("%s1"), resourceWords(), QStringLiteral("%s2"),
                                  QString::number(days.size())}) +
            QStringLiteral("\n");
    } else {
        FoundDaysHint += core::LoadText(1074, {QStringLiteral("%s"), resourceWords()});
    }
    // The result replaces the placeholder days in FoundDays and FoundDayCount.
    storeDays(days, FoundDays, FoundDayCount);
    return false;
}

}  // namespace editor
