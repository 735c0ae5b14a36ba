#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace db {
class Recordset;
}

// What the appointment printouts read of an appointment row and its resource list.
namespace output {

// A whole-number field of the current row; Null counts as 0.
qint32 PrintLong(const db::Recordset& rs, const QString& field);

// The appointment's note as printed: trimmed; Null counts as empty.
QString PrintNote(const db::Recordset& rs);

// The resources and services of the resource list parsed last (refdata::gResList), for
// the printouts: entries that name nothing usable (an unknown or undefined id) are
// skipped, the entries after them still count.
struct PrintResources {
    QStringList otherResources;  // names of the resources (kinds 0 to 3) but the column's
    QStringList roomNames;       // names of the rooms (kind 1)
    QStringList serviceShort;    // short names (kurz) of the services
    QStringList serviceNames;    // names of the services
};
PrintResources ParsedPrintResources(qint16 lastEntry, int columnResource = -1);

}  // namespace output
