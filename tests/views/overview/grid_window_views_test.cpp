// The calendar grid's drag and drop and the day note on the real fills of the day plan,
// the week views and the rough overview, driven with the mouse and the keys. Another
// workstation is this test program run again as a second process, told by environment
// variables what to change through the program's own functions.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <cmath>

#include "booking/grid_write_service.h"
#include "booking/grid_writes.h"
#include "booking/save_termin.h"
#include "calendar/calendar_services.h"
#include "calendar/calendar_state.h"
#include "calendar/day_note.h"
#include "calendar/grid_write_service.h"
#include "calendar/overview_views.h"
#include "calendar/time_slot_views.h"
#include "calendar/window_fixture.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/sql_condition.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "support/test_process.h"
#include "views/overview/overview_view_set.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

constexpr const char* kRoleVariable = "VESK_CALENDAR_ROLE";
constexpr const char* kPathVariable = "VESK_CALENDAR_DATABASE";
constexpr const char* kIdVariable = "VESK_CALENDAR_ID";
constexpr const char* kDayVariable = "VESK_CALENDAR_DAY";

constexpr vb::OleDate kHour = 1.0 / 24;

// The other workstation: "move" drags appointment VESK_CALENDAR_ID six hours later on its
// resource 3, as its own up-to-date grid shows it; "note" saves its own note of day
// VESK_CALENDAR_DAY.
TEST(SecondCalendarWorkstationProcess, DoesItsPart) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    refdata::gDayNoteStatusId = refdata::kDayNoteStatusId;
    db::Database database;
    database.open(qEnvironmentVariable(kPathVariable));
    if (role == "move") {
        booking::DropRequest request;
        const qint32 id = qEnvironmentVariable(kIdVariable).toInt();
        request.ids = {id};
        request.shown = {{id, booking::GetTerminEditDate(database, id)}};
        request.offset = 6 * kHour;
        request.oldResource = request.newResource = 3;
        request.now = vb::Now();
        const booking::BookingResult result = booking::DropTermine(database, request);
        ASSERT_TRUE(result.done()) << result.reason.toStdString();
    } else {
        const calendar::DayNoteSave result = calendar::SaveDayNote(
            database, qEnvironmentVariable(kDayVariable).toDouble(), "theirs", vb::Now());
        ASSERT_TRUE(result.saved()) << result.error.toStdString();
    }
}

class GridWritesWindow : public CalendarWindowTest {
  protected:
    // The fixture's pages 0 "Day", 1 "Week" (one-week plan) and 2 "Rooms" (week of
    // resource 3), and the rough overview and the year plan of resources 1 and 2.
    static constexpr int kDayPage = 0;
    static constexpr int kCoarsePage = 3;
    static constexpr int kYearPage = 4;

    void installModel() override {
        CalendarWindowTest::installModel();
        for (const auto& [id, type] : {std::pair{kCoarsePage, 10}, std::pair{kYearPage, 15}}) {
            refdata::PageRec page =
                dayPlanPage(QStringLiteral("P%1").arg(id), QStringLiteral("D1;D2;"));
            page.PageType = static_cast<quint8>(type);
            page.DisplayDays = 6;
            page.TabPos = static_cast<qint16>(id + 1);
            page.Visible = refdata::kTrue;
            if (refdata::gPages.size() <= id)
                refdata::gPages.resize(id + 1);
            refdata::gPages[id] = page;
        }
        refdata::gDayNoteStatusId = refdata::kDayNoteStatusId;
    }
    void SetUp() override {
        CalendarWindowTest::SetUp();
        calendar::setTimeSlotViews(&timeSlots_);
        calendar::setOverviewViews(&overviews_);
        calendar::setGridWriteService(&booking::bookingGridWrites());
        for (const auto& [id, name] : {std::pair{10, "Muster"}, std::pair{11, "Beispiel"}})
            data.row("Patienten", {{"Kennummer", id}, {"Nachname", name}});
        window().resize(1200, 800);
        window().show();
    }
    void TearDown() override {
        calendar::setGridWriteService(nullptr);
        calendar::setOverviewViews(nullptr);
        core::gAllowCollisions = false;
        CalendarWindowTest::TearDown();
    }

