#include "persons/person_import.h"

#include <memory>

#include "person_fixture.h"
#include "platform/vb/conversions.h"

namespace {

using persons::ImportOutcome;
using persons::ParseHandOverRecord;
using persons::SavePersonRecord;

const QString kCrLf = QStringLiteral("\r\n");

QString record(const QStringList& lines) {
    return lines.join(kCrLf) + kCrLf;
}

class HandOverRecordTest : public PersonDataTest {};

TEST_F(HandOverRecordTest, ReadsKeysWithoutRegardToCaseAndCutsNames) {
    const persons::HandOverPerson person = ParseHandOverRecord(record({
        QStringLiteral("id=4711"),
        QStringLiteral(" Nachname = ") + QString(35, QLatin1Char('N')),
        QStringLiteral("VORNAME=") + QString(30, QLatin1Char('V')),
        QStringLiteral("GEBURTSDATUM=01.02.60"),
        QStringLiteral("TITEL=Dr."),
        QStringLiteral("STRASSE=Hauptstra\u00e1e 1"),
        QStringLiteral("GESCHLECHT=1"),
        QStringLiteral("PLZ=70173"),
        QStringLiteral("ORT=K\u0084ln=Nord"),
        QStringLiteral("NOPOPUP=1"),
        QStringLiteral("TELEFON=0711 123"),
    }));
    EXPECT_TRUE(person.hasNachname);
    EXPECT_EQ(person.rec.PatId, 4711);
    EXPECT_EQ(person.rec.Nachname, QString(30, QLatin1Char('N')));
    EXPECT_EQ(person.rec.Vorname, QString(25, QLatin1Char('V')));
    EXPECT_EQ(person.rec.Geburtsdatum, vb::toOleDate(QDate(1960, 2, 1)));
    EXPECT_EQ(person.rec.Titel, QStringLiteral("Dr."));
    EXPECT_EQ(person.rec.Strasse, QStringLiteral("Hauptstraße 1"));
    EXPECT_EQ(person.rec.Geschlecht, 1);
    EXPECT_EQ(person.rec.Ort, QStringLiteral("Käln=Nord"));
    EXPECT_EQ(person.rec.Telefon, QStringLiteral("0711 123"));
}

// A record of Unicode text (it begins with the byte-order mark) holds its letters as they
// are; one of code-page bytes (one character each) is decoded as its values tell.
TEST_F(HandOverRecordTest, OnlyARecordOfACodePageIsDecoded) {
    const QString record = QStringLiteral("NACHNAME=A\r\nSTRASSE=Calle M\u00e1laga\r\nORT=");
    EXPECT_EQ(ParseHandOverRecord(record + QStringLiteral("B")).rec.Strasse,
              QStringLiteral("Calle Málaga"));
    EXPECT_EQ(ParseHandOverRecord(QStringLiteral("NACHNAME=A\r\nORT=K\u0094ln")).rec.Ort,
              QStringLiteral("Köln"));
    const persons::HandOverPerson unicode =
        ParseHandOverRecord(QChar(QChar::ByteOrderMark) + record + QStringLiteral("\u201eb"));
    EXPECT_TRUE(unicode.refusal.isEmpty());
    EXPECT_EQ(unicode.rec.Nachname, QStringLiteral("A"));
    EXPECT_EQ(unicode.rec.Strasse, QStringLiteral("Calle Málaga"));
    EXPECT_EQ(unicode.rec.Ort, QStringLiteral("\u201eb"));
}

// A value of a key read holding ";" and right after it a key of the record in capitals with
// its "=" is several KEY=value in one line, and refuses the record; any other ";" is part of
// its value, and a key that is not read is passed over whatever its value holds.
TEST_F(HandOverRecordTest, SeveralKeyValueInOneLineRefuseTheRecord) {
    struct Case {
        const char* record;
        int line;  // the line refused, 0 for none
    };
    const Case cases[] = {
        {"NACHNAME=Semi;VORNAME=Ana", 1},
        {"NACHNAME=Semi ; vorname = Ana", 0},
        {"NACHNAME=Semi;vorname=Ana", 0},
        {"NACHNAME=A\r\nNOTIZ=R\u00fcckruf;TELEFON=0221 1234", 0},
        {"NACHNAME=A\r\nSTRASSE=Hof 3; Telefon = 0711", 0},
        {"NACHNAME=A\r\nORT=Bonn;PLZ=53111", 2},
        {"NACHNAME=A;SILENT=1", 1},
        {"NACHNAME=Semi;colon", 0},
        {"NACHNAME=Semi;VORNAMEN=Ana", 0},
        {"NACHNAME=A\r\nSTRASSE=Weg 1;Hof=2", 0},
        {"NACHNAME=A\r\nTELEFON=0221 1;2", 0},
        {"NACHNAME=Meier;ZEICHENSATZ=850", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const persons::HandOverPerson person = ParseHandOverRecord(QString::fromUtf8(c.record));
        EXPECT_EQ(person.refusal, c.line == 0
                                      ? QString()
                                      : QStringLiteral("line %1 holds several KEY=value: write one "
                                                       "KEY=value a line")
                                            .arg(c.line));
    }
}

TEST_F(HandOverRecordTest, FutureBirthYearsGoBackACenturyAndBadValuesStayUnset) {
    // 2028 lies ahead of the clock's 2026: born 1928.
    EXPECT_EQ(
        ParseHandOverRecord(record({QStringLiteral("GEBURTSDATUM=05.05.28")})).rec.Geburtsdatum,
        vb::toOleDate(QDate(1928, 5, 5)));
    const persons::HandOverPerson bad = ParseHandOverRecord(
        record({QStringLiteral("GEBURTSDATUM=soon"), QStringLiteral("GESCHLECHT=300"),
                QStringLiteral("GESCHLECHT=1E999")}));
    EXPECT_EQ(bad.refusal, QString());
    EXPECT_EQ(bad.rec.Geburtsdatum, 0);
    EXPECT_EQ(bad.rec.Geschlecht, 255);
    EXPECT_EQ(bad.rec.PatId, 0);
    EXPECT_FALSE(bad.hasNachname);
}

// An ID is a whole number written as one: anything else, which would hand over the number of a
// part of it, a number with a minus sign and a number beyond the numbers kept are refused naming
// their line, and nothing is stored; 0 and an empty value hand no number over.
TEST_F(HandOverRecordTest, AnIdIsAWholeNumberWrittenAsOne) {
    struct Case {
        const char* id;
        qint32 patId;         // the number handed over, 0 for none
        const char* refused;  // the end of the refusal, nullptr for none
    };
    const char* beyond = "beyond the program numbers kept here (1 to 2147483647)";
    const char* notWhole = "which is no whole number: write the number alone, in digits";
    const char* negative = "which is no positive whole number: write the number alone, in digits";
    const Case cases[] = {
        {"2147483647", 2147483647, nullptr},
        {"007", 7, nullptr},
        {"+12", 12, nullptr},
        {"0", 0, nullptr},
        {"", 0, nullptr},
        {"-5", 0, negative},
        {"-4711", 0, negative},
        {"-0", 0, negative},
        {"2147483648", 0, beyond},
        {"12345678901", 0, beyond},
        {"-2147483649", 0, negative},
        {"4711/1", 0, notWhole},
        {"4711/2", 0, notWhole},
        {"12-345", 0, notWhole},
        {"815A", 0, notWhole},
        {"12.345", 0, notWhole},
        {"4711.4", 0, notWhole},
        {"12 345", 0, notWhole},
        {"A-1234", 0, notWhole},
        {"1E999", 0, notWhole},
        {"15D938", 0, notWhole},
    };
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            record({QStringLiteral("NACHNAME=Meier%1").arg(stored), QStringLiteral("ID=") + c.id}),
            [this] { return &db(); }, false);
        if (c.refused) {
            EXPECT_EQ(taking.refusal, QStringLiteral("line 2 holds the ID \"%1\", %2")
                                          .arg(QLatin1String(c.id), QLatin1String(c.refused)));
            EXPECT_FALSE(taking.stored);
            continue;
        }
        ASSERT_TRUE(taking.stored);
        EXPECT_EQ(vb::Nz(column(taking.stored->Kennummer, QStringLiteral("PatId")), 0).toDouble(),
                  c.patId);
        ++stored;
    }
    EXPECT_EQ(count(QStringLiteral("1=1")), stored);
}

