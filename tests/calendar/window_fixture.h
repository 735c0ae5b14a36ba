/*
 * Builds the shared fixture for the calendar window tests. RecordingViews is handed to
 * calendar::setTimeSlotViews in SetUp, so each layout and fill the window asks for is logged in
 * `calls`, counted in `fills` and leaves a grid and cell map the window can read back. SetUp
 * resets the program state that resetAll covers, fixes locale, text language and clock, writes
 * this workstation's Stations row, opens the database and installs the reference model. TearDown
 * unloads the forms, releases the window and detaches the views before resetting again. tabTexts
 * is declared here and defined in window_setup_test.cpp.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include "calendar/calendar_services.h"
#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "calendar/time_slot_views.h"
#include "core/admin_lock.h"
#include "core/db_connection.h"
#include "core/program_end.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "support/refdata_fixture.h"

// Time-slot views that lay the grid out and fill it the way the real ones do as far as
// the calendar window can see: each layout sets the view mode, sizes the grid, selects
// the page tab and clears gIgnoreEvents; each fill writes the cell map (appointment and
// person ids from `persons`), paints every cell anew and titles the window.
class RecordingViews : public calendar::TimeSlotViews {
  public:
    // One entry per Init… or Fill… call, naming the method and its arguments, such as
    // "InitResourceWeekTable D1;"; tests read its first and last entries.
    QStringList calls;
    // Counts fills only, not layouts, so the tests can see whether a timer tick refreshed the view
    // by comparing it before and after.
    int fills = 0;
    // Person ids of the data cells, by row then column, written by each fill.
    QList<QList<qint32>> persons;

    // Shared by every Init… override. `rows` and `cols` include the one fixed row and column, so 6
    // rows give five time rows. The tab is selected by the page id written as text, and
    // gIgnoreEvents is cleared only after the grid and tab are set.
    void layout(calendar::FrmTerminliste& w, int mode, int rows, int cols) {
        calendar::gTableMode = mode;
        ui::GridModel& g = w.grid();
        g.setRows(rows);
        g.setCols(cols);
        g.setFixedRows(1);
        g.setFixedCols(1);
        w.LayoutFixedRows = 1;
        w.LayoutFixedCols = 1;
        for (int r = 1; r < rows; ++r) {
            // Row labels start one hour after 7: with 6 rows, rows 1 to 5 read 8:00 to 12:00.
            g.setTextMatrix(r, 0, QStringLiteral("%1:00").arg(7 + r));
        }
        w.HasTimeRows = true;
        w.SelectPageTab(QString::number(w.CurrentPageId));
        core::gIgnoreEvents = false;
    }
    // Sizes the cell map to the current grid, blanks the table body, marks each nonzero entry of
    // `persons` as an appointment, and then titles the window from the current page's name.
    void fill(calendar::FrmTerminliste& w, const QString& what) {
        ++fills;
        calls << what;
        ui::GridModel& g = w.grid();
        w.TableCells.recreate(g.rows(), g.cols());
        g.setBackColor(0xFFFFFF);
        g.setGridColor(0xC0C0C0);
        w.ClearTableBody();
        // Both bounds keep the writes inside the grid, so entries of `persons` beyond its rows or
        // columns are dropped; a 0 entry leaves its cell without an appointment.
        for (int r = 0; r < persons.size() && r + 1 < g.rows(); ++r) {
            for (int c = 0; c < persons[r].size() && c + 1 < g.cols(); ++c) {
                if (persons[r][c] != 0) {
                    // Data cell (r+1, c+1) gets appointment id 100 + 10r + c and the person id.
                    // For example, persons = {{0, 7}} puts appointment 101 with person 7 at row 1,
                    // column 2, and leaves column 1 empty.
                    w.TableCells.at(r + 1, c + 1, 0) = 100 + r * 10 + c;
                    w.TableCells.at(r + 1, c + 1, 1) = persons[r][c];
                }
            }
        }
        // The print title and the window caption both come from the page shown, with the view
        // options added.
        w.PrintTitle = w.AddViewOptionsCaption(refdata::gPages.value(w.CurrentPageId).Name);
        w.SetFormCaption(w.PrintTitle);
    }

    // Mode 0 on a 6 by 4 grid with three data columns; it also switches the collision,
    // availability and basic-only display off.
    void InitDayTable(calendar::FrmTerminliste& w, qint16 ResIndex) override {
        calls << QStringLiteral("InitDayTable %1").arg(ResIndex);
        layout(w, 0, 6, 4);
        w.ShowCollisions = false;
        w.ShowAvailable = false;
        w.ShowBasicOnly = false;
    }
    // Same day mode, but with a single data column.
    void InitDayTableSelected(calendar::FrmTerminliste& w, qint16 ResIndex) override {
        calls << QStringLiteral("InitDayTableSelected %1").arg(ResIndex);
        layout(w, 0, 6, 2);
    }
    // Mode 9, the PageType the one-week page carries, with seven data columns.
    void InitWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) override {
        calls << QStringLiteral("InitWeekTable %1").arg(ResIndex);
        layout(w, 9, 6, 8);
    }
    // Mode 8, matching the resource-week page; the resource list is logged as passed, for example
    // "D1;".
    void InitResourceWeekTable(calendar::FrmTerminliste& w, const QString& Resources) override {
        calls << QStringLiteral("InitResourceWeekTable %1").arg(Resources);
        layout(w, 8, 6, 8);
    }
    // Mode 11 for a person's week, laid out like the other weeks.
    void InitPatWeekTable(calendar::FrmTerminliste& w) override {
        calls << QStringLiteral("InitPatWeekTable");
        layout(w, 11, 6, 8);
    }
    void Fill_DayTable(calendar::FrmTerminliste& w, qint32 Kennummer, qint16 ResId) override {
        fill(w, QStringLiteral("Fill_DayTable %1 %2").arg(Kennummer).arg(ResId));
    }
    void Fill_WeekTable(calendar::FrmTerminliste& w, qint16 ResId) override {
        fill(w, QStringLiteral("Fill_WeekTable %1").arg(ResId));
    }
    void Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) override {
        fill(w, QStringLiteral("Fill_ResourceWeekTable %1").arg(ResIndex));
    }
    void Fill_PatWeekTable(calendar::FrmTerminliste& w, qint32 Patient_Id) override {
        fill(w, QStringLiteral("Fill_PatWeekTable %1").arg(Patient_Id));
    }
    // The remaining hooks do nothing, and FitTableToForm reports 0.
    void Fill_TimeRows(calendar::FrmTerminliste&) override {}
    void Fill_ListResources(calendar::FrmTerminliste&) override {}
    void ShowInconsistentResWarning(calendar::FrmTerminliste&) override {}
    qint16 FitTableToForm(calendar::FrmTerminliste&) override { return 0; }
};

// The calendar window over a database with three pages, three resources and this
// workstation's row, with the interface in English, German regional settings, and the
// clock on Wednesday 11 March 2026, 10:00. The program's end is recorded, not carried out.
class CalendarWindowTest : public ::testing::Test {
  protected:
    // Resets first, so nothing left from an earlier test leaks in. The German locale is set before
    // any window exists, which is why the date field reads in German form.
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        resetAll();
        // The language is chosen before the global texts are built from it.
        core::setTextLanguage(QStringLiteral("EN"));
        core::InitGlobalTexts();
        // Every call to the program clock returns the same fixed moment until TearDown resets it.
        vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
        // Ending the program only counts up `ended`, so tests can assert how often an action ends
        // it while the test process keeps running.
        core::setProcessEnd([this] { ++ended; });
        // Kennummer 1 is the station id set below. Its empty MainWindowPositions is what
        // storedPosition expects until a close writes a position.
        data.row(QStringLiteral("Stations"), {{QStringLiteral("Kennummer"), 1},
                                              {QStringLiteral("MachineName"), "WS1"},
                                              {QStringLiteral("MainWindowPositions"), ""}});
        // A failed open stops SetUp here, before anything else depends on the database.
        ASSERT_TRUE(core::gDB_Open(data.path(), true));
        core::gStationId = 1;
        installModel();
        // From here on, the window lays out and fills through `views`.
        calendar::setTimeSlotViews(&views);
    }

    // Unloads the forms before releasing the window, and detaches `views` before the fixture that
    // owns it is destroyed, so no global still points at it.
    void TearDown() override {
        ui::unloadAllForms();
        calendar::releaseFrmTerminliste();
        calendar::setTimeSlotViews(nullptr);
        resetAll();
        vb::resetClock();
        QLocale::setDefault(QLocale::c());
    }

    // Static and called at both ends of every test, so each test starts from, and leaves behind,
    // the reset state.
    static void resetAll() {
        core::ResetDbConnectionState();
        core::resetProgramState();
        core::resetProgramPreferences();
        core::resetStationOptions();
        core::resetProgramEnd();
        core::resetAdminLock();
        calendar::resetCalendarState();
        calendar::resetCalendarServices();
        ui::resetFormRegistry();
        refdata::resetReferenceData();
        core::setTextLanguage(QString());
        core::resetTexts();
    }

    // Pages 0 "Day" (day plan), 1 "Week" (one-week plan) and 2 "Rooms" (week of a
    // resource), with tab positions 2, 1, 3; resources 1 and 2 practitioners, 3 a device;
    // Saturday and Sunday closed.
    virtual void installModel() {
        // Type 0 for the two practitioners and type 3 for the ultrasound device.
        ReferenceModelBuilder builder;
        builder.resource(1, QStringLiteral("Dr. Adler"), 0)
            .resource(2, QStringLiteral("Dr. Berg"), 0)
            .resource(3, QStringLiteral("Ultrasound"), 3);
        refdata::PageRec day = dayPlanPage(QStringLiteral("Day"), QStringLiteral("D1;D2;"), 15);
        day.TabPos = 2;
        day.Visible = refdata::kTrue;
        refdata::PageRec week = dayPlanPage(QStringLiteral("Week"), QStringLiteral("D1;D2;"), 30);
        // PageType 9 and 8 are the table modes the window switches to for these pages; the day
        // page keeps the type that dayPlanPage gives it.
        week.PageType = 9;
        week.TabPos = 1;
        week.Visible = refdata::kTrue;
        refdata::PageRec rooms = dayPlanPage(QStringLiteral("Rooms"), QStringLiteral("D3;"), 20);
        rooms.PageType = 8;
        rooms.TabPos = 3;
        rooms.Visible = refdata::kTrue;
        builder.page(0, day).page(1, week).page(2, rooms);
        refdata::ReferenceModel& model = builder.model();
        // Eight entries, so weekday numbers index the list directly; only 2 to 6 are enabled,
        // leaving 1 and 7 closed.
        model.gWeekdays = QList<refdata::WeekdayRec>(8);
        for (int d = 2; d <= 6; ++d) {
            model.gWeekdays[d].Enabled = refdata::kTrue;
        }
        // The genitive feeds menu texts such as "show off appointments of this patient's".
        model.gTermPerson = QStringLiteral("patient");
        model.gTermPersons = QStringLiteral("patients");
        model.gTermPersonGenitive = QStringLiteral("patient's");
        builder.install();
    }

    // Every access goes through the calendar's accessor; after releaseFrmTerminliste, the next
    // call gives a freshly built window.
    calendar::FrmTerminliste& window() { return calendar::frmTerminliste(); }

    QStringList tabTexts();

    ReferenceDatabase data;
    RecordingViews views;
    // Number of program ends recorded by the handler installed in SetUp.
    int ended = 0;
};
