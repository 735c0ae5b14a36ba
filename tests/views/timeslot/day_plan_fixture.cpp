/*
 * Builds the day plan test fixture. SetUp resets every global state module, sets the display
 * preferences, opens a fresh fixture database as the program's connection gDB and creates a
 * calendar window with one tab; TearDown releases the window, the connection state and the
 * database, then resets the globals. The row helpers insert persons and appointments. showDay
 * installs the reference model, lays out page 0 and fills it. The grid helpers find cells by time
 * label and resource id. The style getters move the grid's current row and column before reading,
 * so each call leaves that cursor on the cell it read.
 */
#include "day_plan_fixture.h"

#include <QDate>
#include <QLineEdit>
#include <QTabBar>
#include <QTime>

#include "calendar/calendar_state.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/day_plan_fill.h"
#include "views/timeslot/day_plan_layout.h"
#include "views/timeslot/person_cell_cache.h"

namespace {

// Adds the time of day parsed from "hh:mm" to the date as a day fraction; the date is used whole,
// so "08:30" on day() gives day() plus 8.5/24.
vb::OleDate timeOn(vb::OleDate date, const QString& hhmm) {
    return date + vb::toOleTime(QTime::fromString(hhmm, QStringLiteral("hh:mm")));
}

}  // namespace

// Built anew from a fixed calendar date on each call, so row times, day steps and the date box
// text are the same in every run.
vb::OleDate DayPlanFixture::day() {
    return vb::toOleDate(QDate(2027, 6, 2));
}

void DayPlanFixture::SetUp() {
    // The preference values below are set after all the resets, so they are the state each test
    // starts from.
    core::resetProgramPreferences();
    core::resetProgramState();
    core::resetStationOptions();
    core::ResetDbConnectionState();
    refdata::resetReferenceData();
    calendar::resetCalendarState();
    timeslot::resetPlacementState();
    timeslot::resetCellStyles();
    timeslot::resetAppointmentSelection();
    // The cache is global and outlives a test; clearing it keeps person fields read from an
    // earlier test's database out of this one.
    timeslot::gPersonCellCache.clear();
    core::setTextLanguage(QStringLiteral("EN"));
    core::gTimeFormat = QStringLiteral("hh:nn");
    core::gDateFormat = QStringLiteral("dd.mm.yyyy");
    core::gNormalTerminColor = 0xEEEEEE;
    core::gAppointmentinfo_im_Tagesplan = true;
    core::gFillSubsequentCelldetails = 1;

    // Each test gets its own database file; gDB is opened on its path and both flags are set so
    // the program treats the connection as assigned and open.
    data = std::make_unique<ReferenceDatabase>();
    core::gDB.open(data->path());
    core::gDBAssigned = true;
    core::gDBIsOpen = true;

    // The tab's data 0 matches the CurrentPageId that showDay sets before the layout.
    window = std::make_unique<calendar::FrmTerminliste>();
    window->resize(1200, 800);
    window->StdRowHeight = 240;
    window->TabStrip1->addTab(QStringLiteral("Day"));
    window->TabStrip1->setTabData(0, 0);
}

void DayPlanFixture::TearDown() {
    // The window goes first, then the connection state, and only then the database file that
    // connection was opened on.
    window.reset();
    core::ResetDbConnectionState();
    data.reset();
    refdata::resetReferenceData();
    calendar::resetCalendarState();
    core::resetProgramPreferences();
    core::resetStationOptions();
    core::resetProgramState();
}

void DayPlanFixture::addPerson(int id, const QString& surname, const QString& firstName,
                               const ReferenceDatabase::Values& more) {
    // Kennummer and Nachname are always written; Vorname only when given, so an empty first name
    // leaves that column to the table.
    ReferenceDatabase::Values values{{QStringLiteral("Kennummer"), id},
                                     {QStringLiteral("Nachname"), surname}};
    if (!firstName.isEmpty())
        values.append({QStringLiteral("Vorname"), firstName});
    values.append(more);
    data->row(QStringLiteral("Patienten"), values);
}

