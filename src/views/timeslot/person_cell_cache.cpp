#include "views/timeslot/person_cell_cache.h"

#include <QStringList>
#include <algorithm>

#include "platform/db/connection.h"
#include "platform/db/database.h"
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
        if (!sameFile || state != state_ || !state.kept)
            persons_.clear();
        connectionSerial_ = connection.serial();
        path_ = database.name();
        state_ = state;
        dataVersion_ = connection.dataVersion();
    }
}

std::vector<qint32> PersonCellCache::missing(const std::vector<qint32>& ids,
                                             bool namesEnough) const {
    std::vector<qint32> result;
    for (const qint32 id : ids) {
        if (id < 2)
            continue;
        const auto person = persons_.constFind(id);
        if (person == persons_.constEnd() || (person->namesOnly && !namesEnough))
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

void PersonCellCache::loadNames(db::Database& database, const std::vector<qint32>& ids) {
    checkKept(database);
    read(database, missing(ids, true), true);
}

void PersonCellCache::read(db::Database& database, const std::vector<qint32>& ids, bool namesOnly) {
    if (ids.empty())
        return;
    // An id that no person has stays kept, with Null fields as the join gives them.
    Person absent;
    absent.fields.fill(vb::Variant::null());
    absent.namesOnly = namesOnly;
    persons_.reserve(persons_.size() + static_cast<qsizetype>(ids.size()));
    for (const qint32 id : ids)
        persons_.insert(id, absent);
    // Many persons close together in number (a year names most persons of the file) are
    // read in one pass over their range, passing over the rows not asked for: stepping
    // through neighbouring rows costs less than looking up as many one by one.
    const qint64 range = static_cast<qint64>(ids.back()) - ids.front() + 1;
    if (ids.size() >= kIdsPerRead && range <= kRangeDensity * static_cast<qint64>(ids.size())) {
        readRange(database, ids, namesOnly);
        return;
    }
    for (size_t first = 0; first < ids.size(); first += kIdsPerRead) {
        const size_t last = std::min(ids.size(), first + kIdsPerRead);
        readListed(database, std::vector<qint32>(ids.begin() + first, ids.begin() + last),
                   namesOnly);
    }
}

void PersonCellCache::readRange(db::Database& database, const std::vector<qint32>& ids,
                                bool namesOnly) {
    db::RowReader rows(database, namesOnly ? readNamesSql() : readSql(),
                       {vb::Variant::fromLong(ids.front()), vb::Variant::fromLong(ids.back())});
    const int fields = namesOnly ? kNameFields : static_cast<int>(Fields().size());
    while (rows.next()) {
        const auto id = static_cast<qint32>(rows.number(0));
        if (!std::binary_search(ids.begin(), ids.end(), id))
            continue;
        Fields& kept = persons_[id].fields;
        for (int f = 0; f < fields; ++f)
            kept[static_cast<size_t>(f)] = rows.value(f + 1);
    }
}

void PersonCellCache::readListed(db::Database& database, const std::vector<qint32>& ids,
                                 bool namesOnly) {
    // One statement text for every read: the last id fills the places left.
    QList<vb::Variant> params;
    for (int i = 0; i < kIdsPerRead; ++i)
        params << vb::Variant::fromLong(ids[std::min<size_t>(i, ids.size() - 1)]);
    db::Recordset rs =
        database.openRecordset(namesOnly ? readNamesSql(kIdsPerRead) : readSql(kIdsPerRead),
                               db::RecordsetType::ForwardOnly, params);
    const int fields = rs.fieldCount() - 1;
    for (; !rs.eof(); rs.moveNext()) {
        Fields& kept = persons_[static_cast<qint32>(rs.fields(0).value().toDouble())].fields;
        for (int f = 0; f < fields; ++f)
            kept[static_cast<size_t>(f)] = rs.fields(f + 1).value();
    }
}

vb::Variant PersonCellCache::field(qint32 personId, PersonField field) const {
    const auto person = persons_.constFind(personId);
    const int index = static_cast<int>(field) - kFirstField;
    if (person == persons_.constEnd() || index < 0)
        return vb::Variant::null();
    return person->fields[static_cast<size_t>(index)];
}

void PersonCellCache::clear() {
    persons_.clear();
    connectionSerial_ = 0;
    path_.clear();
    state_ = {};
    dataVersion_ = 0;
}

}  // namespace timeslot
