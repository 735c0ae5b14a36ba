// Loading one stored appointment into the appointment window, with the check of its
// resource list against the resources defined and shown on this workstation; the type
// and operator selectors.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>
#include <exception>

#include "booking/unreadable_termin.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "core/window_utils.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "refdata/unreadable_lists.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// Null and empty values both become an empty string.
QString textOf(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? QString() : value.toString();
}

// The value goes through double and the cast cuts off the fraction: 12.9 gives 12.
qint32 longOf(const vb::Variant& value) {
    return static_cast<qint32>(value.toDouble());
}

QString formatted(vb::OleDate value, const QString& format) {
    return vb::Format(vb::Variant::fromDate(value), format);
}

}  // namespace

// An id that is not in the list gives index -1, which leaves the box with no selection; it is set
// quietly.
void FrmTerminsuche::SelectTerminTyp(qint32 TypId) {
    if (TypId < 0) {
        return;
    }
    const core::IgnoreEventsGuard quiet;
    listTerminType->setCurrentIndex(listTerminType->findData(TypId, core::kItemDataRole));
}

// Unlike SelectTerminTyp, an unknown id keeps the current selection.
void FrmTerminsuche::SelectBearbeiter(qint32 BearbeiterId) {
    if (BearbeiterId < 0) {
        return;
    }
    const int index = listBearbeiter->findData(BearbeiterId, core::kItemDataRole);
    if (index >= 0) {
        listBearbeiter->setCurrentIndex(index);
    }
}

void FrmTerminsuche::listTerminType_Click() {
    const int index = listTerminType->currentIndex();
    if (index < 0) {
        return;
    }
    // The type id is also used as the index into gStatuses; an id past the end gives colour 0.
    const int type = listTerminType->itemData(index, core::kItemDataRole).toInt();
    timeslot::gCurrentTerminType = type;
    const int colorId = type < refdata::gStatuses.size() ? refdata::gStatuses[type].Color : 0;
    refdata::ShowColorField(lbColor, colorId);
}

