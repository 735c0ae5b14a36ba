#include "persons/person_import.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/date_formats.h"
#include "core/name_pattern.h"
#include "persons/record_encoding.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/val.h"
#include "platform/vb/vb_error.h"

namespace persons {

namespace {

constexpr int kMaxLines = 101;

// The key of the line in which a record names its encoding.
const QLatin1String kEncodingKey("ZEICHENSATZ");

// The numeric value of a text as a whole number, false when it does not fit `low`..`high`
// (a number beyond every range, "1E999", included).
bool wholeNumber(const QString& text, double low, double high, double& result) {
    double value = 0;
    try {
        value = std::round(vb::Val(text));
    } catch (const vb::VbError&) {
        return false;
    }
    if (!std::isfinite(value) || value < low || value > high)
        return false;
    result = value;
    return true;
}

// Why a value read for a field refuses the record; nothing where it does not.
struct FieldReading {
    QString refusal;
    RefusalKind kind = RefusalKind::None;
    QString value;  // the value refused
};

// A day that a form of a birth date reads, and whether its year was written with two digits.
struct DayReading {
    QDate date;  // invalid where the form reads the value but no real day
    bool twoDigitYear = false;
    // The form reads a month and a day of a month that has no such day (29 February of a
    // common year, 31 April).
    bool noSuchDay = false;
};

// A day of a year, month and day as written; a two-digit year is of this century here.
DayReading dayOf(int year, int month, int day, qsizetype yearDigits) {
    const QDate date(yearDigits == 2 ? 2000 + year : year, month, day);
    return {date, yearDigits == 2,
            !date.isValid() && month >= 1 && month <= 12 && day >= 1 && day <= 31};
}

// The digits of the year of a date typed as the program takes it: the last run of digits, or
// of digits alone (ddmmyy, ddmmyyyy) all but the first four.
qsizetype typedYearDigits(const QString& value) {
    qsizetype digits = 0;
    while (digits < value.size() && value[value.size() - 1 - digits].isDigit())
        ++digits;
    return digits == value.size() ? digits - 4 : digits;
}

// The date of a value without a time of day after it ("03.04.1962 00:00", "1962-04-03T00:00:00"),
// as programs that keep a birth date as a date and time write it; the value as it is where no
// valid time follows.
QString withoutTimeOfDay(const QString& value) {
    static const QRegularExpression timed(
        QStringLiteral("^(.*\\d\\.?)(?: +|T)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch match = timed.match(value);
    if (!match.hasMatch() || match.captured(2).toInt() > 23 || match.captured(3).toInt() > 59 ||
        match.captured(4).toInt() > 59)
        return value;
    return match.captured(1);
}

// A value's birth date read as its form says:
// - yyyy-mm-dd (ISO 8601), yyyymmdd and yyyy.mm.dd on every workstation;
// - with dots day.month.year on every workstation, as every program that writes dots means it,
//   blanks after the dots and a dot at the end allowed ("2. 11. 1947", "03.04.1962.");
// - with slashes as a date typed into the program, in the workstation's regional order;
// - in any other form (digits alone as ddmmyyyy or ddmmyy, dashes with the year last) as a
//   date typed into the program, and as day, month, year; where both read a day, the same.
// A time of day after the date is passed over. The days read, none where the form reads none.
QList<DayReading> birthDateReadings(const QString& written) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,2}) *\\. *(\\d{1,2}) *\\. *(\\d{2}|\\d{4})\\.?$"));
    static const QRegularExpression dottedYearFirst(
        QStringLiteral("^(\\d{4}) *\\. *(\\d{1,2}) *\\. *(\\d{1,2})\\.?$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(?:(\\d{1,2})-(\\d{1,2})-|(\\d{2})(\\d{2}))(\\d{2}|\\d{4})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const auto number = [](const QRegularExpressionMatch& match, int group) {
        return match.captured(group).toInt();
    };
    const QString value = withoutTimeOfDay(written);
    if (const QRegularExpressionMatch match = iso.match(value); match.hasMatch())
        return {dayOf(number(match, 1), number(match, 2), number(match, 3), 4)};
    if (const QRegularExpressionMatch match = dotted.match(value); match.hasMatch())
        return {
            dayOf(number(match, 3), number(match, 2), number(match, 1), match.capturedLength(3))};
    if (const QRegularExpressionMatch match = dottedYearFirst.match(value); match.hasMatch())
        return {dayOf(number(match, 1), number(match, 2), number(match, 3), 4)};
    QList<DayReading> readings;
    if (value.contains(QLatin1Char('/')) || !value.contains(QLatin1Char('.'))) {
        const QString typed = core::FormatDateInput(value);
        vb::OleDate date = 0;
        if (!typed.isEmpty() && vb::parseDateText(typed, date))
            readings.append({vb::oleToDate(std::floor(date)), typedYearDigits(value) == 2});
    }
    if (const QRegularExpressionMatch match = dayFirst.match(value); match.hasMatch()) {
        const bool dashes = match.capturedLength(1) > 0;
        readings << dayOf(number(match, 5), number(match, dashes ? 2 : 4),
                          number(match, dashes ? 1 : 3), match.capturedLength(5));
    }
    if (const QRegularExpressionMatch match = yearFirst.match(value); match.hasMatch())
        readings << dayOf(number(match, 1), number(match, 2), number(match, 3), 4);
    return readings;
}

// The birth date of a value, 0 for none: an empty value, one without digits and one whose
// digits are all zero ("00.00.0000", as programs write an unknown date) hand none over.
// A two-digit year read into this century that lies ahead is of the century before; one of
// four digits is as written. A reading of a year before 1900 or of a day after today is no
// reading where another names a day in between ("20050315" is 15 March 2005, not 20 May 315).
// Refused, naming the line: a value that no form reads as a real day, that two forms read as
// different days, or whose day lies after today or before the first day kept (31.12.1899).
vb::OleDate birthDate(const QString& value, int line, FieldReading& reading) {
    if (!std::any_of(value.begin(), value.end(), [](QChar c) { return c.isDigit() && c != u'0'; }))
        return 0;
    const QDate today = vb::oleToDate(vb::Date());
    QList<QDate> days;
    QList<QDate> birthDays;  // those from 1900 to today
    bool noSuchDay = false;
    for (DayReading day : birthDateReadings(value)) {
        noSuchDay = noSuchDay || day.noSuchDay;
        if (!day.date.isValid())
            continue;
        if (day.twoDigitYear && day.date > today)
            day.date = day.date.addYears(-100);
        if (!days.contains(day.date))
            days << day.date;
        if (day.date.year() >= 1900 && day.date <= today && !birthDays.contains(day.date))
            birthDays << day.date;
    }
    if (!birthDays.isEmpty())
        days = birthDays;
    const QString refused =
        QStringLiteral("line %1 holds the birth date \"%2\", which ").arg(line).arg(value);
    const QLatin1String asIso(": write it as yyyy-mm-dd");
    static const QDate firstKept = vb::oleToDate(1);
    // A day that no month has ("20110229") names no day, whatever another form reads (20 November
    // of the year 229).
    if (days.isEmpty() || (birthDays.isEmpty() && noSuchDay))
        reading.refusal = refused + QStringLiteral("names no day") + asIso;
    else if (days.size() > 1)
        reading.refusal = refused + QStringLiteral("reads as different days") + asIso;
    else if (days.front() > today)
        reading.refusal = refused + QStringLiteral("lies after today");
    else if (days.front() < firstKept)
        reading.refusal = refused + QStringLiteral("lies before %1, the first day kept here")
                                        .arg(firstKept.toString(Qt::ISODate));
    if (!reading.refusal.isEmpty()) {
        reading.kind = RefusalKind::BirthDate;
        reading.value = value;
        return 0;
    }
    return vb::toOleDate(days.front());
}

// The keys the record reads, with what their values stand for.
struct ReadKey {
    QLatin1String key;
    ValueKind kind;
};
constexpr ReadKey kReadKeys[] = {
    {QLatin1String("ID"), ValueKind::Other},
    {QLatin1String("NACHNAME"), ValueKind::Name},
    {QLatin1String("VORNAME"), ValueKind::Name},
    {QLatin1String("GEBURTSDATUM"), ValueKind::Other},
    {QLatin1String("TITEL"), ValueKind::Other},
    {QLatin1String("STRASSE"), ValueKind::Street},
    {QLatin1String("GESCHLECHT"), ValueKind::Other},
    {QLatin1String("PLZ"), ValueKind::Other},
    {QLatin1String("ORT"), ValueKind::Town},
    {QLatin1String("TELEFON"), ValueKind::Other},
};

const ReadKey* readKey(const QString& key) {
    for (const ReadKey& read : kReadKeys) {
        if (key == read.key)
            return &read;
    }
    return nullptr;
}

// A value holding ";" and right after it a key of the record in capitals with its "=" (one
// it reads, the line that names the encoding, or one it passes over that the command line
// writes): several KEY=value in one line, as the command line writes them, which would store
// as one value. A ";" that a blank or another word follows is part of the value.
bool holdsFurtherKeyValue(const QString& value) {
    static const QRegularExpression further([] {
        QStringList keys = {QStringLiteral("NOPOPUP"), QStringLiteral("SILENT"), kEncodingKey};
        for (const ReadKey& read : kReadKeys)
            keys << read.key;
        return QStringLiteral(";(%1)=").arg(keys.join(QLatin1Char('|')));
    }());
    return value.contains(further);
}

// The value without the blanks around it. A record of code-page bytes is trimmed of ASCII
// blanks only: the bytes 0x85 and 0xA0 are letters in DOS ("à", "á").
QString trimmedValue(const QString& value, bool unicode) {
    if (unicode)
        return value.trimmed();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; };
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && blank(value[begin]))
        ++begin;
    while (end > begin && blank(value[end - 1]))
        --end;
    return value.mid(begin, end - begin);
}

