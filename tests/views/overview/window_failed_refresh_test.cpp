// A refresh of the calendar whose k-th read of the file meets a network share that drops
// there, for each k of the refresh and for every view the refresh fills: the grid keeps the
// cells it showed (also behind the box that tells the drop), the status line says when the
// view was read last, and the next refresh shows what another workstation (this test
// program run again as a second process) changed meanwhile. A drop made into a cell that
// looked free after such a refresh is refused by the collision check. A day note that can't
// be read, by a refresh or by a click on a day, leaves no note shown and none to type and
// save; the plan read with it is shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <string>
#include <tuple>

#include "booking/grid_write_service.h"
#include "calendar/calendar_state.h"
#include "calendar/day_note.h"
#include "calendar/grid_write_service.h"
#include "calendar/overview_views.h"
#include "calendar/time_slot_views.h"
#include "calendar/window_fixture.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/sql_condition.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "support/file_barrier.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "support/test_process.h"
#include "views/overview/overview_view_set.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

constexpr const char* kRefreshDatabaseVariable = "VESK_FAILED_REFRESH_DATABASE";
constexpr const char* kRefreshSyncVariable = "VESK_FAILED_REFRESH_SYNC";
// The other workstation's appointment: person 11 "Klein" on resources 1 and 3.
constexpr qint32 kTheirs = 500;
constexpr int kTheirPerson = 11;

vb::OleDate shownDay() {
    return vb::toOleDate(QDate(2026, 3, 11));
}

// Round r puts the other workstation's appointment at 11:00 plus r half hours (of twelve):
// each round moves it.
vb::OleDate theirBegin(int round) {
    return shownDay() + (11 * 60 + 30 * (round % 12)) / 1440.0;
}

// The other workstation: at each round's word it moves its appointment, through the share,
// and says so; it ends at the word "end".
TEST(FailedRefreshWorkstationProcess, MovesItsAppointmentEachRound) {
    const QString path = qEnvironmentVariable(kRefreshDatabaseVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    const QString sync = qEnvironmentVariable(kRefreshSyncVariable);
    for (int round = 1;; ++round) {
        const QString move = sync + QStringLiteral("/move-%1").arg(round);
        const QString end = sync + QStringLiteral("/end");
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(move) && !QFile::exists(end)) {
            ASSERT_LT(waited.elapsed(), 60000) << "no word for round " << round;
            QThread::msleep(1);
        }
        if (QFile::exists(end))
            return;
        db::Database database;
        database.open(path);
        database.execute("UPDATE Termine SET Datum_Beginn = ?, Datum_Ende = ? WHERE Kennummer = ?",
                         {vb::Variant::fromDate(theirBegin(round)),
                          vb::Variant::fromDate(theirBegin(round) + 30.0 / 1440),
                          vb::Variant::fromLong(kTheirs)});
        database.close();
        touch(sync + QStringLiteral("/moved-%1").arg(round));
    }
}

// What the grid shows: every cell's text and the appointment of every cell of the cell map.
struct GridPictureSeen {
    QStringList texts;
    QList<qint32> ids;
    bool operator==(const GridPictureSeen&) const = default;
};

// Answers every box with its default button; at each box, the grid behind it must still
// show `expected`.
class BoxesOverThePicture : public ui::PromptBackend {
  public:
    BoxesOverThePicture(std::function<GridPictureSeen()> seen, GridPictureSeen expected)
        : previous_(ui::promptBackend()), seen_(std::move(seen)), expected_(std::move(expected)) {
        ui::setPromptBackend(this);
    }
    ~BoxesOverThePicture() override { ui::setPromptBackend(previous_); }
    BoxesOverThePicture(const BoxesOverThePicture&) = delete;
    BoxesOverThePicture& operator=(const BoxesOverThePicture&) = delete;

    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        EXPECT_TRUE(seen_() == expected_) << "behind the box " << request.text.toStdString();
        return ui::PromptAnswer{request.defaultButton, {}, false};
    }

  private:
    ui::PromptBackend* previous_;
    std::function<GridPictureSeen()> seen_;
    GridPictureSeen expected_;
};