// Options are reset first, so that only the loaded row's resources end up ticked. The collision
// check, the alarm signal and the status text come after the guard, with events back on.
void FrmTerminsuche::LoadTermin() {
    TakenOverPlaceholder = false;
    ResetTerminOptions();
    clearOccupationWarnDisplay();
    {
        // Quiet while the row is applied; put back on every exit, also when reading the
        // row fails (a lock held past the busy timeout).
        const core::IgnoreEventsGuard quiet;
        if (listBearbeiter->count() > 0) {
            listBearbeiter->setCurrentIndex(0);
        }
        TerminColorId = 0;
        refdata::ShowColorField(lbColor, 0);
        const ui::WaitCursor busy;
        // Returns from the whole function, so the collision check and the status text are skipped
        // too.
        if (!core::gDB_Open_Temp()) {
            return;
        }
        // A row that a damaged part of the file keeps from being read is told as that, with the
        // repair, not as an appointment that is gone.
        db::Recordset rs;
        bool damaged = false;
        // Only errors that DatabaseDamaged recognises are caught; any other error is thrown on,
        // and the guards restore their state.
        try {
            rs = core::gDB.openRecordset(QStringLiteral("SELECT * FROM ") + TerminTableName +
                                             QStringLiteral(" WHERE Kennummer = ?;"),
                                         db::RecordsetType::ForwardOnly,
                                         {vb::Variant::fromLong(TerminId)});
        } catch (const db::DbError& error) {
            if (!core::DatabaseDamaged(error))
                throw;
            damaged = true;
        }
        // The previous person is saved before the row replaces it.
        if (TerminPatId > 1) {
            PrevPatId = TerminPatId;
            PrevPatName = TerminPatName;
        }
        // The days the calendar shows, a week either way: where the appointment was clicked.
        if (damaged ||
            (rs.eof() && booking::TerminLostToDamage(core::gDB, TerminId, core::gCurrentDate - 7,
                                                     core::gCurrentDate + 8))) {
            ui::MsgBox(core::LoadText(4418), ui::vbExclamation);
        } else if (rs.eof()) {
            ui::MsgBox(core::LoadText(1059), ui::vbExclamation);
        } else {
            const qint32 id = longOf(rs.value(QStringLiteral("Kennummer")));
            core::gSelectedTerminId = id;
            IndexDisplay->setText(QString::number(id));
            const vb::Variant person = rs.value(QStringLiteral("Patient_id"));
            // A null person gives -1 and leaves gSelectedPatId unchanged.
            if (person.isNull()) {
                TerminPatId = -1;
            } else {
                TerminPatId = longOf(person);
                core::gSelectedPatId = TerminPatId;
            }
            // The stored name is written into the field only when gPatsDisabled is set; ShowPat
            // runs either way.
            if (core::gPatsDisabled) {
                tbPatient->setText(textOf(rs.value(QStringLiteral("Name"))));
            }
            ShowPat();

            const vb::Variant operatorId = rs.value(QStringLiteral("Bearbeiter_id"));
            if (!operatorId.isNull()) {
                SelectBearbeiter(longOf(operatorId));
            }
            ArrivalId = 0;
            const vb::Variant type = rs.value(QStringLiteral("Status_id"));
            if (!type.isNull()) {
                SelectTerminTyp(longOf(type));
            }
            // The same stamp binds the delete conditions for the single appointment and for its
            // booking run. A null stamp gives 0 and leaves the modified label as it was.
            const vb::Variant stamp = rs.value(QStringLiteral("Datum_Bearbeitung"));
            if (stamp.isNull()) {
                LoadedEditStamp = 0;
                BookingRunStamp = 0;
            } else {
                LoadedEditStamp = stamp.toDouble();
                BookingRunStamp = LoadedEditStamp;
                lbModifiedDate->setText(vb::generalDateString(LoadedEditStamp));
            }

            tbAlarmDatum->clear();
            tbAlarmZeit->clear();
            tbAlarmDaysDist->clear();
            // The sound is the row's file, or else the program's default, or else "[System]".
            QString sound = textOf(rs.value(QStringLiteral("AlarmSoundFile")));
            if (sound.isEmpty()) {
                sound = core::gAlarmSoundFile.isEmpty() ? QStringLiteral("[System]")
                                                        : core::gAlarmSoundFile;
            }
            tbAlarmSoundFile->setText(sound);
            const vb::Variant alarm = rs.value(QStringLiteral("AlarmDate"));
            // An alarm date of 0 or below counts as no alarm, and the fields stay empty.
            if (!alarm.isNull() && alarm.toDouble() > 0) {
                tbAlarmDatum->setText(formatted(alarm.toDouble(), core::gDateFormat));
                tbAlarmZeit->setText(formatted(alarm.toDouble(), core::gTimeFormat));
            }
            const vb::Variant station = rs.value(QStringLiteral("AlarmUser"));
            if (!station.isNull()) {
                const int index = listStations->findData(longOf(station), core::kItemDataRole);
                if (index >= 0) {
                    listStations->setCurrentIndex(index);
                }
            }

            tbInfo->setPlainText(textOf(rs.value(QStringLiteral("Info"))));
            const vb::Variant begin = rs.value(QStringLiteral("Datum_Beginn"));
            if (!begin.isNull()) {
                tbDatum[0]->setText(formatted(begin.toDouble(), core::gDateFormat));
                tbZeit[0]->setText(formatted(begin.toDouble(), core::gTimeFormat));
            }
            const vb::Variant end = rs.value(QStringLiteral("Datum_Ende"));
            if (!end.isNull()) {
                tbDatum[1]->setText(formatted(end.toDouble(), core::gDateFormat));
                tbZeit[1]->setText(formatted(end.toDouble(), core::gTimeFormat));
            }
            CalcDauer();

            tickResourceList(rs.value(QStringLiteral("Resources")));

            const vb::Variant color = rs.value(QStringLiteral("Farb_id"));
            // Colour 0 keeps the colour set by the reset; the id is stored as quint8, so only its
            // low byte is kept.
            if (!color.isNull() && longOf(color) != 0) {
                TerminColorId = static_cast<quint8>(longOf(color));
                refdata::ShowColorField(lbColor, TerminColorId);
            }
            const vb::Variant basic = rs.value(QStringLiteral("Basic"));
            // Both 1 and -1 count as ticked, since the absolute value is compared.
            chkBasicPattern->setChecked(!basic.isNull() && std::abs(basic.toDouble()) == 1);
        }
        rs.close();
    }
    CheckCollisions(true, false);
    emit alarmDisplayStale();
    lbStatus->setText(TerminPatId < 1
                          ? core::LoadText(1066)
                          : core::LoadText(1067, {QStringLiteral("%s"), refdata::gTermPerson}));
}

