#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "calendar/calendar_services.h"
#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "editor/frm_matching_days_list.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "views/overview/overview_view_set.h"
#include "window_fixture.h"

// The search tab and the next-free buttons of the appointment window, driven through its
// controls; the clock stands on Wednesday 11 March 2026, 10:00.
namespace {

class WindowSearchTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        core::gSearchDays = 180;
        calendar::setOverviewViews(&views_);
        calendar::setMatchingDaysSelectionReceiver(&editor::ReceiveTimeRowSelection);
    }
    void TearDown() override {
        calendar::setOverviewViews(nullptr);
        EditorWindowTest::TearDown();
    }

    // A new appointment on 11 March from begin to end with the resources ticked.
    editor::FrmTerminsuche& appointment(const QString& begin, const QString& end,
                                        const QList<int>& resources) {
        editor::FrmTerminsuche& w = window();
        w.CreateTermin(begin, begin, QStringLiteral("11.03.2026"), QString(),
                       resources.isEmpty() ? -1 : resources.first(), -1, 0, 0);
        for (int id : resources) {
            w.chkDocRoom(id)->setChecked(true);
        }
        w.tbZeit[1]->setText(end);
        w.CheckZeitDauerInput(w.tbZeit[1]);
        return w;
    }
    QStringList fields() {
        editor::FrmTerminsuche& w = window();
        return {w.tbDatum[0]->text(), w.tbZeit[0]->text(), w.tbDatum[1]->text(),
                w.tbZeit[1]->text()};
    }
    int listedRows() { return calendar::frmTerminliste().grid().rows() - 1; }

    overview::OverviewViewSet views_;
};

TEST_F(WindowSearchTest, NextFreeSlotForOneAndForThreeResources) {
    addTermin(at(11, "10:00"), at(11, "11:00"), "D1;", 1, 7);
    editor::FrmTerminsuche& w = appointment("10:00", "10:30", {1});
    w.cmdFindNextFreeTermin[0]->click();
    EXPECT_EQ(fields(), (QStringList{"11.03.2026", "11:00", "11.03.2026", "11:30"}));
    EXPECT_FALSE(w.HasCollisions);

    // Room A is taken for the rest of the day by a pattern slot, Dr. Berg on Thursday
    // morning; Thursday afternoon is the first time all three share.
    addTermin(at(11, "11:00"), at(11, "17:45"), "D3;", 4);
    core::gDB.execute("UPDATE Termine SET Basic = -1 WHERE Kennummer = ?", {lastId});
    addTermin(at(12, "07:30"), at(12, "12:00"), "D2;", 1, 7);
    w.chkDocRoom(2)->setChecked(true);
    w.chkDocRoom(3)->setChecked(true);
    w.cmdFindNextFreeTermin[0]->click();
    EXPECT_EQ(fields(), (QStringList{"12.03.2026", "12:00", "12.03.2026", "12:30"}));

    // Friday is full for Dr. Adler: the weekend is passed over.
    addTermin(at(13, "07:30"), at(13, "18:00"), "D1;", 1, 7);
    w.tbDatum[0]->setText("13.03.2026");
    w.tbDatum[1]->setText("13.03.2026");
    w.tbZeit[0]->setText("07:00");
    w.tbZeit[1]->setText("07:30");
    w.CalcDauer();
    w.cmdFindNextFreeTermin[0]->click();
    EXPECT_EQ(fields(), (QStringList{"16.03.2026", "07:30", "16.03.2026", "08:00"}));
}

TEST_F(WindowSearchTest, TolerantSearchAndTheSearchWithoutResources) {
    addTermin(at(11, "10:00"), at(11, "12:00"), "D2;", 1, 7);
    editor::FrmTerminsuche& w = appointment("10:00", "10:30", {1, 2});
    w.cmdFindNextFreeTermin[0]->click();
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("12:00"));
    w.tbZeit[0]->setText("10:00");
    w.tbZeit[1]->setText("10:30");
    w.cmdFindNextFreeTermin[1]->click();
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("10:15"));

    // A date in the past starts now, at the last grid step; nothing ticked is refused.
    w.tbDatum[0]->setText("02.03.2026");
    w.cmdFindNextFreeTermin[1]->click();
    EXPECT_EQ(fields(), (QStringList{"11.03.2026", "10:15", "11.03.2026", "10:45"}));
    w.UncheckResources(0);
    PromptScript prompts;
    prompts.expectMessage("Please select at least one resource");
    w.cmdFindNextFreeTermin[0]->click();
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    EXPECT_EQ(fields(), (QStringList{"11.03.2026", "10:15", "11.03.2026", "10:45"}));
}