// Pages 0 "Day", 1 "Week" and 2 "Rooms" of the calendar window's fixture, and the overview
// pages of resources 1 and 3 over six days: 3 the rough list, 4 the rough overview, 5 and 6
// the year plans, 7 the appointment sequence, 8 the sequence of one day. The database lies
// on a simulated share: the appointment of person 10 "Muster" at 09:00 and the other
// workstation's, of person 11 "Klein", at 14:00, both on resources 1 and 3.
class RefreshOnADroppedShare : public CalendarWindowTest {
  protected:
    void installModel() override {
        CalendarWindowTest::installModel();
        for (const auto& [id, type] : {std::pair{3, 7}, std::pair{4, 10}, std::pair{5, 15},
                                       std::pair{6, 16}, std::pair{7, 17}, std::pair{8, 18}}) {
            refdata::PageRec page =
                dayPlanPage(QStringLiteral("P%1").arg(id), QStringLiteral("D1;D3;"));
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
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        CalendarWindowTest::SetUp();
        vb::setClock([this] { return now_; });
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        for (const auto& [id, name] : {std::pair{10, "Muster"}, std::pair{kTheirPerson, "Klein"}})
            data.row("Patienten", {{"Kennummer", id}, {"Nachname", name}});
        for (const auto& [id, person, hour] : {std::tuple{400, 10, 9}, std::tuple{kTheirs, 11, 14}})
            data.row("Termine",
                     {{"Kennummer", id},
                      {"Datum_Beginn", vb::Variant::fromDate(shownDay() + hour / 24.0)},
                      {"Datum_Ende", vb::Variant::fromDate(shownDay() + (hour + 0.5) / 24.0)},
                      {"Resources", "D1;D3;"},
                      {"Patient_Id", person},
                      {"Status_Id", 0},
                      {"Datum_Bearbeitung", vb::Variant::fromDate(shownDay() - 30)}});
        ASSERT_TRUE(QFile::copy(data.path(), share_->backingPath(QStringLiteral("vesk.mdb"))));
        ASSERT_TRUE(core::gDB_Open(share_->path(QStringLiteral("vesk.mdb")), true));
        calendar::setTimeSlotViews(&timeSlots_);
        calendar::setOverviewViews(&overviews_);
        calendar::setGridWriteService(&booking::bookingGridWrites());
        window().resize(1200, 800);
        window().show();
        ASSERT_TRUE(sync_.isValid());
    }
    void TearDown() override {
        calendar::setGridWriteService(nullptr);
        calendar::setOverviewViews(nullptr);
        CalendarWindowTest::TearDown();
        share_.reset();
    }

    // The other workstation, waiting for its rounds.
    std::unique_ptr<TestProcess> startOtherWorkstation() {
        auto other = std::make_unique<TestProcess>(
            "FailedRefreshWorkstationProcess.MovesItsAppointmentEachRound");
        other->setVariable(kRefreshDatabaseVariable, share_->path(QStringLiteral("vesk.mdb")));
        other->setVariable(kRefreshSyncVariable, sync_.path());
        EXPECT_TRUE(other->start());
        return other;
    }
    void otherMovesTheirs(int round) {
        touch(sync_.path() + QStringLiteral("/move-%1").arg(round));
        waitFor(sync_.path() + QStringLiteral("/moved-%1").arg(round));
    }
    void otherEnds(TestProcess& other) {
        touch(sync_.path() + QStringLiteral("/end"));
        EXPECT_TRUE(other.passes(60000));
    }

    // A click on the button of the next day while the share is down: the refresh after it
    // tells that the share can't be reached.
    void stepToTheNextDayWhileTheShareIsDown() {
        PromptScript prompts;
        prompts.expectMessage("can't be reached");
        share_->fail(SimulatedShare::Fail::Eio);
        QTest::mouseClick(window().btnDateCount[1], Qt::LeftButton);
        EXPECT_TRUE(window().Timer1->fire());
        share_->fail(SimulatedShare::Fail::Off);
    }
    // A click on the refresh button, a minute after the last one.
    void refresh() {
        now_ = now_.addSecs(60);
        QTest::mouseClick(window().btnRefresh, Qt::LeftButton);
    }
    GridPictureSeen picture() {
        const ui::GridModel& g = window().grid();
        const calendar::CellMap& map = window().TableCells;
        GridPictureSeen seen;
        for (int r = 0; r < g.rows(); ++r) {
            for (int c = 0; c < g.cols(); ++c) {
                seen.texts << g.textMatrix(r, c);
                seen.ids << (r < map.rowCount() && c < map.colCount() ? map.value(r, c, 0) : 0);
            }
        }
        return seen;
    }
    // What the status line says: its message and every label it shows.
    QStringList statusLine() {
        QStringList parts{window().StatusBar1->currentMessage()};
        for (const QLabel* label : window().StatusBar1->findChildren<QLabel*>())
            if (label->isVisible())
                parts << label->text();
        parts.removeAll(QString());
        return parts;
    }
    // A click on a cell of the grid, scrolled into view.
    void clickCell(int row, int col) {
        ui::GridModel& g = window().grid();
        g.ensureVisible(row, col);
        QTest::mouseClick(window().MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(g.colPosPx(col) + g.colWidthPx(col) / 2,
                                 g.rowPosPx(row) + g.rowHeightPx(row) / 2));
    }
    // The cell of a day in the year plans (the day in value 2 of the cell map).
    QPoint cellOfDay(vb::OleDate day) {
        const ui::GridModel& g = window().grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                if (window().TableCells.value(r, c, 2) == static_cast<qint32>(day))
                    return QPoint(c, r);
        ADD_FAILURE() << "no cell shows day " << day;
        return QPoint(g.fixedCols(), g.fixedRows());
    }
    // The row of the day plan whose time is `hhmm`.
    int rowAt(const QString& hhmm) {
        const ui::GridModel& g = window().grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == hhmm)
                return r;
        return -1;
    }
    static QString noteOf(vb::OleDate day) { return calendar::LoadDayNote(core::gDB, day).text; }
    // A click on the note's label (or its heading) while the shown day's note is not read: no
    // editor opens, and the status line says why. Where one opens all the same, `typed` is
    // typed into it and saved with Escape.
    void typeUnderAnUnreadNote(QLabel* clicked, const QString& typed) {
        window().StatusBar1->clearMessage();
        QTest::mouseClick(clicked, Qt::LeftButton);
        EXPECT_FALSE(window().tbTagesnotiz->isVisible()) << clicked->objectName().toStdString();
        EXPECT_TRUE(statusLine().contains(QStringLiteral(
            "The note of this day could not be read from the file, so it can't be edited now. "
            "Refresh the view to read it again.")))
            << statusLine().join(QLatin1Char('|')).toStdString();
        if (window().tbTagesnotiz->isVisible()) {
            QTest::keyClicks(window().tbTagesnotiz, typed);
            QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
        }
    }
    static QString keptNotice(const QDateTime& lastRead) {
        return QStringLiteral(
                   "The file could not be read. The view shows the state of the last "
                   "refresh, %1.")
            .arg(lastRead.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    }

    QDateTime now_{QDate(2026, 3, 11), QTime(10, 0)};
    std::unique_ptr<SimulatedShare> share_;
    QTemporaryDir sync_;
    timeslot::TimeSlotViewSet timeSlots_;
    overview::OverviewViewSet overviews_;
};

struct RefreshedView {
    const char* name;
    int mode;
    void (*show)(calendar::FrmTerminliste& w);
};
void PrintTo(const RefreshedView& view, std::ostream* out) {
    *out << view.name;
}

const RefreshedView kRefreshedViews[] = {
    {"day plan", 0, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(0); }},
    {"one-week plan", 9, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(1); }},
    {"week of one resource", 8, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(2); }},
    {"rough list", 7, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(3); }},
    {"rough overview", 10, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(4); }},
    {"year plan by weeks", 15, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(5); }},
    {"year plan by months", 16, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(6); }},
    {"appointment sequence", 17, [](calendar::FrmTerminliste& w) { w.Show_PageArrayPage(7); }},
    {"week of one person", 11,
     [](calendar::FrmTerminliste& w) {
         core::gSelectedPatId = kTheirPerson;
         w.Show_Terminplan(QString(), 11, kTheirPerson);
     }},
    {"a person's appointments", 1,
     [](calendar::FrmTerminliste& w) { w.ShowPatientenTermine(kTheirPerson); }},
    {"appointments of a condition", 4,
     [](calendar::FrmTerminliste& w) {
         w.ShowSQL(core::SqlCondition{QStringLiteral("Termine.Patient_Id = 11"), {}}, 1,
                   QStringLiteral("Klein"));
     }},
};

