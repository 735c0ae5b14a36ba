#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

// The change log of appointments (tbl_termin_changelog): one row per change, who made
// it, when and what was done. Every writer of the program adds its rows here.
namespace booking {

inline constexpr int kChangeLogWhoSize = 16;
inline constexpr int kChangeLogActionSize = 255;

// The actions that the save of the appointment window writes.
inline const QString kActionNew = QStringLiteral("Neu");
inline const QString kActionChange = QStringLiteral("Ändern");
inline const QString kActionDeleteCollisions = QStringLiteral("Kollisionen löschen : ");

// Adds one row when change logging is on (core::gChangeLogEnabled): terminId (0 for a
// row about several appointments or a person, -1 for a collision deletion of a new
// appointment), now, who (cut to 16 characters) and action (cut to 255). Both texts go
// in as they stand, whatever they hold. A failing write is passed over: false, and the
// change it records goes on. With logging off nothing is written and the result is true.
bool WriteChangeLog(db::Database& database, qint32 terminId, const QString& who,
                    const QString& action);

}  // namespace booking
