/*
 * Turns another program's command line into one appointment. The command word and its parameter
 * are split first, and the parameter's KEY=value items are read into BookingParameters.
 * BookByCommand then works in one transaction: FindFreeTimeSlot reads the resource's appointments
 * that touch the day, FirstFreeStretch marks them on a minute map bounded by 08:00 and 20:00 and
 * picks the first stretch long enough, and findOrCreatePerson supplies the person before the
 * insert. The checks read the loaded reference data (gResources, gDayNoteStatusId).
 */
#include "booking/command_booking.h"

#include <algorithm>
#include <array>

#include "core/name_pattern.h"
#include "core/sql_condition.h"
#include "core/termine_overlap.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

// The map has 1441 cells, and the last one is always taken, so every free run is closed before the
// scan ends.
constexpr int kMapEnd = 1440;        // the last cell of the minute map: midnight of the next day
constexpr int kFirstBookable = 480;  // 08:00
// Cell 1200 is taken, so a stretch that ends at 20:00 still fits: with a 30-minute slot, a run
// that starts at 19:30 closes at cell 1200 and is returned.
constexpr int kLastBookable = 1200;  // 20:00, the first busy cell of the evening
// An appointment that ends this close after the start (about 1.7 seconds) does not count.
constexpr double kEndTolerance = 0.00002;

// Whole minutes from midnight of `day` to `value`, clipped to the minute map.
int minuteOfDay(vb::OleDate value, qint64 day) {
    // Clipping puts a time before the day at cell 0 and one after it at 1440, so a busy time
    // across midnight blocks only its part of this day. Seconds are cut off, so 09:30:59 gives
    // cell 570.
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(value, days, seconds);
    const qint64 minutes = (days - day) * 1440 + seconds / 60;
    return static_cast<int>(std::clamp<qint64>(minutes, 0, kMapEnd));
}

QString upperKeyOf(const QString& item, qsizetype equals) {
    return item.left(equals).toUpper();
}

bool isOneOf(const QString& key, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return key == QLatin1String(name); });
}

qint32 readPersonId(db::Database& database, const core::SqlCondition& condition) {
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Kennummer FROM Patienten WHERE ") + condition.where,
        db::RecordsetType::ForwardOnly, condition.params);
    // The id is read through Val of its text. When no row matches, 0 is returned, which the caller
    // takes as not found.
    return rs.eof()
               ? 0
               : static_cast<qint32>(vb::Val(rs.value(QStringLiteral("Kennummer")).toString()));
}

// The person the booking is for, found or created inside the caller's write transaction;
// 0 for none.
qint32 findOrCreatePerson(db::Database& database, const BookingParameters& p) {
    core::SqlCondition condition;
    QString insert;
    QList<vb::Variant> insertValues;
    // A booking needs both names to match a person by name; one name alone falls through to the
    // company, and with neither names nor company there is no person.
    if (!p.surname.isEmpty() && !p.firstName.isEmpty()) {
        // The person stored with these names in either Unicode form.
        condition.where = core::NameIs(QStringLiteral("Nachname"), p.surname, condition.params);
        condition.where += QStringLiteral(" AND ") +
                           core::NameIs(QStringLiteral("Vorname"), p.firstName, condition.params);
        insert = QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (?, ?)");
        insertValues = {p.surname, p.firstName};
    } else if (!p.company.isEmpty()) {
        // The company is matched by plain equality on the single column.
        condition = {QStringLiteral("Firma = ?"), {p.company}};
        insert = QStringLiteral("INSERT INTO Patienten (Firma) VALUES (?)");
        insertValues = condition.params;
    } else {
        return 0;
    }
    // The search runs before the insert and within the caller's transaction, so a person already
    // stored is reused instead of being created again.
    const qint32 id = readPersonId(database, condition);
    if (id != 0)
        return id;
    database.execute(insert, insertValues);
    // The new person's id is the row id of the insert just made on this connection.
    return static_cast<qint32>(db::connectionOf(database).lastInsertRowid());
}

}  // namespace

