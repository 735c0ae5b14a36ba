// The calendar grid driven with the mouse and the keys, writing through the booking
// procedures into the window fixture's database.
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "booking/grid_write_service.h"
#include "booking/save_termin.h"
#include "calendar/grid_write_service.h"
#include "calendar/window_fixture.h"
#include "editor/frm_terminsuche.h"
#include "persons/person_hand_over.h"
#include "platform/db/recordset.h"
#include "support/prompt_script.h"
#include "support/share_returns_at_prompt.h"
#include "support/simulated_share.h"

namespace {

// One booked cell as the fill writes it.
struct Cell {
    int row, col;
    // The grid position of the cell; row 0 is the header and column 0 the time labels, so booked
    // cells start at row 1 and column 1.
    qint32 id, person;
    // id goes into the cell's first layer and person into its second; a cell with person 0 reads
    // as an appointment without a person.
    QString text;
};

// The recording views, with each column's resource and day in the header, the column's
// resource as its ColData, one-hour slots, and the booked cells of `cells`.
class GridViews : public RecordingViews {
  public:
    // Read at every fill, so a test can change it and refill the table to show the stored
    // appointments at their new places.
    QList<Cell> cells;

    // Column 0 is skipped because it holds the row times. In the two week modes column c carries
    // the current date plus c - 1, so column 3 on 11.03.2026 is 13.03.2026; otherwise every column
    // carries the current day. In mode 8 every column carries resource 3, otherwise column c
    // carries resource c.
    void decorate(calendar::FrmTerminliste& w) {
        ui::GridModel& g = w.grid();
        // One twenty-fourth of a day is one hour, the same step store uses, so row r of the grid
        // and a stored begin of 7 + r hours agree.
        w.SlotLength = 1.0 / 24;
        for (int c = 1; c < g.cols(); ++c) {
            const bool week = calendar::gTableMode == 8 || calendar::gTableMode == 9;
            // The cast drops the time part of the date, leaving the whole day number.
            w.TableCells.at(0, c, 0) = static_cast<qint32>(core::gCurrentDate) + (week ? c - 1 : 0);
            w.TableCells.at(0, c, 1) = calendar::gTableMode == 8 ? 3 : c;
            g.setColData(c, calendar::gTableMode == 8 ? 3 : c);
            g.setTextMatrix(0, c, QStringLiteral("Col%1").arg(c));
        }
        for (const Cell& cell : cells) {
            w.TableCells.at(cell.row, cell.col, 0) = cell.id;
            w.TableCells.at(cell.row, cell.col, 1) = cell.person;
            // A block of several cells with the same id reads and keeps the same edit date each
            // time, taken from the row as stored when the table is filled.
            w.TableCells.keepStamp(cell.id, booking::GetTerminEditDate(core::gDB, cell.id));
            g.setTextMatrix(cell.row, cell.col, cell.text);
        }
    }
    // Each fill first runs the recording base and then decorates, so the header data and booked
    // cells written here are the ones the window sees after the fill.
    void Fill_DayTable(calendar::FrmTerminliste& w, qint32 id, qint16 res) override {
        RecordingViews::Fill_DayTable(w, id, res);
        decorate(w);
    }
    void Fill_WeekTable(calendar::FrmTerminliste& w, qint16 res) override {
        RecordingViews::Fill_WeekTable(w, res);
        decorate(w);
    }
    void Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 res) override {
        RecordingViews::Fill_ResourceWeekTable(w, res);
        decorate(w);
    }
};

class GridWindow : public CalendarWindowTest {
  protected:
    void SetUp() override {
        CalendarWindowTest::SetUp();
        // A fixed day makes the expected dates hold: 11.03.2026 for the day plan, and 12.03 and
        // 13.03 for the second and third week columns.
        core::gCurrentDate = vb::toOleDate(QDate(2026, 3, 11));
        // Routes every table fill through GridViews, so each page shown carries the header data
        // and cells of grid.
        calendar::setTimeSlotViews(&grid);
        // Deletions, moves, copies and presence marks write through the booking procedures into
        // the fixture database that value and rows read back.
        calendar::setGridWriteService(&booking::bookingGridWrites());
        // Creating and opening are only recorded here, so a test checks the values passed without
        // an editor window appearing.
        calendar::setTerminCreator(
            [this](const calendar::NewTerminValues& v) { created.append(v); });
        calendar::setTerminOpener([this](qint32 id, int) { opened.append(id); });
        // The persons the cells name: a booking refuses a person that is not stored.
        for (const int person : {55, 56})
            data.row("Patienten", {{"Kennummer", person}, {"Nachname", "Person"}});
    }

