#include <gtest/gtest.h>

#include "core/program_preferences.h"
#include "core/program_state.h"
#include "overview_fixture.h"
#include "platform/ui/grid_model.h"
#include "refdata/reference_model.h"
#include "views/overview/overview_rows.h"
#include "views/overview/rough_list.h"
#include "views/overview/rough_overview.h"

namespace {

// The rough list of page 2 ("D3;D4;", 7 days from Wednesday 16 December 2026): day rows
// 1 to 7, resource columns 3 (Dr. Adler) and 4 (Nurse).
class RoughListTest : public OverviewTest {
  protected:
    void showRoughList() {
        showPage(kRoughPage);
        overview::InitGrobListeTable(window());
        overview::Fill_GrobListeTable(window());
    }
};

TEST_F(RoughListTest, AppointmentsStackInTheCellsOfTheirDays) {
    const int first =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                       QStringLiteral("D3;"), 10, 2, false, QStringLiteral("x-ray"));
    const int second = addAppointment(QStringLiteral("2026-12-17 10:00"),
                                      QStringLiteral("2026-12-17 11:00"), QStringLiteral("D3;D5;"));
    const int long_ = addAppointment(QStringLiteral("2026-12-18 14:00"),
                                     QStringLiteral("2026-12-20 00:00"), QStringLiteral("D4;"), 11);
    showRoughList();

    ASSERT_EQ(grid().rows(), 8);
    ASSERT_EQ(grid().cols(), 5);
    EXPECT_EQ(rowTexts(0), (QStringList{QStringLiteral("CW"), QString(), QStringLiteral("Date"),
                                        QStringLiteral("Dr. Adler"), QStringLiteral("Nurse")}));
    EXPECT_EQ(rowTexts(2).mid(0, 3), (QStringList{QStringLiteral("51"), QStringLiteral("Thu"),
                                                  QStringLiteral("17/12/2026")}));
    EXPECT_EQ(text(2, 3), QStringLiteral("08:00 Control\u00A0Muster, Erika; x-ray\r\n"
                                         "10:00 * [Room 1]"));
    EXPECT_EQ(cell(2, 3, 0), second);
    EXPECT_NE(first, second);
    // A stay over three days: the time on the first, the continuation on the others, also
    // on the day it ends at midnight.
    EXPECT_EQ(text(3, 4), QStringLiteral("14:00 Beispiel, Hans"));
    EXPECT_EQ(text(4, 4), QStringLiteral("    ||"));
    EXPECT_EQ(text(5, 4), QStringLiteral("    ||"));
    EXPECT_EQ(cell(5, 4, 0), long_);
    // The day cells: Sunday 20 December is not worked (red), Saturday orange.
    EXPECT_EQ(backColor(5, 1), 0x0000FF);
    EXPECT_EQ(backColor(4, 1), 0xA0FF);
    EXPECT_EQ(cell(1, 0, 0), serialOf(QDate(2026, 12, 16)));
    EXPECT_EQ(cell(0, 3, 1), 3);
    // The colour: the type's, and the resource's for a plain appointment.
    EXPECT_EQ(backColor(2, 3), 0xFF0000);

    const QString heading = QStringLiteral("  ") + QString(50, QLatin1Char('_'));
    EXPECT_EQ(printLines(),
              (QStringList{QStringLiteral("Rough ab 16/12/2026"),
                           QStringLiteral("\r\nThu, 17/12/2026") + heading,
                           QStringLiteral("08:00 - 09:00    Control\u00A0Muster, Erika; x-ray  "
                                          "[Dr. Adler]"),
                           QStringLiteral("10:00 - 11:00    *  [Dr. Adler] [Room 1]"),
                           QStringLiteral("\r\nFri, 18/12/2026") + heading,
                           QStringLiteral("14:00 - 20/12/2026 00:00    Beispiel, Hans  [Nurse]")}));
}

