// The table of persons (data/hand_over_persons.txt) handed over in each encoding that
// programs of their origin write.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "core/date_formats.h"
#include "platform/vb/clock.h"
#include "table/hand_over_table.h"

namespace {

class HandOverTable : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setDateFormatFromSample(QStringLiteral("22.11.3333"));
        vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
        persons = handover_table::readPersons(QStringLiteral(VESK_HAND_OVER_TABLE));
        ASSERT_GE(persons.size(), 160);
    }
    void TearDown() override { vb::resetClock(); }

    // Each record of the table, in each encoding its origin's programs write that holds its
    // letters, with its encoding.
    template <typename Check>
    int forEachRecord(Check check) {
        return forEachRecordOf(persons, check);
    }
    // The same for the persons of another table.
    template <typename Check>
    static int forEachRecordOf(const QList<handover_table::Person>& table, Check check) {
        int id = 0;
        int records = 0;
        for (const handover_table::Person& person : table) {
            for (const QString& encoding : handover_table::encodingsOf(person.origin)) {
                const QByteArray record = handover_table::recordOf(person, encoding, ++id);
                if (record.isEmpty())
                    continue;
                ++records;
                SCOPED_TRACE((encoding + QLatin1Char(' ') + person.surname).toStdString());
                check(person, encoding, record);
            }
        }
        return records;
    }

    // Hands over each record of a table where nothing names the code page and expects it stored
    // as sent (every one in UTF-8) or put before the desk with its sender's reading among the
    // choices; never stored with other letters, never refused. Gives the records put before the
    // desk ("encoding surname, first name") and counts the records; `also` is called with each
    // record besides.
    template <typename Also>
    static QStringList storedAsSentOrAsked(const QList<handover_table::Person>& table, int& records,
                                           Also also);

    QList<handover_table::Person> persons;
};

bool isUtf8(const QString& encoding) {
    return encoding.startsWith(QLatin1String("UTF-8"));
}

// A record put before the desk offers its sender's reading, one choice for each distinct
// reading, and only readings the desk can take: each, taken in its code page as the desk's
// choice takes it, is stored as it was shown.
void expectAskedWithTheSentReading(const handover_table::Result& result,
                                   const handover_table::Person& person, const QByteArray& record) {
    ASSERT_EQ(result.outcome, handover_table::Outcome::Asked);
    ASSERT_GE(result.choices.size(), 2);
    bool sent = false;
    for (qsizetype i = 0; i < result.choices.size(); ++i) {
        const handover_table::Choice& choice = result.choices[i];
        sent = sent || choice.fields == handover_table::fieldsOf(person);
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(result.choices[j].fields, choice.fields) << "one choice per reading";
        QStringList stored;
        const handover_table::Result chosen =
            handover_table::handOver(record, person, nullptr, choice.setting, &stored);
        EXPECT_NE(chosen.outcome, handover_table::Outcome::Refused) << chosen.detail.toStdString();
        EXPECT_EQ(stored, choice.fields) << choice.setting.toStdString();
    }
    EXPECT_TRUE(sent) << "the sender's reading is not among the choices";
}

template <typename Also>
QStringList HandOverTable::storedAsSentOrAsked(const QList<handover_table::Person>& table,
                                               int& records, Also also) {
    QStringList asked;
    records = forEachRecordOf(table, [&](const handover_table::Person& person,
                                         const QString& encoding, const QByteArray& record) {
        const handover_table::Result result = handover_table::handOver(record, person, nullptr);
        if (result.outcome == handover_table::Outcome::Asked && !isUtf8(encoding)) {
            expectAskedWithTheSentReading(result, person, record);
            asked << encoding + QLatin1Char(' ') + person.surname + QStringLiteral(", ") +
                         person.firstName;
        } else {
            EXPECT_EQ(result.outcome, handover_table::Outcome::AsSent)
                << result.detail.toStdString();
        }
        also(person, encoding, record);
    });
    return asked;
}