    // Shows page `page` (0 day plan, 1 one-week plan, 2 week of resource 3) with the cells.
    calendar::FrmTerminliste& show(int page, const QList<Cell>& cells = {}) {
        // Set before the window is shown and the page chosen, because the fill run by
        // Show_PageArrayPage reads them.
        grid.cells = cells;
        calendar::FrmTerminliste& w = window();
        w.resize(1000, 700);
        w.show();
        w.Show_PageArrayPage(page);
        return w;
    }

    // A stored appointment at the day plan's row time (row 1 is 8:00) for `rows` hours.
    qint32 store(qint32 id, int row, int rows, int resource, qint32 person,
                 const ReferenceDatabase::Values& more = {}) {
        // Row r begins at 7 + r hours: row 2 begins at 9:00, and with rows = 2 it ends at 11:00.
        const vb::OleDate begin = core::gCurrentDate + (7.0 + row) / 24;
        ReferenceDatabase::Values values{{"Kennummer", id},
                                         {"Datum_Beginn", vb::Variant::fromDate(begin)},
                                         {"Datum_Ende", vb::Variant::fromDate(begin + rows / 24.0)},
                                         {"Patient_Id", person},
                                         {"Resources", QStringLiteral("D%1;").arg(resource)},
                                         {"Status_Id", 0}};
        // Extra columns such as Basic or Info are appended to the defaults.
        values << more;
        data.row("Termine", values);
        return id;
    }

    vb::Variant value(qint32 id, const QString& column) {
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT ") + column +
                QStringLiteral(" FROM Termine WHERE Kennummer = ") + QString::number(id),
            db::RecordsetType::Snapshot);
        // A missing row gives an empty Variant, which is how a deleted appointment shows up in a
        // check.
        return rs.eof() ? vb::Variant() : rs.value(column);
    }
    // The default condition counts every appointment in the table.
    int rows(const QString& where = QStringLiteral("1 = 1")) {
        return int(core::gDB
                       .openRecordset("SELECT Count(*) AS n FROM Termine WHERE " + where,
                                      db::RecordsetType::Snapshot)
                       .value("n")
                       .toDouble());
    }

    QPoint at(calendar::FrmTerminliste& w, int row, int col) {
        const ui::GridModel& g = w.grid();
        // Three pixels in from the cell's top-left corner, so the point falls inside the cell and
        // not on its border.
        return {g.colPosPx(col) + 3, g.rowPosPx(row) + 3};
    }
    void press(calendar::FrmTerminliste& w, int row, int col,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(w.MSFlexGrid1->viewport(), Qt::LeftButton, mods, at(w, row, col));
    }
    void release(calendar::FrmTerminliste& w, int row, int col,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseRelease(w.MSFlexGrid1->viewport(), Qt::LeftButton, mods, at(w, row, col));
    }
    void click(calendar::FrmTerminliste& w, int row, int col) {
        press(w, row, col);
        release(w, row, col);
    }
    // A double-click comes after the press and release of its first click.
    void doubleClick(calendar::FrmTerminliste& w, int row, int col) {
        click(w, row, col);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                           at(w, row, col));
    }
    // Drags from one cell to another with the left button and the modifiers held.
    void drag(calendar::FrmTerminliste& w, int row, int col, int toRow, int toCol,
              Qt::KeyboardModifiers mods) {
        press(w, row, col, mods);
        // Built by hand so the move reports the left button as held, which the grid needs to treat
        // the motion as a drag.
        QMouseEvent move(QEvent::MouseMove, at(w, toRow, toCol),
                         w.MSFlexGrid1->viewport()->mapToGlobal(at(w, toRow, toCol)), Qt::NoButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(w.MSFlexGrid1->viewport(), &move);
        release(w, toRow, toCol, mods);
    }

    GridViews grid;
    QList<calendar::NewTerminValues> created;
    QList<qint32> opened;
};