// The first control character of a value but the tab, or a null character for none.
QChar controlCharacter(const QString& value) {
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control && c != u'\t')
            return c;
    }
    return QChar();
}

// The program number of an ID: a whole number written as one (digits, a plus sign in front or
// not). An empty value and 0 hand none over. Refused, naming the line: anything else ("4711/1",
// "12-345", "815A", "12.345"), which would hand over the number of a part of it, a number with
// a minus sign, which no program number has, and a number beyond the numbers kept.
qint32 programNumber(const QString& value, int line, FieldReading& reading) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (value.isEmpty())
        return 0;
    const QString refused = QStringLiteral("line %1 holds the ID \"%2\", ").arg(line).arg(value);
    reading.kind = RefusalKind::Id;
    reading.value = value;
    if (!whole.match(value).hasMatch()) {
        reading.refusal =
            refused + QStringLiteral("which is no whole number: write the number alone, in digits");
        return 0;
    }
    if (value.startsWith(QLatin1Char('-'))) {
        reading.refusal = refused + QStringLiteral(
                                        "which is no positive whole number: write the number "
                                        "alone, in digits");
        return 0;
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number > std::numeric_limits<qint32>::max()) {
        reading.refusal =
            refused + QStringLiteral("beyond the program numbers kept here (1 to 2147483647)");
        return 0;
    }
    reading.kind = RefusalKind::None;
    reading.value.clear();
    return static_cast<qint32>(number);
}

