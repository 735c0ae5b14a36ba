// Resource lists that an import or the SQL console wrote and that cannot be read ("R9e9;"
// is a number beyond 16 bits) cost the receptionist one box per thing she does, none
// while the calendar refreshes itself, and every such appointment can be opened from the
// day it lies on and mended. On a real display (a virtual X server with a window manager),
// the day's list of them lies below the grid, covering no control, and a click where a row
// shows opens it.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <utility>

#include "calendar/calendar_state.h"
#include "core/data_storage_test.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/input_box.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "running_program.h"
#include "support/prompt_script.h"
#include "window_manager_process.h"

namespace {

// The list's test runs in a second process of this program on the display of the test that
// starts it.
constexpr const char* kListDisplayVariable = "VESK_TEST_UNREADABLE_LISTS_DISPLAY";

struct BrokenRow {
    const char* resources;
    const char* surname;
    const char* firstName;
    const char* cut;  // what the appointment window names as not readable
    qint32 id = 0;
};

class UnreadableResourceListsTest : public RunningProgram {
  protected:
    // Wednesday 3/11/2026 before the practice opens: the day's appointments lie ahead.
    void SetUp() override {
        RunningProgram::SetUp();
        vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(7, 0)); });
        core::gStorageDateWarned = true;
    }
    void TearDown() override {
        RunningProgram::TearDown();
        vb::resetClock();
        core::gStorageDateWarned = false;
    }

    // Today, 08:00 to 08:30, a person's appointment for each list.
    void addRows() {
        const vb::OleDate today = vb::Date();
        qint32 person = 60;
        for (BrokenRow& row : rows_) {
            core::gDB.execute(QStringLiteral("INSERT INTO Patienten (Kennummer, Nachname, Vorname) "
                                             "VALUES (?, ?, ?)"),
                              {vb::Variant::fromLong(person), QString::fromUtf8(row.surname),
                               QString::fromUtf8(row.firstName)});
            core::gDB.execute(
                QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                               "Resources, Status_Id) VALUES (?, ?, ?, ?, 0)"),
                {vb::Variant::fromDate(today + 8.0 / 24), vb::Variant::fromDate(today + 8.5 / 24),
                 vb::Variant::fromLong(person), QString::fromUtf8(row.resources)});
            row.id = static_cast<qint32>(
                core::gDB.openRecordset(QStringLiteral("SELECT MAX(Kennummer) AS Id FROM Termine"))
                    .value(QStringLiteral("Id"))
                    .toDouble());
            ++person;
        }
    }

    // The box that names every list and its appointment, as a refill or a save shows it.
    void expectListsNamed(const QString& box, const QList<BrokenRow>& rows) {
        const QString when =
            vb::Format(vb::Variant::fromDate(vb::Date() + 8.0 / 24),
                       core::gDateFormat + QStringLiteral(" ") + core::gTimeFormat);
        for (const BrokenRow& row : rows) {
            const QString line = when + QStringLiteral("  ") + QString::fromUtf8(row.surname) +
                                 QStringLiteral(", ") + QString::fromUtf8(row.firstName) +
                                 QStringLiteral(":  ") + QString::fromUtf8(row.resources) +
                                 QStringLiteral("  (Overflow)");
            EXPECT_TRUE(box.contains(line)) << line.toStdString() << "\nin\n" << box.toStdString();
        }
        EXPECT_EQ(box.count(QStringLiteral("(Overflow)")), rows.size());
    }

    // The cell of `resource` at 08:00 in the day plan.
    QPoint cellAtEight(int resource) {
        ui::GridModel& g = calendarWindow().grid();
        const int row = g.fixedRows() + 2;  // 07:30, 07:45, 08:00
        g.setTopRow(g.fixedRows());
        EXPECT_EQ(g.textMatrix(row, 0),
                  vb::Format(vb::Variant::fromDate(8.0 / 24), core::gTimeFormat));
        EXPECT_EQ(g.colData(resource), resource);  // the page shows resources 1 to 6
        return {g.colPosPx(resource) + 3, g.rowPosPx(row) + 3};
    }

    QList<qint32> listedIds() {
        QList<qint32> ids;
        QListWidget* list = calendarWindow().listInkonsistenteTermine;
        for (int i = 0; i < list->count(); ++i)
            ids << list->item(i)->data(core::kItemDataRole).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Clicks the appointment's entry in the list of appointments with missing resources.
    editor::FrmTerminsuche& openFromTheList(qint32 id) {
        QListWidget* list = calendarWindow().listInkonsistenteTermine;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->data(core::kItemDataRole).toInt() == id)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(i)).center());
        }
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        EXPECT_TRUE(appointment.isVisible());
        return appointment;
    }

    QList<BrokenRow> rows_ = {
        {"R9e9;", "Roth", "Max", "R9e9;"},
        {"D9D9;", "Lang", "Eva", "D9D9;"},
        {"D2;G9D9;", "Kurz", "Ida", "G9D9;"},
    };
};

