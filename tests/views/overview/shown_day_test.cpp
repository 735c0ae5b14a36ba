// What the calendar window shows of a day, with the real views over a simulated network share:
// a note typed for a day that could not be saved stays with that day, marked, through looks at
// other days, refreshes and a window set up anew, and ending the program asks about it; and a
// day is named (date box, title, note) only together with its appointments, also while the
// read of them waits on the share.
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <functional>
#include <memory>
#include <thread>

#include "booking/grid_write_service.h"
#include "calendar/calendar_state.h"
#include "calendar/day_note.h"
#include "calendar/grid_write_service.h"
#include "calendar/overview_views.h"
#include "calendar/time_slot_views.h"
#include "calendar/window_fixture.h"
#include "core/db_connection.h"
#include "core/program_end.h"
#include "core/texts.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "views/overview/overview_view_set.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

// Wednesday 11 March 2026 (today in the tests) and Thursday 12 March.
vb::OleDate wednesday() {
    return vb::toOleDate(QDate(2026, 3, 11));
}
vb::OleDate thursday() {
    return wednesday() + 1;
}

// The calendar window with its real views over a practice on a simulated share: on Wednesday
// Muster's appointment at 9:00 and the note "Team meeting at 13:00", on Thursday Klein's at
// 14:00 and the note "Dr. Adler away".
class ShownDay : public CalendarWindowTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        CalendarWindowTest::SetUp();
        refdata::gDayNoteStatusId = refdata::kDayNoteStatusId;
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        for (const auto& [id, name] : {std::pair{10, "Muster"}, std::pair{11, "Klein"}})
            data.row("Patienten", {{"Kennummer", id}, {"Nachname", name}});
        const struct {
            int id;
            int person;
            vb::OleDate begin;
        } appointments[] = {{400, 10, wednesday() + 9 / 24.0}, {401, 11, thursday() + 14 / 24.0}};
        for (const auto& a : appointments)
            data.row("Termine", {{"Kennummer", a.id},
                                 {"Datum_Beginn", vb::Variant::fromDate(a.begin)},
                                 {"Datum_Ende", vb::Variant::fromDate(a.begin + 0.5 / 24)},
                                 {"Resources", "D1;"},
                                 {"Patient_Id", a.person},
                                 {"Status_Id", 0},
                                 {"Datum_Bearbeitung", vb::Variant::fromDate(wednesday() - 30)}});
        ASSERT_TRUE(QFile::copy(data.path(), share_->backingPath(QStringLiteral("vesk.mdb"))));
        path_ = share_->path(QStringLiteral("vesk.mdb"));
        ASSERT_TRUE(core::gDB_Open(path_, true));
        ASSERT_TRUE(
            calendar::SaveDayNote(core::gDB, wednesday(), kWednesdayNote, wednesday()).saved());
        ASSERT_TRUE(
            calendar::SaveDayNote(core::gDB, thursday(), kThursdayNote, wednesday()).saved());
        calendar::setTimeSlotViews(&timeSlots_);
        calendar::setOverviewViews(&overviews_);
        calendar::setGridWriteService(&booking::bookingGridWrites());
        showTheWindow();
    }
    void TearDown() override {
        calendar::setGridWriteService(nullptr);
        calendar::setOverviewViews(nullptr);
        CalendarWindowTest::TearDown();
        share_.reset();
    }

    void showTheWindow() {
        window().resize(1200, 800);
        window().show();
        window().Show_PageArrayPage(0);
    }
    // A click on a step button, and the tick of the step timer that applies it.
    void step(int index) {
        QTest::mouseClick(window().btnDateCount[index], Qt::LeftButton);
        EXPECT_TRUE(window().Timer1->fire());
    }
    // The appointments of the day plan, by id.
    QList<qint32> appointmentsShown() {
        const ui::GridModel& g = window().grid();
        QList<qint32> ids;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            for (int c = g.fixedCols(); c < g.cols(); ++c)
                if (const qint32 id = window().TableCells.value(r, c, 0);
                    id > 0 && !ids.contains(id))
                    ids << id;
        return ids;
    }

    // The note the window shows; none where its view shows no note.
    static QString noteShown(const calendar::FrmTerminliste& w) {
        return w.lblTagesnotiz->isVisible() ? w.lblTagesnotiz->text() : QString();
    }

    // What the window names while the next read of the database waits on the share: looked at
    // from another thread while the window's thread is held in that read, which `action` begins;
    // then the read goes on.
    struct Named {
        bool held = false;
        QString date;
        QString title;
        QString note;
    };
    Named namedWhileTheReadWaits(const std::function<void()>& action) {
        const int rule =
            share_->holdCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 1);
        const calendar::FrmTerminliste* w = &window();
        Named named;
        std::thread watcher([&] {
            QElapsedTimer waited;
            waited.start();
            while (!share_->callHeld(rule) && waited.elapsed() < 30000)
                QThread::msleep(1);
            if (share_->callHeld(rule)) {
                named.held = true;
                named.date = w->tbFormDate->text();
                named.title = w->windowTitle();
                named.note = noteShown(*w);
            }
            share_->releaseCall(rule);
        });
        action();
        watcher.join();
        share_->clearCallRules();
        return named;
    }

    static constexpr const char* kWednesdayNote = "Team meeting at 13:00";
    static constexpr const char* kThursdayNote = "Dr. Adler away";
    std::unique_ptr<SimulatedShare> share_;
    QString path_;
    timeslot::TimeSlotViewSet timeSlots_;
    overview::OverviewViewSet overviews_;
};

