/*
 * Maps the preference to a timer interval: 0 or 1 gives 30000, 10 gives 10000, and 45 is capped to
 * 32000.
 */
#include "calendar/refresh_interval.h"

namespace calendar {

namespace {
constexpr int kDefaultIntervalMs = 30000;
constexpr int kLongestIntervalSeconds = 32;
}  // namespace

int RefreshIntervalMs(int mailSeekInterval) {
    if (mailSeekInterval <= 1) {
        return kDefaultIntervalMs;
    }
    if (mailSeekInterval > kLongestIntervalSeconds) {
        return kLongestIntervalSeconds * 1000;
    }
    return mailSeekInterval * 1000;
}

}  // namespace calendar
