#include "support/practice_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

#include "support/booking_order.h"
#include "support/fixture_database.h"

namespace bench {

namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr int kDayStartMinute = 7 * 60;
constexpr int kLastBeginMinute = 19 * 60;  // each resource's last appointment begins before

// One row of Termine before it is written.
struct Booking {
    double begin;
    double end;
    double booked;  // when it was booked: the rows are written in this order
    int person;
    qint8 resource;  // 0 for a day note
    qint8 service;   // 0 for none
    qint8 status;
    qint8 presence;
    const char* info;
};

// The planted gap of `resource` on `dayAhead` that a booking from `from` to `to` (minutes
// of the day) would cover, if any.
const PracticeGap* gapIn(int dayAhead, int resource, int from, int to) {
    for (const PracticeGap& gap : kPracticeGaps) {
        if (gap.dayAhead == dayAhead && gap.resource == resource && gap.fromMinute < to &&
            gap.toMinute > from)
            return &gap;
    }
    return nullptr;
}

// Whether a whole-day absence of `resource` from `dayAhead` for `days` days covers a
// planted gap.
bool coversGap(int dayAhead, int resource, double days) {
    for (const PracticeGap& gap : kPracticeGaps) {
        if (gap.resource == resource && gap.dayAhead >= dayAhead && gap.dayAhead < dayAhead + days)
            return true;
    }
    return false;
}

class DayGenerator {
  public:
    explicit DayGenerator(int firstPerson)
        : personPick_(firstPerson, firstPerson + kPracticePersons - 1) {}

    // The bookings of the day `dayAhead` days after `shownDay` (before it when negative),
    // the same whichever days are made before it.
    void add(std::vector<Booking>& bookings, vb::OleDate shownDay, int dayAhead) {
        const double day = shownDay + dayAhead;
        const int number = static_cast<int>(day);  // spreads the absences over the resources
        random_.seed(static_cast<std::mt19937::result_type>(number));
        bookings.push_back(
            {day, day + 0.99, day - 30, 0, 0, 0, kPracticeDayNoteStatus, 0, "Notiz"});
        for (int r = 1; r <= kPracticeResources; ++r) {
            if ((number + r * 7) % 97 == 0 && !coversGap(dayAhead, r, 9))
                bookings.push_back(
                    {day + 0.5, day + 8.5, day - 60, 0, qint8(r), 0, 3, 0, "Urlaub"});
            if ((number + r * 13) % 701 == 0 && !coversGap(dayAhead, r, 90))
                bookings.push_back({day, day + 90, day - 90, 0, qint8(r), 0, 3, 0, "Urlaub"});
            if (r == kPracticeResources && number % 4000 == 0 && !coversGap(dayAhead, r, 3 * 365))
                bookings.push_back({day, day + 3 * 365, day - 1, 0, qint8(r), 0, 2, 0, nullptr});
            addResourceDay(bookings, day, dayAhead, r);
        }
    }

  private:
    // The resource's appointments of the day, back to back from 07:00.
    void addResourceDay(std::vector<Booking>& bookings, double day, int dayAhead, int r) {
        static const int lengths[] = {15, 20, 30, 45, 60};
        int minute = kDayStartMinute;
        for (int k = 0; minute < kLastBeginMinute; ++k) {
            int length = lengths[lengthPick_(random_)];
            if (const PracticeGap* gap = gapIn(dayAhead, r, minute, minute + length)) {
                if (gap->fromMinute <= minute) {
                    minute = gap->toMinute;
                    continue;
                }
                length = gap->fromMinute - minute;
            }
            const double begin = day + minute * kMinute;
            const bool withPerson = percent_(random_) < 85;
            const qint8 service = percent_(random_) < 40 ? qint8(1 + k % kPracticeServices) : 0;
            const char* info = percent_(random_) < 20 ? "Kontrolle" : nullptr;
            const qint8 presence = percent_(random_) < 10 ? 1 : 0;
            bookings.push_back({begin, begin + length * kMinute, begin - aheadDays_(random_),
                                withPerson ? personPick_(random_) : 0, qint8(r), service,
                                qint8(withPerson ? 1 : 2), presence, info});
            minute += length;
            // Now and then the next one begins a little before this one ends, so that some
            // slots hold two.
            if (percent_(random_) < 10 && !gapIn(dayAhead, r, minute - 5, minute + 1))
                minute -= 5;
        }
    }