    void showPage(int page) { window().Show_PageArrayPage(page); }
    ui::GridModel& grid() { return window().grid(); }
    qint32 cell(int row, int col, int value) { return window().TableCells.value(row, col, value); }

    // An appointment of 11 March 2026 from `begin` to `end` ("hh:mm").
    int addAppointment(const QString& begin, const QString& end,
                       const QString& resources = QStringLiteral("D1;"), int person = 0,
                       qint32 id = 0) {
        static int nextId = 100;
        id = id > 0 ? id : ++nextId;
        data.row("Termine", {{"Kennummer", id},
                             {"Datum_Beginn", vb::Variant::fromDate(at(begin))},
                             {"Datum_Ende", vb::Variant::fromDate(at(end))},
                             {"Resources", resources},
                             {"Patient_Id", person},
                             {"Status_Id", 0},
                             {"Datum_Bearbeitung", vb::Variant::fromDate(at("00:00") - 30)}});
        return id;
    }
    static vb::OleDate at(const QString& hhmm, int days = 0) {
        return vb::toOleDate(QDate(2026, 3, 11 + days)) +
               vb::toOleTime(QTime::fromString(hhmm, QStringLiteral("hh:mm")));
    }

    // The top left data cell that shows appointment id; (-1, -1) when none does.
    QPoint cellOf(qint32 id) {
        for (int c = grid().fixedCols(); c < grid().cols(); ++c)
            for (int r = grid().fixedRows(); r < grid().rows(); ++r)
                if (cell(r, c, 0) == id)
                    return {c, r};
        return {-1, -1};
    }
    // The middle of a cell in the grid's viewport.
    QPoint pixel(int row, int col) {
        return {grid().colPosPx(col) + grid().colWidthPx(col) / 2,
                grid().rowPosPx(row) + grid().rowHeightPx(row) / 2};
    }
    void click(int row, int col) {
        QTest::mouseClick(window().MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          pixel(row, col));
    }
    // Drags from one cell to another with the left button and the modifiers held.
    void drag(int row, int col, int toRow, int toCol, Qt::KeyboardModifiers mods) {
        QWidget* viewport = window().MSFlexGrid1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, mods, pixel(row, col));
        QMouseEvent move(QEvent::MouseMove, pixel(toRow, toCol),
                         viewport->mapToGlobal(pixel(toRow, toCol)), Qt::NoButton, Qt::LeftButton,
                         mods);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, mods, pixel(toRow, toCol));
    }

    // Opens a menu of the window's menu bar and clicks one of its entries, as the user does.
    void chooseFromMenu(QMenu* menu, QAction* entry) {
        QMenuBar* bar = window().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(entry).center());
        ASSERT_FALSE(menu->isVisible());
    }

    // The second workstation does its part and ends.
    void elsewhere(const QString& role, const QString& id, const QString& day = QString()) {
        TestProcess second(QStringLiteral("SecondCalendarWorkstationProcess.DoesItsPart"));
        second.setVariable(kRoleVariable, role);
        second.setVariable(kPathVariable, data.path());
        second.setVariable(kIdVariable, id);
        second.setVariable(kDayVariable, day);
        ASSERT_TRUE(second.start());
        ASSERT_TRUE(second.passes(60000));
    }

    vb::OleDate begin(qint32 id) {
        return core::gDB
            .openRecordset("SELECT Datum_Beginn FROM Termine WHERE Kennummer = ?",
                           db::RecordsetType::Snapshot, {vb::Variant::fromLong(id)})
            .value("Datum_Beginn")
            .toDouble();
    }
    int count() {
        return int(
            core::gDB
                .openRecordset("SELECT Count(*) AS n FROM Termine", db::RecordsetType::Snapshot)
                .value("n")
                .toDouble());
    }
    // The cell that shows time `hhmm` of the day `days` after the 11th, in the column of
    // `resource` (in the week of one resource, any column of that day).
    QPoint cellAt(const QString& hhmm, int days, int resource) {
        const qint32 day = static_cast<qint32>(at("00:00", days));
        for (int c = grid().fixedCols(); c < grid().cols(); ++c) {
            const bool shown =
                calendar::gTableMode == 8 ? cell(0, c, 0) == day : cell(0, c, 1) == resource;
            for (int r = grid().fixedRows(); shown && r < grid().rows(); ++r)
                if (grid().textMatrix(r, 0) == hhmm)
                    return {c, r};
        }
        return {-1, -1};
    }
    static QString stored(vb::OleDate begin, vb::OleDate end) {
        return vb::oleToDateTime(begin).toString(QStringLiteral("ddd dd hh:mm:ss")) +
               QStringLiteral(" - ") + vb::oleToDateTime(end).toString(QStringLiteral("hh:mm:ss"));
    }
    // Every appointment's times, in the order of their ids.
    QStringList storedTimes() {
        QStringList times;
        db::Recordset rs = core::gDB.openRecordset(
            "SELECT Datum_Beginn, Datum_Ende FROM Termine ORDER BY Kennummer",
            db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            times << stored(rs.value("Datum_Beginn").toDouble(), rs.value("Datum_Ende").toDouble());
        return times;
    }
    QString noteOf(int days) { return calendar::LoadDayNote(core::gDB, at("00:00", days)).text; }

    timeslot::TimeSlotViewSet timeSlots_;
    overview::OverviewViewSet overviews_;
};