// A note typed on Wednesday whose save meets a drop of the share: it stays with Wednesday,
// marked, through Thursday and back, a refresh, and the calendar window closed and set up anew
// (as a repair does); the close box asks, and No keeps the program and the note; ending by the
// menu asks again, and Yes ends the program and discards the note. A request of another
// workstation to end sees the note kept meanwhile.
TEST_F(ShownDay, AnUnsavedNoteStaysWithItsDayUntilItIsDiscarded) {
    ASSERT_EQ(window().lblTagesnotiz->text(), QString::fromLatin1(kWednesdayNote));
    QTest::mouseClick(window().lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(window().tbTagesnotiz->isVisible());
    QTest::keyClicks(window().tbTagesnotiz, QStringLiteral(" and 15:00"));
    const QString typed = QString::fromLatin1(kWednesdayNote) + QStringLiteral(" and 15:00");
    {
        PromptScript prompts;
        prompts.expectMessage("can't be reached");
        share_->fail(SimulatedShare::Fail::Eio);
        QTest::keyClick(window().tbTagesnotiz, Qt::Key_Escape);
        share_->fail(SimulatedShare::Fail::Off);
    }
    const QString notSaved = core::LoadText(4389, {QStringLiteral("%s"), typed});
    EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);
    EXPECT_TRUE(calendar::UnsavedDayNotesExist());

    step(1);
    EXPECT_EQ(window().lblTagesnotiz->text(), QString::fromLatin1(kThursdayNote));
    step(0);
    EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);
    QTest::mouseClick(window().btnRefresh, Qt::LeftButton);
    EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);

    // A repair closes the windows and the database; the start sets them up anew.
    core::CloseAllFormsAndDB();
    ASSERT_FALSE(calendar::frmTerminlisteLoaded());
    ASSERT_TRUE(core::gDB_Open(path_, true));
    showTheWindow();
    EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);
    EXPECT_EQ(calendar::LoadDayNote(core::gDB, wednesday()).text,
              QString::fromLatin1(kWednesdayNote));

    const QString question =
        core::LoadText(4460, {QStringLiteral("%s"), QStringLiteral("Mi 11.03.2026: ") + typed});
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(question), ui::vbNo);
        window().close();
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown().front().buttons, ui::vbYesNo);
    }
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(calendar::UnsavedDayNotesExist());
    EXPECT_EQ(window().lblTagesnotiz->text(), notSaved);
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(question), ui::vbYes);
        window().menuProgrammende->trigger();
    }
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(calendar::UnsavedDayNotesExist());
}