class EachViewRefreshedOnADroppedShare : public RefreshOnADroppedShare,
                                         public ::testing::WithParamInterface<RefreshedView> {};

TEST_P(EachViewRefreshedOnADroppedShare, KeepsItsCellsAndSaysWhenItWasReadWhenARefreshReadFails) {
    const RefreshedView& view = GetParam();
    view.show(window());
    ASSERT_EQ(calendar::gTableMode, view.mode);
    std::unique_ptr<TestProcess> other = startOtherWorkstation();
    refresh();
    QDateTime lastRead = now_;
    int k = 1;
    for (;; ++k) {
        SCOPED_TRACE(testing::Message() << "read " << k);
        otherMovesTheirs(k);
        const GridPictureSeen before = picture();
        const int rule = share_->failCall(SimulatedShare::Call::Read, QStringLiteral("*vesk.mdb"),
                                          k, 1, SimulatedShare::Then::ShareDrops);
        {
            BoxesOverThePicture boxes([this] { return picture(); }, before);
            refresh();
        }
        const bool dropped = share_->callsFailed(rule) > 0;
        share_->clearCallRules();
        share_->fail(SimulatedShare::Fail::Off);
        if (!dropped) {
            // The refresh read all it reads before its k-th read: it shows the move.
            EXPECT_FALSE(picture() == before);
            break;
        }
        EXPECT_TRUE(picture() == before);
        EXPECT_TRUE(statusLine().contains(keptNotice(lastRead)))
            << statusLine().join(QLatin1Char('|')).toStdString();
        // The share is back: the next refresh shows the move and says nothing of the drop.
        refresh();
        lastRead = now_;
        EXPECT_FALSE(picture() == before);
        EXPECT_FALSE(
            statusLine().join(QLatin1Char('|')).contains(QStringLiteral("could not be read")));
    }
    EXPECT_GT(k, 1) << "no read of the refresh failed";
    otherEnds(*other);
}

