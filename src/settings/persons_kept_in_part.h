#pragma once

#include <vector>

#include "platform/db/maintenance.h"
#include "platform/vb/variant.h"

namespace db {
class Database;
}

// After a repair, a lost person whose number, name and first name an index of the damaged file
// still names is put back in part: so every appointment keeps its person's name, and the person
// is completed in the repaired database, never entered anew under another number (which would
// leave the appointments nameless).
namespace settings {

// Puts each such person among `lost` into the repaired database `repaired` under their number,
// with the values the indexes told of them and, in their remarks, that the rest was lost in the
// repair of `day`; marks each one put back as kept in part. A person read whole from a page no
// tree reaches (perhaps deleted long ago) or whose number the database holds is not put back.
// Raises what a write raises.
void KeepPersonsInPart(db::Database& repaired, std::vector<db::LostRow>& lost, vb::OleDate day);

}  // namespace settings