TEST_F(GridWindow, ClickRecordsTheCellAndShowsItsInformation) {
    core::gTableToolTipsEnabled = true;
    // Two cells with the same id and person form one two-hour block for appointment 201.
    calendar::FrmTerminliste& w = show(0, {{2, 1, 201, 55, "Smith"}, {3, 1, 201, 55, "Smith"}});
    click(w, 2, 1);
    EXPECT_EQ(core::gSelectedTerminId, 201);
    EXPECT_EQ(w.SelCellPatId, 55);
    EXPECT_EQ(core::gSelectedPatId, 55);
    EXPECT_EQ(w.SelectedResource, 1);
    // The message joins the column header, the row's time (row 2 is 9:00), the cell text and the
    // appointment and person ids.
    EXPECT_EQ(w.StatusBar1->currentMessage(), "Col1 9:00 Smith / T=201  P=55");
    EXPECT_TRUE(w.framePopupInfo->isVisible());
    EXPECT_TRUE(w.btnDelete->isVisible());
    EXPECT_TRUE(w.btnShowPatientenTermine->isVisible());

    // An empty cell keeps the person clicked before and offers creating.
    click(w, 4, 2);
    EXPECT_EQ(core::gSelectedTerminId, -1);
    EXPECT_EQ(core::gSelectedPatId, 55);
    EXPECT_EQ(w.SelectedResource, 2);
    EXPECT_TRUE(w.StatusBar1->currentMessage().endsWith(" / T=0  P=0"));
    EXPECT_FALSE(w.btnDelete->isVisible());
    EXPECT_TRUE(w.menuInsertSamePat->isVisible());

    // A stretched block is judged by its anchor; several rows offer deleting, no details.
    press(w, 2, 1);
    // The shift release and shift click at row 4 stretch the selection anchored at row 2 over rows
    // 2 to 4.
    QTest::mouseRelease(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(w, 4, 1));
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(w, 4, 1));
    EXPECT_EQ(w.SelBlockTop, 2);
    EXPECT_EQ(w.SelBlockBottom, 4);
    EXPECT_TRUE(w.btnDelete->isVisible());
    EXPECT_FALSE(w.menuDetails->isVisible());

    // With the pop-up preference off only the status bar changes.
    core::gTableToolTipsEnabled = false;
    // Hidden first so the pop-up left over from the earlier clicks cannot make the check pass.
    w.HidePopupInfo();
    click(w, 3, 1);
    EXPECT_FALSE(w.framePopupInfo->isVisible());
}

TEST_F(GridWindow, DoubleClickOnAnEmptyCellCreatesWithTheViewsValues) {
    struct Case {
        const char* title;
        int page;
        int col;
        QString date;
        qint32 resource;
    };
    const Case cases[] = {
        {"day plan: the date box, the column's resource", 0, 2, "11.03.2026", 2},
        {"one-week plan: the column's day and resource", 1, 3, "13.03.2026", 3},
        {"week of a resource: the column's day, the resource shown", 2, 2, "12.03.2026", 3},
    };
    // Each case shows its page afresh and clears the recorded values, so each case sees exactly
    // one creation.
    for (const Case& c : cases) {
        created.clear();
        calendar::FrmTerminliste& w = show(c.page);
        doubleClick(w, 2, c.col);
        ASSERT_EQ(created.size(), 1) << c.title;
        // A single cell gives the same start and end time: row 2 is 9:00 for both.
        EXPECT_EQ(created[0].Uhrzeit0, "9:00") << c.title;
        EXPECT_EQ(created[0].Uhrzeit1, "9:00") << c.title;
        // One-week plan, column 3: 11.03 plus 2 days is 13.03; week of a resource, column 2: 11.03
        // plus 1 day is 12.03.
        EXPECT_EQ(created[0].myDate1, c.date) << c.title;
        EXPECT_EQ(created[0].DocRoomId, c.resource) << c.title;
        EXPECT_EQ(created[0].TempPatId, -1) << c.title;
    }
    // A booked cell opens its appointment, also on a read-only workstation; creating is
    // refused there.
    core::gReadOnly = true;
    calendar::FrmTerminliste& w = show(0, {{1, 1, 301, 0, "x"}});
    doubleClick(w, 1, 1);
    EXPECT_EQ(opened, QList<qint32>{301});
    // The script is set up only after the opening double-click, so the one read-only message it
    // expects belongs to the empty cell.
    PromptScript prompts;
    prompts.expectMessage("This station is read only.");
    created.clear();
    doubleClick(w, 2, 1);
    EXPECT_TRUE(created.isEmpty());
}

