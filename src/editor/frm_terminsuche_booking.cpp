// Saving in the appointment window: the window's values as statement parts, the save
// button's checks and questions, the save of one appointment and the split and repeat
// runs through the booking procedures, the follow-up appointment and the duplicate. The
// procedures write in one transaction and ask nothing; every question comes before.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

#include "booking/booking_run.h"
#include "booking/booking_state.h"
#include "booking/collision_recheck.h"
#include "booking/save_termin.h"
#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/event_hooks.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// Line break placed between the parts of the longer message texts below; two in a row leave an
// empty line between paragraphs.
const QString kCrLf = QStringLiteral("\n");

// Text 1100 titles the boxes for an appointment that already has an id (0 or more); text 1101
// titles them for a new one, whose id is -1.
QString saveTitle(qint32 terminId) {
    return core::LoadText(terminId >= 0 ? 1100 : 1101);
}

// True only when the user answers OK; Cancel or any other answer counts as a refusal, and the
// callers then stop the save.
bool ask(const QString& prompt, int icon, const QString& title) {
    return ui::MsgBox(prompt, icon | ui::vbOKCancel, title) == ui::vbOK;
}

// The split interval in whole minutes, or 0 when the field holds no time.
int splitMinutes(const QLineEdit* field) {
    // The same textHoldsDate test decides whether a time field is filled, as for the time fields
    // in ReserveTermin.
    if (!textHoldsDate(field->text()))
        return 0;
    return minuteOfDay(timeOfText(field->text()));
}

}  // namespace

// Both save buttons pass their index to btnReservierung_Click, and the save key acts as button 0.
// Each handler is wrapped in guardedHandler.
void FrmTerminsuche::setupBookingControls() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{btnReservierung[0], btnReservierung[1], cmdAnschlusstermin,
                                         btnCopy, frameReserveOptions})
        control->setEnabled(true);
    menuDuplicate->setEnabled(true);
    for (int i = 0; i < 2; ++i)
        connect(btnReservierung[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { btnReservierung_Click(i); }));
    connect(this, &FrmTerminsuche::saveKeyPressed, this,
            guardedHandler([this] { btnReservierung_Click(0); }));
    connect(cmdAnschlusstermin, &QToolButton::clicked, this,
            guardedHandler([this] { cmdAnschlusstermin_Click(); }));
    connect(btnCopy, &QToolButton::clicked, this, guardedHandler([this] { btnCopy_Click(); }));
    connect(menuDuplicate, &QAction::triggered, this,
            guardedHandler([this] { menuDuplicate_Click(); }));
    connect(listBearbeiter, &QComboBox::currentIndexChanged, this,
            guardedHandler([this] { listBearbeiter_Click(); }));
}

