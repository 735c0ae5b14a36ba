// Records as programs write them, in each encoding, read and stored by the program's own
// reading and storing of a hand-over (os::ReadRecordText, persons::TakeHandOverRecord).
#include "persons/record_encoding.h"

#include <QStringDecoder>

#include "person_fixture.h"
#include "persons/person_import.h"
#include "platform/os/record_text.h"
#include "platform/vb/conversions.h"

namespace {

// The code pages read, by the names of the system's converters, which read them on their own.
TEST(RecordCodePages, ReadEachByteAsTheSystemsConvertersRead) {
    const struct {
        os::CodePage page;
        const char* converter;
    } pages[] = {
        {os::CodePage::Windows1252, "windows-1252"},
        {os::CodePage::Windows1250, "windows-1250"},
        {os::CodePage::Windows1254, "windows-1254"},
        {os::CodePage::Dos850, "IBM850"},
        {os::CodePage::Dos437, "IBM437"},
        {os::CodePage::Dos865, "IBM865"},
        {os::CodePage::Dos852, "IBM852"},
        {os::CodePage::Dos857, "IBM857"},
        {os::CodePage::Latin1, "ISO-8859-1"},
        {os::CodePage::Latin9, "ISO-8859-15"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.converter);
        QStringDecoder converter(page.converter);
        ASSERT_TRUE(converter.isValid());
        int compared = 0;
        // The printable ASCII characters and the bytes beyond (DOS converters read some control
        // bytes as the signs a DOS screen shows for them).
        for (int byte = 0x20; byte < 256; ++byte) {
            if (byte == 0x7F)
                continue;
            const QByteArray one(1, static_cast<char>(byte));
            const QString ours = os::FromCodePage(one, page.page);
            const QString theirs = converter.decode(one);
            ASSERT_EQ(ours.size(), 1);
            // A byte the code page leaves unassigned is a control character, never a letter;
            // the converter gives the replacement character for some of them. It reads the
            // micro sign of DOS code pages as the Greek letter.
            if (theirs == QString(QChar::ReplacementCharacter)) {
                EXPECT_FALSE(ours[0].isLetter()) << byte;
                continue;
            }
            EXPECT_EQ(ours, theirs == QStringLiteral("\u03BC") ? QStringLiteral("\u00B5") : theirs)
                << byte;
            ++compared;
        }
        EXPECT_GE(compared, 125);
    }
}

class RecordEncodingTest : public PersonDataTest {
  protected:
    // Takes the bytes as the program takes a record, into a database without persons, and
    // gives what it stored as "Nachname|Vorname|Strasse|Ort", or the refusal.
    // A record put before the desk gives "asked: " and each reading offered, as "setting
    // Nachname|Vorname|Strasse|Ort", apart by " / "; each reading is taken in its code page, as
    // the desk's choice takes it, and expected to be stored as it was shown.
    QString take(const QByteArray& bytes, const QString& setting = {}) {
        db().execute(QStringLiteral("DELETE FROM Patienten"));
        const os::RecordText text = os::ReadRecordText(bytes);
        if (!text.refusal.isEmpty())
            return text.refusal;
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            text.text, [this] { return &db(); }, false, setting);
        if (taking.detail.kind == persons::RefusalKind::Encoding &&
            taking.detail.encoding.why == persons::EncodingRefusal::TwoWays) {
            EXPECT_FALSE(taking.stored);
            QStringList choices;
            for (qsizetype i = 0; i < taking.detail.readings.size(); ++i) {
                const core::PersonRec& rec = taking.detail.readings[i];
                const QString shown =
                    QStringList{rec.Nachname, rec.Vorname, rec.Strasse, rec.Ort}.join(u'|');
                const QString page =
                    persons::EncodingSettingName(taking.detail.encoding.pages.value(i));
                EXPECT_EQ(take(bytes, page), shown) << "the reading chosen, " << page.toStdString();
                choices << page + QLatin1Char(' ') + shown;
            }
            return QStringLiteral("asked: ") + choices.join(QStringLiteral(" / "));
        }
        if (!taking.refusal.isEmpty())
            return taking.refusal;
        if (!taking.stored || taking.stored->Kennummer <= 0)
            return QStringLiteral("not stored");
        QStringList stored;
        for (const char* name : {"Nachname", "Vorname", "Strasse", "Ort"})
            stored << vb::Nz(column(taking.stored->Kennummer, QLatin1String(name)), QString())
                          .toString()
                          .trimmed();
        return stored.join(QLatin1Char('|'));
    }
    // Expects the record, taken with the setting, to store or be refused as given.
    void expectTaken(const QString& what, const QByteArray& record, const QString& stored,
                     const QString& setting = {}) {
        SCOPED_TRACE(what.toStdString());
        EXPECT_EQ(take(record, setting), stored);
    }
};

// A record and what it stores as "Nachname|Vorname|Strasse|Ort", the readings it is put before
// the desk with, or its refusal.
struct Case {
    const char* what;
    QByteArray record;
    QString stored;
};

// The same taken with the practice's code-page setting.
struct SetCase {
    const char* setting;
    QByteArray record;
    QString stored;
};

// The code pages a record is told from besides those of Western programs, where its words show
// a Central European language.
const char* const kWithCentralEuropean = "Windows-1250 and DOS code page 852";

// The refusal of a record whose letters read as names in none of the code pages told.
QString guessRefused(int line, const char* others = nullptr) {
    const QString pages =
        others == nullptr
            ? QStringLiteral("neither Windows-1252 nor DOS code page 850")
            : QStringLiteral("none of Windows-1252, DOS code page 850, ") + QLatin1String(others);
    return QStringLiteral(
               "line %1 reads as the letters of a name in %2: name the encoding in a line "
               "ZEICHENSATZ= of the record or set HandOverCodePage= in vesk.ini")
        .arg(line)
        .arg(pages);
}

// A record put before the desk with the readings given ("1252 Nachname|Vorname|Strasse|Ort"),
// in the order the desk is shown them.
QString asked(std::initializer_list<const char*> readings) {
    QStringList choices;
    for (const char* reading : readings)
        choices << QString::fromUtf8(reading);
    return QStringLiteral("asked: ") + choices.join(QStringLiteral(" / "));
}

// The refusal of a record whose letters do not read as names in the code page the practice set.
QString setWrong(int line, const char* page, const char* setting) {
    return QStringLiteral(
               "line %1 does not read as the letters of a name in %2, which HandOverCodePage=%3 in "
               "vesk.ini names: set the code page its sending program writes, or name it in a line "
               "ZEICHENSATZ= of the record")
        .arg(line)
        .arg(QLatin1String(page), QLatin1String(setting));
}

const QString kEncodingsRead =
    QStringLiteral("UTF-8, 1252, 1250, 1254, 850, 437, 865, 852, 857, ISO-8859-1 or ISO-8859-15");

