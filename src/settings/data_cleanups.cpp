#include "settings/data_cleanups.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/query_helpers.h"
#include "core/text_utils.h"
#include "platform/db/database.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"

namespace settings {

namespace {

QString trimmedText(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? QString() : value.toString().trimmed();
}

// A person of the merge as it stands after its own completion.
struct MergePerson {
    qint32 id = 0;
    QString surname;
    QString firstName;
    vb::Variant birthDate;  // Null stays Null
    vb::Variant street;
    vb::Variant town;
    vb::Variant postcode;
    vb::Variant phone;
    // The names as the merge compares them: without regard to case, a letter stored decomposed
    // ("u" and U+0308, as earlier versions stored a name handed over so) as the composed one.
    QString key() const {
        return (surname + QLatin1Char(' ') + firstName)
            .normalized(QString::NormalizationForm_C)
            .toUpper();
    }
    QString phoneDigits() const {
        return phone.isNull() ? QString() : core::GetDigitsOnly(phone.toString());
    }
};

bool emptyText(const vb::Variant& value) {
    return !value.isNull() && value.toString().isEmpty();
}

constexpr const char* kMergeColumns =
    "SELECT Kennummer, Nachname, Vorname, Geburtsdatum, Strasse, Ort, PLZ, Telefon FROM Patienten ";

MergePerson mergePerson(const db::Recordset& rows) {
    MergePerson p;
    p.id = vb::CLng(rows.value(QStringLiteral("Kennummer")));
    p.surname = trimmedText(rows.value(QStringLiteral("Nachname")));
    p.firstName = trimmedText(rows.value(QStringLiteral("Vorname")));
    p.birthDate = rows.value(QStringLiteral("Geburtsdatum"));
    p.street = rows.value(QStringLiteral("Strasse"));
    p.town = rows.value(QStringLiteral("Ort"));
    p.postcode = rows.value(QStringLiteral("PLZ"));
    p.phone = rows.value(QStringLiteral("Telefon"));
    return p;
}

// The person as stored now; nothing when it is gone.
std::optional<MergePerson> storedPerson(db::Database& database, qint32 id) {
    db::Recordset rows = database.openRecordset(
        QString::fromLatin1(kMergeColumns) + QStringLiteral("WHERE Kennummer = ?;"),
        db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(id)});
    if (rows.eof())
        return std::nullopt;
    return mergePerson(rows);
}

// Whether `later` takes over `earlier`: the same names, and not two phone numbers whose
// digits differ.
bool mergeable(const MergePerson& earlier, const MergePerson& later) {
    if (earlier.key() != later.key() || later.surname.isEmpty() || later.firstName.isEmpty())
        return false;
    const QString digits = earlier.phoneDigits();
    const bool laterHasPhone = !later.phone.isNull() && !later.phone.toString().trimmed().isEmpty();
    return digits.isEmpty() || !laterHasPhone || later.phoneDigits() == digits;
}

// Merges `gone` into `keep` as both are stored when the merge's transaction runs, so that
// edits made since the list was read are neither overwritten nor merged away unseen. False
// when the pair no longer matches (renamed, changed phone, deleted); nothing is written then.
bool mergePair(db::Database& database, qint32 goneId, qint32 keepId) {
    db::Transaction transaction(database);
    const std::optional<MergePerson> gone = storedPerson(database, goneId);
    std::optional<MergePerson> keep = storedPerson(database, keepId);
    if (!gone || !keep || !mergeable(*gone, *keep))
        return false;
    MergePerson& x = *keep;
    if (!x.birthDate.isNull() && vb::CDbl(x.birthDate) <= 0)
        x.birthDate = gone->birthDate.isNull() ? vb::Variant::fromDate(0)
                                               : vb::Variant::fromDate(vb::CDbl(gone->birthDate));
    for (auto [field, from] : {std::pair{&x.street, &gone->street},
                               {&x.town, &gone->town},
                               {&x.postcode, &gone->postcode}}) {
        if (emptyText(*field) && !from->isNull())
            *field = *from;
    }
    if (emptyText(x.phone) && !gone->phoneDigits().isEmpty())
        x.phone = vb::Variant(gone->phoneDigits());
    const vb::Variant keepValue = vb::Variant::fromLong(x.id);
    const vb::Variant goneValue = vb::Variant::fromLong(goneId);
    database.execute(QStringLiteral("UPDATE Patienten SET Geburtsdatum = ?, Strasse = ?, "
                                    "Ort = ?, PLZ = ?, Telefon = ? WHERE Kennummer = ?;"),
                     {x.birthDate, x.street, x.town, x.postcode, x.phone, keepValue});
    database.execute(QStringLiteral("UPDATE Termine SET Patient_Id = ? WHERE Patient_Id = ?;"),
                     {keepValue, goneValue});
    database.execute(QStringLiteral("UPDATE tbl_treatment_documentation SET "
                                    "trd_customer_id = ? WHERE trd_customer_id = ?;"),
                     {keepValue, goneValue});
    database.execute(QStringLiteral("DELETE * FROM Patienten WHERE Kennummer = ?;"), {goneValue});
    transaction.commit();
    return true;
}

}  // namespace