// Gathers the window's values for booking::BuildTerminSQL; confirmRunRows also calls it for the
// ticked resource ids. The operator, type and alarm station are set only when their list has a
// selected entry; otherwise TerminFields keeps its own defaults.
booking::TerminFields FrmTerminsuche::TerminFieldValues() const {
    booking::TerminFields fields;
    fields.freeTextMode = core::gPatsDisabled;
    fields.personText = tbPatient->text();
    fields.patId = TerminPatId;
    if (listBearbeiter->currentIndex() >= 0)
        fields.operatorId = listBearbeiter->currentData(core::kItemDataRole).toInt();
    // The list index only decides whether a type is set; the id itself comes from
    // timeslot::gCurrentTerminType.
    if (listTerminType->currentIndex() >= 0)
        fields.typeId = timeslot::gCurrentTerminType;
    fields.colorId = TerminColorId;
    fields.arrivalId = ArrivalId;
    fields.basicPattern = chkBasicPattern->isChecked();
    // A box counts only when it is non-null, ticked, visible and placed inside frameResources; a
    // ticked box in another panel is left out.
    const auto counts = [this](const QCheckBox* box) {
        return box != nullptr && box->isChecked() && !box->isHidden() &&
               frameResources->isAncestorOf(box);
    };
    // The panel's order: practitioners, assistants, rooms, devices, each by id; then the
    // services in their list order.
    for (const int kind : {0, 2, 1, 3}) {
        // Each kind pass walks the whole box map, so within one kind the ids keep the map's order.
        // An id with no gResources entry is never sent.
        for (const auto& [id, box] : docRoomBoxes_) {
            if (id < refdata::gResources.size() && refdata::gResources[id].Type == kind &&
                counts(box))
                fields.resourceIds << id;
        }
    }
    // Sorting the pairs orders services by position and then by id. A method id that has no
    // gMethods entry uses its own id as its position.
    std::vector<std::pair<int, int>> services;  // position, id
    for (const auto& [id, box] : methodBoxes_) {
        if (counts(box))
            services.emplace_back(
                id < refdata::gMethods.size() ? refdata::gMethods[id].Position : id, id);
    }
    std::sort(services.begin(), services.end());
    for (const auto& service : services)
        fields.serviceIds << service.second;
    fields.info = tbInfo->toPlainText();
    // The alarm is sent only when both the date and the time field hold values; one filled field
    // alone gives no alarm and no station.
    if (textHoldsDate(tbAlarmDatum->text()) && textHoldsDate(tbAlarmZeit->text())) {
        fields.alarmDate =
            joinDateTime(dateOfText(tbAlarmDatum->text()), timeOfText(tbAlarmZeit->text()));
        if (listStations->currentIndex() >= 0)
            fields.alarmStation = listStations->currentData(core::kItemDataRole).toInt();
    }
    // The sound file is sent even when no alarm date is set.
    fields.alarmSoundFile = tbAlarmSoundFile->text();
    return fields;
}

// Must run after every question and before SaveTermin or BookRun, because both send TerminParts.
// The build may change the person id and the edit stamp, so both are copied back into the window.
void FrmTerminsuche::BuildTerminSQL() {
    TerminParts = booking::BuildTerminSQL(TerminFieldValues(), vb::Now(), core::gAlarmSoundFile);
    TerminPatId = TerminParts.TerminPatId;
    NewEditStamp = TerminParts.NewEditStamp;
}

// Both save buttons and the save key end up here; the index is unused, so all three behave alike.
void FrmTerminsuche::btnReservierung_Click(int) {
    // The save key reaches here while a next-free search has the save buttons disabled.
    if (FreeSlotSearchRunning)
        return;
    StartReservierung(false);
}

// Force lets a read-only program save anyway. The collision check runs again just before
// ReserveTermin, so its questions and the consented rows reflect the current state rather than the
// last field change.
void FrmTerminsuche::StartReservierung(bool Force) {
    if (core::gReadOnly && !Force) {
        ui::MsgBox(core::LoadText(390), ui::vbCritical, core::gTitle);
        return;
    }
    RestoreBearbeiter(true);
    checkCollisionsForSave();
    core::RunPendingEvents();
    if (saveCheckedHook)
        saveCheckedHook();
    ReserveTermin(true);
}

