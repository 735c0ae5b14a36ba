#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

// An appointment as plain text: the person's address block, the date and time, the type,
// the resources and the note, as the calendar window copies it to the clipboard.
namespace booking {

// The text of appointment `terminId`; empty for an id of 0 or less or one that names no
// appointment. Loads the person into core::gPerson (emptied first, so an appointment
// without a person never shows the person loaded before).
QString GetTerminText(db::Database& database, qint32 terminId);

}  // namespace booking
