// The appointment window's entry points (open an appointment, prepare a new one from
// the grid, prepare a free-slot search, take a chosen day) and its two resets.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <exception>

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/documentation_grid.h"
#include "editor/editor_services.h"
#include "editor/frm_terminsuche.h"
#include "output/frm_print_options.h"
#include "output/word_export.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"

namespace editor {

namespace {

// The text of the number label of an appointment not saved yet.
QString newNumberText() {
    // Shared by NewTermin and FindTermin, so both mark an unsaved appointment the same way.
    return QStringLiteral("* ") + core::LoadText(308);
}

// Times are checked with the same test as dates.
bool holdsTime(const QString& text) {
    return textHoldsDate(text);
}

}  // namespace

// Writes a time in the program's time format.
void FrmTerminsuche::setTimeField(QLineEdit* field, vb::OleDate time) {
    field->setText(vb::Format(vb::Variant::fromDate(time), core::gTimeFormat));
}

// Focus goes to the person field only when it is enabled and not hidden.
void FrmTerminsuche::focusPersonField() {
    if (tbPatient->isEnabled() && !tbPatient->isHidden()) {
        tbPatient->setFocus();
    }
}

// TerminId -1 marks the appointment as unsaved; DeleteTermine treats any id below 1 as nothing to
// delete.
void FrmTerminsuche::NewTermin() {
    TerminId = -1;
    TakenOverPlaceholder = false;
    IndexDisplay->setText(newNumberText());
    // The guard lasts to the end of the function, so every change below happens with gIgnoreEvents
    // set. In particular, the switch to tab 0 does not start SSTab1_Click's collision check.
    const core::IgnoreEventsGuard quiet;
    if (listBearbeiter->count() > 0) {
        listBearbeiter->setCurrentIndex(0);
    }
    if (listTerminType->count() > 0) {
        listTerminType->setCurrentIndex(0);
    }
    TerminColorId = 0;
    HasCollisions = false;
    ShownCollisions.clear();
    CollisionCheckState = booking::CollisionState::Free;
    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    tbAlarmDatum->clear();
    tbAlarmZeit->clear();
    tbAlarmDaysDist->clear();
    lbActualAlarnDiff->clear();
    setBackColor(lbActualAlarnDiff, ui::vbcolor::kButtonFace);
    Documentation->ResetForNewRecord();
    ResetTerminOptions();
    clearOccupationWarnDisplay();
    ShowOccupationState();
    for (QLineEdit* field : {tbDatum[0], tbDatum[1], tbZeit[0], tbZeit[1], tbDauer}) {
        field->clear();
    }
    // The person shown is kept as the previous one only when it is a real id (above 1); after that
    // the person is cleared.
    if (TerminPatId > 1) {
        PrevPatId = TerminPatId;
        PrevPatName = TerminPatName;
    }
    TerminPatId = -1;
    ShowPat();
    setForeColor(lbStatus, 0xFFFFFF);
    lbStatus->setText(core::LoadText(1053));
    chkDeleteCollisions->setChecked(false);
}

void FrmTerminsuche::ResetTerminOptions() {
    UncheckResources(0);
    const core::IgnoreEventsGuard quiet;
    TerminColorId = 0;
    refdata::ShowColorField(lbColor, 0);
    tbInfo->clear();
    tbSplitIntervall->clear();
    tbRepeatDays->clear();
    chkBasicPattern->setChecked(false);
    chkUntilLastPlannedDay->setChecked(false);
    tbOmitWeeks->clear();
    chkDeleteCollisions->setChecked(false);
    // Defaults restored: deletion of the shown appointment only, and search mode 1.
    optDeleteOptions[0]->setChecked(true);
    chkDeletePatLess->setChecked(false);
    chkDeleteSameWeekday->setChecked(false);
    optSearchMode[1]->setChecked(true);
    chkShowOccupied_with_Pats->setChecked(false);
    // The weekday boxes are indexed 1 to 7.
    for (int d = 1; d <= 7; ++d) {
        chkWeekdays[d]->setChecked(false);
    }
}

void FrmTerminsuche::btnNeu_Click() {
    NewTermin();
}

void FrmTerminsuche::menuNew_Click() {
    NewTermin();
}

void FrmTerminsuche::btnPrint_Click() {
    output::frmPrintOptions().InitPrinterOptions(-1);
}

// An id below 0 starts a new appointment; any other id is loaded from the database.
void FrmTerminsuche::ShowTermin(qint32 id, int Mode) {
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    scrollPanelToTop();
    TerminId = id;
    if (id < 0) {
        NewTermin();
    } else {
        LoadTermin();
        SSTab1->setCurrentIndex(0);
    }
    // Modes 1 and 2 run their tab's work also when the tab is shown already.
    const int tab = Mode == 1 || Mode == 2 ? Mode : 0;
    {
        const QSignalBlocker quiet(SSTab2);
        // The blocker keeps the tab change from calling the handler, and the explicit call below
        // then runs it exactly once for Mode 1 or 2, whether or not the tab changed. Any other
        // Mode shows tab 0 without the call.
        SSTab2->setCurrentIndex(tab);
    }
    if (tab != 0) {
        SSTab2_Click();
    }
    // Taken after every field is filled, so it holds the values exactly as opened.
    openedValues_ = savedValues();
    focusPersonField();
}

// The unnamed quint8 argument is ignored. A type id of 0 counts as none: it is turned into -1,
// which skips SelectTerminTyp.
void FrmTerminsuche::CreateTermin(const QString& Uhrzeit0, const QString& Uhrzeit1,
                                  const QString& myDate1, const QString& myDate2, qint32 DocRoomId,
                                  qint32 TempPatId, quint8, int TerminTyp_Id) {
    core::ShowFormRestored(this);
    NewTermin();
    core::gSelectedTerminId = -1;
    scrollPanelToTop();
    if (TerminTyp_Id == 0) {
        TerminTyp_Id = -1;
    }
    RestoreBearbeiter(true);
    // From here on a failing step is passed over and reported at the end.
    QString lastError;
    // Each step runs on its own, so one failure does not stop the rest. Only std::exception is
    // caught, and only the last error's text is kept for the box at the end.
    const auto attempt = [&lastError](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception&) {
            lastError = ui::errorDetails(std::current_exception()).text;
        }
    };
    {
        // The fields are filled quietly; the collision check follows.
        const core::IgnoreEventsGuard quiet;
        attempt([&] {
            // An empty end date gives an appointment on a single day.
            const QString endDate = myDate2.isEmpty() ? myDate1 : myDate2;
            tbDatum[0]->setText(myDate1);
            tbDatum[1]->setText(endDate);
        });
        attempt([&] {
            if (!holdsTime(Uhrzeit0)) {
                return;
            }
            tbZeit[0]->setText(Uhrzeit0);
            // The end is the last slot's start plus one slot. With a 15-minute slot, 9:00 to 9:30
            // gives 570 + 15 = 585, shown as 9:45; without a second time it gives 9:15. Any result
            // of 1440 or more is capped at the day's end.
            const int begin = minuteOfDay(timeOfText(Uhrzeit0));
            const int last = holdsTime(Uhrzeit1) ? minuteOfDay(timeOfText(Uhrzeit1)) : begin;
            const int end = (last != begin ? last : begin) + refdata::gSlotMinutes;
            setTimeField(tbZeit[1], end >= 1440 ? refdata::gDayEnd : timeOfMinutes(end));
            CalcDauer();
        });
        attempt([&] {
            // The id is checked against the resource range and the defined resources before its
            // box is looked up, and a missing box is passed over.
            if (DocRoomId >= 0 && DocRoomId <= refdata::gResourceMax &&
                refdata::isDefinedResource(DocRoomId)) {
                if (QCheckBox* box = chkDocRoom(DocRoomId)) {
                    box->setChecked(true);
                }
            }
        });
        attempt([&] {
            if (TerminTyp_Id >= 0) {
                SelectTerminTyp(TerminTyp_Id);
            }
        });
        attempt([&] {
            if (TempPatId >= 0) {
                TerminPatId = TempPatId;
                ShowPat();
            }
        });
        attempt([&] {
            if (textHoldsDate(myDate1)) {
                const vb::OleDate day = dateOfText(myDate1);
                // The box is ticked for any day within the seven days that start at the pattern
                // date: pattern date plus 6 ticks it, plus 7 does not.
                if (core::gCopyMusterDatum <= day && day < core::gCopyMusterDatum + 7) {
                    chkBasicPattern->setChecked(true);
                }
            }
        });
    }
    // The check runs after the guard has ended, so its events are handled, and a failure there is
    // reported like any other step.
    attempt([&] { CheckCollisions(true, false); });
    if (!lastError.isEmpty()) {
        ui::MsgBox(lastError, ui::vbInformation,
                   QStringLiteral("Error while pre-selecting the required resources"));
    }
    openedValues_ = savedValues();
    focusPersonField();
}

