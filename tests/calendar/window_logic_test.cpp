// The window's arithmetic that needs no window: the stored position, the refresh
// interval and where the separator lines go.
#include <gtest/gtest.h>

#include "calendar/refresh_interval.h"
#include "calendar/separator_lines.h"
#include "calendar/window_position.h"
#include "platform/ui/grid_model.h"

using calendar::ParseWindowPosition;

// Each case lists the stored text, whether a position comes out at all, and the expected fields.
// Negative left and top come out as 0, a width that is too small becomes 500 and a height that is
// too small becomes 300. Unreadable numbers read as 0, so "abc" as width also falls back to 500,
// and a sixth field is ignored. Fewer than five fields, or an empty text, give no position.
TEST(WindowPosition, StoredTextsAsTheyAreRead) {
    struct Case {
        const char* text;
        bool applied;
        int left, top, width, height, state;
    };
    const Case cases[] = {
        {"10,20,800,600,0", true, 10, 20, 800, 600, 0},
        {"-60,-60,100,100,0", true, 0, 0, 500, 300, 0},
        {"-60,-60,20000,12000,2", true, 0, 0, 20000, 12000, 2},
        {"x,12,abc,9000,0,17", true, 0, 12, 500, 9000, 0},
        {"1,2,3", false, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto position = ParseWindowPosition(QString::fromLatin1(c.text));
        // ASSERT stops the loop at the first case whose presence differs, because the field checks
        // below would otherwise read an empty optional.
        ASSERT_EQ(position.has_value(), c.applied) << c.text;
        if (!position) {
            continue;
        }
        EXPECT_EQ(position->left, c.left) << c.text;
        EXPECT_EQ(position->top, c.top) << c.text;
        EXPECT_EQ(position->width, c.width) << c.text;
        EXPECT_EQ(position->height, c.height) << c.text;
        EXPECT_EQ(position->state, c.state) << c.text;
    }
    // Formatting writes the five fields back in the same order that parsing reads them.
    EXPECT_EQ(calendar::FormatWindowPosition({1200, 900, 12000, 8000, 0}),
              QStringLiteral("1200,900,12000,8000,0"));
}

// Below 2 seconds, negatives and 0 included, the interval is 30000 ms. From 2 to 32 seconds it is
// the seconds times 1000, and above 32 it stays at 32000.
TEST(RefreshInterval, FollowsThePreferenceWithinItsRange) {
    const std::pair<int, int> cases[] = {{-5, 30000}, {0, 30000},  {1, 30000},  {2, 2000},
                                         {20, 20000}, {32, 32000}, {33, 32000}, {255, 32000}};
    for (auto [seconds, ms] : cases) {
        EXPECT_EQ(calendar::RefreshIntervalMs(seconds), ms) << seconds;
    }
}

namespace {

// A grid of time-slot rows labelled from `start` every `slot` minutes in the given form.
void fillTimeRows(ui::GridModel& g, int startMinutes, int slot, int count, bool twelveHour) {
    // One extra row for the fixed header row; labels go into column 0.
    g.setRows(count + 1);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int i = 0; i < count; ++i) {
        const int minutes = startMinutes + i * slot;
        const int hour = minutes / 60;
        QString label;
        if (twelveHour) {
            // Hours 0 and 12 print as 12, and the suffix is A before noon and P from noon on, so
            // minute 720 gives "12:00 P".
            label = QStringLiteral("%1:%2 %3")
                        .arg(hour % 12 == 0 ? 12 : hour % 12)
                        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                        .arg(hour < 12 ? QStringLiteral("A") : QStringLiteral("P"));
        } else {
            label = QStringLiteral("%1:%2")
                        .arg(hour, 2, 10, QLatin1Char('0'))
                        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        }
        g.setTextMatrix(i + 1, 0, label);
    }
}

QStringList labelsOf(const ui::GridModel& g, const QList<int>& rows) {
    QStringList labels;
    for (int r : rows) {
        labels << g.textMatrix(r, 0);
    }
    return labels;
}

}  // namespace

