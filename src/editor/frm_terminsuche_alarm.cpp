// The alarm tab of the appointment window: the workstation list, the alarm as a date and
// time or as a distance before the begin, the state colour, the steps, the sound test,
// the choice of the file and the deletion of the alarm.

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "booking/alarm_distance.h"
#include "booking/alarm_sound.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/schema_update_messages.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/alarm_window.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/event_hooks.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/reference_model.h"

namespace editor {

namespace {

// The three helpers differ only in the format: the program's date format, its time format, and
// "Ddd" for the short weekday shown in lbAlarmTag.
QString dateText(vb::OleDate value) {
    return vb::Format(vb::Variant::fromDate(value), core::gDateFormat);
}
QString timeText(vb::OleDate value) {
    return vb::Format(vb::Variant::fromDate(value), core::gTimeFormat);
}
QString weekdayText(vb::OleDate value) {
    return vb::Format(vb::Variant::fromDate(value), QStringLiteral("Ddd"));
}

// The alarm side's view of this window. Unsaved changes are reported only when the window already
// exists, because frmTerminsucheLoaded() short-circuits before frmTerminsuche() could create it.
// An alarmed appointment is opened through ShowTermin in mode 1.
class WindowAlarm : public booking::AlarmWindow {
  public:
    bool holdsUnsavedChanges() const override {
        return frmTerminsucheLoaded() && frmTerminsuche().holdsUnsavedChanges();
    }
    void showAlarm(qint32 terminId) override { frmTerminsuche().ShowTermin(terminId, 1); }
};

}  // namespace

booking::AlarmWindow& AppointmentAlarmWindow() {
    // A function-local static, so there is one instance per run, built on the first call.
    static WindowAlarm window;
    return window;
}

// Enables every alarm control and fills the station list before wiring the handlers. In each
// step-button pair, index 1 steps up and index 0 steps down.
void FrmTerminsuche::setupAlarmControls() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             tbAlarmDaysDist, listAlarmTimeUnit, tbAlarmDatum, tbAlarmZeit, listStations,
             tbAlarmSoundFile, btnAlarmDaysStep[0], btnAlarmDaysStep[1], btnAlarmDatumStep[0],
             btnAlarmDatumStep[1], btnAlarmZeitStep[0], btnAlarmZeitStep[1], cmdPlayAlarmSound,
             cmdSearchAlarmSoundPath, cmdDeleteAlarm})
        control->setEnabled(true);
    Fill_StationsList();
    // ShowAlarm returns at once unless the alarm tab is shown, so a stale signal from the date or
    // time fields only redraws while that tab is visible.
    connect(this, &FrmTerminsuche::alarmDisplayStale, this,
            guardedHandler([this] { ShowAlarm(); }));
    for (int i = 0; i < 2; ++i) {
        connect(btnAlarmDaysStep[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { btnAlarmDaysStep_Click(i); }));
        connect(btnAlarmDatumStep[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { btnAlarmDatumStep_Click(i); }));
        connect(btnAlarmZeitStep[i], &QPushButton::clicked, this,
                guardedHandler([this, i] { btnAlarmZeitStep_Click(i); }));
    }
    // Leaving the distance field recomputes the alarm date and time from the distance. Leaving the
    // date or time field instead re-derives the distance from them.
    onControlEvents(tbAlarmDaysDist, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            CalcAlarmFromDistance();
        return false;
    });
    for (QLineEdit* field : {tbAlarmDatum, tbAlarmZeit}) {
        onControlEvents(field, [this](QEvent* event) {
            if (event->type() == QEvent::FocusOut)
                ShowAlarm();
            return false;
        });
    }
    // An index of -1 means no unit is chosen. With gIgnoreEvents set, the window is filling its
    // own fields and nothing is recomputed.
    connect(listAlarmTimeUnit, &QComboBox::activated, this, guardedHandler([this] {
                if (!core::gIgnoreEvents && listAlarmTimeUnit->currentIndex() >= 0)
                    CalcAlarmFromDistance();
            }));
    connect(cmdDeleteAlarm, &QToolButton::clicked, this,
            guardedHandler([this] { cmdDeleteAlarm_Click(); }));
    // Reacts to the press rather than to a click, so the handler learns which mouse button was
    // used.
    onControlEvents(cmdPlayAlarmSound, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress)
            cmdPlayAlarmSound_MouseDown(static_cast<QMouseEvent*>(event)->button());
        return false;
    });
    connect(cmdSearchAlarmSoundPath, &QToolButton::clicked, this,
            guardedHandler([this] { cmdSearchAlarmSoundPath_Click(); }));
}