TEST_F(GridWindow, RightClicksOpenTheCellsContextMenus) {
    calendar::FrmTerminliste& w = show(0, {{2, 1, 201, 55, "Smith"}});
    // Row 0 is the header: a right click there opens the column's settings menu, titled with the
    // header text Col1.
    QTest::mousePress(w.MSFlexGrid1->viewport(), Qt::RightButton, Qt::NoModifier, at(w, 0, 1));
    EXPECT_EQ(w.menuConfigDocRoom->text(), "Settings for Col1 ....");
    EXPECT_TRUE(w.menuConfig->isVisible());
    w.menuConfig->hide();
    QTest::mousePress(w.MSFlexGrid1->viewport(), Qt::RightButton, Qt::NoModifier, at(w, 2, 1));
    EXPECT_TRUE(w.menuEdit->isVisible());
    // While the edit menu is shown the copy entry is hidden; it shows again once the menu is
    // closed.
    EXPECT_FALSE(w.menuCopyTermine->isVisible());
    w.menuEdit->hide();
    EXPECT_TRUE(w.menuCopyTermine->isVisible());
    // A row label offers nothing.
    QTest::mousePress(w.MSFlexGrid1->viewport(), Qt::RightButton, Qt::NoModifier, at(w, 2, 0));
    EXPECT_FALSE(w.menuEdit->isVisible());
    EXPECT_FALSE(w.menuConfig->isVisible());
}

TEST_F(GridWindow, KeysOpenCopyAndSwitchPages) {
    // The Info text is stored so the clipboard text can be checked for it.
    store(201, 2, 1, 1, 0, {{"Info", "call back"}});
    calendar::FrmTerminliste& w = show(0, {{2, 1, 201, 0, "x"}});
    click(w, 2, 1);
    {
        PromptScript prompts;
        prompts.expectMessage("The appointment was copied to the Windows clipboard.");
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_C, Qt::ControlModifier);
    }
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("Info : call back"));
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_F2);
    EXPECT_EQ(opened, QList<qint32>{201});
    click(w, 3, 2);
    // Row 3 is 10:00, so Return on the empty cell creates from 10:00.
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Return);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].Uhrzeit0, "10:00");
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(w.TabStrip1->currentIndex(), 1);
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_0, Qt::ControlModifier);
    // Neither key switches the page: the second page stays current.
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(w.TabStrip1->currentIndex(), 1);
}

TEST_F(GridWindow, CtrlPOpensThePersonOfTheSelectedCell) {
    QList<qint32> persons;
    calendar::setPersonWindowOpener([&](qint32 id) { persons << id; });
    calendar::FrmTerminliste& w = show(0, {{2, 1, 201, 55, "Smith"}});
    click(w, 2, 1);
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_P, Qt::ControlModifier);
    // Cleared before the checks so the opener does not keep a reference to the local list once the
    // test returns.
    calendar::setPersonWindowOpener(nullptr);
    EXPECT_EQ(persons, QList<qint32>{55});
}

TEST_F(GridWindow, TwoSelectedRowsGiveOneAppointmentOverBoth) {
    calendar::FrmTerminliste& w = show(0);
    press(w, 2, 1);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(w, 3, 1));
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Insert);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].Uhrzeit0, "9:00");
    // The end time is the start of the last selected row, 10:00, not the end of that row.
    EXPECT_EQ(created[0].Uhrzeit1, "10:00");
}