qint16 OldTermineDays(const QString& text) {
    const double days = std::nearbyint(vb::Val(text));  // halves to the even neighbour
    if (!(days >= 1))
        return 1;
    return static_cast<qint16>(std::min(days, 32767.0));
}

vb::OleDate PatternWeekOf(const QString& text) {
    const vb::Variant value(text);
    if (text.trimmed().isEmpty() || !vb::IsDate(value))
        return 0;
    return std::floor(vb::CDate(value));
}

QString GetOldTermineFilter(int days, vb::OleDate patternWeek) {
    days = std::max(days, 1);
    QString clause = QStringLiteral("WHERE Datum_Ende < Now() - %1 AND Datum_Beginn > %2")
                         .arg(days)
                         .arg(core::SQLDate(vb::DateSerial(2005, 1, 1)));
    if (patternWeek > 0)
        clause += QStringLiteral(" AND (Datum_Ende < %1 OR Datum_Beginn > %2)")
                      .arg(core::SQLDate(patternWeek), core::SQLDate(patternWeek + 7));
    return clause;
}

qint32 CountOldTermine(db::Database& database, int days, vb::OleDate patternWeek) {
    return vb::CLng(database
                        .openRecordset(QStringLiteral("SELECT Count(*) AS myRecordCount FROM "
                                                      "Termine ") +
                                           GetOldTermineFilter(days, patternWeek) +
                                           QLatin1Char(';'),
                                       db::RecordsetType::ForwardOnly)
                        .value(QStringLiteral("myRecordCount")));
}

qint32 DeleteOldTermine(db::Database& database, int days, vb::OleDate patternWeek, int batchSize) {
    const QString filter = GetOldTermineFilter(days, patternWeek);
    // The table is walked in windows of numbers: each window is one short read along the
    // primary key, and its rows go in transactions of at most batchSize rows, each
    // checked against the clause again, so that a row changed meanwhile by another
    // workstation stays when it no longer belongs. No read or write holds the file long.
    constexpr qint32 kWindow = 20000;
    const qint32 last = vb::CLng(
        vb::Nz(database
                   .openRecordset(QStringLiteral("SELECT Max(Kennummer) AS k FROM Termine;"),
                                  db::RecordsetType::ForwardOnly)
                   .value(QStringLiteral("k")),
               0));
    const QString read = QStringLiteral("SELECT Kennummer FROM Termine ") + filter +
                         QStringLiteral(" AND Kennummer > ? AND Kennummer <= ?;");
    qint32 deleted = 0;
    for (qint64 from = 0; from < last; from += kWindow) {
        QList<vb::Variant> ids;
        {
            db::Recordset rows = database.openRecordset(
                read, db::RecordsetType::ForwardOnly,
                {vb::Variant::fromLong(static_cast<qint32>(from)),
                 vb::Variant::fromLong(
                     static_cast<qint32>(std::min<qint64>(from + kWindow, last)))});
            for (; !rows.eof(); rows.moveNext())
                ids << rows.value(QStringLiteral("Kennummer"));
        }
        for (qsizetype first = 0; first < ids.size(); first += batchSize) {
            const QList<vb::Variant> batch = ids.mid(first, batchSize);
            // One statement per batch; its text is the same for every full batch.
            const QStringList marks(batch.size(), QStringLiteral("?"));
            db::Transaction transaction(database);
            deleted += database.execute(QStringLiteral("DELETE * FROM Termine ") + filter +
                                            QStringLiteral(" AND Kennummer IN (") +
                                            marks.join(QLatin1Char(',')) + QStringLiteral(");"),
                                        batch);
            transaction.commit();
        }
    }
    return deleted;
}

