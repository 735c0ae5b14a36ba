/*
 * Implements the week-view fixture. SetUp clears every global state, pins locale, language and
 * formats, and builds and installs the small reference model. It then writes two persons into the
 * test database and opens it. Last it creates the calendar window with one tab bound to page 0 and
 * shows 16 December 2026. The order matters: showDate writes into the window's date box, so the
 * window must exist first, and installModel re-lays the grid only once a window exists. TearDown
 * destroys the window before clearing the globals. The helpers turn "yyyy-MM-dd hh:mm" texts into
 * OLE dates, append appointment rows and map times to grid rows.
 */
#include "week_view_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTime>

#include "calendar/calendar_state.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_styles.h"

namespace {

// Every page made here runs from 07:30 to 18:00 in 15-minute slots; only the type and the shown
// day count differ per page.
refdata::PageRec page(const QString& name, int type, const QString& resources,
                      int displayDays = 0) {
    refdata::PageRec p =
        dayPlanPage(name, resources, 15, QStringLiteral("07:30"), QStringLiteral("18:00"));
    p.PageType = static_cast<quint8>(type);
    p.DisplayDays = static_cast<qint16>(displayDays);
    return p;
}

// noPersons becomes the record's No_Pats flag through toFlag.
refdata::StatusRec status(const QString& name, int colorId, bool noPersons = false) {
    refdata::StatusRec s;
    s.Bezeichnung = name;
    s.Color = colorId;
    s.No_Pats = refdata::toFlag(noPersons);
    return s;
}

// Called both before and after each test, so no global state of one test leaks into the next.
void resetAll() {
    core::ResetDbConnectionState();
    core::resetProgramState();
    core::resetProgramPreferences();
    core::resetStationOptions();
    core::resetPersonHelpers();
    calendar::resetCalendarState();
    timeslot::resetPlacementState();
    timeslot::resetCellStyles();
    timeslot::resetAppointmentSelection();
    refdata::resetReferenceData();
}

}  // namespace

void WeekViewTest::SetUp() {
    resetAll();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    core::setTextLanguage(QStringLiteral("EN"));
    core::gDateFormat = QStringLiteral("dd/mm/yyyy");
    core::gDateSeparator = QStringLiteral("/");
    core::gDayMonthFormat = QStringLiteral("dd/mm");
    core::gTimeFormat = QStringLiteral("hh:nn");
    core::gNormalTerminColor = 0xEEEEEE;
    core::gFontColorAutomatic = false;
    core::gFillSubsequentCelldetails = 0;
    core::gAppointmentinfo_im_Tagesplan = true;

    builder_.resource(3, QStringLiteral("Dr. Adler"), 0, 2)
        .resource(4, QStringLiteral("Nurse"), 2)
        .resource(5, QStringLiteral("Room 1"), 1)
        .method(7, QStringLiteral("Massage"))
        .color(2, QStringLiteral("FF0000"))
        .color(3, QStringLiteral("00FF00"))
        .page(0, page(QStringLiteral("Week"), 9, QStringLiteral("D3;D5;")))
        .page(1, page(QStringLiteral("Res"), 8, QStringLiteral("D3;"), 7))
        .status(2, status(QStringLiteral("Control"), 3))
        .status(4, status(QStringLiteral("Break"), 0, true))
        .status(6, status(QStringLiteral("XXX block"), 0));
    // Set on the builder's model before installModel, so the installed model carries the short
    // name and the weekday flags.
    builder_.model().gMethods[7].kurz = QStringLiteral("Mas");
    // Indices 2 to 7 are Monday to Saturday; index 1, Sunday, stays not worked.
    for (int weekday = 2; weekday <= 7; ++weekday) {
        builder_.model().gWeekdays[weekday].Enabled = refdata::kTrue;
    }
    // Status 6 is marked as the one that does not count as a booking.
    builder_.model().gXXXStatusId = 6;
    installModel();

    data_.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 10},
                                            {QStringLiteral("Nachname"), QStringLiteral("Muster")},
                                            {QStringLiteral("Vorname"), QStringLiteral("Erika")}});
    data_.row(QStringLiteral("Patienten"),
              {{QStringLiteral("Kennummer"), 11},
               {QStringLiteral("Nachname"), QStringLiteral("Beispiel")},
               {QStringLiteral("Vorname"), QStringLiteral("Hans")}});
    // ASSERT ends SetUp here if the database cannot be opened, so no window is built over a closed
    // database.
    ASSERT_TRUE(core::gDB_Open(data_.path(), true));

    window_ = std::make_unique<calendar::FrmTerminliste>();
    window_->resize(1200, 800);
    window_->StdRowHeight = 240;
    window_->TabStrip1->addTab(QStringLiteral("Week"));
    // The tab's data is the page id, matching CurrentPageId 0.
    window_->TabStrip1->setTabData(0, 0);
    window_->CurrentPageId = 0;
    showDate(QDate(2026, 12, 16));
}

