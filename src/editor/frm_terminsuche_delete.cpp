// Deleting in the appointment window: the deletion tab with its options (the shown
// appointment, its booking run, every equal appointment from a date on, a time range on
// all or on the ticked resources, the superfluous duplicates), the toolbar button and the
// menu entries. The window asks and reports; the deletion procedures delete in one
// transaction with every value bound.

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "booking/delete_termine.h"
#include "booking/double_termine_command.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/event_hooks.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// Every deletion failure uses this fixed title, while the other boxes in this file take their
// titles from LoadText.
const QString kDeleteErrorTitle = QStringLiteral("Error deleting an appointment");

// True only when OK is pressed; any other answer makes the caller return before anything is
// deleted.
bool askOkCancel(const QString& prompt, const QString& title) {
    return ui::MsgBox(prompt, ui::vbQuestion | ui::vbOKCancel, title) == ui::vbOK;
}

// The loaded message comes first, then a blank line, then the reason from the deletion result.
void showDeleteError(const QString& error) {
    ui::MsgBox(core::LoadText(529) + QStringLiteral("\n\n") + error, ui::vbExclamation,
               kDeleteErrorTitle);
}

// Skips the refresh when the main window is not loaded; btnDelete_Click and DeleteTermine both
// call it.
void refreshMainWindow() {
    if (core::gMainWindowLoaded) {
        calendar::frmTerminliste().ActualizeTable(0);
    }
}

}  // namespace

// The options are built on tab page 2, and that page, the toolbar button and both menu entries are
// enabled. The option controls already exist; place only moves them into the new frame, then every
// handler is connected through guardedHandler.
void FrmTerminsuche::setupDeleteControls() {
    QWidget* page = SSTab1->widget(2);
    page->setEnabled(true);
    btnDelete1->setEnabled(true);
    menuDelete1->setEnabled(true);
    menuDeleteOptions->setEnabled(true);

    // The options from the mildest to the widest, option 4 and its weekday box on a
    // light-red shape; every option in one frame, so that they exclude each other.
    frameDeleteOptions = new QFrame(page);
    frameDeleteOptions->setObjectName(QStringLiteral("frameDeleteOptions"));
    frameDeleteOptions->setFrameShape(QFrame::StyledPanel);
    frameDeleteOptions->setGeometry(4, 2, 500, 182);
    // The shape runs from top 24 to 84, behind option 4 (top 26, height 36) and the weekday box
    // (top 62), so only those two stand on it.
    auto* shape = new QFrame(frameDeleteOptions);
    shape->setObjectName(QStringLiteral("shpDeleteSameAppointments"));
    shape->setGeometry(2, 24, 496, 60);
    setBackColor(shape, 0xC0C0FF);
    // Each control keeps its right edge at x 494 whatever its left edge is; for example, the
    // weekday box at left 24 gets width 470.
    const auto place = [this](QWidget* control, int top, int left = 6, int height = 20) {
        control->setParent(frameDeleteOptions);
        control->setGeometry(left, top, 494 - left, height);
        control->show();
    };
    // The screen order is 0, 4 with the weekday box, 1, 3, 2, 5, which is not index order.
    place(optDeleteOptions[0], 2);
    place(optDeleteOptions[4], 26, 6, 36);
    place(chkDeleteSameWeekday, 62, 24);
    place(optDeleteOptions[1], 88);
    place(optDeleteOptions[3], 110);
    place(optDeleteOptions[2], 132);
    place(optDeleteOptions[5], 156);
    // These two take the shape's value so they blend into it; options 1, 3 and 2 each get their
    // own value.
    setBackColor(optDeleteOptions[4], 0xC0C0FF);
    setBackColor(chkDeleteSameWeekday, 0xC0C0FF);
    setBackColor(optDeleteOptions[1], 0x8080FF);
    setBackColor(optDeleteOptions[3], 0x4040FF);
    setBackColor(optDeleteOptions[2], 0x0000FF);
    // The personless box and the Delete button stay on the page below the frame, which ends at
    // 184, so they are not part of the exclusive group.
    chkDeletePatLess->setGeometry(8, 192, 360, 20);
    btnDelete->setGeometry(380, 198, 120, 26);

    connect(btnDelete, &QPushButton::clicked, this, guardedHandler([this] { btnDelete_Click(); }));
    connect(btnDelete1, &QToolButton::clicked, this,
            guardedHandler([this] { btnDelete1_Click(); }));
    connect(menuDelete1, &QAction::triggered, this,
            guardedHandler([this] { menuDelete1_Click(); }));
    connect(menuDeleteOptions, &QAction::triggered, this,
            guardedHandler([this] { menuDeleteOptions_Click(); }));
    // toggled fires on both ticking and unticking; the handler acts only on ticking.
    connect(chkDeleteSameWeekday, &QCheckBox::toggled, this,
            guardedHandler([this] { chkDeleteSameWeekday_Click(); }));
}

