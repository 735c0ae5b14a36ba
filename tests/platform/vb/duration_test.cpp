#include <gtest/gtest.h>

#include "platform/vb/duration.h"

using namespace vb;

namespace {

// A date-time of March 2026, plus milliseconds that no date holds (a difference of two
// dates read from a grid's labels may carry such a rest).
OleDate at(int day, int h, int n, int s = 0, int ms = 0) {
    return toOleDate(QDateTime(QDate(2026, 3, day), QTime(h, n, s))) + ms / 86400000.0;
}

// Differences of two date-times of March 2026 keep their sign and size, to the second.
TEST(Duration, RoundsSignedDifferencesOfDates) {
    struct Case {
        const char* name;
        OleDate from, to;
        qint64 seconds;  // to - from
    };
    const Case cases[] = {
        {"back within the day", at(11, 16, 30), at(11, 12, 0), -(4 * 3600 + 1800)},
        {"forward within the day", at(11, 12, 0), at(11, 16, 30), 4 * 3600 + 1800},
        {"back by a quarter", at(11, 17, 0), at(11, 16, 15), -45 * 60},
        {"back across midnight, less than a day", at(12, 8, 30), at(11, 15, 10),
         -(17 * 3600 + 20 * 60)},
        {"forward across midnight", at(11, 23, 0), at(12, 1, 0), 2 * 3600},
        {"back across midnight", at(12, 1, 0), at(11, 23, 0), -2 * 3600},
        {"back exactly a day", at(12, 8, 0), at(11, 8, 0), -86400},
        {"back more than a day", at(12, 8, 30), at(10, 15, 10), -(86400 + 17 * 3600 + 20 * 60)},
        {"forward more than a day", at(10, 15, 10), at(12, 8, 30), 86400 + 17 * 3600 + 20 * 60},
        {"back one second", at(11, 0, 0), at(10, 23, 59, 59), -1},
        {"none", at(11, 9, 0), at(11, 9, 0), 0},
        {"less than half a second back", at(11, 9, 0), at(11, 8, 59, 59, 600), 0},
        {"over half a second back", at(11, 9, 0), at(11, 8, 59, 59, 499), -1},
        {"over half a second forward", at(11, 9, 0), at(11, 9, 0, 0, 501), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OleDate span = roundDuration(c.to - c.from);
        EXPECT_DOUBLE_EQ(span * 86400.0, static_cast<double>(c.seconds));
        // Moved by the span, the first date lands on the other's whole second.
        EXPECT_EQ(oleToDateTime(roundToSecond(c.from + span)), oleToDateTime(c.to));
    }
}

}  // namespace