// Where nothing names the code page, every record is stored with the letters its sender wrote or
// put before the desk with its sender's reading among the choices; never stored with other
// letters. Stored as sent: every record in UTF-8, composed or decomposed, and every Western one
// whose letters read as one person only (in Windows-1252, DOS 850, 437, 865). Put before the
// desk where they read as two: Western persons whose letters real names of other languages
// hold too (the ninth field of the table says which), and Central European and Turkish ones;
// refused only a Central European or Turkish one that no code page of its words reads.
TEST_F(HandOverTable, EveryRecordIsStoredAsSentOrPutBeforeTheDeskNeverWithOtherLetters) {
    int asked = 0;
    int refused = 0;
    const int records = forEachRecord([&](const handover_table::Person& person,
                                          const QString& encoding, const QByteArray& record) {
        const handover_table::Result result = handover_table::handOver(record, person, nullptr);
        if (isUtf8(encoding) ||
            (!handover_table::centralEuropeanOrTurkish(encoding) && person.twoWays.isEmpty())) {
            EXPECT_EQ(result.outcome, handover_table::Outcome::AsSent)
                << result.detail.toStdString();
            return;
        }
        EXPECT_NE(result.outcome, handover_table::Outcome::OtherLetters)
            << result.detail.toStdString();
        if (result.outcome == handover_table::Outcome::Asked) {
            expectAskedWithTheSentReading(result, person, record);
            ++asked;
        }
        if (result.outcome == handover_table::Outcome::Refused) {
            EXPECT_TRUE(handover_table::centralEuropeanOrTurkish(encoding))
                << result.detail.toStdString();
            ++refused;
        }
    });
    EXPECT_GE(records, 900);
    EXPECT_LE(asked, 30);
    EXPECT_LE(refused, 4);
}

// Where the record names its code page in ZEICHENSATZ=, or the practice sets it in
// HandOverCodePage=, every record is stored as sent, also where its bytes happen to be UTF-8;
// records in UTF-8 stay UTF-8 under the setting of the origin's Windows code page.
TEST_F(HandOverTable, ACodePageNamedOrSetStoresEveryRecordAsSent) {
    forEachRecord([&](const handover_table::Person& person, const QString& encoding,
                      const QByteArray& record) {
        const QString windows = handover_table::encodingsOf(person.origin).value(3);
        const handover_table::Result set = handover_table::handOver(
            record, person, nullptr,
            handover_table::codePageSetting(isUtf8(encoding) ? windows : encoding));
        EXPECT_EQ(set.outcome, handover_table::Outcome::AsSent) << set.detail.toStdString();
        if (isUtf8(encoding))
            return;
        const handover_table::Result named = handover_table::handOver(
            "ZEICHENSATZ=" + encoding.toLatin1() + "\r\n" + record, person, nullptr);
        EXPECT_EQ(named.outcome, handover_table::Outcome::AsSent) << named.detail.toStdString();
    });
}

// What a wrong code page would make of letters that no name or address holds: a box-drawing
// sign, a bullet or control character, a quotation mark between letters, or a sign inside a
// name.
bool holdsWhatNoNameHolds(const QStringList& fields) {
    for (qsizetype f = 0; f < fields.size(); ++f) {
        const QString& text = fields[f];
        const bool name = f < 2;  // surname and first name
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool betweenLetters =
                i > 0 && i + 1 < text.size() && text[i - 1].isLetter() && text[i + 1].isLetter();
            if ((c.unicode() >= 0x2500 && c.unicode() <= 0x25FF) || c == u'\u2022' ||
                c.category() == QChar::Other_Control)
                return true;
            if (betweenLetters && QStringView(u"„“”‚‘«»‹›").contains(c))
                return true;
            if (name && c.unicode() >= 0x80 && !c.isLetter() && !c.isMark() &&
                !QStringView(u"\u2019\u00B4\u2010\u2011").contains(c))
                return true;
        }
    }
    return false;
}

// A code page set wrong (the DOS one for a Windows program, the Windows one for a DOS program)
// never stores what no name holds: such a record is refused naming the line and the setting,
// which is so found wrong.
TEST_F(HandOverTable, ACodePageSetWrongStoresNoSignInAName) {
    int refused = 0;
    int records = 0;
    forEachRecord([&](const handover_table::Person& person, const QString& encoding,
                      const QByteArray& record) {
        if (isUtf8(encoding))
            return;
        ++records;
        QStringList stored;
        const QString setting = handover_table::wrongCodePageSetting(encoding);
        const handover_table::Result result =
            handover_table::handOver(record, person, nullptr, setting, &stored);
        if (result.outcome == handover_table::Outcome::Refused) {
            EXPECT_TRUE(result.detail.contains(QStringLiteral("HandOverCodePage=") + setting))
                << result.detail.toStdString();
            ++refused;
            return;
        }
        EXPECT_FALSE(holdsWhatNoNameHolds(stored)) << stored.join(QLatin1Char('|')).toStdString();
    });
    EXPECT_GE(refused * 10, records * 8);  // most of them
}