// A value read for a key, with its line.
struct ReadLine {
    const ReadKey* key;
    QString value;
    int line;
};

// The person's name as the texts of the values read give it: "surname, first name".
QString readableName(const QList<ReadLine>& read, const QStringList& texts) {
    QString surname;
    QString firstName;
    for (qsizetype i = 0; i < read.size() && i < texts.size(); ++i) {
        if (read[i].key->key == QLatin1String("NACHNAME"))
            surname = texts[i].trimmed();
        else if (read[i].key->key == QLatin1String("VORNAME"))
            firstName = texts[i].trimmed();
    }
    if (surname.isEmpty() || firstName.isEmpty())
        return surname + firstName;
    return surname + QStringLiteral(", ") + firstName;
}

// Sets the field of a key from its value; false with the refusal where the value can't be
// taken.
bool applyLine(const QString& key, const QString& value, int line, HandOverPerson& person) {
    core::PersonRec& rec = person.rec;
    double number = 0;
    FieldReading reading;
    if (key == QLatin1String("ID")) {
        rec.PatId = programNumber(value, line, reading);
    } else if (key == QLatin1String("NACHNAME")) {
        rec.Nachname = value.left(30);
        person.hasNachname = true;
    } else if (key == QLatin1String("VORNAME")) {
        rec.Vorname = value.left(25);
    } else if (key == QLatin1String("GEBURTSDATUM")) {
        rec.Geburtsdatum = birthDate(value, line, reading);
    } else if (key == QLatin1String("TITEL")) {
        rec.Titel = value;
    } else if (key == QLatin1String("STRASSE")) {
        rec.Strasse = value;
    } else if (key == QLatin1String("GESCHLECHT")) {
        // Only the codes Patienten knows: 0 male, 1 female, 2 couple, 3 none.
        if (wholeNumber(value, 0, 3, number))
            rec.Geschlecht = static_cast<int>(number);
    } else if (key == QLatin1String("PLZ")) {
        rec.PLZ = value;
    } else if (key == QLatin1String("ORT")) {
        rec.Ort = value;
    } else if (key == QLatin1String("TELEFON")) {
        rec.Telefon = value;
    }
    person.refusal = reading.refusal;
    person.detail.kind = reading.kind;
    person.detail.value = reading.value;
    return reading.refusal.isEmpty();
}