// Each record in the code page its program writes is stored with the letters its sender wrote,
// put before the desk with its sender's reading among the choices, or refused naming the line
// and how to name the encoding; never stored with other letters.
TEST_F(RecordEncodingTest, EachRecordIsStoredWithTheLettersItsSenderWrote) {
    const QList<Case> cases = {
        {"UTF-8", "NACHNAME=M\xc3\xbcller\r\nORT=M\xc3\xa1laga\r\n", "Müller|||Málaga"},
        {"UTF-8 with byte-order mark",
         "\xef\xbb\xbfNACHNAME=N\xc3\xa6ss\r\nVORNAME=\xc3\x98rjan\r\n", "Næss|Ørjan||"},
        {"byte-order mark before Windows-1252", "\xef\xbb\xbfNACHNAME=Meier\r\nORT=K\xf6ln\r\n",
         "the record begins with the byte-order mark of UTF-8, but line 2 is not UTF-8"},
        {"byte-order mark, a note in Windows-1252",
         "\xef\xbb\xbfNACHNAME=M\xc3\xbcller\r\nNOTIZ=R\xfc"
         "ckruf\r\n",
         "Müller|||"},
        {"byte-order mark, Windows-1252 named",
         "\xef\xbb\xbfZEICHENSATZ=1252\r\nNACHNAME=M\xfcller\r\n",
         "line 1 names Windows-1252, but the record begins with the byte-order mark of UTF-8"},
        // Windows-1252 of Western programs.
        // "ß" between a lone "u" or "i" and "r" or "n" is a name's ("Rußner", "Kißner"): a Spanish
        // street no longer limits the letters of its name or town.
        {"1252 Spanish in a Spanish street",
         "NACHNAME=Su\xe1rez\r\nVORNAME=Carlos\r\nSTRASSE=Calle del Sol 3\r\nORT=Sevilla\r\n",
         asked({"1252 Suárez|Carlos|Calle del Sol 3|Sevilla",
                "850 Sußrez|Carlos|Calle del Sol 3|Sevilla"})},
        {"1252 á before r, alone", "NACHNAME=Ju\xe1rez\r\n",
         asked({"1252 Juárez|||", "850 Jußrez|||"})},
        {"1252 á before n, alone", "NACHNAME=Meier\r\nVORNAME=Adri\xe1n\r\n",
         asked({"1252 Meier|Adrián||", "850 Meier|Adrißn||"})},
        {"1252 quoted lower-case word",
         "NACHNAME=Kuhn\r\nSTRASSE=Am Gasthaus \x84zur Post\x93 2\r\n",
         asked({"1252 Kuhn||Am Gasthaus „zur Post“ 2|", "850 Kuhn||Am Gasthaus äzur Postô 2|"})},
        // "Ö" at a word's start is the DOS "Í": the street's language tells it, or nothing.
        {"1252 name beginning with Ö, a German street",
         "NACHNAME=\xd6zdemir\r\nSTRASSE=Bergmannstr. 4\r\n",
         asked({"1252 Özdemir||Bergmannstr. 4|", "850 Ízdemir||Bergmannstr. 4|"})},
        {"1252 town beginning with Ö, a German street",
         "NACHNAME=Meier\r\nSTRASSE=Lindenweg 3\r\nORT=\xd6hringen\r\n",
         asked({"1252 Meier||Lindenweg 3|Öhringen", "850 Meier||Lindenweg 3|Íhringen"})},
        {"1252 name beginning with Ö alone", "NACHNAME=\xd6zdemir\r\n",
         asked({"1252 Özdemir|||", "850 Ízdemir|||"})},
        {"1252 ä",
         "NACHNAME=Sch\xe4"
         "fer\r\nVORNAME=J\xfcrgen\r\n",
         "Schäfer|Jürgen||"},
        {"1252 Œ of a town", "NACHNAME=Dupont\r\nSTRASSE=Rue Pasteur 9\r\nORT=\x8cting\r\n",
         "Dupont||Rue Pasteur 9|Œting"},
        {"1252 Central European š, ž",
         "NACHNAME=Nov\xe1k\r\nVORNAME=Bo\x9e"
         "ena\r\nORT=Ko\x9aice\r\n",
         "Novák|Božena||Košice"},
        {"1252 Š in capitals", "NACHNAME=NOV\xc1K\r\nORT=KO\x8aICE\r\n", "NOVÁK|||KOŠICE"},
        // DOS code page 850 (and 437, 865) of Western programs, one letter each.
        {"850 ê", "NACHNAME=For\x88t\r\n", "Forêt|||"},
        {"850 â", "NACHNAME=Dubois\r\nSTRASSE=Place du Ch\x83teau 1\r\n",
         "Dubois||Place du Château 1|"},
        {"850 é at a word's end", "NACHNAME=Faure\r\nSTRASSE=Rue de la Libert\x82 8\r\n",
         "Faure||Rue de la Liberté 8|"},
        {"850 é of a town", "NACHNAME=Rousseau\r\nORT=Vitr\x82\r\n", "Rousseau|||Vitré"},
        {"850 Ä in a German street", "NACHNAME=Meier\r\nSTRASSE=\x8erzteweg 2\r\n",
         asked({"1252 Meier||Žrzteweg 2|", "850 Meier||Ärzteweg 2|"})},
        {"850 Ä alone, Windows-1252 Ž",
         "NACHNAME=\x8e"
         "bersold\r\n",
         asked({"1252 Žbersold|||", "850 Äbersold|||"})},
        {"850 Á", "NACHNAME=Torres\r\nORT=\xb5vila\r\n", "Torres|||Ávila"},
        {"850 á before a blank", "NACHNAME=Ruiz\r\nORT=Alcal\xa0 de Henares\r\n",
         "Ruiz|||Alcalá de Henares"},
        {"850 á at the end", "NACHNAME=Castro\r\nORT=Bogot\xa0\r\n", "Castro|||Bogotá"},
        // "õ" alone is the Windows-1252 "ä" of a Finnish "Mäenpää": a letter beside it tells.
        {"850 õ alone",
         "NACHNAME=Sim\xe4"
         "es\r\nVORNAME=Paulo\r\n",
         asked({"1252 Simäes|Paulo||", "850 Simões|Paulo||"})},
        {"850 õ",
         "NACHNAME=Sim\xe4"
         "es\r\nVORNAME=Jo\xc6o\r\n",
         "Simões|João||"},
        {"850 à", "NACHNAME=Rossi\r\nORT=Citt\x85 di Castello\r\n", "Rossi|||Città di Castello"},
        {"1252 à alone", "NACHNAME=Girard\r\nORT=Pont-\xe0-Mousson\r\n", "Girard|||Pont-à-Mousson"},
        {"1252 ÿ", "NACHNAME=Dupont\r\nORT=L'Ha\xff-les-Roses\r\n", "Dupont|||L'Haÿ-les-Roses"},
        {"850 æ", "NACHNAME=N\x91ss\r\n", "Næss|||"},
        {"850 ß after a vowel",
         "NACHNAME=Wei\xe1\r\nORT=Gie\xe1"
         "en\r\n",
         "Weiß|||Gießen"},
        {"850 ß in a German street",
         "NACHNAME=Meier\r\nSTRASSE=Hauptstra\xe1"
         "e 12\r\n",
         "Meier||Hauptstraße 12|"},
        {"437 German", "NACHNAME=M\x81ller\r\nORT=K\x94ln\r\n", "Müller|||Köln"},
        {"865 ø",
         "NACHNAME=S\x9brensen\r\nORT=\x9d"
         "lgod\r\n",
         "Sørensen|||Ølgod"},
        // Turkish and Central European code pages are told only where the words show their
        // language: then the one that alone reads the values as names is taken; else refused,
        // or read as named.
        {"1254 refused",
         "NACHNAME=Y\xfdlmaz\r\nVORNAME=Ay\xfe"
         "e\r\n",
         guessRefused(1)},
        {"857 refused",
         "NACHNAME=\x9e"
         "ahin\r\n",
         guessRefused(1, kWithCentralEuropean)},
        {"1250 in a Polish name", "NACHNAME=Kowalski\r\nORT=Gda\xf1sk\r\n", "Kowalski|||Gdańsk"},
        {"852 refused",
         "NACHNAME=Nowak\r\nORT=\x9d\xa2"
         "d\xab\r\n",
         guessRefused(2)},
        {"1250 in a Polish street", "NACHNAME=W\xf3jcik\r\nSTRASSE=ul. Floria\xf1ska 3\r\n",
         "Wójcik||ul. Floriańska 3|"},
        {"1254 in a Turkish street", "NACHNAME=Y\xfdlmaz\r\nSTRASSE=Atat\xfcrk Caddesi 12\r\n",
         "Yılmaz||Atatürk Caddesi 12|"},
        {"named 1254",
         "ZEICHENSATZ=1254\r\nNACHNAME=Y\xfdlmaz\r\nVORNAME=Ay\xfe"
         "e\r\nORT=\xddstanbul\r\n",
         "Yılmaz|Ayşe||İstanbul"},
        {"named 857",
         "NACHNAME=\x9e"
         "ahin\r\nzeichensatz = ibm-857\r\nORT=\x98zmir\r\n",
         "Şahin|||İzmir"},
        {"named 1250", "ZEICHENSATZ=Windows-1250\r\nNACHNAME=Kowalski\r\nORT=Gda\xf1sk\r\n",
         "Kowalski|||Gdańsk"},
        {"named 852",
         "ZEICHENSATZ=CP852\r\nNACHNAME=Nowak\r\nORT=\x9d\xa2"
         "d\xab\r\n",
         "Nowak|||Łódź"},
        {"named 1250, Czech", "ZEICHENSATZ=1250\r\nNACHNAME=Nov\xe1k\r\nORT=Ko\x9aice\r\n",
         "Novák|||Košice"},
        // A code page named must pass every rule of the guess: "³" stands in no name.
        {"named 850 where the guess says Windows-1252", "ZEICHENSATZ=850\r\nNACHNAME=M\xfcller\r\n",
         "line 2 does not read as the letters of a name in DOS code page 850, which line 1 "
         "names"},
        {"named 437", "ZEICHENSATZ=437\r\nNACHNAME=M\x81ller\r\n", "Müller|||"},
        {"named ISO-8859-1", "ZEICHENSATZ=Latin-1\r\nNACHNAME=M\xfcller\r\n", "Müller|||"},
        {"named UTF-8", "ZEICHENSATZ=UTF-8\r\nNACHNAME=M\xc3\xbcller\r\n", "Müller|||"},
        {"named, the record ASCII", "ZEICHENSATZ=852\r\nNACHNAME=Nowak\r\n", "Nowak|||"},
        {"named nothing", "ZEICHENSATZ=\r\nNACHNAME=Ju\xe1rez\r\n",
         asked({"1252 Juárez|||", "850 Jußrez|||"})},
        {"named, not read", "NACHNAME=Meier\r\nZEICHENSATZ=EBCDIC\r\n",
         "line 2 names the encoding \"EBCDIC\", which is not read here: name " + kEncodingsRead},
        {"named UTF-8, not UTF-8", "ZEICHENSATZ=UTF-8\r\nNACHNAME=M\xfcller\r\n",
         "line 2 is not UTF-8, which line 1 names"},
        {"named a code page, UTF-8", "ZEICHENSATZ=1252\r\nNACHNAME=M\xc3\xbcller\r\n",
         "line 2 does not read as the letters of a name in Windows-1252, which line 1 names"},
    };
    for (const Case& c : cases)
        expectTaken(QLatin1String(c.what), c.record, c.stored);
}

