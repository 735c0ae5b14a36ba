/*
 * Builds the database file dialogs' filter: the localized name of text 4160, then "*.mdb".
 */
#include "settings/database_file_filter.h"

#include "core/texts.h"

namespace settings {

QString DatabaseFileFilter() {
    return core::LoadText(4160) + QStringLiteral(" (*.mdb)|*.mdb");
}

}  // namespace settings