TEST_F(GridWindow, HandedOverPersonIsBookedOnTheSelectedCells) {
    // Creation goes through the editor's CreateTermin here, so the handed-over person and the
    // selected times land in the visible editor.
    calendar::setTerminCreator([](const calendar::NewTerminValues& v) {
        editor::frmTerminsuche().CreateTermin(v.Uhrzeit0, v.Uhrzeit1, v.myDate1, v.myDate2,
                                              v.DocRoomId, v.TempPatId, v.Anwesend, v.TerminTyp_Id);
    });
    calendar::FrmTerminliste& w = show(0);
    press(w, 2, 1);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(w, 3, 1));
    // The person arrives as CRLF-separated key=value lines; accepting it stores the person and
    // books them on rows 2 to 3.
    ASSERT_TRUE(persons::ImportPersonRecord("NACHNAME=Neu\r\nVORNAME=Nina\r\n").accepted);
    const editor::FrmTerminsuche& e = editor::frmTerminsuche();
    ASSERT_TRUE(e.isVisible());
    EXPECT_GT(persons::gImportedPatId, 0);
    EXPECT_EQ(e.TerminPatId, persons::gImportedPatId);
    EXPECT_EQ(e.tbZeit[0]->text(), "9:00");
    EXPECT_EQ(e.tbDatum[0]->text(), "11.03.2026");
}

TEST_F(GridWindow, OverbookingAPersonsCellIsRefused) {
    store(401, 2, 1, 1, 55);
    calendar::FrmTerminliste& w = show(0, {{2, 1, 401, 55, "Smith"}});
    click(w, 2, 1);
    PromptScript prompts;
    prompts.expectMessage("Overbooking an existing patients appointment is not possible.");
    w.menuCreateTermin_Click();
    EXPECT_TRUE(created.isEmpty());
}

TEST_F(GridWindow, DeleteKeyAsksAndDeletesTheSingleAppointment) {
    store(501, 2, 1, 1, 55);
    calendar::FrmTerminliste& w = show(0, {{2, 1, 501, 55, "Smith"}});
    click(w, 2, 1);
    {
        PromptScript prompts;
        // Cancel on the first question leaves the appointment stored.
        prompts.expectMessage("Do you really want to delete this appointment?", ui::vbCancel);
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete);
    }
    EXPECT_EQ(rows(), 1);
    {
        PromptScript prompts;
        prompts.expectMessage("Col1  <<  Smith", ui::vbOK);
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete);
    }
    EXPECT_EQ(rows(), 0);
}

// A pattern slot is freed rather than deleted; when that change fails, the box says so.
TEST_F(GridWindow, AFailedFreeingOfAPatternSlotReportsAFailedChange) {
    core::gDeleteBasicCustomer = true;
    // Basic -1 marks the appointment as a pattern slot, which deletion frees instead of removing.
    store(502, 2, 1, 1, 55, {{"Basic", -1}});
    calendar::FrmTerminliste& w = show(0, {{2, 1, 502, 55, "Smith"}});
    click(w, 2, 1);
    sqlite3* handle = nullptr;
    // A second connection straight to the database file adds a trigger that aborts every update of
    // Termine, so freeing the slot fails; it is closed before the key press.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(data.path()).constData(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "CREATE TRIGGER refuse_change BEFORE UPDATE ON Termine BEGIN "
                           "SELECT RAISE(ABORT, 'changes refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    PromptScript prompts;
    prompts.expectMessage("Col1  <<  Smith", ui::vbOK)
        .expectMessage("Error modifying the appointment 502.");
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete);
    // The update was aborted, so the person is still on the slot.
    EXPECT_EQ(value(502, "Patient_Id").toDouble(), 55);
}