// The commonest surnames in capitals, German (from Windows-1252, DOS 850 and 437 programs) and
// Spanish, and Turkish names as a German Windows program writes them, in lower case and in
// capitals, each at an address of its country (data/common_names.txt): where nothing names the
// code page, each is stored as sent, or put before the desk only where two code pages read its
// letters as different names (KÖNIG and KÍNIG, MARTÍNEZ and MARTÖNEZ, KEÇECI and KEÃECI) with
// its sender's reading among the choices; never stored with other letters, never refused.
TEST_F(HandOverTable, TheCommonestNamesAreStoredAsSentOrPutBeforeTheDesk) {
    const QList<handover_table::Person> common =
        handover_table::readPersons(QStringLiteral(VESK_COMMON_NAMES_TABLE));
    ASSERT_EQ(common.size(), 210);
    int records = 0;
    const QStringList asked = storedAsSentOrAsked(common, records, [](auto&&...) {});
    EXPECT_EQ(records, 1113);
    // Each holds a capital (or a first letter) that one code page reads as another letter of a
    // name, and nothing else of its record tells which.
    EXPECT_EQ(asked, QStringList({
                         QStringLiteral("IBM850 SCHÄFER, ANDREA"),
                         QStringLiteral("IBM437 SCHÄFER, ANDREA"),
                         QStringLiteral("windows-1252 KLEIN, JÖRG"),
                         QStringLiteral("windows-1252 KÖHLER, JÖRG"),
                         QStringLiteral("windows-1252 FRANK, JÖRG"),
                         QStringLiteral("windows-1252 THOMAS, JÖRG"),
                         QStringLiteral("IBM850 MARTÍNEZ, ANA"),
                         QStringLiteral("IBM850 RAMÍREZ, FRANCISCO"),
                         QStringLiteral("windows-1252 Aslan, Özlem"),
                         QStringLiteral("windows-1252 ÖZDEMIR, ÖMER"),
                         QStringLiteral("windows-1252 DOGAN, GÖKHAN"),
                         QStringLiteral("windows-1252 KEÇECI, IBRAHIM"),
                         QStringLiteral("windows-1252 AKTAS, ÖMER"),
                     }))
        << asked.join(QLatin1Char('\n')).toStdString();
}

// The commonest German, Spanish and Turkish names of a Berlin practice, each with a common first
// name, in mixed case and in capitals, at an address that tells nothing of the code page, from
// its Windows-1252 and DOS programs (data/berlin_names.txt): where nothing names the code page,
// each is stored as sent or put before the desk with its sender's reading among the choices;
// never stored with other letters (DOS "Rußner" as "Ruáner", as letter rules once did), never
// refused.
TEST_F(HandOverTable, ABerlinPracticesCommonestNamesAreStoredAsSentOrPutBeforeTheDesk) {
    const QList<handover_table::Person> berlin =
        handover_table::readPersons(QStringLiteral(VESK_BERLIN_NAMES_TABLE));
    ASSERT_EQ(berlin.size(), 200);
    int records = 0;
    const QStringList asked = storedAsSentOrAsked(berlin, records, [](auto&&...) {});
    EXPECT_EQ(records, 1150);
    EXPECT_LE(asked.size(), 47);
}

// Real names of fifteen languages in mixed case and in capitals (data/real_names.txt), at an
// address that tells nothing of their code page: where nothing names it, each is stored as sent
// or put before the desk with its sender's reading among the choices, never stored with other
// letters (Finnish "Mäenpää", Estonian "Tõnis", Albanian "Arbër", Turkish "Keçeci", Catalan
// "Òscar", German "Rußner", Galician "Saá", Portuguese "Leônidas" break letter rules that once
// took the other reading); in its own code page, set or named, each is stored as sent, as no
// rule of the test of names holds against a real name, nor the language of a street's words
// against its town's letters ("Calle Mayor 3, Xàtiva", "Dorfstrasse 3, Neuchâtel").
TEST_F(HandOverTable, RealNamesOfFifteenLanguagesAreNeverStoredWithOtherLetters) {
    const QList<handover_table::Person> real =
        handover_table::readPersons(QStringLiteral(VESK_REAL_NAMES_TABLE));
    ASSERT_EQ(real.size(), 347);
    int records = 0;
    const QStringList asked = storedAsSentOrAsked(
        real, records,
        [](const handover_table::Person& person, const QString& encoding,
           const QByteArray& record) {
            if (isUtf8(encoding))
                return;
            const handover_table::Result set = handover_table::handOver(
                record, person, nullptr, handover_table::codePageSetting(encoding));
            EXPECT_EQ(set.outcome, handover_table::Outcome::AsSent) << set.detail.toStdString();
            const handover_table::Result named = handover_table::handOver(
                "ZEICHENSATZ=" + encoding.toLatin1() + "\r\n" + record, person, nullptr);
            EXPECT_EQ(named.outcome, handover_table::Outcome::AsSent) << named.detail.toStdString();
        });
    EXPECT_EQ(records, 1954);
    EXPECT_LE(asked.size(), 110);
}

}  // namespace