// One way of finding the handed-over person: a condition with its values.
struct Criterion {
    Criterion(QString where = {}, QList<vb::Variant> params = {})
        : where(std::move(where)), params(std::move(params)) {}
    QString where;
    QList<vb::Variant> params;
    QString order = QStringLiteral("Kennummer");  // who of those it finds is taken
    QList<vb::Variant> orderParams;               // the values of the order
};

// The first name as a hand-over stores it: the title in front of it where both fit the
// column of `columnSize` characters ("Dr." and "Hans" give "Dr. Hans", "Univ.-Prof. Dr." and
// "Hans" "Univ.-Prof. Dr. Hans"), else the first name alone; none without a first name.
QString storedFirstName(const core::PersonRec& rec, int columnSize) {
    const QString firstName = rec.Vorname.trimmed();
    const QString title = rec.Titel.trimmed();
    if (firstName.isEmpty() || title.isEmpty())
        return firstName;
    const QString titled = title + QLatin1Char(' ') + firstName;
    return columnSize <= 0 || titled.size() <= columnSize ? titled : firstName;
}

// The size of the first-name column where the record has a title to put in front of its first
// name (storedFirstName); 0 where it has none, or the database gives no size.
int firstNameSize(db::Database& database, const core::PersonRec& rec) {
    if (rec.Titel.trimmed().isEmpty() || rec.Vorname.trimmed().isEmpty())
        return 0;
    const db::Recordset none =
        database.openRecordset(QStringLiteral("SELECT Vorname FROM Patienten WHERE Kennummer = 0"),
                               db::RecordsetType::ForwardOnly);
    return none.fields(QStringLiteral("Vorname")).size();
}