TEST_F(WindowSearchTest, SearchLocksSaveAndSearchAndClosingStopsIt) {
    for (int day = 11; day <= 31; ++day) {
        addTermin(at(day, "07:30"), at(day, "18:00"), "D1;", 1, 7);
    }
    editor::FrmTerminsuche& w = appointment("10:00", "10:30", {1});
    bool lockedWhileRunning = false;
    QTimer::singleShot(0, &w, [&] {
        lockedWhileRunning = w.FreeSlotSearchRunning && !w.btnReservierung[1]->isEnabled() &&
                             !w.cmdFindNextFreeTermin[0]->isEnabled();
        w.close();
    });
    w.cmdFindNextFreeTermin[0]->click();
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.FreeSlotSearchRunning);
    EXPECT_TRUE(w.btnReservierung[1]->isEnabled());
    EXPECT_EQ(fields(), (QStringList{"11.03.2026", "10:00", "11.03.2026", "10:30"}));
}

// A click on a save command while the next-free search runs, as the window system hands it
// to the window: the save buttons are locked then, and the follow-up command saves too. The
// click is dropped as a locked control drops it; the search's find is shown and not saved,
// nor saved once the search has unlocked the buttons.
TEST_F(WindowSearchTest, AClickOnASaveCommandDuringTheSearchSavesNothing) {
    for (int day = 11; day <= 13; ++day) {
        addTermin(at(day, "07:30"), at(day, "18:00"), "D1;", 1, 7);
    }
    const auto stored = [] {
        return core::gDB.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"))
            .value(QStringLiteral("n"))
            .toDouble();
    };
    const double rows = stored();
    const std::pair<const char*, std::function<QWidget*(editor::FrmTerminsuche&)>> commands[] = {
        {"the save button of the tool bar", [](auto& w) { return w.btnReservierung[0]; }},
        {"the save button of the booking tab", [](auto& w) { return w.btnReservierung[1]; }},
        {"the follow-up command", [](auto& w) { return w.cmdAnschlusstermin; }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        editor::FrmTerminsuche& w = appointment("10:00", "10:30", {1});
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QWidget* clicked = command(w);
        const QPoint where = clicked->mapTo(&w, clicked->rect().center());
        ASSERT_EQ(w.childAt(where), clicked);
        // The pointer goes to the command first, as the user's does.
        QTest::mouseMove(w.windowHandle(), where);
        const PromptScript noBox;
        bool clickedDuringSearch = false;
        QTimer::singleShot(0, &w, [&] {
            clickedDuringSearch = w.FreeSlotSearchRunning;
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
        });
        QTest::mouseClick(w.cmdFindNextFreeTermin[0], Qt::LeftButton);
        EXPECT_TRUE(clickedDuringSearch);
        EXPECT_EQ(fields(), (QStringList{"16.03.2026", "07:30", "16.03.2026", "08:00"}));
        EXPECT_EQ(stored(), rows) << "saved";
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(clicked->isEnabled());
    }
}

TEST_F(WindowSearchTest, PlaceholderAndAppointmentListsAndGaps) {
    addTermin(at(12, "09:00"), at(12, "09:30"), "D1;", 4);
    addTermin(at(12, "10:00"), at(12, "10:30"), "D1;D2;", 4);
    addTermin(at(12, "11:00"), at(12, "11:30"), "D1;", 1, 7);
    addTermin(at(10, "11:00"), at(10, "11:30"), "D1;", 4);  // before the date field
    editor::FrmTerminsuche& w = appointment("10:00", "10:30", {1, 2});
    w.SSTab1->setCurrentIndex(1);
    w.btnPlatzhalterSearch->click();  // similar resources: 1 or 2
    EXPECT_EQ(calendar::gTableMode, 4);
    EXPECT_EQ(listedRows(), 2);
    w.optSearchMode[0]->setChecked(true);  // matching resources: 1 and 2
    w.btnPlatzhalterSearch->click();
    EXPECT_EQ(listedRows(), 1);
    w.btnShowOccupiedResourcesTable->click();
    EXPECT_EQ(listedRows(), 3);
    w.chkShowOccupied_with_Pats->setChecked(true);
    w.btnShowOccupiedResourcesTable->click();
    EXPECT_EQ(listedRows(), 1);
    w.btnShowGapTable->click();
    EXPECT_EQ(calendar::gTableMode, 5);

    w.UncheckResources(0);
    PromptScript prompts;
    prompts.expectMessage("First select a valid resource");
    w.btnShowGapTable->click();
}

TEST_F(WindowSearchTest, MatchingDaysAreListedAndHandedBack) {
    // The working time runs to one slot after the last row (18:00).
    addTermin(at(11, "07:30"), at(11, "18:15"), "D1;", 1, 7);
    addTermin(at(12, "07:30"), at(12, "18:15"), "D2;", 1, 7);
    editor::FrmTerminsuche& w = appointment("10:00", "10:30", {1, 2});
    w.btnFindDay->click();
    editor::FrmMatchingDaysList& list = editor::frmMatchingDaysList();
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(calendar::gMatchingDaysListOpen);
    ASSERT_GT(list.listFoundDates->count(), 100);
    EXPECT_TRUE(list.listFoundDates->item(0)->text().endsWith(QStringLiteral("   13.03.2026")));
    EXPECT_TRUE(list.lbHint->text().contains(QStringLiteral("free on ")));

    list.listFoundDates->setCurrentRow(0);
    EXPECT_EQ(list.lbDatum->text(), QStringLiteral("13.03.2026"));
    {
        PromptScript prompts;
        prompts.expectMessage("Use the mouse to select");
        list.btnPassData->click();
    }
    calendar::HandSelectionToMatchingDays({"09:00", "09:30", ""});
    list.btnPassData->click();
    EXPECT_EQ(fields(), (QStringList{"13.03.2026", "09:00", "13.03.2026", "09:30"}));
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);

    list.close();
    EXPECT_FALSE(calendar::gMatchingDaysListOpen);
    w.UncheckResources(0);
    PromptScript prompts;
    prompts.expectMessage("Please select the resource(s) first");
    w.btnFindDay->click();
}

