#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "calendar/calendar_services.h"
#include "calendar/calendar_state.h"
#include "calendar/overview_views.h"
#include "core/input_box.h"
#include "overview_fixture.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/clock.h"
#include "views/overview/overview_view_set.h"

namespace {

// The calendar window reaches the overview views through its pages, buttons and menus
// once the program has installed them.
class WindowEntryTest : public OverviewTest {
  protected:
    void SetUp() override {
        OverviewTest::SetUp();
        calendar::setOverviewViews(&views_);
        vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); });
    }
    void TearDown() override {
        calendar::setOverviewViews(nullptr);
        calendar::resetCalendarServices();
        core::setInputBoxRunner(nullptr);
        vb::resetClock();
        OverviewTest::TearDown();
    }
    overview::OverviewViewSet views_;
};

TEST_F(WindowEntryTest, PagesButtonsAndMenusLeadToTheViews) {
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                   QStringLiteral("D3;"), 10);
    const struct {
        int page;
        int mode;
    } pages[] = {{kRoughPage, 7},       {kCoarsePage, 10},   {kYearPage, 15},
                 {kMonthsPage, 16},     {kSequencePage, 17}, {kDaySequencePage, 17},
                 {kAllSequencePage, 17}};
    for (const auto& p : pages) {
        window().Show_PageArrayPage(p.page);
        EXPECT_EQ(calendar::gTableMode, p.mode) << p.page;
        EXPECT_GT(grid().rows(), 1) << p.page;
    }
    window().Show_PageArrayPage(kRoughPage);
    EXPECT_EQ(cell(2, 3, 1) == 0 && cell(2, 3, 0) != 0, true);

    // (The window's controls are connected when it loads; the handlers are called here.)
    // The search button asks for a name and lists the matches of the future.
    core::setInputBoxRunner([](core::FrmInputBox& box) {
        box.Text1->setText(QStringLiteral("Must"));
        box.cmdOK->click();
    });
    window().btnSearchPatTermine_Click();
    EXPECT_EQ(calendar::gTableMode, 4);
    EXPECT_EQ(grid().rows(), 2);
    EXPECT_EQ(window().PrintTitle.right(7), QStringLiteral(" \"Must\""));

    // The person's list and its price column.
    window().ShowPatientenTermine(10);
    EXPECT_EQ(calendar::gTableMode, 1);
    EXPECT_EQ(grid().rows(), 2);

    // The copy command opens the copy window.
    int opened = 0;
    calendar::setCopyTermineOpener([&opened] { ++opened; });
    window().menuCopyTermine_Click();
    EXPECT_EQ(opened, 1);
}

}  // namespace
