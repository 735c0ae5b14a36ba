/*
 * Tests the week-day helpers of the time-slot views. The first test builds and installs a
 * reference model for each case from a list of page specs. It then checks the day counts that
 * ResourceWeekDayCount gives for the shown page id and that PersonWeekDayCount gives. The
 * WeekDayTexts fixture pins a UK English locale and fixed date and time formats, so the heading,
 * weekday and time texts compare exactly. It also checks the weekend and worked-weekday answers
 * against the entries set in gWeekdays.
 */
#include "views/timeslot/week_days.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>

#include "core/date_formats.h"
#include "refdata/reference_model.h"
#include "support/refdata_fixture.h"

namespace {

// Starts from a day-plan page named "P" with no resources, then overwrites only its page type and
// the number of days it shows; the casts narrow the ints to the record's field types.
refdata::PageRec pageOfType(int type, int displayDays) {
    refdata::PageRec page = dayPlanPage(QStringLiteral("P"), QString());
    page.PageType = static_cast<quint8>(type);
    page.DisplayDays = static_cast<qint16>(displayDays);
    return page;
}

struct PageSpec {
    int id;
    int type;
    int displayDays;
};

// One case: the pages to install, the page id passed as shown, and the two counts expected; e.g. a
// single type-8 page with 3 days gives 5 for the resource count and 3 for the person count.
struct DayCountCase {
    const char* title;
    std::vector<PageSpec> pages;
    int currentPage;
    int resourceWeekDays;
    int personWeekDays;
};

TEST(WeekDays, NumberOfDaysAfterTheFirstShownDay) {
    const std::vector<DayCountCase> cases = {
        {"shown page of type 8 with 7 days", {{0, 0, 0}, {1, 8, 7}}, 1, 7, 7},
        {"shown page of type 8 with 0 days", {{0, 8, 0}}, 0, 5, 28},
        {"shown page of type 8 with 3 days", {{0, 8, 3}}, 0, 5, 3},
        {"day plan shown, first page of type 8 has 10 days",
         {{0, 0, 0}, {2, 8, 10}, {3, 8, 2}},
         0,
         10,
         10},
        {"the shown type-8 page wins over the first one",
         {{0, 0, 0}, {2, 8, 10}, {3, 8, 6}},
         3,
         6,
         10},
        {"no page of type 8", {{0, 0, 0}, {1, 9, 0}}, 0, 28, 28},
        {"first page of type 8 with 2 days", {{0, 0, 0}, {1, 8, 2}}, 0, 5, 2},
        {"first page of type 8 with 1 day", {{0, 0, 0}, {1, 8, 1}}, 0, 5, 1},
        {"a page id outside the pages", {{0, 8, 12}}, 7, 12, 12},
    };
    for (const DayCountCase& c : cases) {
        // All cases run in one test, so the trace names the case whose expectation failed.
        SCOPED_TRACE(c.title);
        // Each case gets a fresh builder and installs its own model, so pages from an earlier case
        // are not carried along.
        ReferenceModelBuilder builder;
        builder.resource(0, QStringLiteral("R0"));
        for (const PageSpec& page : c.pages) {
            builder.page(page.id, pageOfType(page.type, page.displayDays));
        }
        builder.install();
        EXPECT_EQ(timeslot::ResourceWeekDayCount(c.currentPage), c.resourceWeekDays);
        EXPECT_EQ(timeslot::PersonWeekDayCount(), c.personWeekDays);
    }
    // Clears the last case's model so later tests start from empty reference data.
    refdata::resetReferenceData();
}

class WeekDayTexts : public ::testing::Test {
  protected:
    // Fixed locale and formats make the texts deterministic: "nn" yields minutes here, so 08:30
    // prints as "08:30" and 15 December prints as "Tue, 15/12/2026".
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        core::gDateFormat = QStringLiteral("dd/mm/yyyy");
        core::gDayMonthFormat = QStringLiteral("dd/mm");
        core::gTimeFormat = QStringLiteral("hh:nn");
    }
    void TearDown() override {
        core::resetDateFormats();
        QLocale::setDefault(QLocale::system());
    }
    // Builds the OLE date of a day in December 2026 plus its time fraction; at(15, 9, 0) is
    // Tuesday 15 December at 09:00.
    static vb::OleDate at(int day, int hour, int minute) {
        return vb::toOleDate(QDate(2026, 12, day)) + vb::toOleTime(QTime(hour, minute));
    }
};

TEST_F(WeekDayTexts, HeadingsAndTimesOfThePrintLines) {
    EXPECT_EQ(timeslot::PrintDayHeading(at(15, 9, 0)),
              QStringLiteral("Tue, 15/12/2026  ") + QString(30, QLatin1Char('=')));
    EXPECT_EQ(timeslot::WeekdayShortText(at(19, 0, 0)), QStringLiteral("Sat"));
    EXPECT_EQ(timeslot::DayMonthText(at(19, 0, 0)), QStringLiteral("19/12"));
    EXPECT_EQ(timeslot::PrintTimeRange(at(14, 8, 0), at(14, 8, 30)),
              QStringLiteral("08:00 - 08:30"));
    // When the end falls on a later day than the begin, the end is printed with its date as well
    // as its time.
    EXPECT_EQ(timeslot::PrintTimeRange(at(14, 17, 0), at(15, 9, 0)),
              QStringLiteral("17:00 - 15/12/2026 09:00"));
}

TEST_F(WeekDayTexts, WeekendsAndWorkedWeekdays) {
    ReferenceModelBuilder builder;
    builder.resource(0, QStringLiteral("R0"));
    builder.install();
    // Resizing to 8 gives indices 0 to 7; here 2 is Monday and 7 is Saturday, so Sunday (the 20th)
    // is a weekend day that is not worked, while Saturday (the 19th) counts both as weekend and as
    // worked.
    refdata::gWeekdays.resize(8);
    refdata::gWeekdays[7].Enabled = refdata::kTrue;  // Saturday worked
    refdata::gWeekdays[2].Enabled = refdata::kTrue;  // Monday worked
    EXPECT_TRUE(timeslot::IsWeekend(at(19, 0, 0)));
    EXPECT_TRUE(timeslot::IsWeekend(at(20, 0, 0)));
    EXPECT_FALSE(timeslot::IsWeekend(at(18, 0, 0)));
    EXPECT_TRUE(timeslot::IsWorkedWeekday(at(19, 0, 0)));
    EXPECT_TRUE(timeslot::IsWorkedWeekday(at(14, 0, 0)));
    EXPECT_FALSE(timeslot::IsWorkedWeekday(at(20, 0, 0)));
    refdata::resetReferenceData();
}

}  // namespace