// The routes to another day: a step button, today's button, a date typed into the date box, a day
// shown from another window (the appointment window, the list of matching days, the settings'
// pattern week and the command line show it so), the day the appointment window's save jumps to,
// a double click on a day's heading in the week or on a week of the year plan, a free day of the
// list of matching days, and the window set up anew. While the read of the new day's
// appointments waits on the share, the date box (but for a typed date, shown as typed), the title
// and the note name the day shown before; once they are read, all of them name the new day with
// its appointments.
TEST_F(ShownDay, ADayIsNamedOnlyWithItsAppointments) {
    using Window = calendar::FrmTerminliste;
    const auto doubleClick = [](Window& w, int row, int col) {
        const ui::GridModel& g = w.grid();
        ASSERT_GT(g.colWidthPx(col), 0);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(g.colPosPx(col) + g.colWidthPx(col) / 2,
                                  g.rowPosPx(row) + g.rowHeightPx(row) / 2));
    };
    // The column of `day` in a view with a column for each day.
    const auto columnOf = [](Window& w, vb::OleDate day) {
        const ui::GridModel& g = w.grid();
        for (int c = g.fixedCols(); c < g.cols(); ++c)
            if (w.TableCells.value(0, c, 0) == static_cast<qint32>(day))
                return c;
        ADD_FAILURE() << "no column of the day";
        return 0;
    };
    // The row of the week that holds `day` in the year plan of weeks.
    const auto weekRowOf = [](Window& w, vb::OleDate day) {
        const ui::GridModel& g = w.grid();
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.rowData(r) <= day && day < g.rowData(r) + 7)
                return r;
        ADD_FAILURE() << "no row of the week";
        return 0;
    };
    // The calendar window closed and set up anew, as a repair does, before a view is shown.
    const auto setUpAnew = [this](Window&) {
        core::CloseAllFormsAndDB();
        ASSERT_TRUE(core::gDB_Open(path_, true));
        window().resize(1200, 800);
        window().show();
    };
    const struct {
        const char* route;
        std::function<void(Window&)> prepare;  // before the day shown is looked at
        std::function<void(Window&)> go;
        const char* boxWhileRead;   // nullptr: the date of the day shown before
        const char* noteWhileRead;  // nullptr: the note shown before
        const char* date;
        const char* note;
        QList<qint32> appointments;
    } routes[] = {
        {"the next day's button",
         nullptr,
         [](Window& w) {
             QTest::mouseClick(w.btnDateCount[1], Qt::LeftButton);
             EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("11.03.2026"));
             EXPECT_TRUE(w.Timer1->fire());
         },
         nullptr,
         nullptr,
         "12.03.2026",
         kThursdayNote,
         {401}},
        {"a date typed",
         nullptr,
         [](Window& w) {
             w.tbFormDate->selectAll();
             QTest::keyClicks(w.tbFormDate, QStringLiteral("13.03.2026"));
             EXPECT_EQ(w.tbFormDate->text(), QStringLiteral("13.03.2026"));
             QTest::keyClick(w.tbFormDate, Qt::Key_Return);
         },
         "13.03.2026",
         nullptr,
         "13.03.2026",
         "",
         {}},
        {"today's button",
         nullptr,
         [](Window& w) { w.btnheute->click(); },
         nullptr,
         nullptr,
         "11.03.2026",
         kWednesdayNote,
         {400}},
        {"a day shown from another window",
         nullptr,
         [](Window& w) { w.ShowDay(QStringLiteral("Do 12.03.2026")); },
         nullptr,
         nullptr,
         "12.03.2026",
         kThursdayNote,
         {401}},
        {"the appointment window's save",
         nullptr,
         [](Window& w) { w.Show_Terminplan(QStringLiteral("10.03.2026"), -1, -1); },
         nullptr,
         nullptr,
         "10.03.2026",
         "",
         {}},
        {"a day's heading in the week",
         [](Window& w) { w.Show_PageArrayPage(1); },
         [&](Window& w) { doubleClick(w, 0, columnOf(w, thursday())); },
         nullptr,
         nullptr,
         "12.03.2026",
         kThursdayNote,
         {401}},
        // The resource's week shows no note: its layout hides the note before the read.
        {"a week of the year plan",
         [](Window& w) { w.Show_Terminplan(QString(), 15, 0); },
         [&](Window& w) { doubleClick(w, weekRowOf(w, wednesday()), 0); },
         nullptr,
         "",
         "09.03.2026",
         "",
         {400, 401}},
        // The list of matching days marks the resources it searched.
        {"a free day of the matching days",
         [](Window&) { refdata::gResources[1].Marked = 1; },
         [](Window& w) { w.ShowDayAvailableSelected(wednesday(), 1); },
         nullptr,
         nullptr,
         "11.03.2026",
         kWednesdayNote,
         {400}},
        {"a person's week in the window set up anew",
         setUpAnew,
         [](Window& w) { w.Show_Terminplan(QString(), 11, 10); },
         nullptr,
         nullptr,
         "11.03.2026",
         "",
         {400}},
        {"the window set up anew",
         setUpAnew,
         [this](Window&) { window().Show_PageArrayPage(0); },
         nullptr,
         nullptr,
         "11.03.2026",
         kWednesdayNote,
         {400}},
    };
    EXPECT_EQ(appointmentsShown(), QList<qint32>{400});
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        if (r.prepare)
            r.prepare(window());
        Window& w = window();
        const QString dateBefore = w.tbFormDate->text();
        const QString titleBefore = w.windowTitle();
        const QString noteBefore = noteShown(w);
        const Named named = namedWhileTheReadWaits([&] { r.go(w); });
        ASSERT_TRUE(named.held);
        EXPECT_EQ(named.date, r.boxWhileRead ? QString::fromLatin1(r.boxWhileRead) : dateBefore);
        EXPECT_EQ(named.title, titleBefore);
        EXPECT_EQ(named.note, r.noteWhileRead ? QString::fromLatin1(r.noteWhileRead) : noteBefore);

        EXPECT_EQ(w.tbFormDate->text(), QString::fromLatin1(r.date));
        EXPECT_TRUE(w.windowTitle().contains(QString::fromLatin1(r.date)))
            << w.windowTitle().toStdString();
        EXPECT_EQ(noteShown(w), QString::fromLatin1(r.note));
        EXPECT_EQ(appointmentsShown(), r.appointments);
    }
}

}  // namespace