// A text as a LIKE pattern that matches it alone: its wildcards each in a set of their own.
QString likeLiteral(const QString& text) {
    QString pattern;
    for (const QChar c : text) {
        if (QStringView(u"*?#[").contains(c))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

// Whether a stored first name is the handed-over one with a title in front of it.
bool titledFirstName(const QString& stored, const QString& firstName) {
    const QString name = stored.trimmed().normalized(QString::NormalizationForm_C);
    const QString bare =
        QLatin1Char(' ') + firstName.trimmed().normalized(QString::NormalizationForm_C);
    return name.endsWith(bare, Qt::CaseInsensitive) &&
           name.left(name.size() - bare.size()).endsWith(QLatin1Char('.'));
}

// The ways of finding the handed-over person, in the order they are tried; the first that
// finds anybody takes the first person of its order (the lowest number, unless it says more).
// A person whose first name is the record's as a hand-over stores it (bare where the record has
// no title, with it where it has one; empty where it has none) is taken before a namesake whose
// first name differs by a title (bare, or with another title in front: "Dr. Hans", "Prof. Dr.
// Hans"; a title ends with a full stop), who is taken only where nobody else fits. A stored
// birth date that differs from the record's is another person (twins, namesakes). With a
// program number, the person carrying it is taken first, and a person carrying another one
// never by name.
QList<Criterion> criteriaFor(const core::PersonRec& rec, int columnSize) {
    // The conditions that are met, each with its values, in the order of the text.
    const auto allOf = [](const QList<Criterion>& parts) {
        Criterion all;
        for (const Criterion& part : parts) {
            if (part.where.isEmpty())
                continue;
            all.where += (all.where.isEmpty() ? QString() : QStringLiteral(" AND ")) + part.where;
            all.params += part.params;
        }
        return all;
    };
    const auto nameIs = [](const char* column, const QString& name) {
        Criterion criterion;
        criterion.where = core::NameIs(QLatin1String(column), name, criterion.params);
        return criterion;
    };
    const QString V = rec.Vorname.trimmed();
    const bool withFirstName = !V.isEmpty();
    const bool withDate = rec.Geburtsdatum > 0;
    const QString asStored = storedFirstName(rec, columnSize);
    const Criterion noFirstName{QStringLiteral("(Vorname IS NULL OR Vorname = '')"), {}};
    const Criterion exact = withFirstName ? nameIs("Vorname", asStored) : noFirstName;
    const Criterion surname = nameIs("Nachname", rec.Nachname.trimmed());
    const Criterion bornThatDay{QStringLiteral("Geburtsdatum = ?"),
                                {vb::Variant::fromDate(rec.Geburtsdatum)}};
    const Criterion noOtherBirthDate{withDate ? QStringLiteral("Geburtsdatum IS NULL") : QString(),
                                     {}};
    const Criterion unnumbered{
        rec.PatId >= 1 ? QStringLiteral("(PatId = 0 OR PatId IS NULL)") : QString(), {}};
    QList<Criterion> criteria;
    if (rec.PatId >= 1)
        criteria << Criterion{QStringLiteral("PatId = ?"), {vb::Variant::fromLong(rec.PatId)}};
    if (withDate) {
        criteria << allOf({unnumbered, surname, exact, bornThatDay});
        // A match by surname and birth date is never a twin with another first name; a
        // record without a first name takes the stored person whatever its first name.
        criteria << allOf(
            {unnumbered, surname, withFirstName ? noFirstName : Criterion{}, bornThatDay});
    }
    if (!withFirstName) {
        criteria << allOf({unnumbered, surname, exact, noOtherBirthDate});
        return criteria;
    }
    // Last, in one reading of the surname's persons: the first name as stored without a birth
    // date, then the first name bare or with a title in front, born that day before without a
    // birth date (a date sorts after Null; the first name as stored born that day was taken
    // above).
    Criterion named = exact;
    if (asStored != V) {
        const Criterion bare = nameIs("Vorname", V);
        named.where += QStringLiteral(" OR ") + bare.where;
        named.params += bare.params;
    }
    named.where = QLatin1Char('(') + named.where + QStringLiteral(" OR ") +
                  core::NameLikeInEitherForm(QStringLiteral("Vorname"),
                                             QStringLiteral("*. ") + likeLiteral(V), named.params) +
                  QLatin1Char(')');
    Criterion last =
        allOf({unnumbered, surname, named,
               withDate ? Criterion{QLatin1Char('(') + bornThatDay.where + QStringLiteral(" OR ") +
                                        noOtherBirthDate.where + QLatin1Char(')'),
                                    bornThatDay.params}
                        : Criterion{}});
    last.order = QStringLiteral("IIf(") + exact.where + QStringLiteral(", 0, 1), ") +
                 (withDate ? QStringLiteral("Geburtsdatum DESC, ") : QString()) +
                 QStringLiteral("Kennummer");
    last.orderParams = exact.params;
    criteria << last;
    return criteria;
}

qint32 findPerson(db::Database& database, const core::PersonRec& rec, int columnSize) {
    for (const Criterion& criterion : criteriaFor(rec, columnSize)) {
        const db::Recordset rows = database.openRecordset(
            QStringLiteral("SELECT TOP 1 Kennummer FROM Patienten WHERE ") + criterion.where +
                QStringLiteral(" ORDER BY ") + criterion.order,
            db::RecordsetType::ForwardOnly, criterion.params + criterion.orderParams);
        if (!rows.eof())
            return static_cast<qint32>(rows.value(QStringLiteral("Kennummer")).toDouble());
    }
    return 0;
}

// Sets a text column cut to the column's size.
void setText(db::Recordset& row, const char* column, const QString& text) {
    db::Field field = row.fields(QLatin1String(column));
    field.setValue(field.size() > 0 ? text.left(field.size()) : text);
}

void writePerson(db::Recordset& row, const core::PersonRec& rec) {
    if (rec.PatId >= 1) {
        const qint32 stored =
            static_cast<qint32>(vb::Nz(row.value(QStringLiteral("PatId")), 0).toDouble());
        if (stored > 0 && stored != rec.PatId)
            row.setValue(QStringLiteral("PatId2"), vb::Variant::fromLong(stored));
        row.setValue(QStringLiteral("PatId"), vb::Variant::fromLong(rec.PatId));
    }
    if (!rec.Nachname.trimmed().isEmpty())
        setText(row, "Nachname", rec.Nachname);
    // A first name without a title (the record has none, or one too long for the column)
    // never replaces the same first name stored with a title.
    const QString firstName = storedFirstName(rec, row.fields(QStringLiteral("Vorname")).size());
    const bool keptTitle =
        firstName == rec.Vorname.trimmed() &&
        titledFirstName(vb::Nz(row.value(QStringLiteral("Vorname")), QString()).toString(),
                        rec.Vorname);
    if (!firstName.isEmpty() && !keptTitle)
        setText(row, "Vorname", firstName);
    // A birth date is written where none is stored: a person found by its program number
    // keeps a birth date it has.
    if (rec.Geburtsdatum > 0 && row.value(QStringLiteral("Geburtsdatum")).isNull())
        row.setValue(QStringLiteral("Geburtsdatum"), vb::Variant::fromDate(rec.Geburtsdatum));
    if (!rec.Strasse.trimmed().isEmpty())
        setText(row, "Strasse", rec.Strasse);
    if (!rec.Ort.trimmed().isEmpty())
        setText(row, "Ort", rec.Ort);
    if (!rec.PLZ.trimmed().isEmpty())
        setText(row, "PLZ", rec.PLZ.trimmed());
    if (rec.Geschlecht >= 0 && rec.Geschlecht <= 3)
        row.setValue(QStringLiteral("Geschlecht"),
                     vb::Variant::fromInteger(static_cast<qint16>(rec.Geschlecht)));
    if (!rec.Telefon.trimmed().isEmpty())
        setText(row, "Telefon", rec.Telefon);
    row.setValue(QStringLiteral("New"), false);
}

// Whether two persons read from a record store alike.
bool sameStoredPerson(const core::PersonRec& one, const core::PersonRec& other) {
    return one.PatId == other.PatId && one.Nachname == other.Nachname &&
           one.Vorname == other.Vorname && one.Titel == other.Titel &&
           one.Geburtsdatum == other.Geburtsdatum && one.Strasse == other.Strasse &&
           one.PLZ == other.PLZ && one.Ort == other.Ort && one.Geschlecht == other.Geschlecht &&
           one.Telefon == other.Telefon;
}

// The person of the values read, each decoded as given; refused where a value is not taken.
HandOverPerson readValues(QList<ReadLine> read, const QStringList& decoded) {
    HandOverPerson person;
    // One Unicode form for every text, composed: a letter written decomposed ("u" and U+0308)
    // is stored, and finds a person, as the composed one ("ü").
    for (qsizetype i = 0; i < read.size(); ++i)
        read[i].value = decoded[i].normalized(QString::NormalizationForm_C).trimmed();
    QStringList texts;
    for (const ReadLine& value : read)
        texts << value.value;
    person.detail.name = readableName(read, texts);
    // An invisible character in a name would keep the person from being found again.
    for (const ReadLine& value : read) {
        if (const QChar control = controlCharacter(value.value); !control.isNull()) {
            person.refusal = QStringLiteral("line %1 holds a control character (U+%2)")
                                 .arg(value.line)
                                 .arg(QString::number(control.unicode(), 16)
                                          .toUpper()
                                          .rightJustified(4, QLatin1Char('0')));
            person.detail.kind = RefusalKind::Record;
            return person;
        }
    }
    for (const ReadLine& value : read) {
        if (!applyLine(value.key->key, value.value, value.line, person))
            return person;
    }
    return person;
}

}  // namespace

HandOverPerson ParseHandOverRecord(const QString& record, const QString& codePageSetting) {
    HandOverPerson person;
    // Unicode text, or bytes (one character each) behind the byte-order mark of UTF-8 or not.
    static const QString utf8Mark = QStringLiteral("\u00EF\u00BB\u00BF");
    const bool unicode = record.startsWith(QChar(QChar::ByteOrderMark));
    const bool marked = !unicode && record.startsWith(utf8Mark);
    const QString text = unicode ? record.mid(1) : marked ? record.mid(utf8Mark.size()) : record;
    const RecordBytes bytes = unicode  ? RecordBytes::Utf8
                              : marked ? RecordBytes::MarkedUtf8
                                       : RecordBytes::CodePage;
    // A NUL would cut a value short wherever the value goes: such a record is not read.
    if (text.contains(QChar(0))) {
        person.refusal = QStringLiteral("the record holds a NUL character");
        person.detail.kind = RefusalKind::Record;
        return person;
    }
    // Programs end their lines with CR LF, with LF alone or with CR alone: each ends a line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    // The value of each key read, the last line of a key winning, with its line.
    QList<ReadLine> read;
    EncodingNaming naming;
    naming.setting = codePageSetting.trimmed();
    // The lines read are counted as the record's lines, blank ones included: the count by
    // which a refusal names a line.
    for (qsizetype i = 0; i < lines.size() && i < kMaxLines; ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        const int number = static_cast<int>(i + 1);
        // A line without "=" is no KEY=value line: the rest of a value broken over lines, or
        // a text that is no record at all. Read in part, it would store a cut or wrong name.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            person.refusal = QStringLiteral("line %1 is not KEY=value").arg(number);
            person.detail.kind = RefusalKind::Record;
            return person;
        }
        const QString name = line.left(equals).trimmed().toUpper();
        const QString value = trimmedValue(line.mid(equals + 1), unicode);
        if (name == kEncodingKey) {
            // An empty line names nothing, as an empty value hands nothing over.
            naming.recordName = value.trimmed();
            naming.recordLine = naming.recordName.isEmpty() ? 0 : number;
            continue;
        }
        const ReadKey* key = readKey(name);
        if (key == nullptr)
            continue;  // a key the record does not read, its value whatever it holds
        if (holdsFurtherKeyValue(value)) {
            person.refusal =
                QStringLiteral("line %1 holds several KEY=value: write one KEY=value a line")
                    .arg(number);
            person.detail.kind = RefusalKind::Record;
            return person;
        }
        read.removeIf([key](const ReadLine& earlier) { return earlier.key == key; });
        read.append({key, value, number});
    }
    // Every value is read in the one encoding that the record or the setting names, or that
    // its values tell.
    QList<EncodedValue> encoded;
    for (const ReadLine& value : read)
        encoded.append(
            {unicode ? value.value.toUtf8() : value.value.toLatin1(), value.key->kind, value.line});
    DecodedValues decoded = DecodeRecordValues(encoded, bytes, naming);
    if (decoded.why == EncodingRefusal::TwoWays) {
        // For the desk, the person in each reading: what else refuses the record does so now,
        // not after the desk chose a reading, and readings that differ only in what is not
        // stored are one.
        QList<PageReading> readings;
        for (const PageReading& reading : decoded.readings) {
            const HandOverPerson inReading = readValues(read, reading.texts);
            if (!inReading.refusal.isEmpty())
                return inReading;
            if (std::none_of(person.detail.readings.begin(), person.detail.readings.end(),
                             [&inReading](const core::PersonRec& other) {
                                 return sameStoredPerson(inReading.rec, other);
                             })) {
                person.detail.readings << inReading.rec;
                readings << reading;
            }
            person.hasNachname = inReading.hasNachname;
        }
        if (readings.size() == 1)
            return readValues(read, readings.front().texts);
        decoded.readings = readings;
        decoded.pages.clear();
        for (const PageReading& reading : readings)
            decoded.pages << NamedEncoding{false, reading.page};
    }
    if (!decoded.refusal.isEmpty()) {
        person.refusal = decoded.refusal;
        person.detail.kind = RefusalKind::Encoding;
        person.detail.encoding = decoded;
        person.detail.name = readableName(read, decoded.readable);
        return person;
    }
    return readValues(read, decoded.texts);
}