struct DragView {
    const char* name;
    int page;
    int mode;
    const char* resources;  // of an appointment the view shows
};
const DragView kDragViews[] = {{"day plan", 0, 0, "D1;"},
                               {"one-week plan", 1, 9, "D1;"},
                               {"week of one resource", 2, 8, "D3;"},
                               {"rough overview", 3, 10, "D1;"}};

// A heading cell holds its column's day as a number: a drag from it must not take that
// number for an appointment, here one whose id is the shown day's number.
TEST_F(GridWritesWindow, ADragFromAHeadingCellChangesNothing) {
    const qint32 victim = static_cast<qint32>(at("00:00"));
    for (const DragView& view : kDragViews) {
        SCOPED_TRACE(view.name);
        core::gDB.execute("DELETE FROM Termine");
        addAppointment("08:00", "08:30", view.resources, 0, victim);
        showPage(view.page);
        ASSERT_EQ(calendar::gTableMode, view.mode);
        const QPoint shown = cellOf(victim);
        ASSERT_GE(shown.y(), grid().fixedRows());
        const int fixedRows = grid().fixedRows();
        const int dataCol = shown.x();
        const int dataRow = shown.y();
        // An empty data cell to drop on: an hour later, or resource 2's row.
        const int toRow = dataRow + (view.mode == 10 ? 1 : 4);
        const int toCol = dataCol;
        ASSERT_LT(cell(toRow, toCol, 0), 1);
        const QList<QPoint> headings = {
            {dataCol, 0}, {dataCol, fixedRows - 1}, {0, dataRow}, {0, 0}};
        for (const QPoint& heading : headings) {
            for (const bool copy : {false, true}) {
                core::gAllowCollisions = copy;
                PromptScript prompts;  // any message box fails the test
                drag(heading.y(), heading.x(), toRow, toCol,
                     copy ? Qt::ControlModifier : Qt::AltModifier);
                EXPECT_EQ(count(), 1);
                EXPECT_NEAR(begin(victim), at("08:00"), 1e-6)
                    << "from row " << heading.y() << " column " << heading.x();
                EXPECT_FALSE(window().picDrag->isVisible());
            }
        }
        // The appointment's own cell still drags.
        core::gAllowCollisions = false;
        const vb::OleDate stamp = booking::GetTerminEditDate(core::gDB, victim);
        drag(dataRow, dataCol, toRow, toCol, Qt::AltModifier);
        EXPECT_NE(booking::GetTerminEditDate(core::gDB, victim), stamp);
    }
}

// The block was dragged as the fill showed it; a second workstation moved it since.
TEST_F(GridWritesWindow, ADropOfARowMovedElsewhereSinceTheFillIsRefused) {
    for (const DragView& view : kDragViews) {
        SCOPED_TRACE(view.name);
        const int id = addAppointment("08:00", "08:30", view.resources);
        showPage(view.page);
        const QPoint shown = cellOf(id);
        ASSERT_GE(shown.y(), grid().fixedRows());
        elsewhere("move", QString::number(id));  // now from 14:00
        // Two slots later; in the rough overview, onto resource 2's row.
        const int toRow = view.mode == 10 ? shown.y() + 1 : shown.y() + 2;
        const int toCol = shown.x();
        {
            PromptScript prompts;
            prompts.expectMessage(booking::ModifiedElsewhereText());
            drag(shown.y(), shown.x(), toRow, toCol, Qt::AltModifier);
        }
        EXPECT_NEAR(begin(id), at("14:00"), 1e-6);
        // The view was filled again and shows the other workstation's move.
        if (view.mode != 10) {
            EXPECT_GT(cellOf(id).y(), toRow);
        }
        core::gDB.execute("DELETE FROM Termine");
    }
}