TEST(UnreadableListsOnScreen, TheDaysListCoversNoControlAndARowOpensWhereItShows) {
    RunOnWindowManagerDisplay(QStringLiteral("UnreadableListsOnScreenProcess.*"),
                              kListDisplayVariable, 180000);
}

class UnreadableListsOnScreenProcess : public UnreadableResourceListsTest {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable(kListDisplayVariable).isEmpty())
            GTEST_SKIP() << "runs on the display of UnreadableListsOnScreen.*";
        UnreadableResourceListsTest::SetUp();
    }

    // Where the list's first row lies on the screen.
    QRect firstRowOnScreen() {
        QListWidget* list = calendarWindow().listInkonsistenteTermine;
        const QRect row = list->visualItemRect(list->item(0));
        return {list->viewport()->mapToGlobal(row.topLeft()), row.size()};
    }
    // The screen, as the X server holds it, shows the list's first row at its place: nothing
    // covers it there.
    bool firstRowShown() {
        calendarWindow().repaint();
        QListWidget* list = calendarWindow().listInkonsistenteTermine;
        const QRect place = firstRowOnScreen();
        const QImage shown =
            list->screen()
                ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = list->viewport()
                                 ->grab(list->visualItemRect(list->item(0)))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        return shown == drawn;
    }
    // A click of the left button at a place of the screen, as the calendar window gets it:
    // the window hands it to whatever lies on top there.
    void clickOnScreen(const QPoint& place) {
        QWindow* window = calendarWindow().windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(place));
    }
    void clickFirstRow() { clickOnScreen(firstRowOnScreen().center()); }
    // Clicks the page tab named `name` where it shows.
    void clickTab(const QString& name) {
        QTabBar* tabs = calendarWindow().TabStrip1;
        int tab = 0;
        while (tab < tabs->count() && tabs->tabText(tab) != name)
            ++tab;
        ASSERT_LT(tab, tabs->count()) << name.toStdString();
        clickOnScreen(tabs->mapToGlobal(tabs->tabRect(tab).center()));
        EXPECT_EQ(tabs->currentIndex(), tab);
    }
};