// A refresh while the share is down tells it in one box, whichever view it fills.
TEST_P(EachViewRefreshedOnADroppedShare, TellsThatTheShareCannotBeReached) {
    GetParam().show(window());
    PromptScript prompts;
    prompts.expectMessage("can't be reached");
    share_->fail(SimulatedShare::Fail::Eio);
    refresh();
    share_->fail(SimulatedShare::Fail::Off);
}

INSTANTIATE_TEST_SUITE_P(Views, EachViewRefreshedOnADroppedShare,
                         ::testing::ValuesIn(kRefreshedViews),
                         [](const ::testing::TestParamInfo<RefreshedView>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                             return name.toStdString();
                         });

// A step to the next day while the share is down: the plan of the 11th is not shown as the
// 12th's. The grid shows the 12th with nothing read until a refresh reads it.
TEST_F(RefreshOnADroppedShare, AnotherDayThatCannotBeReadShowsNothingOfTheDayBefore) {
    window().Show_PageArrayPage(0);
    const auto shownIds = [this] {
        QList<qint32> ids = picture().ids;
        ids.removeAll(0);
        return ids;
    };
    ASSERT_TRUE(shownIds().contains(400));
    stepToTheNextDayWhileTheShareIsDown();
    ASSERT_EQ(window().tbFormDate->text(), QStringLiteral("12.03.2026"));
    // Only the header row's day and resource numbers: no appointment.
    for (const qint32 id : shownIds())
        EXPECT_NE(id, 400);
    EXPECT_FALSE(picture().texts.join(QLatin1Char('|')).contains(QStringLiteral("Muster")));
    EXPECT_TRUE(statusLine().contains(
        QStringLiteral("The file could not be read. The view shows nothing read from it.")))
        << statusLine().join(QLatin1Char('|')).toStdString();
    refresh();
    EXPECT_FALSE(statusLine().join(QLatin1Char('|')).contains(QStringLiteral("could not be read")));
}

// A step to another day whose read fails after the grid was cleared for it: the note of the
// day before goes with the rest of that day. Until a refresh reads the day's note, a click on
// the label or its heading opens no editor (a note typed there would be stored nowhere) and
// the status line says why; the note of the day before is not changed. Once read, the note
// opens with the cursor after its text. The day plan and the sequence of one day, which reads
// as the overview views do. In the year plan, a click on a heading, which names no day, lets
// no note be typed either.
TEST_F(RefreshOnADroppedShare, NoNoteCanBeTypedUntilTheShownDaysNoteIsRead) {
    const QString earlier = QStringLiteral("Call the lab");
    const vb::OleDate nextDay = shownDay() + 1;
    for (const int page : {0, 8}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        ASSERT_TRUE(calendar::SaveDayNote(core::gDB, shownDay(), earlier, shownDay()).saved());
        ASSERT_TRUE(calendar::SaveDayNote(core::gDB, nextDay, "Closed at 3", shownDay()).saved());
        core::gCurrentDate = shownDay();
        window().tbFormDate->setText(QStringLiteral("11.03.2026"));
        window().Show_PageArrayPage(page);
        ASSERT_EQ(window().lblTagesnotiz->text(), earlier);
        stepToTheNextDayWhileTheShareIsDown();
        ASSERT_EQ(window().tbFormDate->text(), QStringLiteral("12.03.2026"));
        EXPECT_EQ(window().lblTagesnotiz->text(), QString());
        for (QLabel* label : {window().lblTagesnotiz, window().lbTagesnotizCaption})
            typeUnderAnUnreadNote(label, QStringLiteral(" moved"));
        EXPECT_EQ(noteOf(shownDay()), earlier);
        EXPECT_EQ(noteOf(nextDay), QStringLiteral("Closed at 3"));

        refresh();
        ASSERT_EQ(window().lblTagesnotiz->text(), QStringLiteral("Closed at 3"));
        QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
        ASSERT_TRUE(window().tbTagesnotiz->isVisible());
        QTest::keyClicks(window().tbTagesnotiz, QStringLiteral(" until 5"));
        QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
        EXPECT_EQ(noteOf(nextDay), QStringLiteral("Closed at 3 until 5"));
    }

    window().Show_PageArrayPage(5);
    clickCell(0, window().grid().fixedCols());
    EXPECT_EQ(window().lblTagesnotiz->text(), QString());
    QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
    EXPECT_FALSE(window().tbTagesnotiz->isVisible());
    EXPECT_TRUE(statusLine().contains(QStringLiteral("Select a day to edit its note.")))
        << statusLine().join(QLatin1Char('|')).toStdString();
}