int DayPlanFixture::addTermin(const QString& begin, const QString& end, int personId,
                              const QString& resources, const ReferenceDatabase::Values& more) {
    const vb::OleDate from = timeOn(day(), begin);
    vb::OleDate to = timeOn(day(), end);
    // An end earlier than the begin moves to the next day: "23:00" to "01:00" gives an end of
    // day() + 1 + 1/24.
    if (to < from)
        to += 1;
    return addTerminAt(from, to, personId, resources, more);
}

int DayPlanFixture::addTerminAt(vb::OleDate begin, vb::OleDate end, int personId,
                                const QString& resources, const ReferenceDatabase::Values& more) {
    // Shared by every test in the process; each insert gets an edit time ten days before day()
    // plus one more second (1/86400 day) per call, so edit times are distinct and rising.
    static int edits = 0;
    ReferenceDatabase::Values values{
        {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(begin)},
        {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(end)},
        {QStringLiteral("Patient_Id"), personId},
        {QStringLiteral("Resources"), resources},
        {QStringLiteral("Datum_Bearbeitung"),
         vb::Variant::fromDate(day() - 10 + (++edits) / 86400.0)},
    };
    values.append(more);
    data->row(QStringLiteral("Termine"), values);
    // Returns the highest Kennummer, taken as the row just inserted; the value is read as a double
    // and cast.
    db::Recordset rs = data->database().openRecordset(
        QStringLiteral("SELECT MAX(Kennummer) AS Id FROM Termine"), db::RecordsetType::Snapshot);
    return static_cast<int>(rs.value(QStringLiteral("Id")).toDouble());
}

void DayPlanFixture::showDay() {
    // The model is installed before the layout. The page id is set before InitDayTable, and the
    // current date and the date box are set before the fill, which reads the date from the box.
    model.install();
    window->CurrentPageId = 0;
    timeslot::InitDayTable(*window, -1);
    core::gCurrentDate = day();
    window->tbFormDate->setText(
        vb::Format(vb::Variant::fromDate(day()), QStringLiteral("dd.mm.yyyy")));
    fill();
}

void DayPlanFixture::fill(int kennummer, int resId) {
    // The resource id is narrowed to qint16 for Fill_DayTable.
    timeslot::Fill_DayTable(*window, kennummer, static_cast<qint16>(resId));
}

int DayPlanFixture::rowOf(const QString& time) {
    // Only data rows below the fixed header are searched, with an exact match on the column 0
    // label; a missing label records a non-fatal failure and returns -1.
    for (int r = grid().fixedRows(); r < grid().rows(); ++r) {
        if (grid().textMatrix(r, 0) == time)
            return r;
    }
    ADD_FAILURE() << "no row " << time.toStdString();
    return -1;
}

int DayPlanFixture::colOf(int resourceId) {
    // Starts at column 1, past the time column, and matches each column's data against the
    // resource id.
    for (int c = 1; c < grid().cols(); ++c) {
        if (grid().colData(c) == resourceId)
            return c;
    }
    ADD_FAILURE() << "no column of resource " << resourceId;
    return -1;
}

QString DayPlanFixture::cellText(const QString& time, int resourceId) {
    const int row = rowOf(time);
    const int col = colOf(resourceId);
    // When either lookup fails, this returns an empty string alongside the recorded failure, so a
    // missing row never reads another cell.
    return row < 0 || col < 0 ? QString() : grid().textMatrix(row, col);
}

qint32 DayPlanFixture::backColor(int row, int col) {
    // The grid reads styles at its current cell, so row and column are set first and stay there
    // afterwards.
    grid().setRow(row);
    grid().setCol(col);
    return grid().cellBackColor();
}

qint32 DayPlanFixture::foreColor(int row, int col) {
    grid().setRow(row);
    grid().setCol(col);
    return grid().cellForeColor();
}

bool DayPlanFixture::bold(int row, int col) {
    grid().setRow(row);
    grid().setCol(col);
    return grid().cellFontBold();
}

bool DayPlanFixture::struck(int row, int col) {
    grid().setRow(row);
    grid().setCol(col);
    return grid().cellFontStrikeThrough();
}
