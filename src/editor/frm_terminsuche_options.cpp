// The booking options of the appointment window: the folding frame of expert options
// (split interval, repeat days, until the last booked day, omitted weeks, weekdays,
// pattern, delete or keep colliding appointments) and the rules of the type list.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "calendar/last_termin_date.h"
#include "core/date_formats.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "editor/appointment_times.h"
#include "editor/event_hooks.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// True only for a key press of Return or of the keypad Enter; any other event type is rejected
// before the cast to QKeyEvent.
bool isEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Moves a control into a new parent at the same place relative to the old one.
void moveInto(QWidget* control, QWidget* frame) {
    // The offset is read before setParent, while pos() is still in the old parent's coordinates;
    // it keeps the control's spot when the frame sits in that same parent.
    const QPoint place = control->pos() - frame->pos();
    control->setParent(frame);
    control->move(place);
}

// A step button, as small as the other step buttons of the window.
QPushButton* tinyButton(QWidget* parent, const QString& name, const QString& text, int x, int y) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Fixed 20 by 20 pixels, so the caller's x and y are the button's top-left corner inside the
    // parent.
    button->setGeometry(x, y, 20, 20);
    return button;
}

}  // namespace

void FrmTerminsuche::setupOptionControls() {
    // The expert options lie in a borderless frame of their own, hidden at first.
    frameReserveDetails = new QFrame(frameReserveOptions);
    frameReserveDetails->setObjectName(QStringLiteral("frameReserveDetails"));
    // Child of frameReserveOptions, placed 14 pixels below its top; everything moved or created
    // below uses this frame's coordinates.
    frameReserveDetails->setGeometry(0, 14, 466, 190);
    // The weekdays of a run on a line of their own, under the repeat line.
    frameWeekdays = new QFrame(frameReserveDetails);
    frameWeekdays->setObjectName(QStringLiteral("frameWeekdays"));
    frameWeekdays->setGeometry(8, 142, 450, 22);
    // Only indices 1 to 7 of chkWeekdays are used here; the 40-pixel spacing is provisional, since
    // layOutWeekdays later sets each box's real width and place.
    for (int d = 1; d <= 7; ++d) {
        chkWeekdays[d]->setParent(frameWeekdays);
        chkWeekdays[d]->move((d - 1) * 40, 0);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             chkBasicPattern, chkDeleteCollisions, chkKeepPatCollisions, lbSplit, tbSplitIntervall,
             Label2, lbZeit[8], tbRepeatDays, lbZeit[9], chkUntilLastPlannedDay, lbOmitWeeks[0],
             tbOmitWeeks, lbOmitWeeks[1]})
        moveInto(control, frameReserveDetails);
    // Created after the moves, so these positions are already in frame coordinates.
    btnIntervallStep[0] = tinyButton(frameReserveDetails, QStringLiteral("btnIntervallStep_0"),
                                     QStringLiteral("+"), 226, 70);
    btnIntervallStep[1] = tinyButton(frameReserveDetails, QStringLiteral("btnIntervallStep_1"),
                                     QStringLiteral("-"), 248, 70);
    btnRepeatDaysStep[0] = tinyButton(frameReserveDetails, QStringLiteral("btnRepeatDaysStep_0"),
                                      QStringLiteral("+"), 236, 94);
    btnRepeatDaysStep[1] = tinyButton(frameReserveDetails, QStringLiteral("btnRepeatDaysStep_1"),
                                      QStringLiteral("-"), 258, 94);
    lbRepeatEndDate = new QLabel(frameReserveDetails);
    lbRepeatEndDate->setObjectName(QStringLiteral("lbRepeatEndDate"));
    lbRepeatEndDate->setGeometry(282, 94, 176, 20);
    // The frame waits for btnShowReserveDetails. The weekdays and omitted-weeks controls wait for
    // tbRepeatDays_Change, which shows them once the repeat days are above zero.
    frameReserveDetails->hide();
    frameWeekdays->hide();
    tbOmitWeeks->hide();
    lbOmitWeeks[0]->hide();
    lbOmitWeeks[1]->hide();
    tbRepeatDays->setMaxLength(5);
    // Ticked by default but hidden; chkDeleteCollisions_Click shows it only while deleting
    // collisions is chosen.
    chkKeepPatCollisions->setChecked(true);
    chkKeepPatCollisions->hide();

    connect(btnShowReserveDetails, &QToolButton::clicked, this,
            guardedHandler([this] { btnShowReserveDetails_Click(); }));
    // Index 0 is the "+" button and index 1 the "-" button, for both pairs.
    for (int i = 0; i < 2; ++i) {
        connect(btnIntervallStep[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { btnIntervallStep_Click(i); }));
        connect(btnRepeatDaysStep[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { btnRepeatDaysStep_Click(i); }));
    }
    // Returning false lets the line edit handle the event as usual; only the Enter case returns
    // true and swallows the key.
    onControlEvents(tbSplitIntervall, [this](QEvent* event) {
        switch (event->type()) {
            case QEvent::FocusIn:
                // Selecting all on entry lets a typed value replace the old one.
                tbSplitIntervall->selectAll();
                return false;
            case QEvent::MouseButtonPress:
                tbSplitIntervall_MouseDown();
                return false;
            case QEvent::FocusOut:
                tbSplitIntervall_LostFocus();
                return false;
            default:
                if (isEnterPress(event)) {  // Enter is leaving the field, not saving
                    tbSplitIntervall_LostFocus();
                    return true;
                }
                return false;
        }
    });
    onControlEvents(tbRepeatDays, [this](QEvent* event) {
        if (event->type() == QEvent::FocusIn)
            tbRepeatDays->selectAll();
        return false;
    });
    connect(tbRepeatDays, &QLineEdit::textChanged, this,
            guardedHandler([this] { tbRepeatDays_Change(); }));
    // toggled fires on unticking and on programmatic setChecked(false) as well; the handler
    // returns at once unless the box ends up ticked.
    connect(chkUntilLastPlannedDay, &QCheckBox::toggled, this,
            guardedHandler([this] { chkUntilLastPlannedDay_Click(); }));
    connect(chkDeleteCollisions, &QCheckBox::toggled, this,
            guardedHandler([this] { chkDeleteCollisions_Click(); }));
    connect(listTerminType, &QComboBox::currentIndexChanged, this,
            guardedHandler([this] { applyTerminTypeRules(); }));
}