// The note of a day that can't be read, because the share drops as a day of a year plan is
// clicked or as the day plan is refreshed: the label shows no note (not the one of the day
// shown before, "Dr. Berg away" of the 11th), a click on it opens no editor and says why, and
// no day's note is changed: neither the 11th's nor the 13th's.
TEST_F(RefreshOnADroppedShare, ANoteThatCannotBeReadLeavesNoNoteShownAndNoneToSaveTo) {
    const QString away = QStringLiteral("Dr. Berg away");
    const vb::OleDate clickedDay = shownDay() + 2;
    ASSERT_TRUE(calendar::SaveDayNote(core::gDB, shownDay(), away, shownDay()).saved());
    struct Read {
        const char* name;
        int page;
        bool click;  // a click on the 13th in the plan; otherwise a refresh of the day plan
    };
    for (const Read& read : {Read{"year plan by weeks", 5, true},
                             Read{"year plan by months", 6, true}, Read{"day plan", 0, false}}) {
        SCOPED_TRACE(read.name);
        window().Show_PageArrayPage(read.page);
        if (read.click) {
            const QPoint shown = cellOfDay(shownDay());
            clickCell(shown.y(), shown.x());
        }
        ASSERT_EQ(window().lblTagesnotiz->text(), away);
        {
            PromptScript prompts;
            prompts.expectMessage("Error in GetTagesnotiz");
            if (read.click) {
                // The move into the cell and the press each select it and read its note.
                prompts.expectMessage("Error in GetTagesnotiz");
                const QPoint clicked = cellOfDay(clickedDay);
                share_->fail(SimulatedShare::Fail::Eio);
                clickCell(clicked.y(), clicked.x());
            } else {
                share_->failCall(SimulatedShare::Call::Read, QStringLiteral("*vesk.mdb"), 1, 1,
                                 SimulatedShare::Then::ShareDrops);
                refresh();
                share_->clearCallRules();
            }
            share_->fail(SimulatedShare::Fail::Off);
        }
        EXPECT_EQ(window().lblTagesnotiz->text(), QString());
        typeUnderAnUnreadNote(window().lblTagesnotiz, QStringLiteral("Holiday"));
        EXPECT_EQ(noteOf(shownDay()), away);
        EXPECT_EQ(calendar::LoadDayNote(core::gDB, clickedDay).terminId, -1);
    }
}

// A note typed while the share is down: its save fails, in one box that says so, and the label
// never shows the typed text as the day's note: it marks it as not saved, in the user's
// language, also after a refresh that reads the stored note once the share is back, until a
// save succeeds. The editor takes the typed text up again, and leaving it stores it.
TEST_F(RefreshOnADroppedShare, ANoteWhoseSaveFailedIsMarkedNotSavedUntilASaveSucceeds) {
    const QString stored = QStringLiteral("Dr. Berg away");
    const QString typed = stored + QStringLiteral(" until 12");
    for (const char* language : {"EN", "DE", "SP"}) {
        SCOPED_TRACE(language);
        core::setTextLanguage(QLatin1String(language));
        core::InitDatabaseTexts();
        ASSERT_TRUE(calendar::SaveDayNote(core::gDB, shownDay(), stored, shownDay()).saved());
        window().Show_PageArrayPage(0);
        ASSERT_EQ(window().lblTagesnotiz->text(), stored);
        QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
        ASSERT_TRUE(window().tbTagesnotiz->isVisible());
        QTest::keyClicks(window().tbTagesnotiz, QStringLiteral(" until 12"));
        {
            PromptScript prompts;
            prompts.expectMessage(core::LoadText(4340).section(QLatin1Char('\''), 0, 0));
            share_->fail(SimulatedShare::Fail::Eio);
            QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
            share_->fail(SimulatedShare::Fail::Off);
            EXPECT_EQ(prompts.pending(), 0u);
        }
        const QString notSaved = core::LoadText(4389, {QStringLiteral("%s"), typed});
        EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);
        EXPECT_EQ(noteOf(shownDay()), stored);
        refresh();
        EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);

        QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
        ASSERT_TRUE(window().tbTagesnotiz->isVisible());
        EXPECT_EQ(window().tbTagesnotiz->toPlainText(), typed);
        QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
        EXPECT_EQ(noteOf(shownDay()), typed);
        EXPECT_EQ(window().lblTagesnotiz->text(), typed);
        refresh();
        EXPECT_EQ(window().lblTagesnotiz->text(), typed);
        if (HasFailure())
            return;
    }
}

