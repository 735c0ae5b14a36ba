#include "settings/old_termine_filter.h"

#include <cmath>

#include "core/query_helpers.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"

namespace settings {

QString OldTermineFilter(int N, const QString& patternDateText) {
    N = std::max(N, 1);
    QString clause = QStringLiteral("WHERE Datum_Ende < Now() - %1 AND Datum_Beginn > %2")
                         .arg(N)
                         .arg(core::SQLDate(vb::DateSerial(2005, 1, 1)));
    if (vb::IsDate(vb::Variant(patternDateText))) {
        const vb::OleDate day = std::floor(vb::CDate(vb::Variant(patternDateText)));
        clause += QStringLiteral(" AND (Datum_Ende < %1 OR Datum_Beginn > %2)")
                      .arg(core::SQLDate(day), core::SQLDate(day + 7));
    }
    return clause;
}

}  // namespace settings
