#include "support/booking_fixture.h"

#include <QDate>
#include <random>
#include <vector>

#include "support/booking_order.h"
#include "support/fixture_database.h"

namespace bench {

namespace {

constexpr double kMinute = 1.0 / 1440.0;

void fillRows(sqlite3* handle) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> personPick(2, 5000);
    std::vector<PlannedAppointment> rows;
    rows.reserve(kBookingAppointments);
    for (double day = bookingToday() - 2 * 365; rows.size() < size_t(kBookingAppointments);
         day += 1) {
        if (vb::oleToDate(day).dayOfWeek() >= 6)
            continue;
        for (int r = 1; r <= kBookingResources && rows.size() < size_t(kBookingAppointments); ++r) {
            const QByteArray own = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < 12 && rows.size() < size_t(kBookingAppointments); ++k) {
                const double begin = day + 8.0 / 24 + k * 30 * kMinute;
                rows.push_back({begin, begin + 30 * kMinute, personPick(random), own, 1});
            }
        }
    }
    exec(handle, "BEGIN IMMEDIATE");
    writeInBookingOrder(handle, rows, 2024);
    exec(handle,
         "UPDATE Termine SET AlarmDate = Datum_Beginn - 0.5, AlarmUser = Kennummer % 3 "
         "WHERE Kennummer % 10 = 0");
    exec(handle, "COMMIT");
}

}  // namespace

vb::OleDate bookingToday() {
    return vb::toOleDate(QDate(2024, 6, 12));
}

QString bookingFixtureFile() {
    return tempFile(QStringLiteral("vesk_bench_booking_v4.mdb"));
}

void ensureBookingFixture() {
    ensureDatabase(bookingFixtureFile(), fillRows, false,
                   "SELECT count(*) FROM Termine WHERE AlarmDate > 0", kBookingAlarms);
}

booking::TerminStatementParts resourceParts(int resource, int person) {
    booking::TerminFields fields;
    fields.patId = person;
    fields.typeId = 0;
    fields.resourceIds = {resource};
    return booking::BuildTerminSQL(fields, bookingToday(), QString());
}

long long overlappingBookings(const QString& path) {
    sqlite3* handle = openPlain(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    check(handle,
          sqlite3_prepare_v2(handle,
                             "SELECT count(*) FROM (SELECT Datum_Beginn, lag(Datum_Ende) OVER "
                             "(PARTITION BY Resources ORDER BY Datum_Beginn) AS previousEnd FROM "
                             "Termine WHERE Datum_Beginn > ?1) WHERE previousEnd > Datum_Beginn "
                             "+ 0.00002",
                             -1, &statement, nullptr),
          "prepare the overlap count");
    sqlite3_bind_double(statement, 1, bookingToday() + 1);
    check(handle, sqlite3_step(statement), "count overlaps");
    const long long overlaps = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return overlaps;
}

}  // namespace bench