// Clears BookingDone first so that every early return reports failure. The checks and questions
// run before any write. It then either books a split or repeat run or saves one appointment, and
// returns BookingDone. With HideWhenDone false the window stays open.
bool FrmTerminsuche::ReserveTermin(bool HideWhenDone) {
    BookingDone = false;
    if (!PersonFieldSettled())
        return false;
    const QString title = core::LoadText(1101);
    if (!textHoldsDate(tbDatum[0]->text()) || !textHoldsDate(tbDatum[1]->text())) {
        ui::MsgBox(core::LoadText(1082), ui::vbCritical, title);
        return false;
    }
    if (!textHoldsDate(tbZeit[0]->text()) || !textHoldsDate(tbZeit[1]->text())) {
        ui::MsgBox(core::LoadText(1083), ui::vbCritical, title);
        return false;
    }
    // A check that could not be run says nothing: the collision line shows why.
    if (CollisionCheckState == booking::CollisionState::Unknown) {
        ui::MsgBox(core::LoadText(3204, {QStringLiteral("%s"), CollisionText}), ui::vbCritical,
                   title);
        return false;
    }
    // Compares the texts of the two date fields, so the same day written two different ways counts
    // as two days.
    const bool singleDay = tbDatum[0]->text() == tbDatum[1]->text();
    const int interval = splitMinutes(tbSplitIntervall);
    const bool split = textHoldsDate(tbSplitIntervall->text());
    // A split is allowed only for one day with no repeat. The split field is cleared, so the next
    // attempt saves without a split.
    if (split && (!tbRepeatDays->text().trimmed().isEmpty() || !singleDay)) {
        ui::MsgBox(core::LoadText(1112), ui::vbCritical, title);
        tbSplitIntervall->clear();
        return false;
    }
    // vb::Val reads the leading number: empty or non-numeric text gives 0, which means no repeat.
    const double repeatDays = vb::Val(tbRepeatDays->text());
    const bool repeat = repeatDays > 0;
    if (repeat && !singleDay) {
        ui::MsgBox(core::LoadText(1113), ui::vbCritical, title);
        return false;
    }
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    readInstants(begin, end);
    // An appointment of zero length is refused in the same way as one that ends before it begins.
    if (begin >= end) {
        ui::MsgBox(core::LoadText(1085), ui::vbCritical, title);
        return false;
    }
    // Compares calendar years only: a begin in the current year plus 4 asks, even if it is fewer
    // than four full years away; the current year plus 3 does not ask.
    if (vb::Year(begin) - vb::Year(vb::Now()) > 3 &&
        !ask(core::LoadText(1114) + QStringLiteral(": ") + QString::number(vb::Year(begin)),
             ui::vbQuestion, title))
        return false;
    const int type = timeslot::gCurrentTerminType;
    // The range test keeps a type id outside gStatuses from indexing it; such a type never demands
    // a person.
    if (TerminPatId < 1 && type >= 0 && type < refdata::gStatuses.size() &&
        refdata::gStatuses[type].customer_required == refdata::kTrue) {
        ui::MsgBox(core::LoadText(1105, {QStringLiteral("%s1"), listTerminType->currentText(),
                                         QStringLiteral("%s2"), refdata::gTermPerson}),
                   ui::vbCritical, core::gTitle);
        return false;
    }

    // What the user sees is what the write accepts: the rows of the check whose result the
    // questions below use, with their stamps.
    booking::CollisionConsent consent;
    consent.deleteCollisions = chkDeleteCollisions->isChecked();
    consent.keepPatCollisions = chkKeepPatCollisions->isChecked();
    consent.shown = ShownCollisions;
    // With collisions allowed program-wide, none of the collision rules below apply.
    if (HasCollisions && !core::gAllowCollisions) {
        const QString covered = core::LoadText(502, {QStringLiteral("%s"), refdata::gTermPersons});
        // Class 1 without the deletion option: with no operator chosen it is refused outright.
        // With an operator chosen, the user may accept it, and the box title names that operator.
        if (CollisionClass == 1 && !consent.deleteCollisions) {
            const QString collision = core::LoadText(1133) + QLatin1Char(' ') + CollisionText;
            if (booking::gLastBearbeiterId < 1) {
                ui::MsgBox(
                    core::LoadText(1136) + kCrLf + kCrLf + collision + kCrLf + kCrLf + covered,
                    ui::vbCritical, core::LoadText(1135));
                return false;
            }
            if (!ask(collision + kCrLf + kCrLf + covered + kCrLf + kCrLf + core::LoadText(1131) +
                         kCrLf + kCrLf + core::LoadText(1132),
                     ui::vbExclamation,
                     core::LoadText(1134) + QLatin1Char(' ') + listBearbeiter->currentText()))
                return false;
        } else if (CollisionClass == 2 &&
                   !(consent.deleteCollisions && !consent.keepPatCollisions)) {
            ui::MsgBox(core::LoadText(501, {QStringLiteral("%s"), refdata::gTermPersons}),
                       ui::vbCritical, core::LoadText(490));
            return false;
        }
    }
    if (core::gPatSimultaneousProhibit && TerminPatId > 0 &&
        booking::CheckPatCollision(TerminPatId, TerminId, begin, end, false))
        return false;
    // When operators must sign in, a save with no valid operator choice (see RestoreBearbeiter) is
    // refused.
    if (core::gBearbeiterSubscriptionRequired && booking::gLastBearbeiterId <= 0) {
        ui::MsgBox(core::LoadText(511), ui::vbExclamation, core::LoadText(510));
        return false;
    }

    booking::RunPlan plan;
    // The deletion option of a run deletes, on the run's other days, the appointments that
    // lie there as the user confirms the run, nothing booked after the question; within the
    // time the collision display showed, only what it showed.
    const auto confirmRunRows = [&] {
        if (!consent.deleteCollisions || !plan.refusal.isEmpty() || !core::gDB_Open_Temp())
            return;
        QList<booking::Slot> otherDays;
        for (const booking::Slot& step : plan.steps)
            if (step.end <= begin || step.begin >= end)
                otherDays << step;
        try {
            consent.confirmedOnRun =
                booking::ReadRowsOnSteps(core::gDB, otherDays, TerminFieldValues().resourceIds);
        } catch (const std::exception&) {
            // Nothing confirmed: the write refuses what blocks it and deletes nothing.
        }
    };
    if (split) {
        CalcDauer();
        plan = booking::PlanSplitRun(begin, end, interval);
        confirmRunRows();
        // The question is asked only for an accepted plan; a refused plan is reported below
        // without it.
        if (plan.refusal.isEmpty() &&
            !ask(core::LoadText(1110, {QStringLiteral("%s1"), QString::number(plan.count),
                                       QStringLiteral("%s2"), tbSplitIntervall->text()}),
                 ui::vbQuestion, title))
            return false;
    } else if (repeat) {
        booking::RepeatRule rule;
        rule.followingDays = repeatDays;
        // Weekdays are numbered 1 to 7. A day missing from gWeekdays reads as a default entry,
        // which does not count as worked.
        for (int d = 1; d <= 7; ++d) {
            rule.weekdayTicked[d] = chkWeekdays[d]->isChecked();
            rule.weekdayWorked[d] = refdata::gWeekdays.value(d).Enabled == refdata::kTrue;
        }
        rule.omitWeeks = vb::Val(tbOmitWeeks->text());
        plan = booking::PlanRepeatRun(begin, end, rule);
        confirmRunRows();
        if (plan.refusal.isEmpty() &&
            !ask(core::LoadText(
                     1111, {QStringLiteral("%s1"), tbDatum[0]->text(), QStringLiteral("%s2"),
                            tbRepeatDays->text(), QStringLiteral("%s3"), lbRepeatEndDate->text()}),
                 ui::vbQuestion, title))
            return false;
    }
    if (!plan.refusal.isEmpty()) {
        ui::MsgBox(plan.refusal, ui::vbCritical, title);
        return false;
    }
    BuildTerminSQL();

    if (split || repeat) {
        // A run needs at least one practitioner or room ticked.
        if (!TerminParts.AnyDocRoomTicked) {
            ui::MsgBox(core::LoadText(1137, {QStringLiteral("%s"),
                                             QLatin1Char('(') + refdata::gTermPractitioner +
                                                 QStringLiteral(" / ") + refdata::gTermRoom +
                                                 QLatin1Char(')')}),
                       ui::vbExclamation, title);
            return false;
        }
        if (!core::gDB_Open_Temp())
            return false;
        booking::RunRequest request;
        request.parts = TerminParts;
        request.steps = plan.steps;
        // A window with id 0 or below passes -1, which means the run has no source appointment.
        request.sourceTerminId = TerminId > 0 ? TerminId : -1;
        request.sourceEditStamp = LoadedEditStamp;
        request.sourceTakenOverPlaceholder = TakenOverPlaceholder;
        request.consent = consent;
        request.now = vb::Now();
        booking::BookingResult result;
        {
            const ui::WaitCursor busy;
            // The wait cursor lasts only for the write, not for the message that follows.
            result = booking::BookRun(core::gDB, request);
        }
        // A finished run that wrote no rows is reported as such and leaves BookingDone false, so
        // the window stays open.
        if (result.done()) {
            BookingDone = result.rowsWritten > 0;
            NewEditStamp = BookingRunStamp = result.stamp;
            if (BookingDone) {
                ui::MsgBox(core::LoadText(1142), ui::vbInformation, title);
                lbStatus->setText(core::LoadText(1141));
            } else {
                ui::MsgBox(core::LoadText(1143), ui::vbInformation, title);
            }
        } else if (result.outcome == booking::Outcome::Failed) {
            ui::MsgBox(result.reason, ui::vbExclamation,
                       QStringLiteral("Error saving the appointment"));
        } else {
            // A collision found by the write refreshes the display before the message, as in
            // SaveTermin.
            if (result.outcome == booking::Outcome::Collision)
                checkCollisionsForSave();
            ui::MsgBox(result.reason, ui::vbCritical, title);
        }
        // After any run, the selected appointment is reset to 0; a single save instead sets it to
        // the saved id.
        core::gSelectedTerminId = 0;
    } else {
        // A single appointment spanning several days asks first. The type name prefix appears only
        // for type ids above 1; the person part appears for any person id of 0 or more.
        if (TerminDayCount > 1) {
            const QString kind =
                type > 1 ? listTerminType->currentText() + QLatin1Char('-') : QString();
            const QString forPerson = TerminPatId >= 0 ? QLatin1Char(' ') + core::LoadText(294) +
                                                             QStringLiteral(" \"") +
                                                             tbPatient->text() + QLatin1Char('"')
                                                       : QString();
            if (!ask(core::LoadText(1109,
                                    {QStringLiteral("%s1"), kind, QStringLiteral("%s2"), forPerson,
                                     QStringLiteral("%s3"), QString::number(TerminDayCount)}),
                     ui::vbQuestion, title))
                return false;
        }
        // SaveTermin takes no arguments, so the consent reaches it through saveConsent_.
        saveConsent_ = consent;
        SaveTermin();
    }
    if (!BookingDone)
        return false;
    // The next save of this window compares against the stamp of its own write, not the stamp it
    // loaded.
    LoadedEditStamp = NewEditStamp;
    TakenOverPlaceholder = false;  // the row is this window's own now
    if (HideWhenDone) {
        hide();
        if (core::gMainWindowLoaded) {
            core::RunPendingEvents();
            // Table mode 0 shows the plan for the begin date; any other mode refreshes the table.
            if (calendar::gTableMode == 0)
                calendar::frmTerminliste().Show_Terminplan(tbDatum[0]->text(), -1, -1);
            else
                calendar::frmTerminliste().ActualizeTable(0);
        }
    }
    return true;
}