// The practice's setting names the code page of the records that are not UTF-8 and do not
// name their own.
TEST_F(RecordEncodingTest, TheSettingNamesTheCodePageOfRecordsThatNameNone) {
    const QList<SetCase> cases = {
        {"1250", "NACHNAME=Kowalski\r\nORT=Gda\xf1sk\r\n", "Kowalski|||Gdańsk"},
        {"IBM852",
         "NACHNAME=Nowak\r\nORT=\x9d\xa2"
         "d\xab\r\n",
         "Nowak|||Łódź"},
        {"1254", "NACHNAME=Y\xfdlmaz\r\n", "Yılmaz|||"},
        {"850", "NACHNAME=M\xfcller\r\n", setWrong(1, "DOS code page 850", "850")},
        {"1250", "NACHNAME=M\xc3\xbcller\r\n", "Müller|||"},  // UTF-8 stays UTF-8
        // The record's own line decides, and is held to the rules of the guess.
        {"1250", "ZEICHENSATZ=1252\r\nNACHNAME=Gda\xf1sk\r\n",
         "line 2 does not read as the letters of a name in Windows-1252, which line 1 names"},
        {"1250",
         "ZEICHENSATZ=1252\r\nNACHNAME=Gda\xf1"
         "a\r\n",
         "Gdaña|||"},
        {"UTF-8", "NACHNAME=Meier\r\nVORNAME=J\xfcrgen\r\n",
         "line 2 is not UTF-8, which HandOverCodePage=UTF-8 in vesk.ini names"},
        {"Polish", "NACHNAME=Gda\xf1sk\r\n",
         "HandOverCodePage=Polish in vesk.ini names an encoding that is not read here: set " +
             kEncodingsRead},
        {"Polish", "NACHNAME=Meier\r\n", "Meier|||"},  // ASCII needs no code page
        // A street word of one language beside a letter of another, in the code page set.
        {"1252", "NACHNAME=Roig\r\nSTRASSE=Calle Mayor 3\r\nORT=X\xe0tiva\r\n",
         "Roig||Calle Mayor 3|Xàtiva"},
        {"1252", "NACHNAME=Roig\r\nSTRASSE=Calle Mayor 3\r\nORT=Calvi\xe0\r\n",
         "Roig||Calle Mayor 3|Calvià"},
        {"1252",
         "NACHNAME=Roig\r\nSTRASSE=Plaza Espa\xf1"
         "a 3\r\nORT=T\xe0rrega\r\n",
         "Roig||Plaza España 3|Tàrrega"},
        {"1252", "NACHNAME=Roig\r\nSTRASSE=Avenida Jaume I 3\r\nORT=Vinar\xf2s\r\n",
         "Roig||Avenida Jaume I 3|Vinaròs"},
        {"1252", "NACHNAME=Favre\r\nSTRASSE=Dorfstrasse 3\r\nORT=Neuch\xe2tel\r\n",
         "Favre||Dorfstrasse 3|Neuchâtel"},
        {"1252", "NACHNAME=Favre\r\nSTRASSE=Bahnhofstrasse 3\r\nORT=Gen\xe8ve\r\n",
         "Favre||Bahnhofstrasse 3|Genève"},
        {"1252", "NACHNAME=Meier\r\nSTRASSE=Moli\xe8restr. 3\r\nORT=Kassel\r\n",
         "Meier||Molièrestr. 3|Kassel"},
        {"850", "NACHNAME=Roig\r\nSTRASSE=Calle Mayor 3\r\nORT=X\x85tiva\r\n",
         "Roig||Calle Mayor 3|Xàtiva"},
        {"850", "NACHNAME=Favre\r\nSTRASSE=Dorfstrasse 3\r\nORT=Neuch\x83tel\r\n",
         "Favre||Dorfstrasse 3|Neuchâtel"},
        {"850", "NACHNAME=Meier\r\nSTRASSE=Moli\x8arestr. 3\r\nORT=Kassel\r\n",
         "Meier||Molièrestr. 3|Kassel"},
        // Names that letter rules once read as others, in the code page set.
        {"850", "NACHNAME=Ru\xe1ner\r\nVORNAME=Klaus\r\n", "Rußner|Klaus||"},
        {"1252", "NACHNAME=Sa\xe1\r\nVORNAME=Xos\xe9\r\n", "Saá|Xosé||"},
        {"1252", "NACHNAME=LE\xd4NIDAS\r\nVORNAME=PAULO\r\n", "LEÔNIDAS|PAULO||"},
    };
    for (const SetCase& c : cases)
        expectTaken(c.setting + QStringLiteral(" ") + QString::fromLatin1(c.record), c.record,
                    c.stored, QLatin1String(c.setting));
}

