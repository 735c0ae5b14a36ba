// The appointment window's date, time and duration fields: typing and normalising them,
// the step buttons, today, whole day, equal end date, the date picker, what a field
// proposes when it gets the focus, and the day count of appointments over several days.
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "core/date_formats.h"
#include "core/date_picker.h"
#include "core/pending_events.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"

namespace editor {

namespace {

constexpr qint32 kSpanColor = 57599;  // the end date's background over several days
constexpr qint32 kWhite = 0xFFFFFF;

// Used for date, time and duration fields alike: whatever textHoldsDate accepts counts as filled.
bool holdsDate(const QLineEdit* field) {
    return textHoldsDate(field->text());
}

QString dateBoxText(vb::OleDate date) {
    return vb::Format(vb::Variant::fromDate(date), core::gDateFormat);
}

// The predicate for stepWorkedDay: a weekday counts only when its Enabled flag equals
// refdata::kTrue.
bool weekdayWorked(int weekday) {
    return refdata::gWeekdays.value(weekday).Enabled == refdata::kTrue;
}

// The step in minutes for the step buttons and for the one-slot proposals.
int slot() {
    return refdata::gSlotMinutes;
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Focus changes of the user inside the window; a focus lost to another window (a
// message box, the date picker) is no leaving of the field.
bool leftByUser(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

// Fills begin and end only when all four fields hold dates; on false, both are left as passed.
bool FrmTerminsuche::readInstants(vb::OleDate& begin, vb::OleDate& end) const {
    if (!holdsDate(tbDatum[0]) || !holdsDate(tbDatum[1]) || !holdsDate(tbZeit[0]) ||
        !holdsDate(tbZeit[1])) {
        return false;
    }
    begin = joinDateTime(dateOfText(tbDatum[0]->text()), timeOfText(tbZeit[0]->text()));
    end = joinDateTime(dateOfText(tbDatum[1]->text()), timeOfText(tbZeit[1]->text()));
    return true;
}

// Returns true, after a warning, when dateInRange rejects the date, so the caller can drop the
// change.
bool FrmTerminsuche::refuseDate(vb::OleDate date) const {
    if (dateInRange(date)) {
        return false;
    }
    ui::MsgBox(core::LoadText(1972), ui::vbExclamation);
    return true;
}

// Each handler runs inside ui::guarded; index 0 of tbDatum and cmdCalendar is the begin, index 1
// the end.
void FrmTerminsuche::connectTimeFields() {
    for (int i = 0; i < 2; ++i) {
        connect(tbDatum[i], &QLineEdit::textChanged, this,
                [this, i] { ui::guarded([&] { tbDatum_Change(i); }); });
        connect(cmdCalendar[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([&] { cmdCalendar_Click(i); }); });
        // Index 0 is "+" (one later), index 1 "-" (one earlier).
        const int direction = i == 0 ? 1 : -1;
        connect(btnDatumStep[i], &QPushButton::clicked, this,
                [this, direction] { ui::guarded([&] { StepDatum(0, direction); }); });
        connect(btnDatumEndeStep[i], &QPushButton::clicked, this,
                [this, direction] { ui::guarded([&] { StepDatum(1, direction); }); });
        connect(btnZeitBeginnStep[i], &QPushButton::clicked, this,
                [this, direction] { ui::guarded([&] { StepZeit(0, direction); }); });
        connect(btnZeitEndeStep[i], &QPushButton::clicked, this,
                [this, direction] { ui::guarded([&] { StepZeit(1, direction); }); });
        connect(btnDauerStep[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([&] { btnDauerStep_Click(i); }); });
    }
    connect(btnheute, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnheute_Click(); }); });
    connect(btnEqualEndDate, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnEqualEndDate_Click(); }); });
    connect(cmdSetWholeDay, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { cmdSetWholeDay_Click(); }); });
}

// Event filter for the date, time and duration fields; returning true swallows the event. Focus
// events always reach the field as well.
bool FrmTerminsuche::timeFieldEvent(QObject* watched, QEvent* event) {
    // The field's focus proposal and its check when it is left or Enter is pressed (Enter
    // puts nothing into the field).
    const auto fieldEvent = [event](const std::function<void()>& gotFocus,
                                    const std::function<void()>& check) {
        switch (event->type()) {
            case QEvent::FocusIn:
                ui::guarded(gotFocus);
                return false;
            case QEvent::FocusOut:
                if (leftByUser(event)) {
                    ui::guarded(check);
                }
                return false;
            case QEvent::KeyPress:
                if (!isEnter(static_cast<QKeyEvent*>(event))) {
                    return false;
                }
                ui::guarded(check);
                return true;
            default:
                return false;
        }
    };
    for (int i = 0; i < 2; ++i) {
        if (watched == tbDatum[i]) {
            // A double-click opens the date picker and is swallowed.
            if (event->type() == QEvent::MouseButtonDblClick) {
                ui::guarded([&] { cmdCalendar_Click(i); });
                return true;
            }
            return fieldEvent([&] { tbDatum_GotFocus(i); }, [&] { CheckDatumInput(i); });
        }
        if (watched == tbZeit[i]) {
            return fieldEvent([&] { tbZeit_GotFocus(i); }, [&] { CheckZeitDauerInput(tbZeit[i]); });
        }
    }
    if (watched == tbDauer) {
        return fieldEvent([&] { tbDauer_GotFocus(); }, [&] { CheckZeitDauerInput(tbDauer); });
    }
    return false;
}

