#pragma once

#include <QList>
#include <QString>

#include "platform/vb/variant.h"

namespace core {

// "column Like ?" for a typed pattern, its value appended to `params`. When the pattern
// starts with letters, the range of the column's order that holds every text it matches
// goes before it, so that the index on the column serves the search and a search that
// reads the whole table tries the pattern only within the range; the LIKE still decides
// which rows count.
QString NameLike(const QString& column, const QString& pattern, QList<vb::Variant>& params);

}  // namespace core