// Where nothing names the code page, the values decide only where they are certain, a name's
// letters as much as its street's and town's; capitals count as the letters they stand for; a
// Central European or Turkish record that reads as Western letters too is put before the desk,
// the code pages of the country its address's words show first. Never stored with other
// letters.
TEST_F(RecordEncodingTest, WhereNothingNamesTheCodePageOnlyCertainLettersAreStored) {
    const QList<Case> cases = {
        // A name and an address of different languages.
        {"1252 Spanish name at a German address",
         "NACHNAME=Su\xe1rez\r\nVORNAME=Adri\xe1n\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
         asked({"1252 Suárez|Adrián|Hauptstr. 5|Berlin", "850 Sußrez|Adrißn|Hauptstr. 5|Berlin"})},
        {"1252 Spanish name at a Spanish address",
         "NACHNAME=Mu\xf1oz\r\nVORNAME=Bego\xf1"
         "a\r\nSTRASSE=Calle Mayor 3\r\nORT=X\xe0tiva\r\n",
         "Muñoz|Begoña|Calle Mayor 3|Xàtiva"},
        {"DOS German name at a Spanish address",
         "NACHNAME=Wei\xe1\r\nVORNAME=Dieter\r\nSTRASSE=Calle Mayor 7\r\nORT=Madrid\r\n",
         "Weiß|Dieter|Calle Mayor 7|Madrid"},
        // A DOS street decides the record's code page, as a name would.
        {"DOS Hauptstraße with a name that reads two ways",
         "NACHNAME=Su\xe1rez\r\nSTRASSE=Hauptstra\xe1"
         "e 1\r\n",
         "Sußrez||Hauptstraße 1|"},
        {"1252 Noáin alone", "NACHNAME=No\xe1in\r\n", asked({"1252 Noáin|||", "850 Noßin|||"})},
        {"1252 Noáin in a Spanish street", "NACHNAME=No\xe1in\r\nSTRASSE=Calle Mayor 1\r\n",
         asked({"1252 Noáin||Calle Mayor 1|", "850 Noßin||Calle Mayor 1|"})},
        {"1252 the town Noáin", "NACHNAME=Larrea\r\nSTRASSE=Plaza Mayor 1\r\nORT=No\xe1in\r\n",
         asked({"1252 Larrea||Plaza Mayor 1|Noáin", "850 Larrea||Plaza Mayor 1|Noßin"})},
        {"1252 Noáin at a German address", "NACHNAME=No\xe1in\r\nSTRASSE=Lindenweg 7\r\n",
         asked({"1252 Noáin||Lindenweg 7|", "850 Noßin||Lindenweg 7|"})},
        // Capitals, judged by the letters they stand for.
        {"1252 KÖNIG alone", "NACHNAME=K\xd6NIG\r\nVORNAME=ANNA\r\n",
         asked({"1252 KÖNIG|ANNA||", "850 KÍNIG|ANNA||"})},
        {"1252 KÖNIG in a German street", "NACHNAME=K\xd6NIG\r\nSTRASSE=LINDENWEG 3\r\n",
         asked({"1252 KÖNIG||LINDENWEG 3|", "850 KÍNIG||LINDENWEG 3|"})},
        {"1252 KÖLN in capitals", "NACHNAME=MEIER\r\nSTRASSE=DOMPLATZ 1\r\nORT=K\xd6LN\r\n",
         asked({"1252 MEIER||DOMPLATZ 1|KÖLN", "850 MEIER||DOMPLATZ 1|KÍLN"})},
        {"1252 LEFRANÇOIS", "NACHNAME=LEFRAN\xc7OIS\r\n",
         asked({"1252 LEFRANÇOIS|||", "850 LEFRANÃOIS|||"})},
        {"1252 ASUNCIÓN", "NACHNAME=ASUNCI\xd3N\r\n",
         asked({"1252 ASUNCIÓN|||", "850 ASUNCIËN|||"})},
        {"1252 LOURENÇO in RUA DO CARMO", "NACHNAME=LOUREN\xc7O\r\nSTRASSE=RUA DO CARMO 5\r\n",
         asked({"1252 LOURENÇO||RUA DO CARMO 5|", "850 LOURENÃO||RUA DO CARMO 5|"})},
        {"DOS HÆGSTAD in TRONDHEIM", "NACHNAME=H\x92GSTAD\r\nORT=TRONDHEIM\r\n",
         asked({"1252 H’GSTAD|||TRONDHEIM", "850 HÆGSTAD|||TRONDHEIM"})},
        {"DOS STRAßE in capitals",
         "NACHNAME=GRO\xe1\r\nSTRASSE=HAUPTSTRA\xe1"
         "E 2\r\n",
         "GROß||HAUPTSTRAßE 2|"},
        // Central European and Turkish records that read as Western letters.
        // The code pages of the country the address's words show come first.
        {"857 Balcı in a Turkish street", "NACHNAME=Balc\x8d\r\nSTRASSE=Atat\x81rk Caddesi 5\r\n",
         asked({"857 Balcı||Atatürk Caddesi 5|", "850 Balcì||Atatürk Caddesi 5|"})},
        {"857 Bulvarı", "NACHNAME=Kaya\r\nSTRASSE=Cumhuriyet Bulvar\x8d 7\r\n",
         asked({"857 Kaya||Cumhuriyet Bulvarı 7|", "850 Kaya||Cumhuriyet Bulvarì 7|"})},
        {"852 Kościelny",
         "NACHNAME=Ko\x98"
         "cielny\r\n",
         guessRefused(1)},
        {"852 Hruška in Brno", "NACHNAME=Hru\xe7ka\r\nORT=Brno\r\n",
         asked({"1250 Hruçka|||Brno", "852 Hruška|||Brno"})},
        {"852 Szűcs",
         "NACHNAME=Sz\xfb"
         "cs\r\n",
         asked({"1252 Szûcs|||", "1250 Szűcs|||"})},
        {"852 Ćwik in a Polish street", "NACHNAME=\x8fwik\r\nSTRASSE=ul. Polna 8\r\n",
         asked({"1250 Źwik||ul. Polna 8|", "852 Ćwik||ul. Polna 8|", "850 Åwik||ul. Polna 8|"})},
        {"1250 ř in a Czech town",
         "NACHNAME=P\xf8"
         "emysl\r\nORT=Praha\r\n",
         asked({"1250 Přemysl|||Praha", "1252 Pøemysl|||Praha"})},
        // Letters that every code page of the language reads alike are stored.
        {"1252 Škodová, Žilinská 4, Košice",
         "NACHNAME=\x8akodov\xe1\r\nSTRASSE=\x8eilinsk\xe1 4\r\nORT=Ko\x9aice\r\n",
         "Škodová||Žilinská 4|Košice"},
        {"1254 KOÇAK, ÇANKAYA CAD.",
         "NACHNAME=KO\xc7"
         "AK\r\nVORNAME=SERKAN\r\nSTRASSE=\xc7"
         "ANKAYA CAD. 12\r\n",
         "KOÇAK|SERKAN|ÇANKAYA CAD. 12|"},
        {"1250 Górecka, ul. Mickiewicza",
         "NACHNAME=G\xf3recka\r\nVORNAME=Anna\r\nSTRASSE=ul. Mickiewicza 1\r\nORT=Krakow\r\n",
         "Górecka|Anna|ul. Mickiewicza 1|Krakow"},
        {"852 Górecka, ul. Mickiewicza", "NACHNAME=G\xa2recka\r\nSTRASSE=ul. Mickiewicza 1\r\n",
         "Górecka||ul. Mickiewicza 1|"},
        // Code-page bytes that happen to be UTF-8 but do not read as names in it.
        {"DOS 850 Íñigo", "NACHNAME=Garcia\r\nVORNAME=\xd6\xa4igo\r\n", "Garcia|Íñigo||"},
        {"1250 RÓŻYCKI", "NACHNAME=R\xd3\xafYCKI\r\n", guessRefused(1)},
        {"UTF-8 decomposed", "NACHNAME=Mu\xcc\x88ller\r\n", "Müller|||"},
    };
    for (const Case& c : cases)
        expectTaken(QLatin1String(c.what), c.record, c.stored);
}

