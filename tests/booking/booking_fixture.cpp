/*
 * Implements the shared booking fixture and the write-lock holder. SetUp resets the program,
 * preference and booking state, sets English texts, date formats and a fixed clock, installs the
 * reference model and opens a new reference database as gDB. TearDown resets the same state along
 * with texts and the clock, then drops the database. The row and count helpers all work through
 * gDB and its SQL.
 */
#include "booking_fixture.h"

#include "booking/booking_state.h"
#include "booking/edit_stamp.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/vb/clock.h"

// Status 0, the type given by newAppointment, gets the same placeholder record as
// kPlaceholderType, with collisions allowed. The blocking record leaves CollisionAllowed unset.
void installBookingModel() {
    ReferenceModelBuilder model;
    model.resource(1, QStringLiteral("Adler"))
        .resource(2, QStringLiteral("Berg"), 1)
        .resource(3, QStringLiteral("Cello"), 1)
        .method(7, QStringLiteral("Massage"))
        .method(8, QStringLiteral("Bath"));
    refdata::StatusRec placeholder;
    placeholder.Bezeichnung = QStringLiteral("Free");
    placeholder.CollisionAllowed = refdata::kTrue;
    refdata::StatusRec blocking;
    blocking.Bezeichnung = QStringLiteral("Surgery");
    model.status(0, placeholder)
        .status(BookingFixture::kPlaceholderType, placeholder)
        .status(BookingFixture::kBlockingType, blocking);
    model.install();
}

// The static busy timeout is saved in the initializer before it is lowered to 200 ms, so the
// destructor can restore it. The open transaction holds the file's write lock until the
// destructor.
WriteLockHolder::WriteLockHolder(const QString& path)
    : previousTimeout_(db::Database::busyTimeout()) {
    db::Database::setBusyTimeout(200);
    holder_.open(path);
    holder_.beginTrans();
}

// The rollback ends the transaction and releases the lock before the timeout is restored, and
// nothing the holder did is kept.
WriteLockHolder::~WriteLockHolder() {
    holder_.rollback();
    db::Database::setBusyTimeout(previousTimeout_);
}

// All state is reset before the model is installed and the database opened, so globals left by
// another test do not carry over. The date formats use the program's own pattern letters, with
// "nn" for minutes. If the database cannot be opened, ASSERT_TRUE ends the test here.
void BookingFixture::SetUp() {
    core::ResetDbConnectionState();
    core::resetProgramState();
    core::resetProgramPreferences();
    booking::resetBookingState();
    core::setTextLanguage(QStringLiteral("EN"));
    core::gDateFormat = QStringLiteral("dd.mm.yyyy");
    core::gDateTimeFormat = core::gDateFormat + QStringLiteral(" hh:nn");
    // at() builds times on the same date, so at("08:00") equals now().
    vb::setClock([] { return QDateTime(QDate(2027, 6, 2), QTime(8, 0)); });
    installBookingModel();
    data_ = std::make_unique<ReferenceDatabase>();
    ASSERT_TRUE(core::gDB_Open(data_->path(), true));
}

void BookingFixture::TearDown() {
    core::ResetDbConnectionState();
    core::resetProgramState();
    core::resetProgramPreferences();
    booking::resetBookingState();
    core::resetTexts();
    vb::resetClock();
    data_.reset();
}

// The day number of the date plus the time of day as a fraction. For example, at("22:00", -2) is
// 22:00 on 31 May 2027.
vb::OleDate BookingFixture::at(const QString& hhmm, int dayOffset) {
    return vb::toOleDate(QDate(2027, 6, 2).addDays(dayOffset)) + timeOfDay(hhmm);
}

vb::OleDate BookingFixture::now() {
    return vb::Now();
}

db::Database& BookingFixture::database() {
    return core::gDB;
}

// Datum_Bearbeitung defaults to 07:00 of the day before, so a row's edit stamp lies before now
// unless the caller passes one.
int BookingFixture::addTermin(vb::OleDate begin, vb::OleDate end, int personId,
                              const QString& resources, int statusId,
                              const ReferenceDatabase::Values& more) {
    ReferenceDatabase::Values values{{"Datum_Beginn", vb::Variant::fromDate(begin)},
                                     {"Datum_Ende", vb::Variant::fromDate(end)},
                                     {"Patient_Id", personId},
                                     {"Resources", resources},
                                     {"Status_Id", statusId},
                                     {"Datum_Bearbeitung", vb::Variant::fromDate(at("07:00", -1))}};
    // A repeated column is removed from the defaults and the caller's value is appended, so each
    // column appears once.
    for (const auto& [name, value] : more) {  // a column given again replaces the default
        values.removeIf([&](const auto& entry) { return entry.first == name; });
        values << std::pair(name, value);
    }
    data_->row(QStringLiteral("Termine"), values);
    // The id returned is the largest Kennummer of Termine after the insert.
    return int(core::gDB
                   .openRecordset(QStringLiteral("SELECT Max(Kennummer) AS id FROM Termine"),
                                  db::RecordsetType::ForwardOnly)
                   .value(QStringLiteral("id"))
                   .toDouble());
}

void BookingFixture::addPerson(int id, const QString& surname) {
    data_->row(QStringLiteral("Patienten"), {{"Kennummer", id}, {"Nachname", surname}});
}

booking::TerminFields BookingFixture::newAppointment(const QList<int>& resources) {
    booking::TerminFields fields;
    fields.patId = 0;
    fields.typeId = 0;
    fields.resourceIds = resources;
    return fields;
}

// The table and condition are pasted into the SQL text, and the WHERE is added only for a
// non-empty condition.
int BookingFixture::count(const QString& table, const QString& where) {
    return int(
        core::gDB
            .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM ") + table +
                               (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           db::RecordsetType::ForwardOnly)
            .value(QStringLiteral("n"))
            .toDouble());
}

// The name is pasted into the SQL text. An id with no row gives an empty Variant.
vb::Variant BookingFixture::column(int id, const QString& name) {
    db::Recordset rs = core::gDB.openRecordset(
        QStringLiteral("SELECT ") + name + QStringLiteral(" FROM Termine WHERE Kennummer = ?"),
        db::RecordsetType::ForwardOnly, {id});
    return rs.eof() ? vb::Variant() : rs.value(name);
}

// The condition and its parameters come from the booking edit-stamp helpers, so rows are matched
// the way booking compares stamps.
int BookingFixture::rowsWithStamp(vb::OleDate stamp) {
    return int(core::gDB
                   .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE ") +
                                      booking::EditStampCondition(),
                                  db::RecordsetType::ForwardOnly,
                                  booking::EditStampParameters(stamp))
                   .value(QStringLiteral("n"))
                   .toDouble());
}