void FrmTerminsuche::layOutWeekdays() {
    // The worked weekdays side by side, each box as wide as its name needs, so that no box
    // lies over the name of the day before it and the frame holds every one of them.
    int left = 0;
    for (int d = 1; d <= 7; ++d) {
        const refdata::WeekdayRec day = refdata::gWeekdays.value(d);
        QCheckBox* box = chkWeekdays[d];
        box->setText(day.ShortName);
        box->setVisible(day.Enabled != refdata::kFalse);
        // Hidden days still get a geometry but do not advance left, so only enabled days take
        // space.
        box->setGeometry(left, 0, box->sizeHint().width(), frameWeekdays->height());
        if (day.Enabled != refdata::kFalse)
            left += box->width() + 4;
    }
    // The trailing 4-pixel gap is dropped, and max keeps the width at 0 when no day is enabled.
    // With three enabled boxes 30 pixels wide, left ends at 102 and the frame gets 98.
    frameWeekdays->resize(std::max(left - 4, 0), frameWeekdays->height());
}

void FrmTerminsuche::btnShowReserveDetails_Click() {
    // Toggles the frame: shown if it was hidden, hidden if it was shown.
    frameReserveDetails->setVisible(frameReserveDetails->isHidden());
}

void FrmTerminsuche::btnIntervallStep_Click(int Index) {
    // A split interval is only accepted for a single day without repeats; otherwise text 1112 is
    // shown and the field emptied.
    if (!tbRepeatDays->text().trimmed().isEmpty() || tbDatum[0]->text() != tbDatum[1]->text()) {
        ui::MsgBox(core::LoadText(1112));
        tbSplitIntervall->clear();
        return;
    }
    // Falls back to 15 minutes when no positive slot length is configured.
    const int slot = refdata::gSlotMinutes > 0 ? refdata::gSlotMinutes : 15;
    // Text that does not read as a time counts as 0 minutes.
    const int current = textHoldsDate(tbSplitIntervall->text())
                            ? minuteOfDay(timeOfText(tbSplitIntervall->text()))
                            : 0;
    // Rounds down to a whole slot, then steps one slot. With slot 15 and 50 minutes typed, "+"
    // gives 60 and "-" gives 30. From 0, "-" gives -15, which the floor below lifts to 15.
    int interval = current / slot * slot + (Index == 0 ? slot : -slot);
    if (interval < slot)
        interval = slot;
    tbSplitIntervall->setText(formatDuration(interval));
}

void FrmTerminsuche::tbSplitIntervall_MouseDown() {
    // A click on an empty or unreadable field fills in one slot as a starting value.
    if (!textHoldsDate(tbSplitIntervall->text()))
        tbSplitIntervall->setText(
            formatDuration(refdata::gSlotMinutes > 0 ? refdata::gSlotMinutes : 15));
}