// A birth date is read as yyyy-mm-dd, yyyymmdd and yyyy.mm.dd and with dots as day.month.year on
// every workstation, with slashes in the workstation's regional order, and a time of day after
// it is passed over; one that names no real day, or that two forms read as different days, is
// refused naming its line.
TEST_F(HandOverRecordTest, BirthDatesReadAlikeOnEveryWorkstationOrAreRefused) {
    struct Case {
        const char* value;
        const char* de;  // yyyy-mm-dd stored on a German workstation, "" none, "refused"
        const char* en;  // on an English (United States) one
        const char* es;  // on a Spanish one
    };
    const Case cases[] = {
        {"1947-11-02", "1947-11-02", "1947-11-02", "1947-11-02"},
        {"02.11.1947", "1947-11-02", "1947-11-02", "1947-11-02"},
        {"2.11.47", "1947-11-02", "1947-11-02", "1947-11-02"},
        {"05.05.28", "1928-05-05", "1928-05-05", "1928-05-05"},
        {"02/11/1947", "1947-11-02", "1947-02-11", "1947-11-02"},
        {"02111947", "1947-11-02", "refused", "1947-11-02"},
        {"02-11-1947", "1947-11-02", "refused", "1947-11-02"},
        {"13021960", "1960-02-13", "1960-02-13", "1960-02-13"},
        {"31.02.1960", "refused", "refused", "refused"},
        {"1960-02-30", "refused", "refused", "refused"},
        {"30/02/1960", "refused", "refused", "refused"},
        {"ca. 1960", "refused", "refused", "refused"},
        {"19471102", "1947-11-02", "1947-11-02", "1947-11-02"},
        {"2. 11. 1947", "1947-11-02", "1947-11-02", "1947-11-02"},
        // yyyymmdd of 1901-1912 and 2001-2012 is not 20.05.0315: a year before 1900 is none.
        {"20050315", "2005-03-15", "2005-03-15", "2005-03-15"},
        {"20100101", "2010-01-01", "2010-01-01", "2010-01-01"},
        {"20121231", "2012-12-31", "2012-12-31", "2012-12-31"},
        {"19050612", "1905-06-12", "1905-06-12", "1905-06-12"},
        // A dot at the end, the year first with dots, a time of day after the date.
        {"03.04.1962.", "1962-04-03", "1962-04-03", "1962-04-03"},
        {"1962.04.03", "1962-04-03", "1962-04-03", "1962-04-03"},
        {"1962. 04. 03.", "1962-04-03", "1962-04-03", "1962-04-03"},
        {"03.04.1962 00:00", "1962-04-03", "1962-04-03", "1962-04-03"},
        {"03.04.1962 00:00:00", "1962-04-03", "1962-04-03", "1962-04-03"},
        {"1962-04-03T00:00:00", "1962-04-03", "1962-04-03", "1962-04-03"},
        {"03.04.1962 25:00", "refused", "refused", "refused"},
        {"1962.13.03", "refused", "refused", "refused"},
        {"01.01.1899", "refused", "refused", "refused"},
        {"01.01.2030", "refused", "refused", "refused"},
        {"2031-05-05", "refused", "refused", "refused"},
        {"2100-01-01", "refused", "refused", "refused"},
        {"00.00.0000", "", "", ""},
        {"unbekannt", "", "", ""},
        {"", "", "", ""},
    };
    const struct {
        QLocale locale;
        const char* Case::*stored;
    } workstations[] = {
        {QLocale(QLocale::German, QLocale::Germany), &Case::de},
        {QLocale(QLocale::English, QLocale::UnitedStates), &Case::en},
        {QLocale(QLocale::Spanish, QLocale::Spain), &Case::es},
    };
    for (const auto& workstation : workstations) {
        QLocale::setDefault(workstation.locale);
        core::InitDateFormat();
        for (const Case& c : cases) {
            SCOPED_TRACE(workstation.locale.name().toStdString() + " " + c.value);
            const persons::HandOverPerson person = ParseHandOverRecord(
                record({QStringLiteral("NACHNAME=Meier"),
                        QStringLiteral("GEBURTSDATUM=") + QString::fromUtf8(c.value)}));
            const QString stored = QString::fromUtf8(c.*workstation.stored);
            if (stored == QLatin1String("refused")) {
                EXPECT_TRUE(person.refusal.startsWith(
                    QStringLiteral("line 2 holds the birth date \"%1\", which ")
                        .arg(QString::fromUtf8(c.value))))
                    << person.refusal.toStdString();
                continue;
            }
            EXPECT_EQ(person.refusal, QString());
            EXPECT_EQ(person.rec.Geburtsdatum > 0
                          ? vb::oleToDate(person.rec.Geburtsdatum).toString(Qt::ISODate)
                          : QString(),
                      stored);
        }
    }
}