void WeekViewTest::TearDown() {
    // The window goes first, so the globals are cleared only after it is gone.
    window_.reset();
    resetAll();
    core::setTextLanguage(QString());
    QLocale::setDefault(QLocale::system());
}

void WeekViewTest::installModel() {
    builder_.install();
    // The day bounds and slot length are written after install and match the pages' 07:30 to 18:00
    // in 15 minutes. SetUp's call runs before window_ exists, so SetTableInterval is skipped
    // there.
    refdata::gDayStart = vb::toOleTime(QTime(7, 30));
    refdata::gDayEnd = vb::toOleTime(QTime(18, 0));
    refdata::gSlotMinutes = 15;
    if (window_) {
        window_->SetTableInterval();
    }
}

void WeekViewTest::showDate(const QDate& date) {
    core::gCurrentDate = vb::toOleDate(date);
    // Blocks the date box's signals so setting the text triggers no handler; SetTableInterval then
    // applies gCurrentDate explicitly.
    const QSignalBlocker quiet(window_->tbFormDate);
    window_->tbFormDate->setText(
        vb::Format(vb::Variant::fromDate(core::gCurrentDate), core::gDateFormat));
    window_->SetTableInterval();
}

void WeekViewTest::clearDateBox() {
    const QSignalBlocker quiet(window_->tbFormDate);
    window_->tbFormDate->clear();
}

int WeekViewTest::addAppointment(const QString& begin, const QString& end, const QString& resources,
                                 int person, int status, bool basic, const QString& info,
                                 int anwesend) {
    // The static counter starts ids at 101 and keeps rising across all tests of the run, so no two
    // appointments share an id.
    static int nextId = 100;
    const int id = ++nextId;
    // Basic is stored as -1 or 0. The edit time is 1 January 2026 plus id seconds, e.g. id 101
    // gives 00:01:41, so a later id is a later edit.
    ReferenceDatabase::Values values = {
        {QStringLiteral("Kennummer"), id},
        {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(at(begin))},
        {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(at(end))},
        {QStringLiteral("Resources"), resources},
        {QStringLiteral("Patient_Id"), person},
        {QStringLiteral("Status_Id"), status},
        {QStringLiteral("Basic"), basic ? -1 : 0},
        {QStringLiteral("Anwesend"), anwesend},
        // Edited in the order of adding.
        {QStringLiteral("Datum_Bearbeitung"),
         vb::Variant::fromDate(at(QStringLiteral("2026-01-01 00:00")) + id * vb::kOleOneSecond)},
    };
    // A null info leaves the column out so the note stays Null, while an empty non-null string is
    // written as it is.
    if (!info.isNull()) {
        values.append({QStringLiteral("Info"), info});
    }
    data_.row(QStringLiteral("Termine"), values);
    return id;
}

vb::OleDate WeekViewTest::at(const QString& dateTime) {
    const QDateTime value = QDateTime::fromString(dateTime, QStringLiteral("yyyy-MM-dd hh:mm"));
    return vb::toOleDate(value.date()) + vb::toOleTime(value.time());
}

// The integer part of the OLE date, i.e. the day's serial number.
qint32 WeekViewTest::serialOf(const QDate& date) {
    return static_cast<qint32>(vb::toOleDate(date));
}

qint32 WeekViewTest::backColor(int row, int col) {
    return grid().effectiveBackColor(row, col);
}

int WeekViewTest::rowOf(const QString& hhmm) {
    const QTime time = QTime::fromString(hhmm, QStringLiteral("hh:mm"));
    // 450 is 07:30 in minutes and slot rows start at 3; "08:10" gives 3 + 40 / 15 = 5 after
    // truncation, and "17:45" gives 44.
    return 3 + (time.hour() * 60 + time.minute() - 450) / 15;
}