void FrmTerminsuche::tbSplitIntervall_LostFocus() {
    const QString typed = tbSplitIntervall->text();
    // On a multi-day range only a readable time is refused; empty or unreadable text goes on to
    // normalising.
    if (tbDatum[0]->text() != tbDatum[1]->text() && textHoldsDate(typed)) {
        ui::MsgBox(core::LoadText(1112));
        tbSplitIntervall->clear();
        return;
    }
    const QString normal = core::FormatTimeInput(typed);
    tbSplitIntervall->setText(normal);
    // The beep marks input that FormatTimeInput could not read, which is why the field came back
    // empty; an empty field stays silent.
    if (normal.isEmpty() && !typed.trimmed().isEmpty())
        QApplication::beep();
}

void FrmTerminsuche::btnRepeatDaysStep_Click(int Index) {
    if (tbDatum[0]->text() != tbDatum[1]->text())
        ui::MsgBox(core::LoadText(1120) + QStringLiteral(" [=]"));
    // Val reads the leading number, so "+" on an empty field gives 1. The qint64 cast drops
    // fractions, turning "2.7" plus one into "3". Anything below 1 empties the field.
    const double value = vb::Val(tbRepeatDays->text()) + (Index == 0 ? 1 : -1);
    if (value < 1)
        tbRepeatDays->clear();
    else
        tbRepeatDays->setText(QString::number(qint64(value)));
}

// Runs on every textChanged, including the setText calls made by the step buttons and by
// chkUntilLastPlannedDay_Click.
void FrmTerminsuche::tbRepeatDays_Change() {
    const double days = vb::Val(tbRepeatDays->text());
    const bool repeats = days > 0;
    frameWeekdays->setVisible(repeats);
    tbOmitWeeks->setVisible(repeats);
    lbOmitWeeks[0]->setVisible(repeats);
    lbOmitWeeks[1]->setVisible(repeats);
    if (!repeats) {
        lbRepeatEndDate->clear();
        chkUntilLastPlannedDay->setChecked(false);
        return;
    }
    if (textHoldsDate(tbDatum[0]->text())) {
        // Fractional days are floored, so 10.5 repeat days end 10 days after the start date.
        const vb::OleDate last = dateOfText(tbDatum[0]->text()) + std::floor(days);
        lbRepeatEndDate->setText(dateInRange(last)
                                     ? vb::Format(vb::Variant::fromDate(last), core::gDateFormat)
                                     : QString());
        // When the end date no longer equals the stored last planned day, the "until last planned
        // day" box is unticked so it matches the typed days.
        if (last != LastPlannedDay)
            chkUntilLastPlannedDay->setChecked(false);
    }
    // Any repeat forces the basic pattern on.
    chkBasicPattern->setChecked(true);
}

void FrmTerminsuche::chkUntilLastPlannedDay_Click() {
    if (!chkUntilLastPlannedDay->isChecked() || !textHoldsDate(tbDatum[0]->text()))
        return;
    // Stored for the comparison made in tbRepeatDays_Change.
    LastPlannedDay = calendar::GetLastTerminDate();
    const qint64 span = qint64(LastPlannedDay - dateOfText(tbDatum[0]->text()));
    // The span is written only below 1000 days, and textChanged then updates the end date label. A
    // negative span is written too; tbRepeatDays_Change then sees no repeat and unticks the box.
    // At 1000 or more a warning shows the span and the field is left as it was.
    if (span < 1000) {
        tbRepeatDays->setText(QString::number(span));
        return;
    }
    ui::MsgBox(core::LoadText(1119, {QStringLiteral("%s"), QString::number(span)}),
               ui::vbExclamation, core::LoadText(1118));
}

void FrmTerminsuche::chkDeleteCollisions_Click() {
    // Visibility follows the delete box; the keep box's own tick is left untouched.
    chkKeepPatCollisions->setVisible(chkDeleteCollisions->isChecked());
}

void FrmTerminsuche::applyTerminTypeRules() {
    const int index = listTerminType->currentIndex();
    // Nothing happens while gIgnoreEvents is set, or when the list has no current entry.
    if (core::gIgnoreEvents || index < 0)
        return;
    // The rule is read from gCurrentTerminType, not from the list index, and that value is
    // bounds-checked before gStatuses is indexed.
    const int type = timeslot::gCurrentTerminType;
    if (type < 0 || type >= refdata::gStatuses.size() ||
        refdata::gStatuses[type].No_Pats == refdata::kFalse)
        return;
    // For a type whose No_Pats is set, the Untersuchungen are always unchecked. An assigned person
    // is also removed, after the text 1103 message.
    UncheckUntersuchungen();
    if (TerminPatId > 0) {
        ui::MsgBox(core::LoadText(1103, {QStringLiteral("%s1"), listTerminType->currentText(),
                                         QStringLiteral("%s2"), refdata::gTermPersons}),
                   ui::vbCritical);
        RemovePat();
    }
}

}  // namespace editor