// Eight digits with the year first name their day on every workstation for every year of a
// birth date, those whose digits also read as a day, a month and a year before 1900 (1901-1912,
// 2001-2012) among them; one that lies ahead is refused as lying after today.
TEST_F(HandOverRecordTest, EightDigitsWithTheYearFirstNameTheirDayInEveryYear) {
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Spanish, QLocale::Spain)}) {
        QLocale::setDefault(locale);
        core::InitDateFormat();
        for (const int first : {1901, 2001}) {
            for (int year = first; year < first + 12; ++year) {
                for (const QDate day :
                     {QDate(year, 1, 1), QDate(year, 3, 15), QDate(year, 12, 31)}) {
                    const QString value = day.toString(QStringLiteral("yyyyMMdd"));
                    SCOPED_TRACE(locale.name().toStdString() + " " + value.toStdString());
                    const persons::HandOverPerson person =
                        ParseHandOverRecord(record({QStringLiteral("NACHNAME=Meier"),
                                                    QStringLiteral("GEBURTSDATUM=") + value}));
                    EXPECT_EQ(person.refusal, QString());
                    EXPECT_EQ(person.rec.Geburtsdatum, vb::toOleDate(day));
                }
            }
        }
        EXPECT_EQ(
            ParseHandOverRecord(
                record({QStringLiteral("NACHNAME=Meier"), QStringLiteral("GEBURTSDATUM=20261231")}))
                .refusal,
            QStringLiteral("line 2 holds the birth date \"20261231\", which lies after today"));
    }
}