TEST_F(GridWindow, RangeDeletionAsksOnceAndHandlesEveryAppointmentOfTheBlock) {
    store(7, 1, 1, 1, 0);  // a one-digit id goes like any other
    store(602, 2, 1, 1, 55, {{"Basic", -1}, {"Info", "kept slot"}});
    store(603, 3, 1, 2, 56);
    calendar::FrmTerminliste& w = show(
        0, {{1, 1, 7, 0, "a"}, {2, 1, 602, 55, "b"}, {3, 1, 602, 55, "b"}, {3, 2, 603, 56, "c"}});
    press(w, 1, 1);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(w, 3, 2));
    PromptScript prompts;
    prompts.expectMessage("Do you really want to reset (clear) the selected appointment area?");
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete);
    // Only 602 remains: 7 and 603 are deleted, and 602 is freed with its person set to -1 and its
    // Info cleared.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(value(602, "Patient_Id").toDouble(), -1);
    EXPECT_TRUE(value(602, "Info").isNull());
}

TEST_F(GridWindow, ReadOnlyWorkstationRefusesEveryDeletion) {
    store(701, 2, 1, 1, 55);
    calendar::FrmTerminliste& w = show(0, {{2, 1, 701, 55, "Smith"}});
    click(w, 2, 1);
    // Set after the click so the selection is made normally and only the deletions meet the
    // read-only check.
    core::gReadOnly = true;
    PromptScript prompts;
    // One message each for Delete, Alt+Delete and the person's-day menu entry.
    prompts.expectMessage("This station is read only.")
        .expectMessage("This station is read only.")
        .expectMessage("This station is read only.");
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete);
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete, Qt::AltModifier);
    w.menuPatiententermineDeleteDay_Click();
    EXPECT_EQ(rows(), 1);
}

TEST_F(GridWindow, AltDeleteDeletesWithoutAQuestionAndPersonDayAsksFirst) {
    store(801, 2, 1, 1, 55, {{"Basic", -1}});
    store(802, 4, 1, 2, 55);
    store(803, 5, 1, 2, 56);
    calendar::FrmTerminliste& w =
        show(0, {{2, 1, 801, 55, "a"}, {4, 2, 802, 55, "b"}, {5, 2, 803, 56, "c"}});
    // Selecting 802 picks person 55; the day's appointments of that person are 801 on resource 1
    // and 802.
    click(w, 4, 2);
    {
        PromptScript prompts;
        prompts.expectMessage("delete all appointments of this patient's of this day")
            .expectMessage("2 appointments were deleted or reverted");  // one deleted, one freed
        w.menuPatiententermineDeleteDay_Click();
    }
    EXPECT_EQ(rows("Patient_Id = 55"), 0);
    // 801 is a pattern slot, so it is freed rather than deleted.
    EXPECT_EQ(value(801, "Patient_Id").toDouble(), -1);
    click(w, 5, 2);
    // Alt+Delete removes 803 of person 56 with no script in place for a question.
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(rows("Kennummer = 803"), 0);
}

TEST_F(GridWindow, AltDigitsMarkPresenceAndKeepTheFirstArrival) {
    store(901, 2, 1, 1, 55);
    calendar::FrmTerminliste& w = show(0, {{2, 1, 901, 55, "Smith"}});
    click(w, 2, 1);
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(value(901, "Anwesend").toDouble(), 1);
    // The arrival is stored in seconds: 10 * 3600 = 36000 is 10:00.
    EXPECT_EQ(value(901, "Arrival_Id").toDouble(), 10 * 3600);
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 30)); });
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_3, Qt::AltModifier);
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_1, Qt::KeypadModifier | Qt::AltModifier);
    // Arrival still 36000 and not 37800 (10:30): later marks keep the first arrival.
    EXPECT_EQ(value(901, "Arrival_Id").toDouble(), 10 * 3600);
    // The date box takes digits as digits.
    w.tbFormDate->setFocus();
    QTest::keyClick(w.tbFormDate, Qt::Key_4, Qt::AltModifier);
    // Still 1: the keypad Alt+1 set it back after Alt+3, and the date box used Alt+4 as a digit.
    EXPECT_EQ(value(901, "Anwesend").toDouble(), 1);
    // An empty cell marks nothing.
    click(w, 3, 1);
    QTest::keyClick(w.MSFlexGrid1, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(rows("Anwesend = 2"), 0);
}

