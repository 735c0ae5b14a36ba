/*
 * Caches date text by the value's number, so each distinct date is formatted once with the cache's
 * format; Null and Empty give "".
 */
#include "persons/date_text_cache.h"

#include "platform/vb/format.h"

namespace persons {

QString DateTextCache::text(const vb::Variant& value) {
    if (value.isNull() || value.isEmpty())
        return QString();
    const double key = value.toDouble();
    auto found = texts_.constFind(key);
    if (found == texts_.constEnd())
        found = texts_.insert(key, vb::Format(value, format_));
    return *found;
}

}  // namespace persons