// Where two code pages read a record as different persons, the record is put before the desk
// with each reading, the sender's among them, and no reading that a rule counts against: the
// Western code pages of the address's country first, Windows before DOS, one choice for code
// pages that read alike. Rules that real names break decide nothing ("Rußner", "Saá",
// "Leônidas", "Nußring"): their readings are offered, never stored in their place.
TEST_F(RecordEncodingTest, WhereTwoCodePagesReadDifferentPersonsTheDeskIsAsked) {
    const QList<Case> cases = {
        {"DOS SCHÄFER",
         "NACHNAME=SCH\x8e"
         "FER\r\nVORNAME=URSULA\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
         asked(
             {"1252 SCHŽFER|URSULA|Hauptstr. 5|Berlin", "850 SCHÄFER|URSULA|Hauptstr. 5|Berlin"})},
        {"DOS KRÄMER",
         "NACHNAME=KR\x8eMER\r\nVORNAME=ANDREA\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
         asked({"1252 KRŽMER|ANDREA|Hauptstr. 5|Berlin", "850 KRÄMER|ANDREA|Hauptstr. 5|Berlin"})},
        {"DOS JÄGER", "NACHNAME=J\x8eGER\r\nVORNAME=FRANK\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
         asked({"1252 JŽGER|FRANK|Hauptstr. 5|Berlin", "850 JÄGER|FRANK|Hauptstr. 5|Berlin"})},
        {"1252 Kowalski",
         "NACHNAME=Kowalski\r\nVORNAME=B\xe4rbel\r\nSTRASSE=Hauptstr. 5\r\nORT=Bochum\r\n",
         asked({"1252 Kowalski|Bärbel|Hauptstr. 5|Bochum", "850 Kowalski|Bõrbel|Hauptstr. 5|Bochum",
                "852 Kowalski|Bńrbel|Hauptstr. 5|Bochum"})},
        {"1252 Schäfer",
         "NACHNAME=Sch\xe4"
         "fer\r\nVORNAME=Thomas\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
         asked(
             {"1252 Schäfer|Thomas|Hauptstr. 5|Berlin", "850 Schõfer|Thomas|Hauptstr. 5|Berlin"})},
        {"1252 Kälin", "NACHNAME=K\xe4lin\r\nVORNAME=Reto\r\n",
         asked({"1252 Kälin|Reto||", "850 Kõlin|Reto||"})},
        {"1252 LÓPEZ", "NACHNAME=L\xd3PEZ\r\nVORNAME=DAVID\r\n",
         asked({"1252 LÓPEZ|DAVID||", "850 LËPEZ|DAVID||"})},
        {"DOS Camões",
         "NACHNAME=Cam\xe4"
         "es\r\nVORNAME=Luis\r\n",
         asked({"1252 Camäes|Luis||", "850 Camões|Luis||"})},
        {"DOS Rußner", "NACHNAME=Ru\xe1ner\r\nVORNAME=Klaus\r\n",
         asked({"1252 Ruáner|Klaus||", "850 Rußner|Klaus||"})},
        {"DOS Kißner", "NACHNAME=Ki\xe1ner\r\nVORNAME=Monika\r\n",
         asked({"1252 Kiáner|Monika||", "850 Kißner|Monika||"})},
        {"DOS Mußner", "NACHNAME=Mu\xe1ner\r\nVORNAME=Stefan\r\n",
         asked({"1252 Muáner|Stefan||", "850 Mußner|Stefan||"})},
        {"DOS Nußbaum",
         "NACHNAME=Nu\xe1"
         "baum\r\nVORNAME=Heinz\r\n",
         asked({"1252 Nuábaum|Heinz||", "850 Nußbaum|Heinz||"})},
        {"1252 Saá", "NACHNAME=Sa\xe1\r\nVORNAME=Maria\r\n",
         asked({"1252 Saá|Maria||", "850 Saß|Maria||"})},
        {"1252 Saá, Xosé", "NACHNAME=Sa\xe1\r\nVORNAME=Xos\xe9\r\n", "Saá|Xosé||"},
        {"1252 LEÔNIDAS", "NACHNAME=LE\xd4NIDAS\r\nVORNAME=PAULO\r\n",
         asked({"1252 LEÔNIDAS|PAULO||", "850 LEÈNIDAS|PAULO||"})},
        {"1252 Am Nußring", "NACHNAME=Meier\r\nSTRASSE=Am Nu\xdfring 4\r\nORT=Bonn\r\n",
         "Meier||Am Nußring 4|Bonn"},
        // A birth date that names no day refuses the record in any reading, before the desk.
        {"DOS SCHÄFER, no day",
         "NACHNAME=SCH\x8e"
         "FER\r\nGEBURTSDATUM=31.02.1960\r\n",
         "line 2 holds the birth date \"31.02.1960\", which names no day: write it as yyyy-mm-dd"},
        // A record without NACHNAME is refused for that, whatever its letters read.
        {"DOS JÄGER, no NACHNAME", "VORNAME=J\x8eGER\r\n", "no NACHNAME in the first 101 lines"},
        // Readings that differ only in what is not stored are one.
        {"a note in 1252", "NACHNAME=Meier\r\nGESCHLECHT=m\xe4nnlich\r\n", "Meier|||"},
    };
    for (const Case& c : cases)
        expectTaken(QString::fromUtf8(c.what), c.record, c.stored);
}