// The toolbar button always deletes only the shown appointment: it forces option 0 and then goes
// through the same confirmation as the Delete button.
void FrmTerminsuche::btnDelete1_Click() {
    optDeleteOptions[0]->setChecked(true);
    btnDelete_Click();
}

// Same as the toolbar button: option 0 is forced, then the normal delete runs.
void FrmTerminsuche::menuDelete1_Click() {
    optDeleteOptions[0]->setChecked(true);
    btnDelete_Click();
}

// Only shows the deletion tab; nothing is deleted.
void FrmTerminsuche::menuDeleteOptions_Click() {
    SSTab1->setCurrentIndex(2);
}

// Ticking the weekday box selects option 4, the only option it belongs to. While gIgnoreEvents is
// set, as in ResetTerminOptions, a tick made in code leaves the selected option alone.
void FrmTerminsuche::chkDeleteSameWeekday_Click() {
    if (core::gIgnoreEvents || !chkDeleteSameWeekday->isChecked()) {
        return;
    }
    optDeleteOptions[4]->setChecked(true);
}

// Read-only mode is refused before any option is read. Options 2 and 3 both reach
// DeleteTerminRange through the final else, and option 5 runs without a prompt here.
void FrmTerminsuche::btnDelete_Click() {
    using core::LoadText;
    if (core::gReadOnly) {
        ui::MsgBox(LoadText(390), ui::vbCritical, core::gTitle);
        return;
    }
    const QString title = LoadText(1081);
    const bool personless = chkDeletePatLess->isChecked();
    if (optDeleteOptions[0]->isChecked()) {
        if (!askOkCancel(LoadText(1092), LoadText(273))) {
            return;
        }
        // The condition binds the loaded id and the edit stamp as loaded, and exactly one row is
        // expected; a row changed since then ends in the default case of DeleteTermine.
        DeleteTermine(booking::SingleTerminCondition(TerminId, LoadedEditStamp),
                      booking::ExpectedRows::One);
    } else if (optDeleteOptions[1]->isChecked()) {
        if (!askOkCancel(LoadText(1095), title)) {
            return;
        }
        // The booking run is found through the loaded edit stamp and, when the box is ticked, is
        // limited to appointments without a person.
        DeleteTermine(booking::BookingRunCondition(LoadedEditStamp, personless, TerminId));
    } else if (optDeleteOptions[4]->isChecked()) {
        // Without a begin date the condition would reach back to the first appointment
        // ever stored; without both times it would match nothing meant.
        if (!textHoldsDate(tbDatum[0]->text())) {
            ui::MsgBox(LoadText(1082), ui::vbCritical, title);
            return;
        }
        if (!textHoldsDate(tbZeit[0]->text()) || !textHoldsDate(tbZeit[1]->text())) {
            ui::MsgBox(LoadText(1083), ui::vbCritical, title);
            return;
        }
        // LoadText takes pairs: the %s in the text is replaced by the begin date as typed.
        QString prompt = LoadText(1096, {QStringLiteral("%s"), tbDatum[0]->text()});
        if (personless) {
            prompt += QStringLiteral("\n\n(") +
                      LoadText(1097, {QStringLiteral("%s"), refdata::gTermPersons}) +
                      QStringLiteral(")");
        }
        if (!askOkCancel(prompt, title)) {
            return;
        }
        // BuildTerminSQL fills TerminParts, so it has to run before the ticked resources are
        // copied into the criteria.
        BuildTerminSQL();
        booking::EqualTerminCriteria criteria;
        criteria.beginTime = timeOfText(tbZeit[0]->text());
        criteria.endTime = timeOfText(tbZeit[1]->text());
        criteria.statusId = timeslot::gCurrentTerminType;
        criteria.resources = TerminParts.TerminResources;
        criteria.after = dateOfText(tbDatum[0]->text());
        criteria.sameWeekday = chkDeleteSameWeekday->isChecked();
        criteria.personlessOnly = personless;
        criteria.personId = TerminPatId;
        DeleteTermine(booking::EqualTerminCondition(criteria));
    } else if (optDeleteOptions[5]->isChecked()) {
        booking::DeleteDoubleTermine();
    } else {
        DeleteTerminRange();
    }
    // Reached after every branch that did not return, including a failed deletion; after a
    // successful DeleteTermine the list is refreshed a second time.
    refreshMainWindow();
}