TEST_F(RoughListTest, PageFiltersNarrowTheQuery) {
    refdata::gPages[kRoughPage].pg_min_duration_filter = 5;
    refdata::gPages[kRoughPage].pg_apptype_filter = QStringLiteral("2, x;DROP, 20");
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 12:00"),
                   QStringLiteral("D3;"), 10, 2);
    const int longer =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 14:00"),
                       QStringLiteral("D3;"), 10, 2);
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 18:00"),
                   QStringLiteral("D3;"), 10, 0);
    showRoughList();
    EXPECT_EQ(cell(2, 3, 0), longer);
    EXPECT_EQ(text(2, 3), QStringLiteral("08:00 Control\u00A0Muster, Erika"));
    EXPECT_EQ(overview::MinDurationClause(5),
              QStringLiteral(" AND Datum_Ende - Datum_Beginn > 0.2"));
    EXPECT_EQ(overview::MinDurationClause(1),
              QStringLiteral(" AND Datum_Ende - Datum_Beginn > 0.0"));
    EXPECT_EQ(overview::TypeFilterClause(QStringLiteral("2, x;DROP, 20")),
              QStringLiteral(" AND Status_Id IN (2,20)"));
    EXPECT_EQ(overview::TypeFilterClause(QStringLiteral("1) OR (1=1")), QString());
}

// The rough overview of page 3 ("D3;D4;", DisplayDays 6: seven day columns 1 to 7 from
// Wednesday 16 December), resource rows 3 (Dr. Adler) and 4 (Nurse).
class RoughOverviewTest : public OverviewTest {
  protected:
    void showOverview() {
        showPage(kCoarsePage);
        overview::InitCoarseTable(window());
        overview::Fill_CoarseTable(window());
    }
};

TEST_F(RoughOverviewTest, ResourcesRunDownAndDaysAcross) {
    const int first = addAppointment(QStringLiteral("2026-12-17 10:00"),
                                     QStringLiteral("2026-12-17 11:00"), QStringLiteral("D3;"), 10);
    const int earlier =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                       QStringLiteral("D3;"), 11, 0, true);
    addAppointment(QStringLiteral("2026-12-21 08:00"), QStringLiteral("2026-12-24 09:00"),
                   QStringLiteral("D4;"), 10, 2);
    addAppointment(QStringLiteral("2026-12-17 00:00"), QStringLiteral("2026-12-17 23:45"),
                   QString(), 0, 20, false, QStringLiteral("closed"));
    window().ShowBasicOnly = false;
    showOverview();

    ASSERT_EQ(grid().rows(), 5);
    ASSERT_EQ(grid().cols(), 8);
    EXPECT_EQ(rowTexts(2).mid(0, 3),
              (QStringList{QStringLiteral("Resource"), QStringLiteral("16/12"),
                           QStringLiteral("17/12")}));
    EXPECT_EQ(text(1, 2), QStringLiteral("Thu"));
    EXPECT_EQ(text(3, 0), QStringLiteral("Dr. Adler"));
    EXPECT_EQ(text(3, 2), QStringLiteral("08:00 Beispiel, Hans\r\n10:00 Muster, Erika"));
    EXPECT_EQ(cell(3, 2, 0), first);
    EXPECT_EQ(cell(3, 2, 1), 10);
    EXPECT_NE(earlier, first);
    // Monday 21 to Tuesday 22 (the last day shown): the time only on the first day.
    EXPECT_EQ(text(4, 6), QStringLiteral("08:00 Control\u00A0Muster, Erika"));
    EXPECT_EQ(text(4, 7), QStringLiteral("Control\u00A0Muster, Erika"));
    // Sunday is hidden, Saturday orange; day notes stay out without a type filter.
    EXPECT_EQ(grid().colWidth(5), 0);
    EXPECT_EQ(backColor(1, 4), 0xA0FF);
    EXPECT_EQ(cell(0, 2, 0), serialOf(QDate(2026, 12, 17)));
    EXPECT_EQ(cell(3, 0, 1), 3);
    // Two day headings and three appointments.
    EXPECT_EQ(printLines().size(), 1 + 2 + 3);
    EXPECT_EQ(window().PrintTitle, QStringLiteral("Coarse schedule > 16/12/2026"));

    // The pattern option holds for one fill and names itself in the title.
    window().ShowBasicOnly = true;
    overview::Fill_CoarseTable(window());
    EXPECT_EQ(text(3, 2), QStringLiteral("08:00 Beispiel, Hans"));
    EXPECT_TRUE(window().PrintTitle.startsWith(QStringLiteral("basic design appointments ")));
    EXPECT_EQ(cell(3, 2, 0), earlier);
    EXPECT_FALSE(window().ShowBasicOnly);
}

}  // namespace