// After a failed step to another day the grid shows nothing read. A person handed to an
// empty cell of it (as the person window hands one back) while the share is down fails to
// be booked, and the refill of that column fails too: the status line still says that the
// view shows nothing read, not that it shows the state of the last refresh of the day before.
TEST_F(RefreshOnADroppedShare, AFailedRefillAfterAFailedStepToAnotherDaySaysNothingWasRead) {
    window().Show_PageArrayPage(0);
    stepToTheNextDayWhileTheShareIsDown();
    const QString nothingRead =
        QStringLiteral("The file could not be read. The view shows nothing read from it.");
    ASSERT_TRUE(statusLine().contains(nothingRead));
    ui::GridModel& g = window().grid();
    const int col = refdata::gResources[1].GridCol;
    const int row = g.fixedRows() + 4;
    QTest::mouseClick(
        window().MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(g.colPosPx(col) + g.colWidthPx(col) / 2, g.rowPosPx(row) + g.rowHeightPx(row) / 2));
    ASSERT_EQ(window().SelCol, col);
    {
        PromptScript prompts;
        prompts.expectMessage("can't be reached").expectMessage("can't be reached");
        share_->fail(SimulatedShare::Fail::Eio);
        static_cast<core::AddressReceiver&>(window()).AddMainAdress(10, false);
        share_->fail(SimulatedShare::Fail::Off);
    }
    EXPECT_TRUE(statusLine().contains(nothingRead))
        << statusLine().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(statusLine().join(QLatin1Char('|')).contains(QStringLiteral("last refresh")));
}

// A refresh of the day plan whose read of the day note fails reads nothing more of the file
// once it has told the failure: on a share that has dropped, every further read would wait
// out its own retries. The grid keeps what it showed.
TEST_F(RefreshOnADroppedShare, ARefreshWhoseDayNoteCannotBeReadReadsNothingMore) {
    window().Show_PageArrayPage(0);
    const GridPictureSeen before = picture();
    const int failing =
        share_->failCall(SimulatedShare::Call::Read, QStringLiteral("*vesk.mdb"), 1, 1);
    const int reads = share_->failCall(SimulatedShare::Call::Read, QStringLiteral("*vesk.mdb"), 0);
    quint64 readsWhenTold = 0;
    {
        PromptScript prompts;
        prompts.expectMessage("Error in GetTagesnotiz").whenShown([&] {
            readsWhenTold = share_->callsSeen(reads);
        });
        refresh();
    }
    EXPECT_EQ(share_->callsFailed(failing), 1U);
    EXPECT_GT(readsWhenTold, 0U);
    EXPECT_EQ(share_->callsSeen(reads), readsWhenTold) << "reads after the day note's failed";
    EXPECT_TRUE(picture() == before);
    share_->clearCallRules();
}

// The other workstation's write holds the file (its write to the database waits on the share)
// while the day plan's refresh reads the day's note, longer than this workstation waits for
// it: the note can't be read, and its box says so. The share lets the write go on while the
// box is shown, and the plan's reads after it show the other's move; the label shows no note
// until a refresh reads it.
TEST_F(RefreshOnADroppedShare, APlanReadIsShownWhenOnlyItsDayNoteCouldNotBeRead) {
    const ui::ScopeExit waitAgainAsLong(
        [busyTimeout = db::Database::busyTimeout()] { db::Database::setBusyTimeout(busyTimeout); });
    db::Database::setBusyTimeout(200);
    ASSERT_TRUE(core::gDB_Open(share_->path(QStringLiteral("vesk.mdb")), true));
    ASSERT_TRUE(calendar::SaveDayNote(core::gDB, shownDay(), "Call the lab", shownDay()).saved());
    window().Show_PageArrayPage(0);
    ASSERT_EQ(window().lblTagesnotiz->text(), QStringLiteral("Call the lab"));
    const int col = refdata::gResources[1].GridCol;
    ASSERT_EQ(window().TableCells.value(rowAt(QStringLiteral("14:00")), col, 0), kTheirs);

    std::unique_ptr<TestProcess> other = startOtherWorkstation();
    const int write = share_->holdCall(SimulatedShare::Call::Write, QStringLiteral("vesk.mdb"), 1);
    touch(sync_.path() + QStringLiteral("/move-1"));
    QElapsedTimer waited;
    waited.start();
    while (!share_->callHeld(write) && waited.elapsed() < 60000)
        QThread::msleep(1);
    ASSERT_TRUE(share_->callHeld(write)) << "the other workstation did not write";
    {
        PromptScript prompts;
        prompts.expectMessage("Error in GetTagesnotiz").whenShown([&] {
            share_->releaseCall(write);
            waitFor(sync_.path() + QStringLiteral("/moved-1"));
        });
        refresh();
    }
    EXPECT_EQ(window().TableCells.value(rowAt(QStringLiteral("11:30")), col, 0), kTheirs);
    EXPECT_EQ(window().lblTagesnotiz->text(), QString());
    EXPECT_FALSE(statusLine().join(QLatin1Char('|')).contains(QStringLiteral("could not be read")));
    typeUnderAnUnreadNote(window().lblTagesnotiz, QStringLiteral("Closed"));

    refresh();
    EXPECT_EQ(window().lblTagesnotiz->text(), QStringLiteral("Call the lab"));
    otherEnds(*other);
}