void FrmTerminsuche::SaveTermin() {
    // Read before the save, because a successful save overwrites TerminId; it chooses status text
    // 1140 or 1141.
    const bool existing = TerminId >= 0;
    booking::SaveRequest request;
    request.parts = TerminParts;
    request.terminId = TerminId;
    request.loadedEditStamp = LoadedEditStamp;
    readInstants(request.begin, request.end);
    request.typeSelected = listTerminType->currentIndex() >= 0;
    request.takenOverPlaceholder = TakenOverPlaceholder;
    request.consent = saveConsent_;
    request.patSimultaneousProhibit = core::gPatSimultaneousProhibit;
    request.operatorName = listBearbeiter->currentText();
    request.now = vb::Now();
    // If the database cannot be opened, it returns without a message and BookingDone stays false.
    if (!core::gDB_Open_Temp())
        return;
    booking::BookingResult result;
    {
        const ui::WaitCursor busy;
        result = booking::SaveTermin(core::gDB, request);
    }
    switch (result.outcome) {
        case booking::Outcome::Done:
            TerminId = result.terminId;
            IndexDisplay->setText(QString::number(TerminId));
            lbStatus->setText(core::LoadText(existing ? 1140 : 1141));
            NewEditStamp = BookingRunStamp = result.stamp;
            core::gSelectedTerminId = TerminId;
            BookingDone = true;
            return;
        // Texts saying the row was changed or deleted elsewhere use the program title; other
        // refusals use saveTitle.
        case booking::Outcome::Refused:
            ui::MsgBox(result.reason, ui::vbCritical,
                       result.reason == booking::ModifiedElsewhereText() ||
                               result.reason == booking::DeletedElsewhereText()
                           ? core::gTitle
                           : saveTitle(TerminId));
            return;
        case booking::Outcome::Collision:
            // The display shows what stopped the save before the message tells of it.
            checkCollisionsForSave();
            ui::MsgBox(result.reason, ui::vbCritical, core::LoadText(490));
            return;
        case booking::Outcome::Failed:
            ui::MsgBox(result.reason, ui::vbExclamation,
                       QStringLiteral("Error saving the appointment"));
            return;
    }
}