// Clears the duration field first, so it stays empty when either date is missing; that early
// return also keeps TerminDuration, TerminDayCount and the end date's colour unchanged, and sends
// no alarmDisplayStale.
void FrmTerminsuche::CalcDauer() {
    tbDauer->clear();
    if (!holdsDate(tbDatum[0]) || !holdsDate(tbDatum[1])) {
        return;
    }
    const vb::OleDate beginDate = dateOfText(tbDatum[0]->text());
    const vb::OleDate endDate = dateOfText(tbDatum[1]->text());
    qint64 seconds = 0;
    // With both times filled, the span runs between the full instants, otherwise between the dates
    // alone. Example: 08:00 to 09:30 on one day gives 5400 seconds, a TerminDuration of 0.0625
    // days and formatDuration(90).
    if (holdsDate(tbZeit[0]) && holdsDate(tbZeit[1])) {
        seconds = secondsBetween(joinDateTime(beginDate, timeOfText(tbZeit[0]->text())),
                                 joinDateTime(endDate, timeOfText(tbZeit[1]->text())));
    } else {
        seconds = secondsBetween(beginDate, endDate);
    }
    TerminDuration = static_cast<double>(seconds) / 86400.0;
    TerminDayCount = static_cast<qint32>(dayCount(beginDate, endDate));
    // Dates are compared as texts. A span over several days shows the day count and kSpanColor and
    // leaves the duration empty; on one day, a span of zero or less also leaves it empty.
    if (tbDatum[0]->text() != tbDatum[1]->text()) {
        lbTage->setText(QString::number(TerminDayCount) + QStringLiteral(" ") +
                        core::LoadText(427));
        setBackColor(tbDatum[1], kSpanColor);
    } else {
        lbTage->clear();
        if (seconds > 0) {
            tbDauer->setText(formatDuration(seconds / 60));
        }
        setBackColor(tbDatum[1], kWhite);
    }
    emit alarmDisplayStale();
}

// Acts only on one day with begin and duration filled; the end date is not touched. Example: 10:15
// plus 0:45 is minute 615 + 45 = 660, an end of 11:00.
void FrmTerminsuche::SetEndTimeFromDauer() {
    if (!holdsDate(tbDatum[0]) || !holdsDate(tbDatum[1]) ||
        tbDatum[0]->text() != tbDatum[1]->text() || !holdsDate(tbZeit[0]) || !holdsDate(tbDauer)) {
        return;
    }
    const int duration = minuteOfDay(timeOfText(tbDauer->text()));
    TerminDuration = timeOfMinutes(duration);
    setTimeField(tbZeit[1], timeOfMinutes(minuteOfDay(timeOfText(tbZeit[0]->text())) + duration));
}

// Recalculation and the collision check run even when a date does not parse.
void FrmTerminsuche::CheckDatumInput(int Index) {
    tbDatum[Index]->setText(core::FormatDateInput(tbDatum[Index]->text()));
    if (holdsDate(tbDatum[0]) && holdsDate(tbDatum[1])) {
        const vb::OleDate begin = dateOfText(tbDatum[0]->text());
        const vb::OleDate end = dateOfText(tbDatum[1]->text());
        // The field just edited wins. With begin on the 10th and end on the 12th, changing the
        // begin to the 15th moves the end to the 15th; changing the end to the 8th moves the begin
        // there.
        if (end < begin) {
            tbDatum[1 - Index]->setText(tbDatum[Index]->text());
        } else if (dayCount(begin, end) > kMaxDayCount) {
            // The day count would not fit: the date typed is not taken.
            ui::MsgBox(core::LoadText(1973, {QStringLiteral("%s"), QString::number(kMaxDayCount)}),
                       ui::vbExclamation);
            tbDatum[Index]->setText(tbDatum[1 - Index]->text());
        }
    }
    CalcDauer();
    CheckCollisions(true, false);
}