// A refused birth date says truly why: a four-digit year ahead of today is as written and lies
// after today; a day before the first day kept names a day all the same; a day no month has
// names none.
TEST_F(HandOverRecordTest, ARefusedBirthDateSaysWhy) {
    const struct {
        const char* value;
        const char* why;
    } cases[] = {
        {"01.01.2030", "lies after today"},
        {"2031-05-05", "lies after today"},
        {"2100-01-01", "lies after today"},
        {"11.03.2026", nullptr},  // today
        {"12.03.2026", "lies after today"},
        {"01.01.1899", "lies before 1899-12-31, the first day kept here"},
        {"31.12.1899", nullptr},
        {"31.02.1960", "names no day: write it as yyyy-mm-dd"},
        // Eight digits whose year comes first and whose month has no such day, though the
        // digits also read as a day of the year 229 or 431.
        {"20110229", "names no day: write it as yyyy-mm-dd"},
        {"20110431", "names no day: write it as yyyy-mm-dd"},
        {"20120229", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const persons::HandOverPerson person =
            ParseHandOverRecord(record({QStringLiteral("NACHNAME=Meier"),
                                        QStringLiteral("GEBURTSDATUM=") + QLatin1String(c.value)}));
        EXPECT_EQ(person.refusal,
                  c.why ? QStringLiteral("line 2 holds the birth date \"%1\", which %2")
                              .arg(QLatin1String(c.value), QLatin1String(c.why))
                        : QString());
    }
}

TEST_F(HandOverRecordTest, ReadsAtMost101LinesAndALastLineWithoutItsEnd) {
    QStringList lines;
    for (int i = 0; i < 101; ++i)
        lines << QStringLiteral("X%1=1").arg(i);
    lines << QStringLiteral("NACHNAME=Late");
    EXPECT_FALSE(ParseHandOverRecord(record(lines)).hasNachname);
    const persons::HandOverPerson last =
        ParseHandOverRecord(QStringLiteral("NACHNAME=A\r\nVORNAME=Bo"));
    EXPECT_EQ(last.rec.Vorname, QStringLiteral("Bo"));
    // A repeated key: the last line wins.
    EXPECT_EQ(ParseHandOverRecord(record({"NACHNAME=A", "NACHNAME=B"})).rec.Nachname,
              QStringLiteral("B"));
}

// The 101 lines a record is read by are counted as its lines, blank lines among them, the
// same count by which a refusal names a line: what stands after line 101 is not read.
TEST_F(HandOverRecordTest, The101LinesReadCountBlankLines) {
    struct Case {
        const char* name;
        int blank;     // blank lines at the start
        int filler;    // then KEY=value lines
        QString last;  // then this line
        bool hasNachname;
        QString refusal;
    };
    const QString noKeyValue = QStringLiteral("Lindqvist Per");
    const Case cases[] = {
        {"surname on line 101", 0, 100, QStringLiteral("NACHNAME=Late"), true, {}},
        {"surname on line 101 after a blank", 1, 99, QStringLiteral("NACHNAME=Late"), true, {}},
        {"surname on line 102", 0, 101, QStringLiteral("NACHNAME=Late"), false, {}},
        {"surname on line 102 after a blank", 1, 100, QStringLiteral("NACHNAME=Late"), false, {}},
        {"no KEY=value on line 101 after a blank", 1, 99, noKeyValue, false,
         QStringLiteral("line 101 is not KEY=value")},
        {"no KEY=value on line 102 after a blank", 1, 100, noKeyValue, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        for (int i = 0; i < c.blank; ++i)
            lines << QString();
        for (int i = 0; i < c.filler; ++i)
            lines << QStringLiteral("X%1=1").arg(i);
        lines << c.last;
        const persons::HandOverPerson person = ParseHandOverRecord(record(lines));
        EXPECT_EQ(person.hasNachname, c.hasNachname);
        EXPECT_EQ(person.refusal, c.refusal);
    }
}

core::PersonRec person(qint32 id, const QString& surname, const QString& firstName,
                       vb::OleDate born = 0) {
    core::PersonRec rec;
    rec.PatId = id;
    rec.Nachname = surname;
    rec.Vorname = firstName;
    rec.Geburtsdatum = born;
    return rec;
}

vb::OleDate born(int y, int m, int d) {
    return vb::toOleDate(QDate(y, m, d));
}

// Who a hand-over takes, among stored persons: 1 Meier Hans (PatId 4711, 1.2.1960),
// 2 Meier Hans (no number, 1.2.1960), 3 Schulz Eva (no number, born 3.3.1970),
// 4 Schulz Eva (PatId 17, no birth date), 5 Roth Max (no number, no first name, 1.1.1950).
class HandOverMatchTest : public PersonDataTest {
  protected:
    void SetUp() override {
        PersonDataTest::SetUp();
        addPerson({{"Nachname", "Meier"},
                   {"Vorname", "Hans"},
                   {"PatId", 4711},
                   {"Geburtsdatum", date(1960, 2, 1)},
                   {"Strasse", "Alt 1"}});
        addPerson({{"Nachname", "Meier"}, {"Vorname", "Hans"}, {"Geburtsdatum", date(1960, 2, 1)}});
        addPerson({{"Nachname", "Schulz"}, {"Vorname", "Eva"}, {"Geburtsdatum", date(1970, 3, 3)}});
        addPerson({{"Nachname", "Schulz"}, {"Vorname", "Eva"}, {"PatId", 17}});
        addPerson({{"Nachname", "Roth"}, {"Vorname", ""}, {"Geburtsdatum", date(1950, 1, 1)}});
    }
};

TEST_F(HandOverMatchTest, FindsOrAddsThePersonTheRecordNames) {
    struct Case {
        const char* what;
        core::PersonRec rec;
        ImportOutcome outcome;
        qint32 id;  // 0: a new person
    };
    const QList<Case> cases = {
        {"known by its program number", person(4711, "Other", "Name"), ImportOutcome::Found, 1},
        {"by name and birth date, unnumbered only", person(900, "Meier", "Hans", born(1960, 2, 1)),
         ImportOutcome::Found, 2},
        {"a twin born the same day with another first name is added",
         person(0, "Schulz", "Anna", born(1970, 3, 3)), ImportOutcome::Added, 0},
        {"surname and birth date take a person without first name",
         person(0, "Roth", "Max", born(1950, 1, 1)), ImportOutcome::Found, 5},
        {"a name match takes a namesake without a stored birth date",
         person(0, "Schulz", "Eva", born(1980, 1, 1)), ImportOutcome::Found, 4},
        {"a namesake born on another day is added", person(0, "Schulz", "Eva", born(1990, 1, 1)),
         ImportOutcome::Added, 0},
        {"a numbered person is never taken by name for another number",
         person(901, "Schulz", "Eva"), ImportOutcome::Found, 3},
        {"quotes in names are values", person(0, "O'Neil \"x\" ' OR 1=1", "Jo"),
         ImportOutcome::Added, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const persons::ImportResult result = SavePersonRecord(db(), c.rec, false);
        EXPECT_EQ(result.outcome, c.outcome) << result.reason.toStdString();
        if (c.id > 0)
            EXPECT_EQ(result.Kennummer, c.id);
        else
            EXPECT_GT(result.Kennummer, 5);
    }
    EXPECT_EQ(column(3, "PatId").toDouble(), 901);
    // A record with quotes found again is the same person, not a new duplicate.
    const int persons = count(QStringLiteral("1=1"));
    EXPECT_EQ(SavePersonRecord(db(), person(0, "O'Neil \"x\" ' OR 1=1", "Jo"), false).outcome,
              ImportOutcome::Found);
    EXPECT_EQ(count(QStringLiteral("1=1")), persons);
}

TEST_F(HandOverMatchTest, ARecordHandedOverAgainFindsWhatItStored) {
    const qint32 nullFirstName = addPerson({{"Nachname", "Voss"}, {"Vorname", vb::Variant()}});
    core::PersonRec titled = person(0, "Hahn", "Hans", born(1971, 4, 5));
    titled.Titel = QStringLiteral("Dr.");
    struct Case {
        const char* what;
        core::PersonRec rec;
        qint32 id;  // 0: added by the first hand-over
    };
    const QList<Case> cases = {
        {"a title stored before the first name", titled, 0},
        {"no first name, no birth date", person(0, "Lehmann", ""), 0},
        {"no first name matches a Null one", person(0, "Voss", ""), nullFirstName},
        {"no first name takes the stored one born that day",
         person(0, "Roth", "", born(1950, 1, 1)), 5},
        {"no first name takes a stored first name born that day",
         person(0, "Schulz", "", born(1970, 3, 3)), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = count(QStringLiteral("Nachname = ?"), {c.rec.Nachname});
        qint32 first = 0;
        for (int i = 0; i < 3; ++i) {
            const persons::ImportResult result = SavePersonRecord(db(), c.rec, false);
            if (i == 0)
                first = result.Kennummer;
            EXPECT_EQ(result.Kennummer, c.id > 0 ? c.id : first);
        }
        EXPECT_EQ(count(QStringLiteral("Nachname = ?"), {c.rec.Nachname}),
                  before + (c.id > 0 ? 0 : 1));
    }
    EXPECT_EQ(column(3, "Vorname").toString(), QStringLiteral("Eva"));  // renamed nothing
}

// A title that a hand-over put before a first name ("Dr. Hans") takes no part in finding the
// person: the same record without a title, or with another, finds it, and one without keeps the
// stored title. A second first name is no title ("Anna Maria" is not "Maria").
TEST_F(HandOverMatchTest, ATitleTakesNoPartInFindingThePerson) {
    core::PersonRec titled = person(0, "Hahn", "Hans", born(1971, 4, 5));
    titled.Titel = QStringLiteral("Dr.");
    const qint32 hahn = SavePersonRecord(db(), titled, false).Kennummer;
    ASSERT_GT(hahn, 5);
    EXPECT_EQ(column(hahn, "Vorname").toString(), QStringLiteral("Dr. Hans"));
    const persons::ImportResult bare =
        SavePersonRecord(db(), person(0, "Hahn", "Hans", born(1971, 4, 5)), false);
    EXPECT_EQ(bare.outcome, ImportOutcome::Found);
    EXPECT_EQ(bare.Kennummer, hahn);
    EXPECT_EQ(column(hahn, "Vorname").toString(), QStringLiteral("Dr. Hans"));
    // Without a birth date, by surname and first name.
    EXPECT_EQ(SavePersonRecord(db(), person(0, "Hahn", "Hans"), false).Kennummer, hahn);
    core::PersonRec professor = person(0, "Hahn", "Hans", born(1971, 4, 5));
    professor.Titel = QStringLiteral("Prof.");
    EXPECT_EQ(SavePersonRecord(db(), professor, false).Kennummer, hahn);
    EXPECT_EQ(column(hahn, "Vorname").toString(), QStringLiteral("Prof. Hans"));
    EXPECT_EQ(count(QStringLiteral("Nachname = 'Hahn'")), 1);

    const qint32 twin = addPerson(
        {{"Nachname", "Kurz"}, {"Vorname", "Anna Maria"}, {"Geburtsdatum", date(1980, 1, 1)}});
    const persons::ImportResult maria =
        SavePersonRecord(db(), person(0, "Kurz", "Maria", born(1980, 1, 1)), false);
    EXPECT_EQ(maria.outcome, ImportOutcome::Added);
    EXPECT_NE(maria.Kennummer, twin);
    // A first name holding the signs of a pattern is matched as written.
    const qint32 star = addPerson({{"Nachname", "Stern"}, {"Vorname", "Dr. [*]#?"}});
    EXPECT_EQ(SavePersonRecord(db(), person(0, "Stern", "[*]#?"), false).Kennummer, star);
    EXPECT_EQ(SavePersonRecord(db(), person(0, "Stern", "[a]1x"), false).outcome,
              ImportOutcome::Added);
}

// Namesakes that differ by a title: a record goes to the person whose first name is its own as
// it stores it (bare without a title, with the record's title where it has one), to a namesake
// of another title only where nobody else fits, and never writes its phone or birth date onto
// another man. A title goes in front of the first name where both fit the column, and a first
// name stored without it never replaces a titled one.
TEST_F(HandOverMatchTest, ARecordGoesToThePersonWhoseFirstNameIsItsOwn) {
    struct Stored {
        const char* firstName;
        const char* born;  // yyyy-mm-dd, "" none
    };
    struct Case {
        const char* what;
        QList<Stored> stored;   // added in this order under the case's surname
        const char* record;     // the lines after NACHNAME; each record also sends TELEFON=333
        int taken;              // the index of the stored person taken, -1 a person added
        const char* firstName;  // the first name of the person taken afterwards
        const char* born;       // and its birth date
    };
    const QString longTitle = QStringLiteral("Univ.-Prof. Dr. med. Dr. h.c. mult. Dipl.-Ing.");
    const QList<Case> cases = {
        {"no title: the bare namesake, not the older titled one",
         {{"Dr. Hans", ""}, {"Hans", ""}},
         "VORNAME=Hans",
         1,
         "Hans",
         ""},
        {"no title, a birth date: the bare namesake takes it",
         {{"Prof. Paul", ""}, {"Paul", ""}},
         "VORNAME=Paul\nGEBURTSDATUM=01.02.1950",
         1,
         "Paul",
         "1950-02-01"},
        {"no title, a birth date: the bare namesake without one before a titled one born that day",
         {{"Dr. Hans", "1950-02-01"}, {"Hans", ""}},
         "VORNAME=Hans\nGEBURTSDATUM=01.02.1950",
         1,
         "Hans",
         "1950-02-01"},
        {"no title: a titled namesake where nobody else fits, keeping the title",
         {{"Dr. Hans", ""}},
         "VORNAME=Hans\nGEBURTSDATUM=01.02.1950",
         0,
         "Dr. Hans",
         "1950-02-01"},
        {"no title, a birth date: of the titled namesakes, the one born that day",
         {{"Dr. Hans", ""}, {"Prof. Hans", "1950-02-01"}},
         "VORNAME=Hans\nGEBURTSDATUM=01.02.1950",
         1,
         "Prof. Hans",
         "1950-02-01"},
        {"a title: the namesake with it, not the older bare one",
         {{"Hans", ""}, {"Dr. Hans", ""}},
         "VORNAME=Hans\nTITEL=Dr.",
         1,
         "Dr. Hans",
         ""},
        {"a title: a namesake with another title where nobody else fits, which it replaces",
         {{"Prof. Hans", ""}},
         "VORNAME=Hans\nTITEL=Dr.",
         0,
         "Dr. Hans",
         ""},
        {"a namesake born on another day is another person, whatever his title",
         {{"Hans", "1950-02-01"}, {"Dr. Hans", "1960-03-03"}},
         "VORNAME=Hans\nGEBURTSDATUM=04.04.1970",
         -1,
         "Hans",
         "1970-04-04"},
        {"a title of ten characters goes in front",
         {},
         "VORNAME=Hans\nTITEL=Dipl.-Ing.",
         -1,
         "Dipl.-Ing. Hans",
         ""},
        {"a title of fifteen characters goes in front",
         {},
         "VORNAME=Hans\nTITEL=Univ.-Prof. Dr.",
         -1,
         "Univ.-Prof. Dr. Hans",
         ""},
        {"a longer title replaces a shorter one",
         {{"Prof. Hans", ""}},
         "VORNAME=Hans\nTITEL=Univ.-Prof. Dr.",
         0,
         "Univ.-Prof. Dr. Hans",
         ""},
        {"a title too long for the column: the first name bare",
         {},
         "VORNAME=Hans\nTITEL=LONG",
         -1,
         "Hans",
         ""},
        {"a title too long for the column takes the bare namesake",
         {{"Dr. Hans", ""}, {"Hans", ""}},
         "VORNAME=Hans\nTITEL=LONG",
         1,
         "Hans",
         ""},
        {"a title too long for the column never replaces a stored one",
         {{"Prof. Hans", ""}},
         "VORNAME=Hans\nTITEL=LONG",
         0,
         "Prof. Hans",
         ""},
    };
    const auto dateText = [](const vb::Variant& value) {
        return value.isNull() ? QString() : vb::oleToDate(value.toDouble()).toString(Qt::ISODate);
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString surname = QStringLiteral("Hahn%1").arg(++n);
        QList<qint32> ids;
        for (qsizetype i = 0; i < c.stored.size(); ++i) {
            ReferenceDatabase::Values values{
                {QStringLiteral("Nachname"), surname},
                {QStringLiteral("Vorname"), QString::fromUtf8(c.stored[i].firstName)},
                {QStringLiteral("Telefon"), QString::number(i + 1)}};
            if (*c.stored[i].born != 0)
                values.append({QStringLiteral("Geburtsdatum"),
                               vb::Variant::fromDate(vb::toOleDate(QDate::fromString(
                                   QLatin1String(c.stored[i].born), Qt::ISODate)))});
            ids << addPerson(values);
        }
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            QStringLiteral("NACHNAME=%1\n%2\nTELEFON=333\n")
                .arg(surname,
                     QString::fromUtf8(c.record).replace(QStringLiteral("LONG"), longTitle)),
            [this] { return &db(); }, false);
        ASSERT_TRUE(taking.stored.has_value()) << taking.refusal.toStdString();
        const qint32 id = taking.stored->Kennummer;
        if (c.taken >= 0)
            EXPECT_EQ(id, ids[c.taken]);
        else
            EXPECT_FALSE(ids.contains(id));
        EXPECT_EQ(column(id, QStringLiteral("Vorname")).toString(), QString::fromUtf8(c.firstName));
        EXPECT_EQ(dateText(column(id, QStringLiteral("Geburtsdatum"))), QString::fromUtf8(c.born));
        EXPECT_EQ(column(id, QStringLiteral("Telefon")).toString(), QStringLiteral("333"));
        // Every other person stays as stored.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (ids[i] == id)
                continue;
            EXPECT_EQ(column(ids[i], QStringLiteral("Vorname")).toString(),
                      QString::fromUtf8(c.stored[i].firstName));
            EXPECT_EQ(column(ids[i], QStringLiteral("Telefon")).toString(), QString::number(i + 1));
            EXPECT_EQ(dateText(column(ids[i], QStringLiteral("Geburtsdatum"))),
                      QString::fromUtf8(c.stored[i].born));
        }
    }
}

// The two Hahns: "Dr. Hans" (6) and "Hans" (7), and the records of both sent one after the
// other, with birth dates: each goes to its own, and each keeps its own birth date.
TEST_F(HandOverMatchTest, TwoNamesakesThatDifferByATitleKeepTheirOwnRecords) {
    const qint32 doctor =
        addPerson({{"Nachname", "Hahn"}, {"Vorname", "Dr. Hans"}, {"Telefon", "111"}});
    const qint32 plain = addPerson({{"Nachname", "Hahn"}, {"Vorname", "Hans"}, {"Telefon", "222"}});
    ASSERT_EQ(doctor, 6);
    ASSERT_EQ(plain, 7);
    const auto take = [this](const char* lines) {
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            QString::fromUtf8(lines), [this] { return &db(); }, false);
        return taking.stored ? taking.stored->Kennummer : 0;
    };
    EXPECT_EQ(take("NACHNAME=Hahn\nVORNAME=Hans\nTELEFON=333\n"), plain);
    EXPECT_EQ(take("NACHNAME=Hahn\nVORNAME=Hans\nTITEL=Dr.\nGEBURTSDATUM=1960-01-01\n"), doctor);
    EXPECT_EQ(take("NACHNAME=Hahn\nVORNAME=Hans\nGEBURTSDATUM=1970-07-07\n"), plain);
    // Known by their birth dates now, with or without the title.
    EXPECT_EQ(take("NACHNAME=Hahn\nVORNAME=Hans\nGEBURTSDATUM=1960-01-01\nTELEFON=444\n"), doctor);
    EXPECT_EQ(take("NACHNAME=Hahn\nVORNAME=Hans\nTITEL=Dr.\nGEBURTSDATUM=1970-07-07\n"), plain);
    EXPECT_EQ(column(doctor, "Telefon").toString(), QStringLiteral("444"));
    EXPECT_EQ(column(plain, "Telefon").toString(), QStringLiteral("333"));
    EXPECT_EQ(column(doctor, "Geburtsdatum").toDouble(), born(1960, 1, 1));
    EXPECT_EQ(column(plain, "Geburtsdatum").toDouble(), born(1970, 7, 7));
    EXPECT_EQ(count(QStringLiteral("Nachname = 'Hahn'")), 2);
}

TEST_F(HandOverMatchTest, WritesHandedOverFieldsAndKeepsTheRest) {
    core::PersonRec rec = person(4712, "Meier", "Hans", born(1960, 2, 1));
    rec.PatId = 4711;
    rec.Titel = QStringLiteral("Dr.");
    rec.Telefon = QStringLiteral("0711");
    ASSERT_EQ(SavePersonRecord(db(), rec, false).Kennummer, 1);
    EXPECT_EQ(column(1, "Vorname").toString(), QStringLiteral("Dr. Hans"));
    EXPECT_EQ(column(1, "Strasse").toString(), QStringLiteral("Alt 1"));
    EXPECT_EQ(column(1, "Telefon").toString(), QStringLiteral("0711"));

    // A new number for a person found by name moves the old one to PatId2; a title of more
    // than nine characters goes in front of the first name as well.
    core::PersonRec renumbered = person(0, "Schulz", "Eva", born(1970, 3, 3));
    renumbered.Titel = QStringLiteral("Prof. Dr. med.");
    const qint32 lang = addPerson({{"Nachname", "Lang"}, {"Vorname", "Uwe"}, {"PatId", 17}});
    ASSERT_EQ(SavePersonRecord(db(), person(18, "Lang", "Uwe"), false).outcome,
              ImportOutcome::Added);  // numbered 17: not taken by name for number 18
    ASSERT_EQ(SavePersonRecord(db(), renumbered, false).Kennummer, 3);
    EXPECT_EQ(column(3, "Vorname").toString(), QStringLiteral("Prof. Dr. med. Eva"));
    // Without a number the stored links stay.
    ASSERT_EQ(SavePersonRecord(db(), person(0, "Lang", "Uwe"), false).Kennummer, lang);
    EXPECT_EQ(column(lang, "PatId").toDouble(), 17);
    EXPECT_EQ(column(lang, "PatId2").toDouble(), 0);
}

// A person found is brought up to date with the fields handed over, its names too when it
// was found by its program number, and keeps every field the record left out, left blank or
// gave a value it can't read for, and a birth date it has.
TEST_F(HandOverMatchTest, AFoundPersonTakesTheFieldsHandedOverAndKeepsTheRest) {
    const qint32 id = addPerson({{"Nachname", "Alt"},
                                 {"Vorname", "Ada"},
                                 {"PatId", 300},
                                 {"Geburtsdatum", date(1950, 5, 5)},
                                 {"Strasse", "Weg 1"},
                                 {"Ort", "Bonn"},
                                 {"PLZ", "53111"},
                                 {"Telefon", "0228 1"},
                                 {"Geschlecht", 1},
                                 {"New", true}});
    struct Case {
        const char* record;
        const char* stored;  // Nachname|Vorname|Strasse|Ort|PLZ|Telefon|Geschlecht|born|New
    };
    const Case cases[] = {
        {"ID=300\nNACHNAME=Neu\n", "Neu|Ada|Weg 1|Bonn|53111|0228 1|1|1950-05-05|0"},
        {"ID=300\nNACHNAME=Neu\nVORNAME=Eva\nTITEL=Dr.\nSTRASSE=  \nORT=K\u00f6ln\nPLZ=50667\n"
         "TELEFON=0221 2\nGESCHLECHT=0\nGEBURTSDATUM=06.06.1951\n",
         "Neu|Dr. Eva|Weg 1|Köln|50667|0221 2|0|1950-05-05|0"},
        {"ID=300\nNACHNAME=Neu\nGESCHLECHT=7\nGEBURTSDATUM=soon\nORT=\n",
         "Neu|Dr. Eva|Weg 1|Köln|50667|0221 2|0|1950-05-05|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const persons::HandOverPerson person = ParseHandOverRecord(QString::fromUtf8(c.record));
        ASSERT_EQ(person.refusal, QString());
        ASSERT_EQ(SavePersonRecord(db(), person.rec, false).Kennummer, id);
        QStringList stored;
        for (const char* name : {"Nachname", "Vorname", "Strasse", "Ort", "PLZ", "Telefon"})
            stored << column(id, QLatin1String(name)).toString();
        stored << QString::number(column(id, QStringLiteral("Geschlecht")).toDouble())
               << vb::oleToDate(column(id, QStringLiteral("Geburtsdatum")).toDouble())
                      .toString(Qt::ISODate)
               << QString::number(column(id, QStringLiteral("New")).toDouble());
        EXPECT_EQ(stored.join(QLatin1Char('|')), QString::fromUtf8(c.stored));
        EXPECT_EQ(column(id, QStringLiteral("PatId")).toDouble(), 300);
    }
    EXPECT_EQ(count(QStringLiteral("1=1")), 6);
}

// Names are stored composed and compared so on both sides: a name written decomposed ("u" and
// U+0308) finds the person a composed one made and the other way round, and a person that an
// earlier version stored decomposed is found by either; one row each.
TEST_F(HandOverMatchTest, ALetterWrittenDecomposedFindsTheSamePerson) {
    const QString composed = QStringLiteral("M\u00fcller");
    const QString decomposed = QStringLiteral("Mu\u0308ller");
    const qint32 earlier = addPerson({{"Nachname", "Scho\u0308n"}, {"Vorname", "Jo\u0308rg"}});
    const auto take = [this](const QString& surname, const QString& firstName) {
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            QChar(QChar::ByteOrderMark) + record({QStringLiteral("NACHNAME=") + surname,
                                                  QStringLiteral("VORNAME=") + firstName}),
            [this] { return &db(); }, false);
        EXPECT_EQ(taking.refusal, QString());
        return taking.stored ? taking.stored->Kennummer : 0;
    };
    const qint32 first = take(decomposed, QStringLiteral("Jo\u0308rg"));
    EXPECT_EQ(column(first, QStringLiteral("Nachname")).toString(), composed);
    EXPECT_EQ(column(first, QStringLiteral("Vorname")).toString(), QStringLiteral("J\u00f6rg"));
    EXPECT_EQ(take(composed, QStringLiteral("J\u00f6rg")), first);
    EXPECT_EQ(take(decomposed, QStringLiteral("Jo\u0308rg")), first);
    EXPECT_EQ(take(QStringLiteral("Sch\u00f6n"), QStringLiteral("J\u00f6rg")), earlier);
    EXPECT_EQ(count(QStringLiteral("1=1")), 7);  // the five of the fixture, earlier and first
}

TEST_F(HandOverMatchTest, AReadOnlyWorkstationOnlyLooksUp) {
    const persons::ImportResult found =
        SavePersonRecord(db(), person(4711, "Changed", "Name"), true);
    EXPECT_EQ(found.outcome, ImportOutcome::Found);
    EXPECT_EQ(column(1, "Nachname").toString(), QStringLiteral("Meier"));
    EXPECT_EQ(SavePersonRecord(db(), person(0, "Neu", "Nina"), true).outcome,
              ImportOutcome::Refused);
    EXPECT_EQ(count(QStringLiteral("Nachname = 'Neu'")), 0);
    EXPECT_EQ(SavePersonRecord(db(), person(0, "", ""), false).outcome, ImportOutcome::Refused);
}

TEST_F(HandOverMatchTest, AFailedWriteAddsNobody) {
    db().execute(QStringLiteral("DROP TABLE Patienten"));
    const persons::ImportResult result = SavePersonRecord(db(), person(0, "Neu", "Nina"), false);
    EXPECT_EQ(result.outcome, ImportOutcome::Failed);
    EXPECT_EQ(result.Kennummer, 0);
    EXPECT_FALSE(result.reason.isEmpty());
}

// Two workstations receive the same 200 new persons at once.
constexpr const char* kHandOverDatabase = "VESK_TEST_HANDOVER_DATABASE";
constexpr int kHandedOver = 200;

void handOverAll(const QString& path) {
    db::Database database;
    database.open(path);
    for (int i = 1; i <= kHandedOver; ++i) {
        core::PersonRec rec = person(i % 2 ? 10000 + i : 0, QStringLiteral("Same%1").arg(i),
                                     QStringLiteral("Person"), born(1950, 1, 1) + i);
        const persons::ImportResult result = SavePersonRecord(database, rec, false);
        ASSERT_NE(result.outcome, ImportOutcome::Failed) << result.reason.toStdString();
    }
}

TEST(HandOverWorkstationProcess, HandsOverThePersons) {
    const QString path = qEnvironmentVariable(kHandOverDatabase);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of HandOverMatchTest";
    handOverAll(path);
}

TEST_F(PersonDataTest, TwoWorkstationsHandingOverTheSamePersonsAddOneRowEach) {
    const std::unique_ptr<TestProcess> second = startWorkstation(
        "HandOverWorkstationProcess.HandsOverThePersons", kHandOverDatabase, data.path());
    handOverAll(data.path());
    EXPECT_TRUE(second->passes());
    // Each name is handed over once by each workstation: one row per name.
    EXPECT_EQ(count(QStringLiteral("1=1")), kHandedOver);
    EXPECT_EQ(count(QStringLiteral("Nachname = ?"), {QStringLiteral("Same77")}), 1);
}

}  // namespace