// When Keep is false or the last operator choice has expired, no operator counts (id -1) and the
// list is left as it is. Otherwise the last operator is selected again.
void FrmTerminsuche::RestoreBearbeiter(bool Keep) {
    if (!Keep || !booking::OperatorChoiceStillValid(booking::gLastBearbeiterTime, vb::Now())) {
        booking::gLastBearbeiterId = -1;
        return;
    }
    const int before = listBearbeiter->currentIndex();
    SelectBearbeiter(booking::gLastBearbeiterId);
    // Choosing the entry again counts as a choice, as a click on it would.
    if (listBearbeiter->currentIndex() == before)
        listBearbeiter_Click();
}

void FrmTerminsuche::listBearbeiter_Click() {
    const int index = listBearbeiter->currentIndex();
    // Nothing is recorded while events are ignored or when nothing is selected.
    if (core::gIgnoreEvents || index < 0)
        return;
    // Entry 0 records its id but does not refresh the choice time, so it does not extend the
    // choice's validity.
    if (index > 0)
        booking::gLastBearbeiterTime = vb::Now();
    booking::gLastBearbeiterId = listBearbeiter->itemData(index, core::kItemDataRole).toInt();
}

void FrmTerminsuche::Receive_SelectedColor(int myColor_Id) {
    // The appointment's colour is a byte: an id beyond it leaves the colour as it is.
    if (myColor_Id < 0 || myColor_Id > 255)
        return;
    TerminColorId = quint8(myColor_Id);
    refdata::ShowColorField(lbColor, TerminColorId);
}