// Direction 1 goes to the next day weekdayWorked allows, -1 to the previous one; a field without a
// date gets today. A refused target keeps the field as it was and skips CheckDatumInput; otherwise
// CheckDatumInput drags the end along when the begin passes it.
void FrmTerminsuche::StepDatum(int Index, int direction) {
    QLineEdit* field = tbDatum[Index];
    if (holdsDate(field)) {
        const vb::OleDate next = stepWorkedDay(dateOfText(field->text()), direction, weekdayWorked);
        if (refuseDate(next)) {
            return;
        }
        field->setText(dateBoxText(next));
    } else {
        field->setText(dateBoxText(vb::Date()));
    }
    CheckDatumInput(Index);
}

// A duration that does not parse becomes one slot with a beep; a bad time keeps its normalised
// text and only beeps. While core::gIgnoreEvents is set, only this normalising happens.
void FrmTerminsuche::CheckZeitDauerInput(QLineEdit* Field) {
    Field->setText(core::FormatTimeInput(Field->text()));
    if (Field == tbDauer) {
        if (holdsDate(tbDauer)) {
            tbDauer->setText(formatDuration(minuteOfDay(timeOfText(tbDauer->text()))));
        } else {
            QApplication::beep();
            tbDauer->setText(formatDuration(slot()));
        }
    } else if (!holdsDate(Field)) {
        QApplication::beep();
    }
    if (core::gIgnoreEvents) {
        return;
    }
    if (Field != tbDauer) {
        // An empty end time is proposed one slot after the begin.
        if (tbZeit[1]->text().trimmed().isEmpty() && holdsDate(tbZeit[0])) {
            setTimeField(tbZeit[1],
                         timeOfMinutes(minuteOfDay(timeOfText(tbZeit[0]->text())) + slot()));
        }
        CalcDauer();
        CheckCollisions(true, false);
        return;
    }
    if (holdsDate(tbDauer) && holdsDate(tbZeit[0]) && holdsDate(tbDatum[0])) {
        // Begin plus duration, carrying past midnight into the next day.
        const qint64 total =
            minuteOfDay(timeOfText(tbZeit[0]->text())) + minuteOfDay(timeOfText(tbDauer->text()));
        // Whole days go to the date, the rest to the time: 23:00 (1380) plus 2:00 (120) is 1500
        // minutes, one day on at 01:00. This branch skips CalcDauer, and a refused date keeps both
        // end fields as they were.
        const vb::OleDate endDate = dateOfText(tbDatum[0]->text()) + total / 1440;
        if (!refuseDate(endDate)) {
            tbDatum[1]->setText(dateBoxText(endDate));
            setTimeField(tbZeit[1], timeOfMinutes(static_cast<int>(total % 1440)));
        }
    }
    CheckCollisions(true, false);
}

// A field without a time starts from gDayStart, so a first + on an empty begin gives one slot past
// the day start.
void FrmTerminsuche::StepZeit(int Index, int direction) {
    QLineEdit* field = tbZeit[Index];
    if (!holdsDate(field)) {
        setTimeField(field, refdata::gDayStart);
    }
    const int stepped = minuteOfDay(timeOfText(field->text())) + direction * slot();
    setTimeField(field, timeOfMinutes(stepped));
    // On one day the end stays after the begin. An end stepped to or before the begin goes one
    // slot past it; a stepped begin carries the end along by the duration, or by one slot when the
    // duration is empty.
    if (holdsDate(tbZeit[0]) && holdsDate(tbZeit[1]) && tbDatum[0]->text() == tbDatum[1]->text()) {
        const int begin = minuteOfDay(timeOfText(tbZeit[0]->text()));
        const int end = minuteOfDay(timeOfText(tbZeit[1]->text()));
        if (Index == 1) {
            if (end <= begin) {
                setTimeField(tbZeit[1], timeOfMinutes(begin + slot()));
            }
        } else {
            const int duration =
                holdsDate(tbDauer) ? minuteOfDay(timeOfText(tbDauer->text())) : slot();
            setTimeField(tbZeit[1], timeOfMinutes(begin + duration));
        }
    }
    LimitToDayTime();
    CheckZeitDauerInput(field);
}

// Example with a 08:00 to 18:00 day and 15-minute slots: a begin of 07:30 becomes 08:00, and an
// end of 18:30 becomes 18:15, one slot past the day end. Fields without a time are left alone.
void FrmTerminsuche::LimitToDayTime() {
    const int dayStart = minuteOfDay(refdata::gDayStart);
    const int dayEnd = minuteOfDay(refdata::gDayEnd);
    if (holdsDate(tbZeit[0])) {
        const int begin = minuteOfDay(timeOfText(tbZeit[0]->text()));
        if (begin < dayStart) {
            setTimeField(tbZeit[0], timeOfMinutes(dayStart));
        }
        // Read again, since the line before may have moved the begin.
        if (minuteOfDay(timeOfText(tbZeit[0]->text())) > dayEnd) {
            setTimeField(tbZeit[0], timeOfMinutes(dayEnd));
        }
    }
    if (holdsDate(tbZeit[1])) {
        if (minuteOfDay(timeOfText(tbZeit[1]->text())) > dayEnd + slot()) {
            setTimeField(tbZeit[1], timeOfMinutes(dayEnd + slot()));
        }
        if (minuteOfDay(timeOfText(tbZeit[1]->text())) < dayStart + slot()) {
            setTimeField(tbZeit[1], timeOfMinutes(dayStart + slot()));
        }
    }
}