// The code page that the record names in ZEICHENSATZ=, or else the practice's setting, decides
// its bytes, also where they happen to be UTF-8 (a setting where their UTF-8 does not read as
// names); a reading that does not read as names is refused naming the line and what named it,
// so that a wrong setting is found on its first record. ISO-8859-15 can be named.
TEST_F(RecordEncodingTest, WhatNamesTheCodePageDecidesAndAWrongOneIsRefused) {
    const QList<SetCase> cases = {
        {"", "ZEICHENSATZ=1250\r\nNACHNAME=R\xd3\xafYCKI\r\n", "RÓŻYCKI|||"},
        {"1250", "NACHNAME=R\xd3\xafYCKI\r\n", "RÓŻYCKI|||"},
        {"", "ZEICHENSATZ=850\r\nNACHNAME=Garcia\r\nVORNAME=\xd6\xa4igo\r\n", "Garcia|Íñigo||"},
        {"1252",
         "NACHNAME=\xc5\x9e"
         "ahin\r\n",
         "Şahin|||"},  // UTF-8 that reads as names
        {"",
         "ZEICHENSATZ=ISO-8859-15\r\nNACHNAME=C\xbd"
         "uret\r\nSTRASSE=rue du B\xbd"
         "uf 3\r\n",
         "Cœuret||rue du Bœuf 3|"},
        {"latin9", "NACHNAME=\xa6koda\r\n", "Škoda|||"},
        // Set wrong: a Windows-1252 record read in DOS 850, a DOS one in Windows-1252.
        {"850",
         "NACHNAME=Meier\r\nSTRASSE=Kirchstra\xdf"
         "e 1\r\n",
         setWrong(2, "DOS code page 850", "850")},
        {"850", "NACHNAME=Herrera\r\nVORNAME=\xc1ngel\r\n",
         setWrong(2, "DOS code page 850", "850")},
        {"1252", "NACHNAME=Gr\x84\xe1le\r\n", setWrong(1, "Windows-1252", "1252")},
        {"1252", "NACHNAME=Costa\r\nORT=Falc\x95\r\n", setWrong(2, "Windows-1252", "1252")},
        {"1252", "NACHNAME=Balc\x8d\r\n", setWrong(1, "Windows-1252", "1252")},
        {"UTF-8", "NACHNAME=Garcia\r\nVORNAME=\xd6\xa4igo\r\n", setWrong(2, "UTF-8", "UTF-8")},
        // Named wrong in the record.
        {"", "ZEICHENSATZ=1252\r\nNACHNAME=Balc\x8d\r\n",
         "line 2 does not read as the letters of a name in Windows-1252, which line 1 names"},
    };
    for (const SetCase& c : cases)
        expectTaken(c.setting + QStringLiteral(" ") + QString::fromLatin1(c.record), c.record,
                    c.stored, QLatin1String(c.setting));
}

