// Booking by command line and a person's future appointments on a database of 2,000,000
// appointments of 40 resources and 100,000 persons: 25 half-hour appointments a day per
// resource from 07:30 (the day full up to 20:00) over five and a half years, the last 60
// days after today. Measured:
//   - the free-slot search of one resource and day (the day's appointments read through
//     the index, the first free half hour found in the minute map), on a full day and on a
//     day with a gap in the afternoon;
//   - the whole command-line booking (person found, slot searched and inserted, each in
//     its write transaction);
//   - a person's future appointments: the condition list of a typed surname (surname,
//     company and notes matched) and the list of one person.
//
// The fixture database is generated once into the temporary folder; every run works on a
// copy of it.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include "booking/command_booking.h"
#include "calendar/appointment_search.h"
#include "core/db_connection.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/fixture_database.h"
#include "support/working_copy.h"
#include "views/overview/appointment_list.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kResources = 40;
constexpr int kPerDay = 25;
constexpr int kPersons = 100000;
constexpr int kFutureDays = 60;
constexpr double kMinute = 1.0 / 1440.0;

const vb::OleDate kToday = vb::toOleDate(QDate(2026, 3, 11));

const QString fixtureFile = bench::tempFile(QStringLiteral("vesk_bench_command_booking_v1.mdb"));
const bench::WorkingCopy workingCopy(fixtureFile,
                                     QStringLiteral("vesk_bench_command_booking_work.mdb"));

// Day d counted back from the last booked day; resource 1 keeps 15:00 to 16:00 free.
void fillRows(sqlite3* handle) {
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::insertPersons(
        handle, "INSERT INTO Patienten (Nachname, Vorname, Geschlecht) VALUES (?, ?, ?)", kPersons);
    bench::AppointmentWriter writer(handle);
    const int days = kAppointments / (kResources * kPerDay);
    const vb::OleDate first = kToday + kFutureDays - days;
    int written = 0;
    for (int d = 0; d < days; ++d) {
        for (int r = 1; r <= kResources; ++r) {
            const QByteArray resources = "D" + QByteArray::number(r) + ";";
            for (int k = 0; k < kPerDay; ++k, ++written) {
                const double begin = first + d + 7.5 / 24 + k * 30 * kMinute;
                if (r == 1 && (k == 15 || k == 16))
                    continue;
                writer.add(begin, begin + 30 * kMinute, 2 + written % kPersons, resources, 1,
                           written % 97 == 0 ? "Kontrolle" : nullptr, 0);
            }
        }
    }
    bench::exec(handle, "COMMIT");
}

void ensureDatabase() {
    bench::ensureDatabase(fixtureFile, fillRows, true);
    workingCopy.refresh();
    vb::setClock([] { return QDateTime(vb::oleToDate(kToday), QTime(9, 0)); });
    refdata::gDayNoteStatusId = 20;
    bench::useProgramDatabase(workingCopy.path());
}

void BM_FreeSlotFullDay(benchmark::State& state) {
    const vb::OleDate start = kToday + 10 + 8.0 / 24;
    for (auto _ : state)
        benchmark::DoNotOptimize(booking::FindFreeTimeSlot(core::gDB, 2, start, 30));
}
BENCHMARK(BM_FreeSlotFullDay)->Unit(benchmark::kMillisecond);

void BM_FreeSlotAfternoonGap(benchmark::State& state) {
    const vb::OleDate start = kToday + 10 + 8.0 / 24;
    for (auto _ : state)
        benchmark::DoNotOptimize(booking::FindFreeTimeSlot(core::gDB, 1, start, 30));
}
BENCHMARK(BM_FreeSlotAfternoonGap)->Unit(benchmark::kMillisecond);

// Books the first free half hour of resource 3 for one person, each time on the next day
// (the day is full until 20:00 only on the fixture's days, so the slot lies after them).
void BM_CommandLineBooking(benchmark::State& state) {
    booking::BookingParameters p;
    p.resource = 3;
    p.surname = QStringLiteral("Meier17");
    p.firstName = QStringLiteral("Anna");
    int day = 0;
    for (auto _ : state) {
        p.start = kToday + kFutureDays + 1 + day++;
        benchmark::DoNotOptimize(booking::BookByCommand(core::gDB, p, 30));
    }
}
BENCHMARK(BM_CommandLineBooking)->Unit(benchmark::kMillisecond);

// "Meier80" begins the surnames of about a hundred persons whose appointments lie after
// today, and of a few whose appointments all lie before.
void BM_FutureAppointmentsOfATypedSurname(benchmark::State& state) {
    const core::SqlCondition condition = calendar::AppointmentSearchCondition("Meier80");
    const QString sql = overview::ConditionListQuery(condition.where, 1);
    int rows = 0;
    for (auto _ : state) {
        db::Recordset rs =
            core::gDB.openRecordset(sql, db::RecordsetType::Snapshot, condition.params);
        rows = rs.recordCount();
    }
    state.counters["rows"] = rows;
    state.counters["targetMs"] = 200;
}
BENCHMARK(BM_FutureAppointmentsOfATypedSurname)->Unit(benchmark::kMillisecond);

void BM_FutureAppointmentsOfAPerson(benchmark::State& state) {
    const QString sql = overview::PersonListQuery(1234, 1, false);
    for (auto _ : state) {
        db::Recordset rs = core::gDB.openRecordset(sql, db::RecordsetType::Snapshot);
        benchmark::DoNotOptimize(rs.recordCount());
    }
}
BENCHMARK(BM_FutureAppointmentsOfAPerson)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_command_booking", ensureDatabase);
}