// The other workstation moved its appointment to 11:30 on resource 1; the refresh after it
// failed, so 11:30 looks free. Dragging Muster's appointment there is refused, and nothing
// is written.
TEST_F(RefreshOnADroppedShare, ADropIntoACellThatLookedFreeAfterAFailedRefreshIsRefused) {
    window().Show_PageArrayPage(0);
    ui::GridModel& g = window().grid();
    const int col = refdata::gResources[1].GridCol;
    const int from = rowAt(QStringLiteral("09:00"));
    const int to = rowAt(QStringLiteral("11:30"));
    ASSERT_EQ(window().TableCells.value(from, col, 0), 400);
    std::unique_ptr<TestProcess> other = startOtherWorkstation();
    otherMovesTheirs(1);
    {
        PromptScript prompts;
        prompts.expectMessage("can't be reached");
        share_->failCall(SimulatedShare::Call::Read, QStringLiteral("*vesk.mdb"), 1, 1,
                         SimulatedShare::Then::ShareDrops);
        refresh();
        share_->clearCallRules();
        share_->fail(SimulatedShare::Fail::Off);
    }
    ASSERT_LT(window().TableCells.value(to, col, 0), 1);
    {
        PromptScript prompts;
        prompts.expectMessage("would cover another appointment");
        QWidget* viewport = window().MSFlexGrid1->viewport();
        const auto pixel = [&g](int row, int column) {
            return QPoint(g.colPosPx(column) + g.colWidthPx(column) / 2,
                          g.rowPosPx(row) + g.rowHeightPx(row) / 2);
        };
        QTest::mousePress(viewport, Qt::LeftButton, Qt::AltModifier, pixel(from, col));
        QMouseEvent move(QEvent::MouseMove, pixel(to, col), viewport->mapToGlobal(pixel(to, col)),
                         Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::AltModifier, pixel(to, col));
    }
    const db::Recordset mine = core::gDB.openRecordset(
        "SELECT Datum_Beginn FROM Termine WHERE Kennummer = 400", db::RecordsetType::Snapshot);
    EXPECT_NEAR(mine.value("Datum_Beginn").toDouble(), shownDay() + 9 / 24.0, 1e-6);
    otherEnds(*other);
}

// A drag whose drop meets the share dropped: the box says that the file can't be reached, and is
// titled as the drop (moving or copying the appointments), not as a collision, in the user's
// language; nothing is written.
TEST_F(RefreshOnADroppedShare, ADropThatMeetsTheShareDroppedIsTitledAsTheDrop) {
    window().Show_PageArrayPage(0);
    ui::GridModel& g = window().grid();
    const int col = refdata::gResources[1].GridCol;
    const int from = rowAt(QStringLiteral("09:00"));
    const int to = rowAt(QStringLiteral("16:00"));
    ASSERT_EQ(window().TableCells.value(from, col, 0), 400);
    ASSERT_LT(window().TableCells.value(to, col, 0), 1);
    const auto pixel = [&g](int row, int column) {
        return QPoint(g.colPosPx(column) + g.colWidthPx(column) / 2,
                      g.rowPosPx(row) + g.rowHeightPx(row) / 2);
    };
    const qint32 rowsBefore = core::CountRecords(QStringLiteral("Termine"));
    for (const char* language : {"EN", "DE", "SP"}) {
        for (const Qt::KeyboardModifier how : {Qt::AltModifier, Qt::ControlModifier}) {
            SCOPED_TRACE(testing::Message()
                         << language << (how == Qt::AltModifier ? " move" : " copy"));
            core::setTextLanguage(QLatin1String(language));
            core::InitDatabaseTexts();
            PromptScript prompts;
            prompts.expectMessage(core::LoadText(4340).section(QLatin1Char('\''), 0, 0))
                .whenShown([this] { share_->fail(SimulatedShare::Fail::Off); });
            QWidget* viewport = window().MSFlexGrid1->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, how, pixel(from, col));
            QMouseEvent move(QEvent::MouseMove, pixel(to, col),
                             viewport->mapToGlobal(pixel(to, col)), Qt::NoButton, Qt::LeftButton,
                             how);
            QApplication::sendEvent(viewport, &move);
            share_->fail(SimulatedShare::Fail::Eio);
            QTest::mouseRelease(viewport, Qt::LeftButton, how, pixel(to, col));
            share_->fail(SimulatedShare::Fail::Off);
            ASSERT_EQ(prompts.shown().size(), 1u) << prompts.messages().join('|').toStdString();
            EXPECT_EQ(prompts.shown()[0].title,
                      core::LoadText(how == Qt::AltModifier ? 4385 : 4386));
            EXPECT_EQ(core::CountRecords(QStringLiteral("Termine")), rowsBefore);
            const db::Recordset mine =
                core::gDB.openRecordset("SELECT Datum_Beginn FROM Termine WHERE Kennummer = 400",
                                        db::RecordsetType::Snapshot);
            EXPECT_NEAR(mine.value("Datum_Beginn").toDouble(), shownDay() + 9 / 24.0, 1e-6);
            if (HasFailure())
                return;
        }
    }
}

// The status line's texts where a click on the note of a day that was not read says why no
// editor opens, beside the notice of a view that read nothing, in each language and at the
// widths the calendar is used at: each text shown whole, broken onto more lines where one line
// does not hold it, and the grid still wholly above the status line.
using LanguageAndWidth = std::tuple<const char*, int>;