CommandLineCommand ParseCommandLine(const QString& commandLine) {
    // The dashes and slashes are dropped in a fixed order, so "-/BOOK" and "/BOOK" both give BOOK,
    // but "/-BOOK" keeps its "-".
    QString text = commandLine;
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Without a colon, the word is upper-cased but not trimmed.
    if (colon < 0)
        return {text.toUpper(), QString()};
    return {text.left(colon).trimmed().toUpper(), text.mid(colon + 1).trimmed()};
}

BookingParameters ParseBookingParameters(const QString& parameters, vb::OleDate today) {
    BookingParameters result;
    result.start = today;
    for (const QString& item : parameters.split(QLatin1Char(';'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // An item without "=", or with an empty key such as "=5", is skipped.
        if (equals <= 0)
            continue;
        // The key is not trimmed: " R=3" has the key " R" and is ignored.
        const QString key = upperKeyOf(item, equals);
        const QString value = item.mid(equals + 1);
        if (isOneOf(key, {"R", "RES", "RESOURCE", "RESSOURCE"})) {
            // Val reads the leading number, so "R=12abc" gives resource 12.
            result.resource = vb::CInt(vb::Variant(vb::Val(value)));
            result.resourceGiven = true;
        } else if (key == QLatin1String("NACHNAME")) {
            result.surname = value;
        } else if (key == QLatin1String("VORNAME")) {
            result.firstName = value;
        } else if (key == QLatin1String("FIRMA")) {
            result.company = value;
        } else if (isOneOf(key, {"START", "STARTDATE", "DATE", "DATUM", "D"})) {
            // A time alone names no day and is ignored like any other text that is no date.
            vb::OleDate start = 0;
            if (vb::parseDateText(value, start) && start >= 1)
                result.start = start;
        }
    }
    return result;
}

vb::OleDate FirstFreeStretch(const QList<BusyTime>& busy, vb::OleDate start, int slotMinutes) {
    qint64 day = 0;
    int seconds = 0;
    vb::splitOleDate(start, day, seconds);
    // All cells start free; the cells before 08:00 and those from 20:00 to the end are then marked
    // taken.
    std::array<bool, kMapEnd + 1> taken{};
    std::fill(taken.begin(), taken.begin() + kFirstBookable, true);
    std::fill(taken.begin() + kLastBookable, taken.end(), true);
    for (const BusyTime& time : busy) {
        // A busy time from 09:00 to 09:30 takes cells 540 to 569, so the next stretch may start at
        // 09:30.
        const int to = minuteOfDay(time.end, day);
        for (int m = minuteOfDay(time.begin, day); m < to; ++m)
            taken[static_cast<size_t>(m)] = true;
    }
    int runStart = -1;
    // The scan starts at the minute of start and ends a run at the next taken cell. Example: a
    // start of 08:10, a busy time 09:00 to 09:30 and a 45-minute slot give the run 490 to 539,
    // which has 50 cells, so 08:10 is returned. A start before 08:00 first finds the run at 480.
    for (int m = seconds / 60; m <= kMapEnd; ++m) {
        if (!taken[static_cast<size_t>(m)]) {
            if (runStart < 0)
                runStart = m;
            continue;
        }
        if (runStart >= 0 && m - runStart >= slotMinutes)
            return vb::joinOleDate(day, runStart * 60);
        runStart = -1;
    }
    return 0;
}

vb::OleDate FindFreeTimeSlot(db::Database& database, qint16 resourceId, vb::OleDate start,
                             int slotMinutes) {
    qint64 day = 0;
    int seconds = 0;
    vb::splitOleDate(start, day, seconds);
    const vb::OleDate nextDay = vb::joinOleDate(day + 1, 0);
    const core::SqlCondition range = core::TermineOverlapCondition(start, nextDay);
    // The placeholders are filled in order: the four fixed values first, then those of the overlap
    // condition, which is appended last to the WHERE.
    QList<vb::Variant> params{vb::Variant::fromDate(start + kEndTolerance),
                              vb::Variant::fromDate(nextDay),
                              vb::Variant(QStringLiteral("*D%1;*").arg(resourceId)),
                              vb::Variant::fromInteger(refdata::gDayNoteStatusId)};
    params += range.params;
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Datum_Beginn, Datum_Ende FROM Termine WHERE Datum_Ende >= ? AND "
                       "Datum_Beginn < ? AND Resources LIKE ? AND Status_id <> ? AND ") +
            range.where + QStringLiteral(" ORDER BY Datum_Beginn ASC"),
        db::RecordsetType::ForwardOnly, params);
    QList<BusyTime> busy;
    for (; !rs.eof(); rs.moveNext())
        busy.append({rs.value(QStringLiteral("Datum_Beginn")).toDouble(),
                     rs.value(QStringLiteral("Datum_Ende")).toDouble()});
    return FirstFreeStretch(busy, start, slotMinutes);
}