TEST_F(GridWindow, SelectedTimeRowsGoToTheMatchingDaysListWhileItIsOpen) {
    QList<calendar::TimeRowSelection> received;
    calendar::setMatchingDaysSelectionReceiver(
        [&received](const calendar::TimeRowSelection& s) { received << s; });
    calendar::FrmTerminliste& w = show(0, {{2, 1, 201, 0, "Free"}, {4, 2, 202, 55, "Smith"}});
    const auto selectRows = [&](int top, int bottom, int col) {
        click(w, top, col);
        if (bottom != top) {
            QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                              at(w, bottom, col));
        }
    };
    selectRows(2, 3, 2);
    // No selection is sent while gMatchingDaysListOpen is false.
    EXPECT_TRUE(received.isEmpty());  // the list is not open

    calendar::gMatchingDaysListOpen = true;
    selectRows(2, 3, 2);  // 9:00 and 10:00, one-hour rows: up to 11:00
    ASSERT_FALSE(received.isEmpty());
    EXPECT_EQ(received.last().timeFrom, QStringLiteral("9:00"));
    EXPECT_EQ(received.last().timeTo, QStringLiteral("11:00"));
    // Rows 2 and 3 of column 2 are empty, so no id is sent.
    EXPECT_EQ(received.last().terminId, QString());
    selectRows(2, 2, 1);  // the placeholder 201
    EXPECT_EQ(received.last().terminId, QStringLiteral("201"));
    selectRows(4, 4, 2);  // a person's appointment: nothing to hand over
    EXPECT_EQ(received.last().timeFrom + received.last().timeTo + received.last().terminId,
              QString());
}

TEST_F(GridWindow, SamePersonIsBookedIntoTheFreeSlotsAfterARecheck) {
    calendar::FrmTerminliste& w = show(0);
    // Set directly so the insert uses person 55 without a click on a booked cell.
    core::gSelectedPatId = 55;
    press(w, 2, 2);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(w, 3, 2));
    w.MSFlexGrid1_MouseUp(1, 0, {});
    w.menuInsertSamePat_Click();
    // One appointment for the two rows: 9:00 to 11:00 on resource 2.
    ASSERT_EQ(rows("Patient_Id = 55 AND Resources = 'D2;'"), 1);
    db::Recordset rs = core::gDB.openRecordset("SELECT Datum_Beginn, Datum_Ende FROM Termine",
                                               db::RecordsetType::Snapshot);
    EXPECT_NEAR(rs.value("Datum_Beginn").toDouble(), core::gCurrentDate + 9.0 / 24, 1e-6);
    EXPECT_NEAR(rs.value("Datum_Ende").toDouble(), core::gCurrentDate + 11.0 / 24, 1e-6);
    // Booked meanwhile elsewhere: the same slot is refused with the reason.
    PromptScript prompts;
    prompts.expectMessage("Overbooking an existing patients appointment is not possible.");
    // Person 56 is asked for the same selected slot, which now holds the appointment of person 55.
    w.AddMainAdress(56, false);
    EXPECT_EQ(rows(), 1);
}