ImportResult SavePersonRecord(db::Database& database, const core::PersonRec& rec, bool readOnly) {
    ImportResult result;
    if (rec.Nachname.trimmed().isEmpty() && rec.Vorname.trimmed().isEmpty()) {
        result.outcome = ImportOutcome::Refused;
        result.reason = QStringLiteral("no surname and no first name");
        return result;
    }
    try {
        if (readOnly) {
            result.Kennummer = findPerson(database, rec, firstNameSize(database, rec));
            result.outcome = result.Kennummer > 0 ? ImportOutcome::Found : ImportOutcome::Refused;
            if (result.Kennummer <= 0)
                result.reason = QStringLiteral("read-only workstation: person not found");
            return result;
        }
        db::Transaction transaction(database);
        const qint32 found = findPerson(database, rec, firstNameSize(database, rec));
        db::Recordset row = database.openRecordset(
            QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
            db::RecordsetType::Dynaset, {vb::Variant::fromLong(found > 0 ? found : -1)});
        if (found > 0) {
            row.edit();
        } else {
            row.addNew();
            // A new person's texts start empty, never Null; the street as one blank.
            row.setValue(QStringLiteral("Strasse"), QStringLiteral(" "));
        }
        const qint32 id = static_cast<qint32>(row.value(QStringLiteral("Kennummer")).toDouble());
        writePerson(row, rec);
        row.update();
        transaction.commit();
        result.outcome = found > 0 ? ImportOutcome::Found : ImportOutcome::Added;
        result.Kennummer = id;
    } catch (const db::DbError& error) {
        result = {ImportOutcome::Failed, 0, error.text()};
    }
    return result;
}