// Real names break letter rules that an earlier guess had (Schröer: ö before e; Keçeci, Gökçe: ç
// before e; Arbër, Shpëtim: ë after a consonant; Tõnis: õ before n; Marcel·la: the middle dot
// in a name): read in their own code page they read as names, so that the other reading is
// never stored in their place. Where their letters read two ways and nothing else in the record
// tells, the record is put before the desk; a street or town that reads one way only decides, as
// a name does.
TEST_F(RecordEncodingTest, RealNamesAreNeverStoredInTheOtherReading) {
    const QList<Case> cases = {
        {"1252 SCHRÖER in Bonn",
         "NACHNAME=SCHR\xd6"
         "ER\r\nVORNAME=KARL\r\nSTRASSE=Lindenweg 3\r\nORT=Bonn\r\n",
         asked({"1252 SCHRÖER|KARL|Lindenweg 3|Bonn", "850 SCHRÍER|KARL|Lindenweg 3|Bonn"})},
        {"1252 SCHRÖER in München",
         "NACHNAME=SCHR\xd6"
         "ER\r\nVORNAME=KARL\r\nSTRASSE=Lindenweg 3\r\nORT=M\xfcnchen\r\n",
         "SCHRÖER|KARL|Lindenweg 3|München"},
        {"1252 KEÇECI at Istiklal Caddesi",
         "NACHNAME=KE\xc7"
         "ECI\r\nVORNAME=EMINE\r\nSTRASSE=Istiklal Caddesi 33\r\nORT=Istanbul\r\n",
         asked({"1254 KEÇECI|EMINE|Istiklal Caddesi 33|Istanbul",
                "857 KEÃECI|EMINE|Istiklal Caddesi 33|Istanbul"})},
        {"1252 KEÇECI at Atatürk Caddesi",
         "NACHNAME=KE\xc7"
         "ECI\r\nVORNAME=EMINE\r\nSTRASSE=Atat\xfcrk Caddesi 12\r\nORT=Istanbul\r\n",
         "KEÇECI|EMINE|Atatürk Caddesi 12|Istanbul"},
        {"1252 Keçeci",
         "NACHNAME=Ke\xe7"
         "eci\r\nVORNAME=Emine\r\nSTRASSE=Bagdat Caddesi 210\r\nORT=Istanbul\r\n",
         "Keçeci|Emine|Bagdat Caddesi 210|Istanbul"},
        {"1252 GÖKÇE at Kordon Sokak",
         "NACHNAME=G\xd6K\xc7"
         "E\r\nVORNAME=ALI\r\nSTRASSE=Kordon Sokak 2\r\nORT=Izmir\r\n",
         asked({"1254 GÖKÇE|ALI|Kordon Sokak 2|Izmir", "857 GÍKÃE|ALI|Kordon Sokak 2|Izmir"})},
        {"1252 GÖKÇE at Gül Sokak",
         "NACHNAME=G\xd6K\xc7"
         "E\r\nVORNAME=ALI\r\nSTRASSE=G\xfcl Sokak 5\r\nORT=Antalya\r\n",
         "GÖKÇE|ALI|Gül Sokak 5|Antalya"},
        {"850 ARBËR in Bern",
         "NACHNAME=Krasniqi\r\nVORNAME=ARB\xd3R\r\nSTRASSE=Spitalgasse 4\r\nORT=Bern\r\n",
         asked(
             {"1252 Krasniqi|ARBÓR|Spitalgasse 4|Bern", "850 Krasniqi|ARBËR|Spitalgasse 4|Bern"})},
        {"850 ARBËR in Zürich",
         "NACHNAME=Krasniqi\r\nVORNAME=ARB\xd3R\r\nSTRASSE=Spitalgasse 4\r\nORT=Z\x81rich\r\n",
         "Krasniqi|ARBËR|Spitalgasse 4|Zürich"},
        {"850 SHPËTIM at Rämistrasse",
         "NACHNAME=BERISHA\r\nVORNAME=SHP\xd3TIM\r\nSTRASSE=R\x84mistrasse 7\r\nORT=Z\x81rich\r\n",
         "BERISHA|SHPËTIM|Rämistrasse 7|Zürich"},
        {"850 Tõnis at Lindenweg",
         "NACHNAME=Tamm\r\nVORNAME=T\xe4nis\r\nSTRASSE=Lindenweg 3\r\nORT=Bonn\r\n",
         asked({"1252 Tamm|Tänis|Lindenweg 3|Bonn", "850 Tamm|Tõnis|Lindenweg 3|Bonn"})},
        {"850 Tõnis at Hauptstraße",
         "NACHNAME=Tamm\r\nVORNAME=T\xe4nis\r\nSTRASSE=Hauptstra\xe1"
         "e 3\r\nORT=Bonn\r\n",
         "Tamm|Tõnis|Hauptstraße 3|Bonn"},
        {"850 Marcel·la in Girona",
         "NACHNAME=Puig\r\nVORNAME=Marcel\xfa"
         "la\r\nSTRASSE=Carrer Gran 5\r\nORT=Girona\r\n",
         asked({"1252 Puig|Marcelúla|Carrer Gran 5|Girona",
                "850 Puig|Marcel·la|Carrer Gran 5|Girona"})},
        {"850 Marcel·la in Alcalá",
         "NACHNAME=Puig\r\nVORNAME=Marcel\xfa"
         "la\r\nSTRASSE=Calle Mayor 5\r\nORT=Alcal\xa0 de Henares\r\n",
         "Puig|Marcel·la|Calle Mayor 5|Alcalá de Henares"},
        {"1252 Marcel·la",
         "NACHNAME=Puig\r\nVORNAME=Marcel\xb7"
         "la\r\nSTRASSE=Carrer Gran 5\r\nORT=Girona\r\n",
         "Puig|Marcel·la|Carrer Gran 5|Girona"},
        // Street and town decide as much as the name.
        {"850 Äbersold at Hauptstraße",
         "NACHNAME=\x8e"
         "bersold\r\nVORNAME=Hans\r\nSTRASSE=Hauptstra\xe1"
         "e 3\r\nORT=Bonn\r\n",
         "Äbersold|Hans|Hauptstraße 3|Bonn"},
        {"850 Äbersold at Lindenweg",
         "NACHNAME=\x8e"
         "bersold\r\nVORNAME=Hans\r\nSTRASSE=Lindenweg 3\r\nORT=Bonn\r\n",
         asked({"1252 Žbersold|Hans|Lindenweg 3|Bonn", "850 Äbersold|Hans|Lindenweg 3|Bonn"})},
        {"1252 HÖLZL at Mariahilfer Straße",
         "NACHNAME=H\xd6LZL\r\nSTRASSE=Mariahilfer Stra\xdf"
         "e 45\r\nORT=Salzburg\r\n",
         "HÖLZL||Mariahilfer Straße 45|Salzburg"},
        {"1252 HÖLZL, SALZBURG", "NACHNAME=H\xd6LZL\r\nORT=SALZBURG\r\n",
         asked({"1252 HÖLZL|||SALZBURG", "850 HÍLZL|||SALZBURG"})},
        {"850 PAIXÃO in Guimarães",
         "NACHNAME=PAIX\xc7O\r\nSTRASSE=Avenida Central 5\r\nORT=Guimar\xc6"
         "es\r\n",
         "PAIXÃO||Avenida Central 5|Guimarães"},
        {"850 PAIXÃO, AVENIDA CENTRAL, BRAGA",
         "NACHNAME=PAIX\xc7O\r\nSTRASSE=AVENIDA CENTRAL 5\r\nORT=BRAGA\r\n",
         asked({"1252 PAIXÇO||AVENIDA CENTRAL 5|BRAGA", "850 PAIXÃO||AVENIDA CENTRAL 5|BRAGA"})},
        {"1252 BERTÒ in Città di Castello",
         "NACHNAME=BERT\xd2\r\nSTRASSE=Via Roma 1\r\nORT=Citt\xe0 di Castello\r\n",
         "BERTÒ||Via Roma 1|Città di Castello"},
        {"1252 BERTÒ, PIAZZA DEI SIGNORI, PADOVA",
         "NACHNAME=BERT\xd2\r\nSTRASSE=PIAZZA DEI SIGNORI 1\r\nORT=PADOVA\r\n",
         asked({"1252 BERTÒ||PIAZZA DEI SIGNORI 1|PADOVA",
                "850 BERTÊ||PIAZZA DEI SIGNORI 1|PADOVA"})},
        // The language of a street's words limits no letter of its town.
        {"1252 Öhringen at Lindenweg",
         "NACHNAME=Meier\r\nSTRASSE=Lindenweg 3\r\nORT=\xd6hringen\r\n",
         asked({"1252 Meier||Lindenweg 3|Öhringen", "850 Meier||Lindenweg 3|Íhringen"})},
        // Finnish and Estonian names hold umlauts after vowels and before "e" and "i"; only
        // before "a" and "o" does none stand ("MARÖA" is the DOS "MARÍA").
        {"1252 Mäenpää at Lindenweg",
         "NACHNAME=M\xe4"
         "enp\xe4\xe4\r\nVORNAME=Aino\r\nSTRASSE=Lindenweg 3\r\nORT=Bonn\r\n",
         asked({"1252 Mäenpää|Aino|Lindenweg 3|Bonn", "850 Mõenpõõ|Aino|Lindenweg 3|Bonn"})},
        {"850 Mäenpää",
         "NACHNAME=M\x84"
         "enp\x84\x84\r\nVORNAME=Aino\r\n",
         "Mäenpää|Aino||"},
        {"1252 Rüütel in Köyliö", "NACHNAME=R\xfc\xfctel\r\nORT=K\xf6yli\xf6\r\n",
         "Rüütel|||Köyliö"},
        {"850 MARÍA",
         "NACHNAME=RUIZ\r\nVORNAME=MAR\xd6"
         "A\r\n",
         "RUIZ|MARÍA||"},
        {"1252 Yüksel", "NACHNAME=Y\xfcksel\r\nVORNAME=H\xfcseyin\r\n", "Yüksel|Hüseyin||"},
        {"1252 Nyström at Storgatan",
         "NACHNAME=Nystr\xf6m\r\nSTRASSE=Storgatan 8\r\nORT=Ume\xe5\r\n",
         "Nyström||Storgatan 8|Umeå"},
    };
    for (const Case& c : cases)
        expectTaken(QLatin1String(c.what), c.record, c.stored);
}

