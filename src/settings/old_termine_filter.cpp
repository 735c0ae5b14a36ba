/*
 * Turns the pattern date text into its week and passes both to GetOldTermineFilter.
 */
#include "settings/old_termine_filter.h"

#include "settings/data_cleanups.h"

namespace settings {

QString OldTermineFilter(int N, const QString& patternDateText) {
    return GetOldTermineFilter(N, PatternWeekOf(patternDateText));
}

}  // namespace settings