// The entries are sorted into three groups: ticked, undefined (collected as D or U tokens) and
// inactive (collected by name). Any failure sets failed, which shows the undefined box even when
// its list is empty.
void FrmTerminsuche::tickResourceList(const vb::Variant& Resources) {
    QString undefined;
    QString hidden;
    QString hiddenNames;
    bool failed = false;
    // When parsing throws, last stays -1 and the loop does not run.
    qint16 last = -1;
    refdata::ResListCut cut;
    try {
        // A list that cannot be read whole is named with the undefined resources below,
        // from the item that could not be read on: one box for the appointment.
        const refdata::QuietListReading namedBelow;
        last = refdata::GetResFromString(Resources, TerminId);
        cut = refdata::LastResListCut();
    } catch (const std::exception&) {
        failed = true;
    }
    for (int i = 0; i <= last; ++i) {
        // The entry where reading stopped is skipped; its text arrives through cut.rest, which is
        // added to the undefined list.
        if (i == cut.entry) {
            continue;
        }
        try {
            const refdata::ResListEntry entry = refdata::gResList[i];
            const int kind = entry[refdata::kResKind];
            const int id = entry[refdata::kResId];
            // A mark above 254 means the entry is not defined.
            const bool invalid = entry[refdata::kResMark] > 254;
            // Kinds below 4 are resources with D tokens, kServiceKind entries are methods with U
            // tokens, and any other kind is ignored.
            if (kind < 4) {
                const QString token = QStringLiteral("D%1;").arg(id);
                if (invalid) {
                    undefined += token;
                } else if (refdata::gResources[id].Active == refdata::kFalse) {
                    hidden += token;
                    hiddenNames += refdata::gResources[id].Name + QStringLiteral("\r\n");
                } else if (QCheckBox* box = chkDocRoom(id)) {
                    box->setChecked(true);
                } else {
                    failed = true;
                }
            } else if (kind == refdata::kServiceKind) {
                const QString token = QStringLiteral("U%1;").arg(id);
                if (invalid) {
                    undefined += token;
                } else if (refdata::gMethods[id].Active == refdata::kFalse) {
                    hidden += token;
                    hiddenNames += refdata::gMethods[id].Name + QStringLiteral("\r\n");
                } else if (QCheckBox* box = chkUntersuchungen(id)) {
                    box->setChecked(true);
                } else {
                    failed = true;
                }
            }
        } catch (const std::exception&) {
            failed = true;
        }
    }
    undefined += cut.rest;
    // Up to two boxes can appear: first for undefined entries or failures, then for inactive ones.
    if (!undefined.isEmpty() || failed) {
        ui::MsgBox(core::LoadText(1061, {QStringLiteral("%s"), undefined}), ui::vbExclamation,
                   core::LoadText(1060));
    }
    if (!hidden.isEmpty()) {
        ui::MsgBox(core::LoadText(1063, {QStringLiteral("%s"), hiddenNames}), ui::vbExclamation,
                   core::LoadText(1062));
    }
}

}  // namespace editor