// The three rows lie on the day shown; two name none of the page's resources. Each in turn
// (the first row of the list) is opened by a click where it shows, given a resource of its
// own (3, 4, 5: they lie at the same time) and saved: the list, filled again, lists the
// others, again where nothing covers it.
TEST_F(UnreadableListsOnScreenProcess, EachRowOpensByAClickWhereItShowsAndASaveMendsIt) {
    start();
    addRows();
    calendar::FrmTerminliste& w = calendarWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString heading = core::LoadText(3950);
    {
        PromptScript prompts;
        prompts.expectMessage(heading);
        QTest::mouseClick(w.btnRefresh, Qt::LeftButton);
    }
    // A person's appointments (Ida Kurz's, from her cell), the appointments found by her name
    // and, back at the start page, the day plan show the list where nothing covers it too.
    const std::pair<const char*, std::function<void(PromptScript&)>> lists[] = {
        {"a person's appointments",
         [&](PromptScript& prompts) {
             prompts.expectMessage(heading);
             const QPoint idasCell = cellAtEight(2);
             QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, idasCell);
             QTest::mouseClick(w.btnShowPatientenTermine, Qt::LeftButton);
         }},
        {"appointments found by a name",
         [&](PromptScript& prompts) {
             prompts.expectMessage(heading);
             core::setInputBoxRunner([](core::FrmInputBox& box) {
                 QTest::keyClicks(box.Text1, QStringLiteral("Kurz"));
                 QTest::mouseClick(box.cmdOK, Qt::LeftButton);
             });
             QTest::mouseClick(w.btnSearchPatTermine, Qt::LeftButton);
             core::setInputBoxRunner(nullptr);
         }},
        {"the day plan",
         [&](PromptScript& prompts) {
             prompts.expectMessage(heading);
             QTest::mouseClick(w.btnBackHistory, Qt::LeftButton);
         }},
    };
    for (const auto& [name, show] : lists) {
        SCOPED_TRACE(name);
        PromptScript prompts;
        show(prompts);
        ASSERT_TRUE(w.listInkonsistenteTermine->isVisible());
        EXPECT_TRUE(firstRowShown());
    }
    // The list covers no control of the window: the others lie beside it, and a click on the
    // page tab "Week" reaches the tab. Back on the day plan, the list shows again.
    for (QWidget* control : w.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != w.listInkonsistenteTermine && control->isVisible()) {
            EXPECT_FALSE(control->geometry().intersects(w.listInkonsistenteTermine->geometry()))
                << control->objectName().toStdString();
        }
    }
    {
        // The week's fill names Ida Kurz's list too (it books resource 2).
        PromptScript prompts;
        prompts.expectMessage(heading);
        clickTab(QStringLiteral("Week"));
        EXPECT_FALSE(editor::frmTerminsucheLoaded() && editor::frmTerminsuche().isVisible());
        prompts.expectMessage(heading);
        clickTab(QStringLiteral("Day plan"));
        ASSERT_TRUE(w.listInkonsistenteTermine->isVisible());
        EXPECT_TRUE(firstRowShown());
    }
    QList<qint32> left = {rows_[0].id, rows_[1].id, rows_[2].id};
    for (int resource = 3; !left.isEmpty(); ++resource) {
        ASSERT_EQ(listedIds(), left);
        ASSERT_TRUE(w.listInkonsistenteTermine->isVisible());
        const qint32 id = w.listInkonsistenteTermine->item(0)->data(core::kItemDataRole).toInt();
        SCOPED_TRACE(testing::Message() << "appointment " << id);
        EXPECT_TRUE(firstRowShown());
        EXPECT_EQ(QApplication::widgetAt(firstRowOnScreen().center()),
                  w.listInkonsistenteTermine->viewport());

        PromptScript prompts;
        prompts.expectMessage("undefined resources: ");
        clickFirstRow();
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        ASSERT_TRUE(appointment.isVisible());
        EXPECT_EQ(appointment.IndexDisplay->text(), QString::number(id));
        QCheckBox* given = appointment.chkDocRoom(resource);
        ASSERT_NE(given, nullptr);
        QTest::mouseClick(given, Qt::LeftButton, {}, QPoint(6, given->height() / 2));
        ASSERT_TRUE(given->isChecked());
        left.removeOne(id);
        if (!left.isEmpty())
            prompts.expectMessage(heading);
        QTest::mouseClick(appointment.btnReservierung[0], Qt::LeftButton);
        EXPECT_FALSE(appointment.isVisible());
        EXPECT_EQ(prompts.pending(), 0u) << prompts.messages().join("|").toStdString();
    }
    EXPECT_FALSE(w.listInkonsistenteTermine->isVisible());
}