TEST_F(WindowSearchTest, PlaceholderDaysAloneAndTakenOverPlaceholders) {
    const int first = addTermin(at(16, "09:00"), at(16, "09:30"), "D1;", 4);
    const int second = addTermin(at(16, "11:00"), at(16, "11:30"), "D1;", 4);
    core::gDB.execute("UPDATE Termine SET Datum_Bearbeitung = ?",
                      {vb::Variant::fromDate(at(10, "08:00"))});
    editor::FrmTerminsuche& w = appointment("10:00", "10:30", {});
    w.listTerminType->setCurrentIndex(w.listTerminType->findText(QStringLiteral("Reserve")));
    w.UncheckResources(0);
    w.btnFindDay->click();
    editor::FrmMatchingDaysList& list = editor::frmMatchingDaysList();
    ASSERT_EQ(list.listFoundDates->count(), 1);
    EXPECT_TRUE(list.lbHint->text().startsWith(QStringLiteral("1 days with matching Reserve")));
    list.listFoundDates->setCurrentRow(0);
    // The whole day, not the day of the ticked resources (of which there are none).
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_FALSE(calendar::frmTerminliste().ShowSearchedResources);

    // With a resource ticked the placeholder days are narrowed to those it has free.
    w.chkDocRoom(1)->setChecked(true);
    w.btnFindDay->click();
    EXPECT_TRUE(list.lbHint->text().contains(QStringLiteral("\nAmong them selected")));
    EXPECT_EQ(list.listFoundDates->count(), 1);
    w.UncheckResources(0);

    // A placeholder taken over is saved as itself.
    calendar::HandSelectionToMatchingDays({"09:00", "09:30", QString::number(first)});
    list.btnPassData->click();
    EXPECT_EQ(w.TerminId, first);
    w.chkDocRoom(1)->setChecked(true);
    w.btnReservierung[1]->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(int(core::gDB.openRecordset("SELECT Count(*) AS n FROM Termine")
                      .value(QStringLiteral("n"))
                      .toDouble()),
              2);

    // One booked elsewhere after it was taken over is not overwritten.
    calendar::HandSelectionToMatchingDays({"11:00", "11:30", QString::number(second)});
    list.btnPassData->click();
    EXPECT_EQ(w.TerminId, second);
    core::gDB.execute(
        "UPDATE Termine SET Datum_Bearbeitung = ?, Patient_Id = 7 WHERE Kennummer = ?",
        {vb::Variant::fromDate(at(11, "09:59")), second});
    PromptScript prompts;
    prompts.expectMessage("edited at another workstation");
    w.btnReservierung[1]->click();
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