PersonMergeResult MergePersonDuplicates(db::Database& database) {
    PersonMergeResult result;
    // The persons that share their names with another: those stored alike, and those stored
    // with a letter decomposed together with the persons of the same names composed.
    QMap<qint32, MergePerson> named;
    const auto read = [&](const QString& where, const QList<vb::Variant>& params) {
        db::Recordset rows = database.openRecordset(QString::fromLatin1(kMergeColumns) + where,
                                                    db::RecordsetType::ForwardOnly, params);
        QList<MergePerson> found;
        for (; !rows.eof(); rows.moveNext())
            found << mergePerson(rows);
        for (const MergePerson& person : found)
            named.insert(person.id, person);
        return found;
    };
    read(QStringLiteral("WHERE EXISTS (SELECT Kennummer FROM Patienten AS Tmp WHERE "
                        "Tmp.Nachname = Patienten.Nachname AND Tmp.Vorname = Patienten.Vorname AND "
                        "Tmp.Kennummer <> Patienten.Kennummer);"),
         {});
    const QString combiningMark = QStringLiteral("*[\u0300-\u036F]*");
    QSet<QString> composedNames;
    for (const MergePerson& person :
         read(QStringLiteral("WHERE Nachname Like ? OR Vorname Like ?;"),
              {combiningMark, combiningMark})) {
        const QString surname = person.surname.normalized(QString::NormalizationForm_C);
        const QString firstName = person.firstName.normalized(QString::NormalizationForm_C);
        if (!composedNames.contains(surname + QLatin1Char('\n') + firstName)) {
            composedNames.insert(surname + QLatin1Char('\n') + firstName);
            read(QStringLiteral("WHERE Nachname = ? AND Vorname = ?;"), {surname, firstName});
        }
    }
    // In the order of their names, each name's persons in the order they were added; a person
    // whose names no other shares is none.
    QHash<QString, int> sharing;
    for (const MergePerson& person : named)
        ++sharing[person.key()];
    QList<MergePerson> persons;
    for (const MergePerson& person : named) {
        if (sharing.value(person.key()) > 1)
            persons << person;
    }
    std::stable_sort(persons.begin(), persons.end(),
                     [](const MergePerson& a, const MergePerson& b) { return a.key() < b.key(); });
    // The list gives the pairs; each pair is judged and merged as it is stored when its
    // turn comes.
    const MergePerson* remembered = nullptr;
    for (const MergePerson& x : persons) {
        ++result.examined;
        if (remembered && remembered->key() == x.key() && mergePair(database, remembered->id, x.id))
            ++result.removed;
        remembered = &x;
    }
    return result;
}

qint32 DeleteUnusedPersons(db::Database& database) {
    return database.execute(QStringLiteral(
        "DELETE * FROM Patienten WHERE NOT EXISTS (SELECT Kennummer FROM Termine WHERE "
        "Termine.Patient_Id = Patienten.Kennummer) AND NOT EXISTS (SELECT trd_id FROM "
        "tbl_treatment_documentation WHERE tbl_treatment_documentation.trd_customer_id = "
        "Patienten.Kennummer);"));
}

}  // namespace settings