class StatusTextsOfAnUnreadNote : public RefreshOnADroppedShare,
                                  public ::testing::WithParamInterface<LanguageAndWidth> {
  protected:
    void installModel() override {
        RefreshOnADroppedShare::installModel();
        core::setTextLanguage(QString::fromLatin1(std::get<0>(GetParam())));
        core::InitGlobalTexts();
    }

    // What a label of the status line needs to show its text whole, measured on a label of
    // its own with the same text, font, wrapping and margins: a wrapped text its lines at the
    // label's width, any other its one line.
    static QSize needs(const QLabel* label) {
        QLabel measure(label->text());
        measure.setFont(label->font());
        measure.setWordWrap(label->wordWrap());
        measure.setMargin(label->margin());
        measure.setIndent(label->indent());
        measure.setContentsMargins(label->contentsMargins());
        if (label->wordWrap())
            return {label->width(), measure.heightForWidth(label->width())};
        return measure.sizeHint();
    }
    static QList<const QLabel*> shownLabels(const QStatusBar* bar) {
        QList<const QLabel*> labels;
        for (const QLabel* label : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->isVisible() && !label->text().isEmpty())
                labels << label;
        }
        return labels;
    }

    // The texts of the status line that it shows cut: its message where it paints the message
    // itself (on one line, left of its first widget), and each label in it that is lower or
    // narrower than its text needs or that reaches out of the status line.
    static QStringList cutStatusTexts(const QStatusBar* bar) {
        QStringList cut;
        bool messageInLabel = false;
        for (const QLabel* label : shownLabels(bar)) {
            messageInLabel = messageInLabel || label->text() == bar->currentMessage();
            const QSize needed = needs(label);
            if (label->width() < needed.width() || label->height() < needed.height() ||
                !bar->rect().contains(label->geometry()))
                cut << QStringLiteral("%1 (%2x%3, needs %4x%5)")
                           .arg(label->text())
                           .arg(label->width())
                           .arg(label->height())
                           .arg(needed.width())
                           .arg(needed.height());
        }
        int firstWidget = bar->width();
        for (const QWidget* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                firstWidget = std::min(firstWidget, child->x());
        }
        // The status line paints its own message from 6 pixels in to 2 before its first widget.
        const QString message = bar->currentMessage();
        const int room = firstWidget - 2 - 6;
        const int advance = bar->fontMetrics().horizontalAdvance(message);
        if (!message.isEmpty() && !messageInLabel && advance > room)
            cut << QStringLiteral("%1 (message in %2 px, needs %3)")
                       .arg(message)
                       .arg(room)
                       .arg(advance);
        return cut;
    }
    // The height of the status line's tallest text.
    static int tallestText(const QStatusBar* bar) {
        int tallest = bar->fontMetrics().height();
        for (const QLabel* label : shownLabels(bar))
            tallest = std::max(tallest, needs(label).height());
        return tallest;
    }
};

TEST_P(StatusTextsOfAnUnreadNote, AreShownWhole) {
    calendar::FrmTerminliste& w = window();
    w.showNormal();
    QApplication::processEvents();
    w.resize(std::get<1>(GetParam()), 580);
    QApplication::processEvents();
    ASSERT_EQ(w.width(), std::get<1>(GetParam()));
    w.Show_PageArrayPage(0);
    {
        PromptScript prompts;
        prompts.expectMessage("vesk.mdb");
        share_->fail(SimulatedShare::Fail::Eio);
        QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
        EXPECT_TRUE(w.Timer1->fire());
        share_->fail(SimulatedShare::Fail::Off);
    }
    w.StatusBar1->clearMessage();
    QTest::mouseClick(w.lblTagesnotiz, Qt::LeftButton);
    ASSERT_FALSE(w.tbTagesnotiz->isVisible());
    const QStringList shown = statusLine();
    for (const int text : {4101, 4320})
        ASSERT_TRUE(shown.contains(core::LoadText(text)))
            << text << ": " << shown.join('|').toStdString();
    // The status line takes its height for its texts in the event loop: no more than its
    // tallest text needs, with its margins.
    const QStatusBar* bar = w.StatusBar1;
    const bool whole = QTest::qWaitFor(
        [bar] { return cutStatusTexts(bar).isEmpty() && bar->height() <= tallestText(bar) + 8; },
        2000);
    EXPECT_TRUE(whole) << cutStatusTexts(bar).join('\n').toStdString() << "\nstatus line "
                       << bar->height() << " px high, its tallest text " << tallestText(bar);
    EXPECT_LE(w.MSFlexGrid1->geometry().bottom(), w.centralWidget()->rect().bottom())
        << "the grid reaches under the status line";
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusTextsOfAnUnreadNote,
                         ::testing::Combine(::testing::Values("EN", "DE", "SP"),
                                            ::testing::Values(1024, 640)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