// The rough overview's day columns stand for no time of day: an appointment moved or copied
// to another day of its own row, empty or holding another of the row's appointments, stays
// as it was in the file, with its edit stamp, no copy and no line in the change log, and
// the status line says that a drop there changes only the resource. Moved onto the row of
// resource 2 it takes that resource and a new stamp.
TEST_F(GridWritesWindow, ARoughOverviewDropOnItsOwnRowWritesNothing) {
    core::gChangeLogEnabled = true;
    const int id = addAppointment("08:00", "08:30");
    data.row("Termine", {{"Kennummer", 300},
                         {"Datum_Beginn", vb::Variant::fromDate(at("10:00", 1))},
                         {"Datum_Ende", vb::Variant::fromDate(at("10:30", 1))},
                         {"Resources", "D1;"},
                         {"Patient_Id", 0},
                         {"Status_Id", 0},
                         {"Datum_Bearbeitung", vb::Variant::fromDate(at("00:00") - 30)}});
    // The file as another workstation reads it.
    db::Database file;
    file.open(data.path());
    const auto storedRows = [&file] {
        QStringList rows;
        db::Recordset rs = file.openRecordset(
            "SELECT Kennummer, Datum_Beginn, Datum_Ende, Resources, Datum_Bearbeitung FROM "
            "Termine ORDER BY Kennummer",
            db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(rs.value("Kennummer").toDouble())
                        .arg(stored(rs.value("Datum_Beginn").toDouble(),
                                    rs.value("Datum_Ende").toDouble()),
                             rs.value("Resources").toString(),
                             vb::oleToDateTime(rs.value("Datum_Bearbeitung").toDouble())
                                 .toString(Qt::ISODateWithMs));
        return rows;
    };
    const auto logLines = [&file] {
        return int(file.openRecordset("SELECT Count(*) AS n FROM tbl_termin_changelog",
                                      db::RecordsetType::Snapshot)
                       .value("n")
                       .toDouble());
    };
    showPage(kCoarsePage);
    ASSERT_EQ(calendar::gTableMode, 10);
    const QPoint shown = cellOf(id);
    ASSERT_GE(shown.y(), grid().fixedRows());
    ASSERT_EQ(cell(shown.y(), shown.x() + 1, 0), 300);
    ASSERT_LT(cell(shown.y(), shown.x() + 2, 0), 1);
    const QStringList before = storedRows();
    for (const int day : {2, 1}) {
        for (const Qt::KeyboardModifiers mods : {Qt::AltModifier, Qt::ControlModifier}) {
            SCOPED_TRACE(testing::Message()
                         << "day " << day << (mods == Qt::AltModifier ? ", moved" : ", copied"));
            PromptScript prompts;  // any message box fails the test
            window().StatusBar1->clearMessage();
            drag(shown.y(), shown.x(), shown.y(), shown.x() + day, mods);
            EXPECT_EQ(storedRows(), before);
            EXPECT_EQ(logLines(), 0);
            EXPECT_EQ(window().StatusBar1->currentMessage(), core::LoadText(3975));
            EXPECT_FALSE(window().picDrag->isVisible());
        }
    }
    drag(shown.y(), shown.x(), shown.y() + 1, shown.x(), Qt::AltModifier);
    const QStringList after = storedRows();
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(after[0].contains(" D2; ")) << after[0].toStdString();
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(logLines(), 1);
}

// Appointments dragged with the mouse (Shift+Ctrl moves, Ctrl copies) land where they were
// dropped, earlier or later, on the same day or another, and keep their length.
TEST_F(GridWritesWindow, ADragStoresTheTimeItWasDroppedAt) {
    constexpr int kRoomsPage = 2;  // the days of resource 3 from the 11th
    struct Case {
        const char* name;
        int page;
        int fromDay;  // days after the 11th (a Wednesday)
        const char* from;
        int toDay;
        const char* to;
        bool copy;
    };
    const Case cases[] = {
        {"day plan, back", kDayPage, 0, "16:30", 0, "12:00", false},
        {"day plan, forward", kDayPage, 0, "12:00", 0, "16:30", false},
        {"day plan, copy back", kDayPage, 0, "17:00", 0, "16:15", true},
        {"day plan, copy forward", kDayPage, 0, "08:00", 0, "09:15", true},
        {"week, back to the day before", kRoomsPage, 1, "08:30", 0, "15:10", false},
        {"week, forward to the next day", kRoomsPage, 0, "15:10", 1, "08:30", false},
        {"week, back by more than a day", kRoomsPage, 2, "08:30", 0, "15:10", false},
        {"week, copy back to the day before", kRoomsPage, 1, "09:10", 0, "15:10", true},
        {"week, copy forward by two days", kRoomsPage, 0, "10:10", 2, "08:30", true},
    };
    const Qt::KeyboardModifiers move = Qt::ShiftModifier | Qt::ControlModifier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::gDB.execute("DELETE FROM Termine");
        const bool week = c.page == kRoomsPage;
        const vb::OleDate length = (week ? 20 : 30) / 1440.0;
        const vb::OleDate begin = at(c.from, c.fromDay);
        const qint32 id = 100;
        data.row("Termine", {{"Kennummer", id},
                             {"Datum_Beginn", vb::Variant::fromDate(begin)},
                             {"Datum_Ende", vb::Variant::fromDate(begin + length)},
                             {"Resources", week ? "D3;" : "D1;"},
                             {"Patient_Id", 0},
                             {"Status_Id", 0}});
        showPage(c.page);
        const QPoint source = cellOf(id);
        ASSERT_GE(source.y(), grid().fixedRows());
        const QPoint target = cellAt(c.to, c.toDay, week ? -1 : 1);
        ASSERT_GE(target.y(), grid().fixedRows());
        grid().setTopRow(std::min(source.y(), target.y()));
        drag(source.y(), source.x(), target.y(), target.x(), c.copy ? Qt::ControlModifier : move);

        const vb::OleDate dropped = at(c.to, c.toDay);
        QStringList expected{stored(dropped, dropped + length)};
        if (c.copy)
            expected.prepend(stored(begin, begin + length));
        EXPECT_EQ(storedTimes(), expected);
    }
}