TEST_F(UnreadableResourceListsTest, OneBoxPerActionNoneFromTheTimerEveryRowOpensFromItsDay) {
    start();
    addRows();
    calendar::FrmTerminliste& w = calendarWindow();
    ASSERT_EQ(calendar::gTableMode, 0);
    const QString heading = core::LoadText(3950);
    const QList<qint32> allIds = {rows_[0].id, rows_[1].id, rows_[2].id};

    {
        SCOPED_TRACE("a refill");
        PromptScript prompts;
        prompts.expectMessage(heading);
        QTest::mouseClick(w.btnRefresh, Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 1u) << prompts.messages().join("|").toStdString();
        EXPECT_EQ(prompts.shown()[0].icon, ui::vbExclamation);
        expectListsNamed(prompts.shown()[0].text, rows_);
        // The two lists that name none of the page's resources are listed as well.
        EXPECT_EQ(listedIds(), allIds);
        EXPECT_TRUE(w.listInkonsistenteTermine->isVisible());
    }
    {
        SCOPED_TRACE("a refresh tick");
        PromptScript prompts;
        core::gMainWindowActive = true;  // the calendar is the window the user works in
        ASSERT_TRUE(w.Timer3->fire());
        EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
        EXPECT_EQ(w.StatusBar1->currentMessage(), core::LoadText(3953, {"%s", "3"}));
        EXPECT_EQ(listedIds(), allIds);
    }
    {
        SCOPED_TRACE("a booking at 08:00 next to them");
        PromptScript prompts;
        const QPoint cell = cellAtEight(1);
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
        ASSERT_TRUE(appointment.isVisible());
        EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
        // The collision display ran quietly and said so in the calendar's status line.
        EXPECT_EQ(w.StatusBar1->currentMessage(), core::LoadText(3953, {"%s", "3"}));

        prompts.expectMessage(heading);
        QTest::mouseClick(appointment.btnReservierung[0], Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 1u) << prompts.messages().join("|").toStdString();
        expectListsNamed(prompts.shown()[0].text, rows_);
        EXPECT_FALSE(appointment.isVisible());
        const db::Recordset booked = core::gDB.openRecordset(
            QStringLiteral("SELECT Resources FROM Termine WHERE Kennummer > ?"),
            db::RecordsetType::Snapshot, {vb::Variant::fromLong(rows_[2].id)});
        ASSERT_EQ(booked.recordCount(), 1);
        EXPECT_EQ(booked.value(QStringLiteral("Resources")).toString(), QStringLiteral("D1;"));
        EXPECT_EQ(listedIds(), allIds);
    }

    // Each row opens from the day's list in the appointment window, which names what it
    // could not read, once.
    for (const BrokenRow& row : rows_) {
        SCOPED_TRACE(row.resources);
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("undefined resources: ") + QString::fromUtf8(row.cut));
        editor::FrmTerminsuche& appointment = openFromTheList(row.id);
        EXPECT_EQ(appointment.IndexDisplay->text(), QString::number(row.id));
        EXPECT_EQ(prompts.shown().size(), 1u) << prompts.messages().join("|").toStdString();
        appointment.hide();
    }

    // Mended: resource 3 ticked for the first row and saved; the others are still named.
    {
        PromptScript prompts;
        prompts.expectMessage("undefined resources: R9e9;");
        editor::FrmTerminsuche& appointment = openFromTheList(rows_[0].id);
        QCheckBox* resourceThree = appointment.chkDocRoom(3);
        ASSERT_NE(resourceThree, nullptr);
        QTest::mouseClick(resourceThree, Qt::LeftButton, {},
                          QPoint(6, resourceThree->height() / 2));
        ASSERT_TRUE(resourceThree->isChecked());
        prompts.expectMessage(heading);
        QTest::mouseClick(appointment.btnReservierung[0], Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 2u) << prompts.messages().join("|").toStdString();
        expectListsNamed(prompts.shown()[1].text, {rows_[1], rows_[2]});
    }
    const db::Recordset mended =
        core::gDB.openRecordset(QStringLiteral("SELECT Resources FROM Termine WHERE Kennummer = ?"),
                                db::RecordsetType::Snapshot, {vb::Variant::fromLong(rows_[0].id)});
    EXPECT_EQ(mended.value(QStringLiteral("Resources")).toString(), QStringLiteral("D3;"));
    EXPECT_EQ(listedIds(), (QList<qint32>{rows_[1].id, rows_[2].id}));

    {
        SCOPED_TRACE("a person's appointments");
        PromptScript prompts;
        prompts.expectMessage(heading);
        const QPoint idasCell = cellAtEight(2);
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, idasCell);
        QTest::mouseClick(w.btnShowPatientenTermine, Qt::LeftButton);
        EXPECT_EQ(calendar::gTableMode, 1);
        ASSERT_EQ(prompts.shown().size(), 1u) << prompts.messages().join("|").toStdString();
        expectListsNamed(prompts.shown()[0].text, {rows_[2]});
        EXPECT_EQ(listedIds(), (QList<qint32>{rows_[2].id}));
    }
}

}  // namespace