namespace {

// The window holds a new, unsaved appointment from here on.
void markAsNew(FrmTerminsuche& window) {
    // An id of -1 makes the next save treat the appointment as new: SaveTermin's existing flag is
    // false and saveTitle picks 1101.
    window.TerminId = -1;
    window.TakenOverPlaceholder = false;
    window.IndexDisplay->setText(QStringLiteral("* ") + core::LoadText(308));
    window.lbStatus->setText(core::LoadText(1053));
}

}  // namespace

// Saves the shown appointment without hiding the window. On success, it turns the window into a
// new appointment that starts where the saved one ends.
void FrmTerminsuche::cmdAnschlusstermin_Click() {
    if (core::gReadOnly) {
        ui::MsgBox(core::LoadText(390), ui::vbCritical, core::gTitle);
        return;
    }
    {
        // The guard keeps the operator list's change handler quiet while the last operator is
        // restored.
        const core::IgnoreEventsGuard quiet;
        RestoreBearbeiter(true);
    }
    checkCollisionsForSave();
    core::RunPendingEvents();
    if (saveCheckedHook)
        saveCheckedHook();
    // A refused or failed save leaves the window as it was.
    if (!ReserveTermin(false))
        return;
    markAsNew(*this);
    UncheckResources(2);
    tbZeit[0]->setText(tbZeit[1]->text());
    CheckZeitDauerInput(tbDauer);
}

// Keeps every field value and only drops the id, so the next save creates a copy. Switching to tab
// 0 first lets CheckCollisions run, since it skips tab 2.
void FrmTerminsuche::btnCopy_Click() {
    markAsNew(*this);
    SSTab1->setCurrentIndex(0);
    CheckCollisions(true, false);
}

void FrmTerminsuche::menuDuplicate_Click() {
    btnCopy_Click();
}

}  // namespace editor