// Day plan of the 11th, a click on the 13th in the rough overview, then the year plan,
// whose selection names no day yet: the label shows the note of the shown date, and the
// text edited there is stored on that day; the 13th keeps its own.
TEST_F(GridWritesWindow, TheDayNoteIsSavedToTheDayItWasLoadedFor) {
    ASSERT_TRUE(calendar::SaveDayNote(core::gDB, at("00:00"), "first", vb::Now()).saved());
    ASSERT_TRUE(calendar::SaveDayNote(core::gDB, at("00:00", 2), "second", vb::Now()).saved());
    showPage(kDayPage);
    EXPECT_EQ(window().lblTagesnotiz->text(), "first");
    showPage(kCoarsePage);
    int column = -1;
    for (int c = grid().fixedCols(); c < grid().cols(); ++c)
        if (cell(0, c, 0) == static_cast<qint32>(at("00:00", 2)))
            column = c;
    ASSERT_GT(column, 0);
    click(grid().fixedRows(), column);
    ASSERT_EQ(window().CellDate, at("00:00", 2));
    showPage(kYearPage);
    EXPECT_EQ(window().lblTagesnotiz->text(), "first");
    QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(window().tbTagesnotiz->isVisible());
    QTest::keyClicks(window().tbTagesnotiz, " more");
    QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
    EXPECT_EQ(noteOf(0), "first more");
    EXPECT_EQ(noteOf(2), "second");
    EXPECT_EQ(int(core::gDB
                      .openRecordset("SELECT Count(*) AS n FROM Termine WHERE Status_Id = 20",
                                     db::RecordsetType::Snapshot)
                      .value("n")
                      .toDouble()),
              2);
}