// The duration never drops below one slot, and an empty one starts from 0:00; nothing happens
// while TerminDayCount is above 1.
void FrmTerminsuche::btnDauerStep_Click(int Index) {
    if (TerminDayCount > 1) {
        return;
    }
    if (!holdsDate(tbDauer)) {
        tbDauer->setText(QStringLiteral("0:00"));
    }
    const int direction = Index == 0 ? 1 : -1;
    const int duration =
        std::max(minuteOfDay(timeOfText(tbDauer->text())) + direction * slot(), slot());
    tbDauer->setText(formatDuration(duration));
    if (holdsDate(tbZeit[0])) {
        setTimeField(tbZeit[1],
                     timeOfMinutes(minuteOfDay(timeOfText(tbZeit[0]->text())) + duration));
    }
    // Order matters: the limit may cut the end, CalcDauer writes the cut duration back, and
    // CheckZeitDauerInput recomputes the end from it. With an 18:00 day end and 15-minute slots,
    // 17:30 plus 1:15 gives 18:45, which is cut to 18:15, so the duration becomes 45 minutes.
    LimitToDayTime();
    CalcDauer();
    CheckZeitDauerInput(tbDauer);
}

// Puts both dates on today; the times are kept.
void FrmTerminsuche::btnheute_Click() {
    tbDatum[0]->setText(dateBoxText(vb::Date()));
    tbDatum[1]->setText(tbDatum[0]->text());
    CalcDauer();
    CheckCollisions(true, false);
}

// Copies the begin text even when it holds no date.
void FrmTerminsuche::btnEqualEndDate_Click() {
    tbDatum[1]->setText(tbDatum[0]->text());
    CalcDauer();
    CheckCollisions(true, false);
}

// The end is one slot past the day end, the latest end LimitToDayTime allows.
void FrmTerminsuche::cmdSetWholeDay_Click() {
    setTimeField(tbZeit[0], refdata::gDayStart);
    setTimeField(tbZeit[1], timeOfMinutes(minuteOfDay(refdata::gDayEnd) + slot()));
    CalcDauer();
    CheckCollisions(true, false);
}

// Queued events are handled before the focus moves; the picker then opens on the field's date, or
// on today when the field holds none.
void FrmTerminsuche::cmdCalendar_Click(int Index) {
    core::RunPendingEvents();
    tbDatum[Index]->setFocus();
    const vb::OleDate shown =
        holdsDate(tbDatum[Index]) ? dateOfText(tbDatum[Index]->text()) : vb::Date();
    core::frmCalendar().ShowDate(shown, this);
}

// While the text holds no date, the weekday label keeps what it showed.
void FrmTerminsuche::tbDatum_Change(int Index) {
    if (holdsDate(tbDatum[Index])) {
        lbTag[Index]->setText(vb::Format(vb::Variant::fromDate(dateOfText(tbDatum[Index]->text())),
                                         QStringLiteral("Ddd")));
    }
}

// Runs for either date field: an empty end date is proposed as the begin's text.
void FrmTerminsuche::tbDatum_GotFocus(int) {
    if (tbDatum[1]->text().trimmed().isEmpty()) {
        tbDatum[1]->setText(tbDatum[0]->text());
    }
}

// An empty begin gets the day start, and an empty end gets one slot after a filled begin; all text
// is selected so typing replaces it.
void FrmTerminsuche::tbZeit_GotFocus(int Index) {
    if (Index == 0 && !holdsDate(tbZeit[0])) {
        setTimeField(tbZeit[0], refdata::gDayStart);
        CheckZeitDauerInput(tbZeit[0]);
    } else if (Index == 1 && !holdsDate(tbZeit[1]) && holdsDate(tbZeit[0])) {
        setTimeField(tbZeit[1], timeOfMinutes(minuteOfDay(timeOfText(tbZeit[0]->text())) + slot()));
        CheckZeitDauerInput(tbZeit[1]);
    }
    core::SelectAllText(tbZeit[Index]);
}

// One slot is proposed only when both date texts are equal; CheckZeitDauerInput then sets the end
// from it.
void FrmTerminsuche::tbDauer_GotFocus() {
    if (!holdsDate(tbDauer) && tbDatum[0]->text() == tbDatum[1]->text()) {
        tbDauer->setText(formatDuration(slot()));
        CheckZeitDauerInput(tbDauer);
    }
    core::SelectAllText(tbDauer);
}

}  // namespace editor