// Row 0 is the "all" entry with data 0. Each station whose name is not empty follows, with its
// index in gStationNames as its data. The own workstation (gStationId) shows text 391 in brackets
// instead of its name.
void FrmTerminsuche::Fill_StationsList() {
    listStations->clear();
    listStations->addItem(core::gLabelAll, 0);
    for (int id = 0; id < refdata::gStationNames.size(); ++id) {
        const QString name = refdata::gStationNames.at(id);
        if (name.isEmpty())
            continue;
        listStations->addItem(id == core::gStationId
                                  ? QLatin1Char('[') + core::LoadText(391) + QLatin1Char(']')
                                  : name,
                              id);
    }
    // Nothing is selected afterwards, so savedValues() reads "" for the station until one is
    // chosen.
    listStations->setCurrentIndex(-1);
}

// Needs a valid begin date and time. It shows the distance from now to the begin, normalises the
// alarm date, fills a missing alarm time from the begin time, and re-derives the distance and
// unit. Writes run under IgnoreEventsGuard, so they do not set off the field handlers again.
void FrmTerminsuche::ShowAlarm() {
    if (core::gIgnoreEvents || SSTab2->currentIndex() != 1)
        return;
    if (!textHoldsDate(tbDatum[0]->text()) || !textHoldsDate(tbZeit[0]->text()))
        return;
    const vb::OleDate begin =
        joinDateTime(dateOfText(tbDatum[0]->text()), timeOfText(tbZeit[0]->text()));
    const vb::OleDate now = vb::Now();
    lbActualAlarnDiff->setText(booking::AppointmentDistanceText(begin, now));
    const core::IgnoreEventsGuard quiet;
    tbAlarmDatum->setText(core::FormatDateInput(tbAlarmDatum->text()));
    std::optional<qint32> color;
    if (textHoldsDate(tbAlarmDatum->text())) {
        if (!textHoldsDate(tbAlarmZeit->text()))
            tbAlarmZeit->setText(tbZeit[0]->text());
        vb::OleDate alarm =
            joinDateTime(dateOfText(tbAlarmDatum->text()), timeOfText(tbAlarmZeit->text()));
        // Example: begin 10:00, alarm entered as 11:00 on the same day. Both alarm fields are
        // reset to the begin date and time, and the distance becomes zero.
        if (alarm > begin) {  // an alarm never lies after the begin
            tbAlarmDatum->setText(tbDatum[0]->text());
            tbAlarmZeit->setText(tbZeit[0]->text());
            alarm = begin;
        }
        // An alarm that is not above 0 gets no weekday, distance or colour. The distance label
        // then falls back to the button face colour.
        if (alarm > 0) {
            lbAlarmTag->setText(weekdayText(alarm));
            const booking::AlarmDistance distance = booking::DeriveAlarmDistance(alarm, begin);
            tbAlarmDaysDist->setText(QString::number(distance.distance));
            listAlarmTimeUnit->setCurrentIndex(distance.unit);
            color = booking::AlarmStateColor(begin, alarm, now);
        }
    } else {
        lbAlarmTag->clear();
        tbAlarmDaysDist->clear();
    }
    // The colour stays empty when the alarm field holds no date, which gives the plain button
    // face.
    setBackColor(lbActualAlarnDiff, color.value_or(ui::vbcolor::kButtonFace));
}

// The reverse of ShowAlarm: the alarm is placed the given distance before the begin. Val reads the
// leading number of the field, so an empty field counts as 0.
void FrmTerminsuche::CalcAlarmFromDistance() {
    if (!textHoldsDate(tbDatum[0]->text()) || !textHoldsDate(tbZeit[0]->text()))
        return;
    const core::IgnoreEventsGuard quiet;
    const vb::OleDate begin =
        joinDateTime(dateOfText(tbDatum[0]->text()), timeOfText(tbZeit[0]->text()));
    const int unit = listAlarmTimeUnit->currentIndex();
    // Without a unit, or for a distance that gives no date, the alarm stays as it is.
    if (const std::optional<vb::OleDate> alarm =
            booking::AlarmFromDistance(begin, vb::Val(tbAlarmDaysDist->text()),
                                       unit >= 0 ? std::optional<int>(unit) : std::nullopt)) {
        tbAlarmDatum->setText(dateText(*alarm));
        tbAlarmZeit->setText(timeText(*alarm));
        lbAlarmTag->setText(weekdayText(*alarm));
    }
}

// The distance is clamped at 0, so stepping down from 0 stays at 0. The date is computed first,
// then ShowAlarm recolours on the alarm tab.
void FrmTerminsuche::btnAlarmDaysStep_Click(int Index) {
    double value = vb::Val(tbAlarmDaysDist->text()) + (Index == 1 ? 1 : -1);
    if (value < 0)
        value = 0;
    tbAlarmDaysDist->setText(QString::number(value));
    CalcAlarmFromDistance();
    ShowAlarm();
}

// Without a valid alarm date, the first press copies the begin date instead of stepping. A step
// that would leave dateInRange leaves the field unchanged.
void FrmTerminsuche::btnAlarmDatumStep_Click(int Index) {
    if (textHoldsDate(tbAlarmDatum->text())) {
        const vb::OleDate day = dateOfText(tbAlarmDatum->text()) + (Index == 1 ? 1 : -1);
        if (dateInRange(day))
            tbAlarmDatum->setText(dateText(day));
    } else {
        tbAlarmDatum->setText(tbDatum[0]->text());
    }
    ShowAlarm();
}