// A saved note, then a newer one from another workstation: opening and leaving the editor
// without a change keeps the newer one.
TEST_F(GridWritesWindow, LeavingTheNoteUnchangedAfterASaveKeepsANewerNote) {
    showPage(kDayPage);
    QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(window().tbTagesnotiz->isVisible());
    QTest::keyClicks(window().tbTagesnotiz, "mine");
    QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
    ASSERT_EQ(noteOf(0), "mine");
    elsewhere("note", QString(), QString::number(at("00:00"), 'f', 6));
    ASSERT_EQ(noteOf(0), "theirs");
    QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(window().tbTagesnotiz->isVisible());
    QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
    EXPECT_FALSE(window().tbTagesnotiz->isVisible());
    EXPECT_EQ(noteOf(0), "theirs");
}

// Highlighting the persons' appointments colours cells one by one; the user's selection
// stays where it was.
TEST_F(GridWritesWindow, HighlightingPersonsKeepsTheSelection) {
    const int first = addAppointment("08:00", "08:30", "D1;", 10);
    addAppointment("10:00", "10:30", "D2;", 11);
    showPage(kDayPage);
    const QPoint shown = cellOf(first);
    click(shown.y(), shown.x());
    ASSERT_EQ(window().SelCellPatId, 10);
    window().menuShowPatTermine->trigger();
    EXPECT_EQ(grid().row(), shown.y());
    EXPECT_EQ(grid().col(), shown.x());
    EXPECT_EQ(window().SelRow, shown.y());
    EXPECT_EQ(window().SelCol, shown.x());
    EXPECT_EQ(window().SelCellPatId, 10);
}

// The user's cell chosen, the persons highlighted from the View menu: the grid's commands
// that follow act on the chosen cell, the Insert key and booking the same person again
// from the Edit menu alike.
TEST_F(GridWritesWindow, CommandsAfterHighlightingActOnTheChosenCell) {
    QList<calendar::NewTerminValues> created;
    calendar::setTerminCreator([&created](const calendar::NewTerminValues& v) { created << v; });
    const int first = addAppointment("08:00", "08:30", "D1;", 10);
    addAppointment("10:00", "10:30", "D2;", 11);
    showPage(kDayPage);
    const QPoint person = cellOf(first);
    click(person.y(), person.x());
    const QPoint chosen = cellAt("09:00", 0, 2);
    ASSERT_GE(chosen.y(), grid().fixedRows());
    click(chosen.y(), chosen.x());
    ASSERT_EQ(core::gSelectedPatId, 10);

    chooseFromMenu(window().menuView, window().menuShowPatTermine);
    EXPECT_EQ(window().SelRow, chosen.y());
    EXPECT_EQ(window().SelCol, chosen.x());
    QTest::keyClick(window().MSFlexGrid1, Qt::Key_Insert);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].Uhrzeit0, "09:00");
    EXPECT_EQ(created[0].DocRoomId, 2);
    chooseFromMenu(window().menuEdit, window().menuInsertSamePat);
    EXPECT_EQ(storedTimes().last(), stored(at("09:00"), at("09:15")));
    EXPECT_EQ(int(core::gDB
                      .openRecordset("SELECT Count(*) AS n FROM Termine WHERE Patient_Id = 10 "
                                     "AND Resources = 'D2;'",
                                     db::RecordsetType::Snapshot)
                      .value("n")
                      .toDouble()),
              1);
}

// The list fill shows the appointments with missing resources with the first entry
// selected; a click on that entry opens it all the same.
TEST_F(GridWritesWindow, TheFirstAppointmentWithMissingResourcesOpensByAClick) {
    QList<qint32> opened;
    calendar::setTerminOpener([&opened](qint32 id, int) { opened << id; });
    const int lost = addAppointment("08:00", "08:30", "D99;");
    window().ShowSQL(core::SqlCondition{QStringLiteral("Termine.Kennummer > ?"), {0}}, 0,
                     QStringLiteral("All"));
    QListWidget* list = window().listInkonsistenteTermine;
    ASSERT_EQ(list->count(), 1);
    ASSERT_EQ(list->currentRow(), 0);
    ASSERT_TRUE(opened.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(opened, QList<qint32>{lost});
}

}  // namespace