bool IsBookableResource(qint16 resourceId) {
    return refdata::isDefinedResource(resourceId) &&
           refdata::gResources[resourceId].Active != refdata::kFalse;
}

CommandBooking BookByCommand(db::Database& database, const BookingParameters& parameters,
                             int slotMinutes) {
    CommandBooking result;
    // The check runs before the transaction, so a refused resource never touches the database.
    if (!IsBookableResource(parameters.resource)) {
        result.outcome = CommandOutcome::NoResource;
        return result;
    }
    vb::OleDate start = parameters.start;
    qint64 day = 0;
    int seconds = 0;
    vb::splitOleDate(start, day, seconds);
    // A start of exactly midnight counts as a day without a time and is moved to 08:00; any other
    // time stays as the earliest start.
    if (seconds == 0)
        start = vb::joinOleDate(day, kFirstBookable * 60);
    bool searching = true;
    // The flag tells a failure of the search apart from a failure of the person lookup or of the
    // insert.
    try {
        // The search is the collision check: it, the person and the insert hold the write
        // lock together, and nothing stays behind when there is no time to book.
        db::Transaction transaction(database);
        const vb::OleDate slot =
            FindFreeTimeSlot(database, parameters.resource, start, slotMinutes);
        searching = false;
        if (slot <= 0) {
            result.outcome = CommandOutcome::NoFreeTime;
            return result;
        }
        const qint32 personId = findOrCreatePerson(database, parameters);
        qint64 slotDay = 0;
        int slotSeconds = 0;
        vb::splitOleDate(slot, slotDay, slotSeconds);
        // The end is the slot plus slotMinutes on the slot's day, so 08:10 with 45 minutes gives
        // 08:55. The resource is stored as the single entry "D<id>;", the form the search's
        // pattern matches.
        database.execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_id, Resources) "
                           "VALUES (?, ?, ?, ?)"),
            {vb::Variant::fromDate(slot),
             vb::Variant::fromDate(vb::joinOleDate(slotDay, slotSeconds + slotMinutes * 60)),
             vb::Variant::fromLong(personId),
             vb::Variant(QStringLiteral("D%1;").arg(parameters.resource))});
        // The id is read before the commit, while this insert is still the connection's last.
        const qint32 terminId = static_cast<qint32>(db::connectionOf(database).lastInsertRowid());
        transaction.commit();
        result.outcome = CommandOutcome::Booked;
        result.personId = personId;
        result.slot = slot;
        result.terminId = terminId;
    } catch (const db::DbError& error) {
        // On failure, personId, slot and terminId keep their defaults.
        result.outcome = CommandOutcome::Failed;
        result.error = error.text();
        result.searchFailed = searching;
    }
    return result;
}

}  // namespace booking
