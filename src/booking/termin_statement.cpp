/*
 * Turns the appointment window's fields into the pieces of a Termine write and into bound INSERT
 * and UPDATE statements. BuildTerminSQL fills TerminStatementParts with parallel column and value
 * lists and the resources string of D and U entries. It also builds WHERE fragments matching all
 * ticked items (ResAllWhere), any item of each group (ResAnyWhere) or any practitioner or room
 * (DocRoomAnyWhere). InsertTerminStatement and UpdateTerminStatement add the alarm columns and the
 * minute-cut begin and end, RunStepStatement only begin and end, and each binds one ? per value.
 * Columns and values must stay equal in length and order, since the statements pair them by
 * position.
 */
#include "booking/termin_statement.h"

#include <cmath>

#include "platform/vb/ole_date.h"

namespace booking {

namespace {

QString likeEntryTerm(const QString& entry) {
    // The entry, made by BuildTerminSQL only of a letter, a number and a semicolon, goes into the
    // SQL text as it stands, between * on both sides.
    return QStringLiteral("(Resources LIKE '*") + entry + QStringLiteral("*')");
}

// A group of OR-ed terms, trimmed and without its last " OR".
QString closeGroup(QString group) {
    // Example: "(a) OR (b) OR " trims to "(a) OR (b) OR" and then loses its last " OR".
    group = group.trimmed();
    if (group.endsWith(QLatin1String(" OR")))
        group.chop(3);
    return group;
}

void add(TerminStatementParts& parts, const QString& column, const vb::Variant& value) {
    // Columns and values grow together, so one index names a column and its value.
    parts.columns << column;
    parts.values << value;
}

}  // namespace

vb::OleDate ToMinute(vb::OleDate value) {
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(value, days, seconds);
    // Subtracting the remainder by 60 drops the seconds: 10:15:42 is 36942 seconds and becomes
    // 36900, which is 10:15:00. The day is kept.
    return vb::joinOleDate(days, seconds - seconds % 60);
}

QString CleanInfoText(const QString& info) {
    QString text = info;
    text.replace(QLatin1Char('\''), QChar(0x00B4));
    text.remove(QLatin1Char('"'));
    return text.trimmed();
}

TerminStatementParts BuildTerminSQL(const TerminFields& fields, vb::OleDate now,
                                    const QString& defaultSoundFile) {
    TerminStatementParts parts;
    parts.TerminPatId = fields.patId;
    // In free-text mode the trimmed name is written to Name, and the person id becomes 1 with a
    // name or -1 without, whatever patId held.
    if (fields.freeTextMode) {
        const QString name = fields.personText.trimmed();
        parts.TerminPatId = name.isEmpty() ? -1 : 1;
        add(parts, QStringLiteral("Name"), name);
    }
    add(parts, QStringLiteral("Patient_Id"), vb::Variant::fromLong(parts.TerminPatId));
    if (fields.operatorId)
        add(parts, QStringLiteral("Bearbeiter_Id"), vb::Variant::fromLong(*fields.operatorId));
    if (fields.typeId) {
        // Status_Id is stored as a 16-bit integer. Only a type above 1 narrows the fragments,
        // putting Status_Id = n in front of both.
        add(parts, QStringLiteral("Status_Id"), vb::Variant::fromInteger(qint16(*fields.typeId)));
        if (*fields.typeId > 1) {
            parts.ResAllWhere +=
                QStringLiteral(" AND Status_Id = ") + QString::number(*fields.typeId);
            parts.ResAnyWhere += QStringLiteral("Status_Id = ") + QString::number(*fields.typeId) +
                                 QStringLiteral(" AND ");
        }
    }
    parts.NewEditStamp = vb::roundToSecond(now);
    // stampIndex is the position Datum_Bearbeitung takes next; SaveTermin overwrites the value
    // there with its unique stamp.
    parts.stampIndex = int(parts.columns.size());
    add(parts, QStringLiteral("Datum_Bearbeitung"), vb::Variant::fromDate(parts.NewEditStamp));
    add(parts, QStringLiteral("Farb_Id"), vb::Variant::fromByte(fields.colorId));
    if (fields.arrivalId > 0)
        add(parts, QStringLiteral("Arrival_Id"), vb::Variant::fromLong(fields.arrivalId));
    add(parts, QStringLiteral("Basic"), vb::Variant(fields.basicPattern));

    QString resourceGroup;
    QString serviceGroup;
    // Resources become D entries and also set AnyDocRoomTicked; services become U entries and set
    // only AnyItemTicked. Example: resources 3 and 7 with service 2 give "D3;D7;U2;". ResAllWhere
    // ANDs all three LIKE terms. ResAnyWhere ORs the D terms in one group and ANDs that with a
    // group holding the U term.
    for (int id : fields.resourceIds) {
        const QString entry = QStringLiteral("D%1;").arg(id);
        parts.AnyItemTicked = parts.AnyDocRoomTicked = true;
        parts.TerminResources += entry;
        parts.ResAllWhere += QStringLiteral(" AND ") + likeEntryTerm(entry);
        resourceGroup += likeEntryTerm(entry) + QStringLiteral(" OR ");
    }
    for (int id : fields.serviceIds) {
        const QString entry = QStringLiteral("U%1;").arg(id);
        parts.AnyItemTicked = true;
        parts.TerminResources += entry;
        parts.ResAllWhere += QStringLiteral(" AND ") + likeEntryTerm(entry);
        serviceGroup += likeEntryTerm(entry) + QStringLiteral(" OR ");
    }
    add(parts, QStringLiteral("Resources"), parts.TerminResources);
    for (const QString& group : {resourceGroup, serviceGroup}) {
        if (!group.isEmpty())
            parts.ResAnyWhere +=
                QStringLiteral(" (") + closeGroup(group) + QStringLiteral(") AND ");
    }
    // Set only when a resource is ticked.
    if (!resourceGroup.isEmpty())
        parts.DocRoomAnyWhere = QLatin1Char('(') + closeGroup(resourceGroup) + QLatin1Char(')');
    add(parts, QStringLiteral("Info"), CleanInfoText(fields.info));

    // Each fragment was built with a leading " AND " per term or a trailing " AND " per group.
    // Trimming and cutting that one AND leaves, for type 5, "Status_Id = 5 AND (Resources LIKE
    // ...)".
    parts.ResAllWhere = parts.ResAllWhere.trimmed();
    if (parts.ResAllWhere.startsWith(QLatin1String("AND ")))
        parts.ResAllWhere.remove(0, 4);
    parts.ResAnyWhere = parts.ResAnyWhere.trimmed();
    if (parts.ResAnyWhere.endsWith(QLatin1String(" AND")))
        parts.ResAnyWhere.chop(4);

    if (fields.alarmDate) {
        // The alarm is cut to the minute, and its station is kept only together with an alarm
        // date.
        parts.alarmDate = ToMinute(*fields.alarmDate);
        parts.alarmStation = fields.alarmStation;
    }
    const QString sound = fields.alarmSoundFile;
    // An empty sound name, "[System]" or the default sound file is stored as Null, so only a sound
    // other than these is kept.
    parts.alarmSoundFile =
        (sound.isEmpty() || sound == QLatin1String("[System]") || sound == defaultSoundFile)
            ? vb::Variant::null()
            : vb::Variant(sound);
    return parts;
}

namespace {

// The columns and values of statements 1 and 2: the window's, then the alarm, begin and
// end.
void completeRow(const TerminStatementParts& parts, vb::OleDate begin, vb::OleDate end,
                 QStringList& columns, QList<vb::Variant>& values) {
    // AlarmDate is always written, as Null without an alarm, so an update clears a removed alarm.
    // AlarmUser is written only when both a date and a station exist.
    columns = parts.columns;
    values = parts.values;
    columns << QStringLiteral("AlarmDate");
    values << (parts.alarmDate ? vb::Variant::fromDate(*parts.alarmDate) : vb::Variant::null());
    if (parts.alarmDate && parts.alarmStation) {
        columns << QStringLiteral("AlarmUser");
        values << vb::Variant::fromInteger(qint16(*parts.alarmStation));
    }
    columns << QStringLiteral("AlarmSoundFile") << QStringLiteral("Datum_Beginn")
            << QStringLiteral("Datum_Ende");
    // Begin and end are cut to the minute here, whatever the caller passed.
    values << parts.alarmSoundFile << vb::Variant::fromDate(ToMinute(begin))
           << vb::Variant::fromDate(ToMinute(end));
}

BoundStatement insertOf(const QStringList& columns, const QList<vb::Variant>& values) {
    QStringList marks;
    // One ? per column, bound to the values in the same order.
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return {QStringLiteral("INSERT INTO Termine (") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
            values};
}

}  // namespace

BoundStatement InsertTerminStatement(const TerminStatementParts& parts, vb::OleDate begin,
                                     vb::OleDate end) {
    QStringList columns;
    QList<vb::Variant> values;
    completeRow(parts, begin, end, columns, values);
    return insertOf(columns, values);
}

BoundStatement UpdateTerminStatement(const TerminStatementParts& parts, qint32 terminId,
                                     vb::OleDate begin, vb::OleDate end) {
    QStringList columns;
    QList<vb::Variant> values;
    completeRow(parts, begin, end, columns, values);
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    // The id goes last, matching the ? of the WHERE after all the SET placeholders.
    values << vb::Variant::fromLong(terminId);
    return {QStringLiteral("UPDATE Termine SET ") + assignments.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE Kennummer = ?"),
            values};
}

BoundStatement RunStepStatement(const TerminStatementParts& parts, vb::OleDate begin,
                                vb::OleDate end) {
    // A run step writes only the window's columns plus begin and end, with no alarm date, alarm
    // user or sound.
    QStringList columns = parts.columns;
    QList<vb::Variant> values = parts.values;
    columns << QStringLiteral("Datum_Beginn") << QStringLiteral("Datum_Ende");
    values << vb::Variant::fromDate(ToMinute(begin)) << vb::Variant::fromDate(ToMinute(end));
    return insertOf(columns, values);
}

}  // namespace booking