    std::mt19937 random_;
    std::uniform_int_distribution<int> lengthPick_{0, 4};
    std::uniform_int_distribution<int> personPick_;
    std::uniform_int_distribution<int> percent_{0, 99};
    std::uniform_real_distribution<double> aheadDays_{0.0, kBookedAheadDays};
};

long long highestNumber(sqlite3* handle, const char* table) {
    sqlite3_stmt* statement = nullptr;
    check(handle,
          sqlite3_prepare_v2(
              handle, (std::string("SELECT coalesce(max(Kennummer), 0) FROM ") + table).c_str(), -1,
              &statement, nullptr),
          "prepare highest number");
    check(handle, sqlite3_step(statement), "highest number");
    const long long highest = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return highest;
}

}  // namespace

vb::OleDate practiceShownDay() {
    return vb::toOleDate(QDate(2026, 3, 11));
}

void fillPracticeRows(sqlite3* handle, int appointments, vb::OleDate shownDay) {
    // The whole file stays in memory until the commit writes it in one go.
    exec(handle, "PRAGMA cache_size = -1500000");
    exec(handle, "BEGIN IMMEDIATE");
    const int firstPerson = static_cast<int>(highestNumber(handle, "Patienten")) + 1;
    insertPersons(handle,
                  "INSERT INTO Patienten (Nachname, Vorname, Geschlecht, Telefon) "
                  "VALUES (?, ?, ?, '0711 4711')",
                  kPracticePersons);

    // From the last day back. A small file reaches as far ahead of the shown day as back,
    // so that it holds the shown day too.
    std::vector<Booking> bookings;
    bookings.reserve(static_cast<size_t>(appointments) + 1000);
    DayGenerator days(firstPerson);
    const int daysAhead = std::min(kPracticeDaysAhead, appointments / (2 * kPracticeDayRows));
    for (int dayAhead = daysAhead; bookings.size() < size_t(appointments); --dayAhead)
        days.add(bookings, shownDay, dayAhead);
    bookings.resize(static_cast<size_t>(appointments));
    std::stable_sort(bookings.begin(), bookings.end(),
                     [](const Booking& a, const Booking& b) { return a.booked < b.booked; });

    AppointmentWriter writer(handle);
    for (const Booking& b : bookings) {
        QByteArray resources;
        if (b.resource > 0) {
            resources = "D" + QByteArray::number(b.resource) + ";";
            if (b.service > 0)
                resources += "U" + QByteArray::number(b.service) + ";";
        }
        writer.add(b.begin, b.end, b.person, resources, b.status, b.info, b.presence, b.booked);
    }
    exec(handle, "COMMIT");
    exec(handle, "PRAGMA cache_size = -2000");
}

QString practiceFixture(int appointments) {
    return placedInChosenFolder(localPracticeFixture(appointments));
}

QString localPracticeFixture(int appointments) {
    const QString local =
        tempFile(QStringLiteral("vesk_bench_practice_%1_v2.mdb").arg(appointments));
    // A file is only moved into place once complete; its highest key tells its size
    // without reading every row.
    ensureDatabase(
        local, [&](sqlite3* handle) { fillPracticeRows(handle, appointments, practiceShownDay()); },
        false, "SELECT max(Kennummer) FROM Termine", appointments);
    return local;
}

QString placedInChosenFolder(const QString& local) {
    const QFileInfo source(local);
    const QString placed = QDir(chosenFolder()).filePath(source.fileName());
    if (QFileInfo(placed).absoluteFilePath() == source.absoluteFilePath())
        return local;
    // A copy of the same size and no older than the file is complete.
    const QFileInfo target(placed);
    if (target.exists() && target.size() == source.size() &&
        target.lastModified() >= source.lastModified())
        return placed;
    std::fprintf(stderr, "Copying %s to %s ...\n", qPrintable(local), qPrintable(placed));
    const QString copying = placed + QStringLiteral(".new");
    QFile::remove(copying);
    if (!QFile::copy(local, copying))
        throw std::runtime_error("cannot copy the fixture to " + copying.toStdString());
    QFile::remove(placed);
    if (!QFile::rename(copying, placed))
        throw std::runtime_error("cannot move the copied fixture into place");
    return placed;
}

}  // namespace bench
