#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

// The pieces from which the appointment window's values are written into Termine: the
// columns with their values, the resource list and the resource conditions that the
// save, the booking run, the deletions and the searches of the window use.
namespace booking {

// The size of Termine.Resources: a longer resource list can't be stored.
inline constexpr int kResourcesColumnSize = 255;

// The values of the appointment window that go into the row.
struct TerminFields {
    bool freeTextMode = false;         // person management switched off (gPatsDisabled)
    QString personText;                // the person field, read in free-text mode
    qint32 patId = -1;                 // the appointment's person
    std::optional<qint32> operatorId;  // the operator list's selection (-1 please select)
    std::optional<qint32> typeId;      // the type list's selection (gCurrentTerminType)
    quint8 colorId = 0;
    qint32 arrivalId = 0;
    bool basicPattern = false;
    QList<int> resourceIds;  // the ticked resource boxes in the panel's order
    QList<int> serviceIds;   // the ticked service boxes in the panel's order
    QString info;            // the notes field as typed
    // The alarm tab: a date when both fields hold a valid date and time; the station of
    // the workstation list's selection; the file field's text.
    std::optional<vb::OleDate> alarmDate;
    std::optional<qint32> alarmStation;
    QString alarmSoundFile;
};

// What BuildTerminSQL gives the writers.
struct TerminStatementParts {
    QStringList columns;        // the columns of SqlFieldList, in its order
    QList<vb::Variant> values;  // their values, bound when the statement runs
    int stampIndex = -1;        // the place of Datum_Bearbeitung in columns
    QString TerminResources;    // "D3;U7;"
    QString DocRoomAnyWhere;    // "((Resources LIKE '*D3;*') OR ...)", empty without resources
    QString ResAnyWhere;
    QString ResAllWhere;
    bool AnyDocRoomTicked = false;
    bool AnyItemTicked = false;
    qint32 TerminPatId = -1;
    vb::OleDate NewEditStamp = 0;
    // The alarm values of statements 1 and 2.
    std::optional<vb::OleDate> alarmDate;
    std::optional<qint32> alarmStation;  // only together with an alarm date
    vb::Variant alarmSoundFile;          // Null for the default sound
};

// The notes as they are written: "'" becomes "´", double quotes go, blanks at either end
// go.
QString CleanInfoText(const QString& info);

// Builds the parts from the window's values; `now` becomes NewEditStamp. The resource
// conditions hold the program's own ids only; every other value is bound.
// `defaultSoundFile` is the preference AlarmSoundFile (gAlarmSoundFile).
TerminStatementParts BuildTerminSQL(const TerminFields& fields, vb::OleDate now,
                                    const QString& defaultSoundFile);

// A statement with its bound values.
struct BoundStatement {
    QString sql;
    QList<vb::Variant> params;
};

// Statement 1: the insert of one appointment, with its alarm, begin and end.
BoundStatement InsertTerminStatement(const TerminStatementParts& parts, vb::OleDate begin,
                                     vb::OleDate end);
// Statement 2: the update of appointment terminId.
BoundStatement UpdateTerminStatement(const TerminStatementParts& parts, qint32 terminId,
                                     vb::OleDate begin, vb::OleDate end);
// Statement 3: the insert of one step of a booking run, without alarm columns.
BoundStatement RunStepStatement(const TerminStatementParts& parts, vb::OleDate begin,
                                vb::OleDate end);

// Begin, end and alarm are stored to the minute, the edit stamp to the second.
vb::OleDate ToMinute(vb::OleDate value);

}  // namespace booking