// An empty or invalid time starts from the day's start, so the first press lands one slot
// (gSlotMinutes) away from gDayStart.
void FrmTerminsuche::btnAlarmZeitStep_Click(int Index) {
    if (!textHoldsDate(tbAlarmZeit->text()))
        tbAlarmZeit->setText(timeText(refdata::gDayStart));
    tbAlarmZeit->setText(timeText(booking::StepAlarmTime(timeOfText(tbAlarmZeit->text()),
                                                         refdata::gSlotMinutes, Index == 1)));
    ShowAlarm();
}

// The fields are always cleared. AlarmDate is set to Null only for a saved appointment (TerminId
// above 0) whose database opens. If the update fails, text 1166 is shown with the error, and the
// fields stay cleared.
void FrmTerminsuche::cmdDeleteAlarm_Click() {
    tbAlarmDatum->clear();
    tbAlarmZeit->clear();
    tbAlarmDaysDist->clear();
    lbActualAlarnDiff->clear();
    setBackColor(lbActualAlarnDiff, ui::vbcolor::kButtonFace);
    if (TerminId <= 0 || !core::gDB_Open_Temp())
        return;
    try {
        core::gDB.execute(QStringLiteral("UPDATE Termine SET AlarmDate = Null WHERE Kennummer = ?"),
                          {vb::Variant::fromLong(TerminId)});
    } catch (const db::DbError&) {
        ui::MsgBox(core::LoadText(1166) + QLatin1Char('\n') + core::currentErrorText(),
                   ui::vbExclamation, core::gTitle);
    }
}

void FrmTerminsuche::cmdPlayAlarmSound_MouseDown(Qt::MouseButton Button) {
    // The second argument tells whether a button other than the left one was pressed; an empty
    // file field plays nothing.
    if (!tbAlarmSoundFile->text().isEmpty())
        booking::PlayAlarmSound(tbAlarmSoundFile->text(), Button != Qt::LeftButton);
}

void FrmTerminsuche::cmdSearchAlarmSoundPath_Click() {
    ui::FileDialogOptions options;
    options.title = core::LoadText(1019);
    options.filter = QStringLiteral("*.*|*.*");
    options.defaultSuffix = QStringLiteral("*");
    QString file = tbAlarmSoundFile->text();
    // A bare name with no slash of either kind is taken as lying in the program folder. The field
    // is rewritten to that full path before the dialog opens, so the change remains even if the
    // dialog is cancelled. An empty field or "[System]" opens the dialog in the program folder.
    if (!file.isEmpty() && file != QLatin1String("[System]")) {
        if (!file.contains(QLatin1Char('\\')) && !file.contains(QLatin1Char('/'))) {
            file = core::gAppPath + file;
            tbAlarmSoundFile->setText(file);
        }
        options.fileName = file;
        options.directory = file;
    } else {
        options.directory = core::gAppPath;
    }
    bool cancelled = false;
    const QString chosen = ui::GetOpenFileName(options, &cancelled);
    // Cancelling, or choosing nothing, keeps the field as it is.
    if (!cancelled && !chosen.isEmpty())
        tbAlarmSoundFile->setText(chosen);
}

bool FrmTerminsuche::holdsUnsavedChanges() const {
    // Compares against the snapshot an entry point left in openedValues_. A hidden window never
    // counts as changed.
    return isVisible() && savedValues() != openedValues_;
}

// Both the snapshot and the current state come from this list, so a value added here is compared
// automatically, and the order only has to stay fixed.
QStringList FrmTerminsuche::savedValues() const {
    const auto ticked = [](const auto& boxes) {
        QStringList ids;
        // std::map iterates by ascending id. Example: boxes 7 and 3 ticked give "3,7", whatever
        // order they were ticked in.
        for (const auto& [id, box] : boxes)
            if (box->isChecked())
                ids << QString::number(id);
        return ids.join(QLatin1Char(','));
    };
    const auto itemData = [](const QComboBox* list) {
        // A list with no selection gives "", which differs from any item's data.
        return list->currentIndex() < 0 ? QString()
                                        : list->currentData(core::kItemDataRole).toString();
    };
    return {QString::number(TerminId),
            tbDatum[0]->text(),
            tbZeit[0]->text(),
            tbDatum[1]->text(),
            tbZeit[1]->text(),
            QString::number(TerminPatId),
            tbPatient->text(),
            itemData(listTerminType),
            itemData(listBearbeiter),
            QString::number(TerminColorId),
            QString::number(ArrivalId),
            chkBasicPattern->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            ticked(docRoomBoxes_),
            ticked(methodBoxes_),
            tbInfo->toPlainText(),
            tbAlarmDatum->text(),
            tbAlarmZeit->text(),
            itemData(listStations),
            tbAlarmSoundFile->text(),
            tbSplitIntervall->text(),
            tbRepeatDays->text(),
            tbOmitWeeks->text()};
}

}  // namespace editor
