/*
 * Checks and writes this workstation's row in the Stations table. ProfileUser reads a row's
 * MachineName and LoginDate to tell whether another logged-in workstation holds that row.
 * ApplyStationRowChange runs that check again inside one transaction before it releases the old
 * row and writes the new one, so the check and the writes commit together.
 */
#include "settings/station_profile.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace settings {

QString ProfileUser(db::Database& database, qint32 id, const QString& ownName) {
    db::Recordset row = database.openRecordset(
        QStringLiteral("SELECT MachineName, LoginDate FROM Stations WHERE Kennummer = ?"),
        db::RecordsetType::Snapshot, {vb::Variant::fromLong(id)});
    // A missing row, or one without a login date, counts as free and gives an empty name.
    if (row.eof() || row.value(QStringLiteral("LoginDate")).isNull())
        return {};
    const vb::Variant name = row.value(QStringLiteral("MachineName"));
    const QString user = name.isNull() ? QString() : name.toString();
    // A blank name, or our own name compared without case (for example "PC1" against "pc1"), also
    // counts as free.
    if (user.trimmed().isEmpty() || user.compare(ownName, Qt::CaseInsensitive) == 0)
        return {};
    return user;
}

QString ApplyStationRowChange(db::Database& database, const StationRowChange& change) {
    db::Transaction transaction(database);
    const bool switching = change.newId != change.oldId;
    if (switching) {
        // Checked again inside the transaction: another workstation may have logged in.
        const QString user = ProfileUser(database, change.newId, change.machineName);
        if (!user.isEmpty())
            return user;
        // The old row is released only when the id changes. With the same id nothing is released
        // and the machine name is not written again.
        database.execute(
            QStringLiteral(
                "UPDATE Stations SET MachineName = '', LoginDate = Null WHERE Kennummer = ?"),
            {vb::Variant::fromLong(change.oldId)});
    }
    QStringList assignments;
    QList<vb::Variant> values;
    if (switching) {
        assignments << QStringLiteral("MachineName = ?");
        values << vb::Variant(change.machineName);
    }
    for (const auto& [column, value] : change.columns) {
        assignments << column + QStringLiteral(" = ?");
        values << value;
    }
    // With the same row and no columns there is nothing to assign, so no UPDATE runs, but the
    // transaction still commits.
    if (!assignments.isEmpty()) {
        values << vb::Variant::fromLong(change.newId);
        database.execute(QStringLiteral("UPDATE Stations SET ") +
                             assignments.join(QStringLiteral(", ")) +
                             QStringLiteral(" WHERE Kennummer = ?"),
                         values);
    }
    transaction.commit();
    return {};
}

}  // namespace settings
