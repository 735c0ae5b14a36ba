#include "views/timeslot/person_cell_cache.h"

#include <QStringList>
#include <algorithm>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/parallel_read.h"
#include "platform/db/recordset.h"
#include "platform/db/row_reader.h"

namespace timeslot {

PersonCellCache gPersonCellCache;

namespace {

// The persons of `ids` numbers listed as parameters, or with none the range of numbers
// from the first parameter to the second.
QString idCondition(int ids) {
    if (ids == 0)
        return QStringLiteral("Kennummer >= ? AND Kennummer <= ?");
    QStringList marks;
    for (int i = 0; i < ids; ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("Kennummer IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

// The person fields with the expressions of the day plan's former join, in the order of
// PersonField from Nachname on, after the key: of `ids` persons listed, or without `ids` of
// the range of numbers from the first parameter to the second.
QString readSql(int ids = 0) {
    return QStringLiteral(
               "SELECT Kennummer, Nachname, Vorname, Geschlecht, Firma, Telefon & \"    \" & "
               "Mobilfunk AS AllPhone, adr_account_nr, Geburtsdatum, Strasse & \"     \" & PLZ & "
               "\" \" & Ort AS Adresse, Info AS PersInfo FROM Patienten WHERE ") +
           idCondition(ids);
}

// The fields of the names alone, in the same order.
QString readNamesSql(int ids = 0) {
    return QStringLiteral(
               "SELECT Kennummer, Nachname, Vorname, Geschlecht, Firma FROM Patienten WHERE ") +
           idCondition(ids);
}

}  // namespace

void PersonCellCache::checkKept(db::Database& database) {
    db::Connection& connection = db::connectionOf(database);
    const bool sameFile = connection.serial() == connectionSerial_ && database.name() == path_;
    // Without a commit seen since the count was read, it can't have moved: no statement.
    if (!sameFile || !state_.kept || connection.dataVersion() != dataVersion_) {
        const core::PersonChangeState state = core::ReadPersonChangeState(database);
        if (!sameFile || state != state_ || !state.kept) {
            persons_.clear();
            positions_.clear();
        }
        connectionSerial_ = connection.serial();
        path_ = database.name();
        state_ = state;
        dataVersion_ = connection.dataVersion();
    }
}

const PersonCellCache::Person* PersonCellCache::kept(qint32 id) const {
    const auto position = positions_.constFind(id);
    return position == positions_.constEnd() ? nullptr : &persons_[static_cast<size_t>(*position)];
}

std::vector<qint32> PersonCellCache::missing(const std::vector<qint32>& ids,
                                             bool namesEnough) const {
    std::vector<qint32> result;
    for (const qint32 id : ids) {
        if (id < 2)
            continue;
        const Person* person = kept(id);
        if (person == nullptr || (!person->details && !namesEnough))
            result.push_back(id);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

void PersonCellCache::load(db::Database& database, const std::vector<qint32>& ids) {
    checkKept(database);
    read(database, missing(ids, false), false);
}

void PersonCellCache::loadNames(db::Database& database, const std::vector<qint32>& ids,
                                db::ParallelRead* parallel) {
    checkKept(database);
    read(database, missing(ids, true), true, parallel);
}

void PersonCellCache::read(db::Database& database, const std::vector<qint32>& ids, bool namesOnly,
                           db::ParallelRead* parallel) {
    if (ids.empty())
        return;
    // The persons are read into their places among those kept, by the position of their id
    // in `ids`. An id that no person has is kept too, with Null fields as the join gives
    // them.
    std::vector<qint32> places;
    places.reserve(ids.size());
    if (persons_.size() + ids.size() > persons_.capacity())
        persons_.reserve(std::max(persons_.size() + ids.size(), 2 * persons_.capacity()));
    positions_.reserve(positions_.size() + static_cast<qsizetype>(ids.size()));
    for (const qint32 id : ids) {
        auto position = positions_.constFind(id);
        if (position == positions_.constEnd()) {
            position = positions_.insert(id, static_cast<qint32>(persons_.size()));
            persons_.emplace_back();
        }
        places.push_back(*position);
        Person& person = persons_[static_cast<size_t>(*position)];
        person.names.fill(vb::Variant::null());
        person.details.reset();
        if (!namesOnly) {
            person.details = std::make_unique<Details>();
            person.details->fill(vb::Variant::null());
        }
    }
    // Many persons close together in number (a year names most persons of the file) are
    // read in one pass over their range, passing over the rows not asked for: stepping
    // through neighbouring rows costs less than looking up as many one by one.
    const qint64 range = static_cast<qint64>(ids.back()) - ids.front() + 1;
    if (ids.size() >= kIdsPerRead && range <= kRangeDensity * static_cast<qint64>(ids.size())) {
        if (parallel == nullptr) {
            readRange(database, ids, namesOnly, places);
            return;
        }
        // The two halves are read into places of their own, made above.
        const size_t half = ids.size() / 2;
        const std::span<const qint32> all(ids);
        const std::span<const qint32> allPlaces(places);
        const auto readSecond = [&](const db::Database& second) {
            readRange(second, all.subspan(half), namesOnly, allPlaces.subspan(half));
        };
        const auto readFirst = [&] {
            readRange(database, all.first(half), namesOnly, allPlaces.first(half));
        };
        if (!parallel->run(readSecond, readFirst))
            readSecond(database);
        return;
    }
    for (size_t first = 0; first < ids.size(); first += kIdsPerRead)
        readListed(database, ids, first, std::min(ids.size(), first + kIdsPerRead), namesOnly,
                   places);
}

namespace {

// The position of `id` in `ids` (sorted); -1 when it is not there.
qint64 positionOf(std::span<const qint32> ids, qint32 id) {
    const auto found = std::lower_bound(ids.begin(), ids.end(), id);
    return found == ids.end() || *found != id ? -1 : found - ids.begin();
}

}  // namespace

void PersonCellCache::readRange(const db::Database& database, std::span<const qint32> ids,
                                bool namesOnly, std::span<const qint32> places) {
    db::RowReader rows(database, namesOnly ? readNamesSql() : readSql(),
                       {vb::Variant::fromLong(ids.front()), vb::Variant::fromLong(ids.back())});
    while (rows.next()) {
        const qint64 position = positionOf(ids, static_cast<qint32>(rows.number(0)));
        if (position < 0)
            continue;
        Person& person = persons_[static_cast<size_t>(places[static_cast<size_t>(position)])];
        for (int f = 0; f < kNameFields; ++f)
            person.names[static_cast<size_t>(f)] = rows.value(f + 1);
        if (person.details) {
            for (size_t f = 0; f < person.details->size(); ++f)
                (*person.details)[f] = rows.value(kNameFields + 1 + static_cast<int>(f));
        }
    }
}

void PersonCellCache::readListed(db::Database& database, const std::vector<qint32>& ids,
                                 size_t first, size_t last, bool namesOnly,
                                 const std::vector<qint32>& places) {
    // One statement text for every read: the last id fills the places left.
    QList<vb::Variant> params;
    for (size_t i = 0; i < kIdsPerRead; ++i)
        params << vb::Variant::fromLong(ids[std::min(first + i, last - 1)]);
    db::Recordset rs =
        database.openRecordset(namesOnly ? readNamesSql(kIdsPerRead) : readSql(kIdsPerRead),
                               db::RecordsetType::ForwardOnly, params);
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 position =
            positionOf(ids, static_cast<qint32>(rs.fields(0).value().toDouble()));
        if (position < 0)
            continue;
        Person& person = persons_[static_cast<size_t>(places[static_cast<size_t>(position)])];
        for (int f = 0; f < kNameFields; ++f)
            person.names[static_cast<size_t>(f)] = rs.fields(f + 1).value();
        if (person.details) {
            for (size_t f = 0; f < person.details->size(); ++f)
                (*person.details)[f] = rs.fields(kNameFields + 1 + static_cast<int>(f)).value();
        }
    }
}

vb::Variant PersonCellCache::field(qint32 personId, PersonField field) const {
    return fieldOf(kept(personId), field);
}

PersonFields PersonCellCache::fieldsOf(qint32 personId) const {
    return [person = kept(personId)](PersonField field) { return fieldOf(person, field); };
}

vb::Variant PersonCellCache::fieldOf(const Person* person, PersonField field) {
    const int index = static_cast<int>(field) - kFirstField;
    if (person == nullptr || index < 0)
        return vb::Variant::null();
    if (index < kNameFields)
        return person->names[static_cast<size_t>(index)];
    if (!person->details)
        return vb::Variant::null();
    return (*person->details)[static_cast<size_t>(index - kNameFields)];
}

void PersonCellCache::clear() {
    persons_.clear();
    positions_.clear();
    connectionSerial_ = 0;
    path_.clear();
    state_ = {};
    dataVersion_ = 0;
}

}  // namespace timeslot
