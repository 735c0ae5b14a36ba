/*
 * Tests CellMap, a grid that holds a fixed number of values in each cell, and PrintBuffer, a list
 * of lines with one title line at index 0. Any index outside either of them throws vb::VbError,
 * which for CellMap carries number 9. CellMap also keeps a change counter that recreate, grow and
 * at() move and that value() leaves alone.
 */
#include "calendar/calendar_state.h"

#include <gtest/gtest.h>

#include "platform/vb/vb_error.h"

using calendar::CellMap;
using calendar::PrintBuffer;

TEST(CellMap, StartsWithOneCellOfZeros) {
    CellMap map;
    EXPECT_EQ(map.rowCount(), 1);
    EXPECT_EQ(map.colCount(), 1);
    for (int v = 0; v < CellMap::kValues; ++v) {
        EXPECT_EQ(map.value(0, 0, v), 0);
    }
    // Row 1 is already outside the one-cell map.
    EXPECT_THROW(map.value(1, 0, 0), vb::VbError);
}

// recreate(10, 4) gives rows 0..10 and columns 0..4, and every value written before is lost.
TEST(CellMap, RecreatedMapHasOneSpareRowAndColumnAllZero) {
    CellMap map;
    map.at(0, 0, 1) = 7;
    map.recreate(10, 4);
    EXPECT_EQ(map.rowCount(), 11);
    EXPECT_EQ(map.colCount(), 5);
    EXPECT_EQ(map.value(0, 0, 1), 0);
    // The last grid row and column and the spare ones beyond them can be used.
    map.at(9, 3, 0) = 1;
    map.at(10, 4, 2) = 2;
    EXPECT_EQ(map.value(9, 3, 0), 1);
    EXPECT_EQ(map.value(10, 4, 2), 2);
}

// After recreate(3, 3), index 4 lies beyond the spare row and column, value index 3 is rejected,
// and so are negative indices.
TEST(CellMap, OutsideTheMapIsSubscriptOutOfRange) {
    CellMap map;
    map.recreate(3, 3);
    for (auto [r, c, v] : {std::tuple{4, 0, 0}, {0, 4, 0}, {0, 0, 3}, {-1, 0, 0}, {0, -1, 0}}) {
        try {
            map.at(r, c, v) = 1;
            ADD_FAILURE() << r << "," << c << "," << v << " was accepted";
        } catch (const vb::VbError& error) {
            EXPECT_EQ(error.number(), 9);
        }
    }
}

TEST(CellMap, GrowingKeepsTheValuesAlreadyWritten) {
    CellMap map;
    map.recreate(2, 2);
    map.at(1, 2, 0) = 4711;
    map.at(2, 1, 1) = 42;
    // grow resizes the map like recreate, but keeps what is already written and fills the new
    // cells with zeros.
    map.grow(20, 3);
    EXPECT_EQ(map.rowCount(), 21);
    EXPECT_EQ(map.colCount(), 4);
    EXPECT_EQ(map.value(1, 2, 0), 4711);
    EXPECT_EQ(map.value(2, 1, 1), 42);
    EXPECT_EQ(map.value(20, 3, 2), 0);
}

// A value taken for writing, a re-creation and a growth count as changes of the map; reading
// does not.
TEST(CellMap, CountsTheChangesThatMayHaveBeenMade) {
    CellMap map;
    quint64 count = map.changes();
    // Reports whether the counter moved since the last call, then remembers the new count.
    const auto changed = [&map, &count] {
        const quint64 now = map.changes();
        const bool moved = now != count;
        count = now;
        return moved;
    };
    map.value(0, 0, 0);
    EXPECT_FALSE(changed());
    map.recreate(2, 2);
    EXPECT_TRUE(changed());
    // at() counts as a change as soon as the value is taken for writing, not only once a different
    // value lands there.
    map.at(1, 1, 0) = 4711;
    EXPECT_TRUE(changed());
    EXPECT_EQ(map.value(1, 1, 0), 4711);
    EXPECT_FALSE(changed());
    map.grow(3, 3);
    EXPECT_TRUE(changed());
}

TEST(PrintBuffer, WritingBeyondTheCapacityKeepsEveryLine) {
    // A person's week starts with room for 1001 lines, a person's list with 2001 and
    // every other view with 5001; a longer view must not lose its last lines.
    for (int capacity : {1001, 2001, 5001}) {
        PrintBuffer lines;
        lines.recreate(capacity);
        lines.set(0, QStringLiteral("Title"));
        const int written = capacity + 250;
        // operator[] past the capacity grows the buffer, so lines up to capacity + 250 are kept.
        for (int i = 1; i <= written; ++i) {
            lines[i] = QStringLiteral("line %1").arg(i);
        }
        lines.cut(written);
        ASSERT_EQ(lines.size(), written + 1) << capacity;
        EXPECT_EQ(lines.at(0), QStringLiteral("Title"));
        EXPECT_EQ(lines.at(written), QStringLiteral("line %1").arg(written));
    }
}

TEST(PrintBuffer, CutLeavesNoEmptyTrailingLines) {
    PrintBuffer lines;
    lines.recreate(5001);
    lines.set(0, QStringLiteral("Title"));
    lines.set(1, QStringLiteral("first"));
    lines.set(2, QStringLiteral("second"));
    lines.cut(2);
    EXPECT_EQ(lines.lines(), (QStringList{QStringLiteral("Title"), QStringLiteral("first"),
                                          QStringLiteral("second")}));
    // cut(-1) empties the buffer; at() past the end then gives an empty string, while operator[]
    // with -1 throws.
    lines.cut(-1);
    EXPECT_EQ(lines.size(), 0);
    EXPECT_EQ(lines.at(3), QString());
    EXPECT_THROW(lines[-1], vb::VbError);
}