// An empty condition does nothing. When no stored appointment is loaded (TerminId below 1), the
// window only resets to a new appointment and nothing is deleted. If gDB_Open_Temp fails, it
// returns without a message.
void FrmTerminsuche::DeleteTermine(const core::SqlCondition& Where,
                                   booking::ExpectedRows expected) {
    if (Where.where.trimmed().isEmpty()) {
        return;
    }
    if (TerminId < 1) {
        btnNeu_Click();
        return;
    }
    if (!core::gDB_Open_Temp()) {
        return;
    }
    booking::BookingResult result;
    {
        // The wait cursor lasts only for the deletion, so it is gone before any message box opens.
        const ui::WaitCursor wait;
        result =
            booking::DeleteTermineWhere(core::gDB, Where, TerminId, core::gStationName, expected);
    }
    // On Done and on Failed the window resets to a new appointment; in any other outcome it keeps
    // what it shows.
    switch (result.outcome) {
        case booking::Outcome::Done:
            refreshMainWindow();
            ui::MsgBox(core::LoadText(1089), ui::vbInformation, core::gTitle);
            btnNeu_Click();
            break;
        case booking::Outcome::Failed:
            showDeleteError(result.reason);
            btnNeu_Click();
            break;
        default:
            // Changed or deleted elsewhere since it was loaded: nothing was deleted, and
            // the window keeps what it shows.
            ui::MsgBox(result.reason, ui::vbExclamation, core::LoadText(1081));
            break;
    }
}

// Both dates and both times must hold values. readInstants joins them into begin and end, and
// begin must be strictly earlier: 10:00 to 10:00 on the same day is refused.
void FrmTerminsuche::DeleteTerminRange() {
    using core::LoadText;
    const QString title = LoadText(1081);
    if (!textHoldsDate(tbDatum[0]->text()) || !textHoldsDate(tbDatum[1]->text())) {
        ui::MsgBox(LoadText(1082), ui::vbCritical, title);
        return;
    }
    if (!textHoldsDate(tbZeit[0]->text()) || !textHoldsDate(tbZeit[1]->text())) {
        ui::MsgBox(LoadText(1083), ui::vbCritical, title);
        return;
    }
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    readInstants(begin, end);
    if (begin >= end) {
        ui::MsgBox(LoadText(1085), ui::vbCritical, title);
        return;
    }
    if (!core::gDB_Open_Temp()) {
        return;
    }
    // Each side of the range is written as day label, date and time; the pairs %s1 and %s2 put
    // them into the prompt.
    const auto rangeText = [this](int i) {
        return lbTag[i]->text() + QLatin1Char(' ') + tbDatum[i]->text() + QLatin1Char(' ') +
               tbZeit[i]->text();
    };
    const QStringList range{QStringLiteral("%s1"), rangeText(0), QStringLiteral("%s2"),
                            rangeText(1)};
    const bool personless = chkDeletePatLess->isChecked();
    // Option 2 deletes across all resources with an empty resource filter. Otherwise option 3
    // needs BuildTerminSQL to have found at least one ticked item and filters by
    // TerminParts.ResAnyWhere.
    const bool allResources = optDeleteOptions[2]->isChecked();
    core::SqlCondition condition;
    if (allResources) {
        if (!askOkCancel(LoadText(1087, range), title)) {
            return;
        }
        condition = booking::RangeCondition(begin, end, QString(), personless);
    } else {
        BuildTerminSQL();
        if (!TerminParts.AnyItemTicked) {
            ui::MsgBox(LoadText(1086), ui::vbExclamation, title);
            return;
        }
        if (!askOkCancel(LoadText(1088, range), title)) {
            return;
        }
        condition = booking::RangeCondition(begin, end, TerminParts.ResAnyWhere, personless);
    }
    booking::BookingResult result;
    {
        const ui::WaitCursor wait;
        // No expected row count is passed here, unlike the single-appointment case.
        result = booking::DeleteTermineWhere(core::gDB, condition, TerminId, core::gStationName);
    }
    if (!result.done()) {
        showDeleteError(result.reason);
        return;
    }
    // After a successful deletion over all resources nothing is shown here; btnDelete_Click then
    // refreshes the main list.
    if (!allResources) {
        ui::MsgBox(LoadText(1090), ui::vbInformation, title);
        lbStatus->setText(LoadText(320) + QStringLiteral(" : ") + LoadText(1091));
    }
}

}  // namespace editor
