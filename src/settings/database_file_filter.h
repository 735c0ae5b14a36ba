#pragma once

#include <QString>

namespace settings {

// The filter of the file dialogs that choose a database file (the settings window's choice
// of the database, the backup's target): the program's database, "*.mdb", named in the
// user's language.
QString DatabaseFileFilter();

}  // namespace settings