HandOverTaking TakeHandOverRecord(const QString& record,
                                  const std::function<db::Database*()>& database, bool readOnly,
                                  const QString& codePageSetting) {
    HandOverTaking taking;
    if (record.trimmed().isEmpty()) {
        taking.refusal = QStringLiteral("empty record");
        taking.detail.kind = RefusalKind::Record;
        return taking;
    }
    const HandOverPerson person = ParseHandOverRecord(record, codePageSetting);
    taking.detail = person.detail;
    // The other program handed over a person or nothing useful: without a surname there is
    // nobody to book, and it is told so instead of an appointment opening for nobody, also
    // where its letters would have been put before the desk.
    const bool asked = person.detail.kind == RefusalKind::Encoding &&
                       person.detail.encoding.why == EncodingRefusal::TwoWays;
    if (!person.refusal.isEmpty() && (!asked || person.hasNachname)) {
        taking.refusal = person.refusal;
        return taking;
    }
    if (!person.hasNachname) {
        taking.refusal = QStringLiteral("no NACHNAME in the first 101 lines");
        taking.detail.kind = RefusalKind::Record;
        return taking;
    }
    taking.rec = person.rec;
    if (db::Database* opened = database()) {
        taking.stored = SavePersonRecord(*opened, person.rec, readOnly);
        if (taking.stored->outcome == ImportOutcome::Refused)
            taking.detail.kind =
                person.rec.Nachname.trimmed().isEmpty() && person.rec.Vorname.trimmed().isEmpty()
                    ? RefusalKind::Record
                    : RefusalKind::ReadOnly;
    }
    return taking;
}

}  // namespace persons
