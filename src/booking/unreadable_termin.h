#pragma once

#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

namespace booking {

// Whether the appointment `id`, which the table of appointments does not give, is still named
// by the index of begin times among the appointments that begin from `from` to before `to`: then
// a damaged part of the file keeps its row from being read. A deletion takes a row out of every
// index, and an id is never given again, so a row the index names is no appointment deleted
// elsewhere. Only those days are looked at, a short range of the index; a read that meets the
// damage itself counts as damage.
bool TerminLostToDamage(db::Database& database, qint32 id, vb::OleDate from, vb::OleDate to);

}  // namespace booking