void FrmTerminsuche::FindTermin(const QString& Datum) {
    core::ShowFormRestored(this);
    RemovePat();
    UncheckResources(0);
    scrollPanelToTop();
    TerminId = -1;
    IndexDisplay->setText(newNumberText());
    TerminColorId = 0;
    if (listTerminType->count() > 0) {
        listTerminType->setCurrentIndex(0);
    }
    HasCollisions = false;
    ShownCollisions.clear();
    CollisionCheckState = booking::CollisionState::Free;
    lbStatus->clear();
    chkDeleteCollisions->setChecked(false);
    tbDatum[0]->setText(Datum);
    tbDatum[1]->setText(Datum);
    // Times already entered are kept; otherwise the search starts at the day's start and lasts one
    // slot.
    if (!holdsTime(tbZeit[0]->text())) {
        setTimeField(tbZeit[0], refdata::gDayStart);
        setTimeField(tbZeit[1],
                     timeOfMinutes(minuteOfDay(refdata::gDayStart) + refdata::gSlotMinutes));
    }
    // The search tab is shown without a collision check, unlike the entry points that open tab 0.
    SSTab1->setCurrentIndex(1);
    openedValues_ = savedValues();
}

void FrmTerminsuche::SetTerminProperties(const QString& Uhrzeit0, const QString& Uhrzeit1,
                                         const QString& strDate1, const QString& strDate2,
                                         qint32 Termin_id, vb::OleDate shownEditStamp) {
    core::ShowFormRestored(this);
    tbDatum[0]->setText(strDate1);
    tbDatum[1]->setText(strDate2);
    tbZeit[0]->setText(Uhrzeit0);
    tbZeit[1]->setText(Uhrzeit1);
    CalcDauer();
    // With an id above 0 a placeholder is taken over; otherwise only the dates and times change.
    if (Termin_id > 0) {
        TerminId = Termin_id;
        IndexDisplay->setText(QString::number(Termin_id));
        // The placeholder taken over is saved as this appointment: its stamp as shown when
        // it was picked lets the save refuse when another workstation booked or changed it
        // since.
        LoadedEditStamp = shownEditStamp;
        BookingRunStamp = shownEditStamp;
        TakenOverPlaceholder = true;
    }
    {
        // Quiet, so SSTab1_Click skips its own check and the check below runs only once.
        const core::IgnoreEventsGuard quiet;
        SSTab1->setCurrentIndex(0);
    }
    CheckCollisions(true, false);
}

void FrmTerminsuche::SSTab1_Click() {
    if (core::gIgnoreEvents) {
        return;
    }
    if (SSTab1->currentIndex() == 0) {
        CheckCollisions(true, false);
    } else {
        clearOccupationWarnDisplay();
    }
}

// Pending events are processed first. Tab 1 only signals that the alarm display is stale, and tab
// 2 loads the documentation for TerminId, which is -1 for a new appointment.
void FrmTerminsuche::SSTab2_Click() {
    core::RunPendingEvents();
    if (SSTab2->currentIndex() == 1) {
        emit alarmDisplayStale();
    } else if (SSTab2->currentIndex() == 2) {
        Documentation->LoadDocumentation(TerminId);
    }
}

}  // namespace editor

namespace editor {

void FrmTerminsuche::cmdExport_to_Word_Click() {
    output::ExportTerminToWord(WordTemplatePath, WordValues());
}

}  // namespace editor