// The test of names takes the signs that names and addresses carry, under a code page set or
// told and in UTF-8: the middle dot of "l·l", dashes, no-break spaces, typographic apostrophes
// and the middle dot between the parts of an address. A sign that no name holds in any code
// page refuses the record for that sign, without naming a setting that reads its letters.
TEST_F(RecordEncodingTest, NamesAndAddressesKeepTheirSigns) {
    const QList<SetCase> cases = {
        {"1252", "NACHNAME=Col\xb7lell\r\nVORNAME=Jordi\r\n", "Col·lell|Jordi||"},
        {"1252", "NACHNAME=Meier\x96Schulz\r\n", "Meier–Schulz|||"},
        {"1252", "NACHNAME=Meier \x97 Schulz\r\n", "Meier — Schulz|||"},
        {"1252",
         "NACHNAME=van der\xa0"
         "Berg\r\nVORNAME=Anna\r\n",
         "van der\u00A0Berg|Anna||"},
        {"1252",
         "NACHNAME=van\xa0"
         "der Berg\r\nVORNAME=Anna\r\n",
         "van\u00A0der Berg|Anna||"},
        {"1252", "NACHNAME=Meier\r\nSTRASSE=Hauptstr. 5 \xb7 2. OG\r\n",
         "Meier||Hauptstr. 5 · 2. OG|"},
        {"1252", "NACHNAME=Meier\r\nSTRASSE=Hauptstr. 5/2\r\n", "Meier||Hauptstr. 5/2|"},
        {"1252", "NACHNAME=O\x91Neill\r\n", "O‘Neill|||"},
        {"850",
         "NACHNAME=Puig\r\nVORNAME=Marcel\xfa"
         "la\r\n",
         "Puig|Marcel·la||"},
        {"", "NACHNAME=Meier\x96Schulz\r\n", "Meier–Schulz|||"},
        {"",
         "NACHNAME=D\xe2\x80\x98"
         "Angelo\r\nVORNAME=Marco\r\n",
         "D‘Angelo|Marco||"},
        {"", "NACHNAME=Col\xc2\xb7lell\r\n", "Col·lell|||"},
        // Refused for the sign, the setting reading every letter.
        {"1252", "NACHNAME=Meier\x95Schulz\r\n",
         "line 1 holds the sign \"•\" (U+2022), which no name or address holds"},
        // "Su rez" is the DOS "Suárez" read in Windows-1252, never a name.
        {"", "NACHNAME=Su\xa0rez\r\nVORNAME=Carlos\r\n", "Suárez|Carlos||"},
    };
    for (const SetCase& c : cases)
        expectTaken(c.setting + QStringLiteral(" ") + QString::fromLatin1(c.record), c.record,
                    c.stored, QLatin1String(c.setting));
}

// A code page named or set is held to every rule of the guess: a reading that the guess would
// count against is refused naming the line and what named the code page.
TEST_F(RecordEncodingTest, ACodePageNamedOrSetPassesEveryRuleOfTheGuess) {
    const QList<SetCase> cases = {
        {"1252",
         "NACHNAME=RUIZ\r\nVORNAME=MAR\xd6"
         "A\r\n",
         setWrong(2, "Windows-1252", "1252")},  // DOS "MARÍA" as "MARÖA"
        {"850",
         "NACHNAME=\x80"
         "ak\x8dr\r\n",
         setWrong(1, "DOS code page 850", "850")},  // DOS 857 "Çakır" as "Çakìr"
        {"1252", "NACHNAME=Novakova\r\nVORNAME=Kate\xf8ina\r\n",
         setWrong(2, "Windows-1252", "1252")},  // Windows-1250 "Kateřina" as "Kateøina"
        {"",
         "ZEICHENSATZ=850\r\nNACHNAME=\x80"
         "ak\x8dr\r\n",
         "line 2 does not read as the letters of a name in DOS code page 850, which line 1 "
         "names"},
        {"857",
         "NACHNAME=\x80"
         "ak\x8dr\r\n",
         "Çakır|||"},
        {"1250", "NACHNAME=Novakova\r\nVORNAME=Kate\xf8ina\r\n", "Novakova|Kateřina||"},
    };
    for (const SetCase& c : cases)
        expectTaken(c.setting + QStringLiteral(" ") + QString::fromLatin1(c.record), c.record,
                    c.stored, QLatin1String(c.setting));
}

}  // namespace