TEST_F(GridWindow, DragMovesCopiesAndRefusesCollisions) {
    store(1001, 1, 2, 1, 55);  // 8:00 to 10:00 on resource 1
    store(1002, 4, 1, 2, 56);  // 11:00 on resource 2, with a person
    const QList<Cell> cells = {
        {1, 1, 1001, 55, "Smith"}, {2, 1, 1001, 55, "Smith"}, {4, 2, 1002, 56, "Jones"}};
    calendar::FrmTerminliste& w = show(0, cells);
    const vb::OleDate day = core::gCurrentDate;

    // Alt-drag by one row onto resource 2: the whole appointment moves, no question.
    drag(w, 1, 1, 2, 2, Qt::AltModifier);
    EXPECT_NEAR(value(1001, "Datum_Beginn").toDouble(), day + 9.0 / 24, 1e-6);
    EXPECT_EQ(value(1001, "Resources").toString(), "D2;");

    // Onto the person's cell: refused, nothing changed.
    grid.cells = {{2, 2, 1001, 55, "Smith"}, {3, 2, 1001, 55, "Smith"}, {4, 2, 1002, 56, "Jones"}};
    w.ActualizeTable(0);
    {
        PromptScript prompts;
        prompts.expectMessage("Your shift would cover another appointment");
        // One row down puts 1001 at 10:00 to 12:00, which covers 1002 at 11:00 on the same
        // resource.
        drag(w, 2, 2, 3, 2, Qt::AltModifier);
    }
    EXPECT_NEAR(value(1001, "Datum_Beginn").toDouble(), day + 9.0 / 24, 1e-6);

    // Ctrl copies to resource 3 at 8:00; the source stays.
    drag(w, 2, 2, 1, 3, Qt::ControlModifier);
    EXPECT_EQ(rows(), 3);
    // The copy keeps the person and resets the arrival; the count of three is 1001, 1002 and the
    // copy.
    EXPECT_EQ(rows("Resources = 'D3;' AND Arrival_Id = 0 AND Patient_Id = 55"), 1);
    EXPECT_NEAR(value(1001, "Datum_Beginn").toDouble(), day + 9.0 / 24, 1e-6);

    // Past the end of the day: only the last row is looked at in the grid, the write
    // checks the real interval (12:00 to 14:00 would cover a row booked at 13:00).
    store(999, 6, 1, 2, 57);  // 13:00, beyond the grid's last row
    {
        PromptScript prompts;
        prompts.expectMessage("Your shift would cover another appointment");
        // Three rows down moves 9:00 to 12:00, ending at 14:00 and covering 999 at 13:00.
        drag(w, 2, 2, 5, 2, Qt::AltModifier);
    }
    EXPECT_NEAR(value(1001, "Datum_Beginn").toDouble(), day + 9.0 / 24, 1e-6);

    // Onto the time column nothing moves; a read-only workstation is refused.
    drag(w, 2, 2, 3, 0, Qt::AltModifier);
    EXPECT_EQ(value(1001, "Resources").toString(), "D2;");
    core::gReadOnly = true;
    {
        PromptScript prompts;
        prompts.expectMessage("This station is read only.");
        drag(w, 2, 2, 1, 1, Qt::AltModifier);
    }
    EXPECT_NEAR(value(1001, "Datum_Beginn").toDouble(), day + 9.0 / 24, 1e-6);
}

// The grid over a copy of the window's file on a network share.
class GridWindowOnADroppedShare : public GridWindow {
  protected:
    void SetUp() override {
        // Skipped before the base setup, so nothing is set up for a test that cannot run.
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        GridWindow::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
    }
    // The base teardown runs while the share is still mounted, since the window's database may sit
    // on it.
    void TearDown() override {
        GridWindow::TearDown();
        share_.reset();
    }
    void moveToShare() {
        // Copies the fixture file with the rows stored so far, then reopens the global database on
        // the share, so value and rows read from the copy from then on.
        ASSERT_TRUE(QFile::copy(data.path(), share_->backingPath(QStringLiteral("vesk.mdb"))));
        ASSERT_TRUE(core::gDB_Open(share_->path(QStringLiteral("vesk.mdb")), true));
    }

    std::unique_ptr<SimulatedShare> share_;
};

// A presence mark whose journal was deleted as the share dropped, before the file could be
// asked for it, is told as one that may or may not be saved; the network is back while the
// box is read, and the mark is in the file.
TEST_F(GridWindowOnADroppedShare, AMarkWhoseEndTheDropHidIsToldAsOneThatMayOrMayNotBeSaved) {
    // Stored before the move so the row is in the copied file.
    store(1101, 2, 1, 1, 55);
    moveToShare();
    calendar::FrmTerminliste& w = show(0, {{2, 1, 1101, 55, "Smith"}});
    click(w, 2, 1);
    {
        ShareReturnsAtPrompt prompts(*share_);
        prompts.expectMessage(PromptScript::exactly(core::LoadText(3206)));
        // Armed just before the key, so the failing unlink is the one the Alt+1 write causes.
        share_->failNextUnlink(SimulatedShare::Deletion::Done, SimulatedShare::Then::ShareDrops);
        QTest::keyClick(w.MSFlexGrid1, Qt::Key_1, Qt::AltModifier);
    }
    EXPECT_EQ(value(1101, "Anwesend").toDouble(), 1);
}

}  // namespace
