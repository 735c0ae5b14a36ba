/*
 * Returns the day of the latest appointment end, falling back to today when the temporary database
 * can't be opened, the maximum is Null or Empty, or it can't be read as a number.
 */
#include "calendar/last_termin_date.h"

#include <cmath>
#include <exception>

#include "core/db_connection.h"
#include "core/query_helpers.h"
#include "platform/vb/clock.h"
#include "platform/vb/variant.h"

namespace calendar {

vb::OleDate GetLastTerminDate() {
    const vb::OleDate today = vb::Date();
    if (!core::gDB_Open_Temp()) {
        return today;
    }
    const vb::Variant last =
        core::GetFieldValue(QStringLiteral("Termine"), QStringLiteral("Max(Datum_Ende)"), QString(),
                            QString(), vb::Variant());
    if (last.isNull() || last.isEmpty()) {
        return today;
    }
    // An OLE date keeps days in its integer part, so floor drops the time of day: 45123.75 gives
    // 45123. A conversion that throws also falls back to today.
    try {
        return std::floor(last.toDouble());
    } catch (const std::exception&) {
        return today;
    }
}

}  // namespace calendar