TEST(SeparatorLines, HourLinesGoAboveTheFirstRowOfEachHour) {
    {
        ui::GridModel g;
        // Rows run from 07:00 to 09:45 every 15 minutes, giving lines above 08:00 and 09:00 and
        // none above the first row.
        fillTimeRows(g, 7 * 60, 15, 12, false);
        EXPECT_EQ(labelsOf(g, calendar::HourLineRows(g)),
                  (QStringList{QStringLiteral("08:00"), QStringLiteral("09:00")}));
    }
    {
        ui::GridModel g;
        // The rows are 07:00 and then 07:30, 07:55, 08:20, 08:45, 09:10 and 09:35. The first row
        // of hour 8 is 08:20 and of hour 9 is 09:10, so lines fall on rows whose labels are not on
        // the hour.
        fillTimeRows(g, 7 * 60 + 30, 25, 6, false);
        EXPECT_EQ(labelsOf(g, calendar::HourLineRows(g)),
                  (QStringList{QStringLiteral("08:20"), QStringLiteral("09:10")}));
    }
    {
        // The 12-hour labels give the same rows as the 24-hour ones.
        ui::GridModel g24;
        ui::GridModel g12;
        // Rows run from 11:00 to 13:40 every 20 minutes. The rows 12:00 and 13:00 start new hours;
        // in the 12-hour form they read "12:00 P" and "1:00 P".
        fillTimeRows(g24, 11 * 60, 20, 9, false);
        fillTimeRows(g12, 11 * 60, 20, 9, true);
        EXPECT_EQ(calendar::HourLineRows(g12), calendar::HourLineRows(g24));
        EXPECT_EQ(calendar::HourLineRows(g12).size(), 2);
    }
}

TEST(SeparatorLines, DayLinesAndWhatIsDrawnPerOption) {
    ui::GridModel g;
    // The rows are 07:00, 07:30, 08:00 and 08:30, so one hour line falls above 08:00. The six
    // columns take the day headers set below.
    fillTimeRows(g, 7 * 60, 30, 4, false);
    g.setCols(6);
    const QStringList headers{QString(),
                              QStringLiteral("Mo 9.3."),
                              QStringLiteral("Mo 9.3."),
                              QStringLiteral("Di 10.3."),
                              QStringLiteral("Mi 11.3."),
                              QStringLiteral("Mi 11.3.")};
    // Columns 1 and 2 share one day, as do 4 and 5, which puts the day lines at columns 1, 3 and
    // 4.
    for (int c = 0; c < headers.size(); ++c) {
        g.setTextMatrix(0, c, headers[c]);
    }
    // Two resources of one day get one line, before the first of them.
    EXPECT_EQ(calendar::DayLineCols(g), (QList<int>{1, 3, 4}));

    struct Case {
        const char* title;
        bool hourLines;
        bool hasTimeRows;
        int tableMode;
        int horizontal;
        int vertical;
    };
    // With hour lines on, each case has one more horizontal line than the hour lines it contains:
    // 1 + 1 with the 08:00 line, and 1 for a list without time rows. The three day lines appear in
    // modes 9 and 8 only, not in modes 0 or 1.
    const Case cases[] = {
        {"day plan with hour lines", true, true, 0, 1 + 1, 0},
        {"day plan without the preference", false, true, 0, 0, 0},
        {"one-week plan without the preference", false, true, 9, 0, 3},
        {"week of a resource with hour lines", true, true, 8, 2, 3},
        {"a list without time rows", true, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        int horizontal = 0;
        int vertical = 0;
        // A line's orientation is read from its shape: a line wider than it is high counts as
        // horizontal.
        for (const QRect& line :
             calendar::SeparatorLineRects(g, c.hourLines, c.hasTimeRows, c.tableMode)) {
            (line.width() > line.height() ? horizontal : vertical)++;
        }
        EXPECT_EQ(horizontal, c.horizontal) << c.title;
        EXPECT_EQ(vertical, c.vertical) << c.title;
    }
    // A grid with only its header row gets no lines, even in week mode with every option on.
    ui::GridModel headerOnly;
    headerOnly.setRows(1);
    headerOnly.setCols(3);
    headerOnly.setFixedRows(1);
    EXPECT_TRUE(calendar::SeparatorLineRects(headerOnly, true, true, 9).isEmpty());
}
