// hand_over_fuzz [--inputs N] [--seed S] [--folder DIR]
//
// Hands inputs to the program's reading and storing of hand-over records, as the local
// socket passes a record's bytes on (os::ReadRecordText, then persons::TakeHandOverRecord, as
// the program's handler of a hand-over takes it, into a new database in DIR), and checks what
// comes back:
// - random bytes, and valid records mutated a few bytes at a time, with and without a setting
//   of the practice's code page: no crash, no hang (the slowest input is reported), and a
//   record taken is stored without a control character, byte-order mark or replacement
//   character in any field, and never fails the database;
// - valid records as the programs of German, French, Spanish, Portuguese, Italian,
//   Scandinavian, Turkish and Polish practices write them, their words (in capitals now and
//   then, a name now and then of another Western language than the address) holding every
//   letter of these languages: in UTF-8 (composed or decomposed, with and without a byte-order
//   mark) and in each code page the program reads that holds the words (Windows-1252, -1250,
//   -1254, DOS 850, 437, 865, 852, 857, ISO-8859-1), named by the record's line ZEICHENSATZ=,
//   by the practice's setting, by both or by neither (a Turkish or Polish record named by
//   neither carries a street of its language), or set wrong (the DOS code page of a Windows
//   program, the Windows one of a DOS program); with CR LF, LF or CR, keys in any case and order,
//   blank lines and notes under keys the record does not read in any encoding. Each named or set
//   right, and each in UTF-8, is taken and stored with every field as its sender wrote it; one
//   named by neither is stored so or refused, never stored with other letters; one set wrong is
//   refused or stored without what no name holds (a box-drawing sign, a bullet or control
//   character, a quotation mark between letters, a sign in a name). A valid record whose ID is
//   written with a separator ("4711/1") or whose birth year of four digits lies ahead is
//   refused.
// Prints its figures; exit status 1 with each finding named when there is one.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "core/new_database.h"
#include "core/person_helpers.h"
#include "persons/person_import.h"
#include "platform/db/database.h"
#include "platform/os/record_text.h"
#include "platform/vb/conversions.h"

namespace {

// The words of the programs of one language, and the code pages they write them in.
struct Vocabulary {
    const char* name;
    QStringList codePages;  // by the names of the system's converters
    bool told;              // the values tell these code pages: a record may name none
    QStringList surnames;
    QStringList firstNames;
    QStringList streets;
    QStringList towns;
};

QStringList words(const char* list) {
    return QString::fromUtf8(list).split(QLatin1Char('|'));
}

const QList<Vocabulary>& vocabularies() {
    static const QStringList western = {QStringLiteral("windows-1252"), QStringLiteral("IBM850"),
                                        QStringLiteral("IBM437"), QStringLiteral("ISO-8859-1")};
    static const QList<Vocabulary> all = {
        {"German", western, true,
         words("Müller|Schäfer|Weiß|Groß|Köhler|Özdemir|Übel|Äbersold|Strauß|Nußbaum|Jäger|Meier"),
         words("Jürgen|Jörg|Bärbel|Günter|Käthe|Änne|Björn|Hans"),
         words("Hauptstraße 1|Grüner Weg 5|Am Mühlbach 3|Königsallee 9|Ärzteweg 2|Domplatz 1|"
               "Straßburger Str. 4|Am Gasthaus „zur Post“ 2|Lindenweg 3"),
         words("München|Köln|Gießen|Düsseldorf|Öhringen|Übach-Palenberg|Nürnberg|Lübeck|Bonn")},
        {"French", western, true,
         words("Lefèvre|Noël|Garçon|Crèvecœur|Lemaître|Bouché|Dupont|Rousseau"),
         words("Hélène|François|Benoît|Jérôme|Chloé|Loïc|Anaïs|Gaëlle|Lætitia|Émile|Zoé"),
         words("Rue de l’Église 2|Place du Château 1|Quai « Rive » 4|Rue du Cœur 6|"
               "Quai du Rhône 5|Rue de la Forêt 3|Chemin des Prés 3|Rue Pasteur 9"),
         words("Besançon|Orléans|Château-Thierry|Genève|Vitré|L'Haÿ-les-Roses|Œting|"
               "Saint-Étienne|Mûr-de-Bretagne|L'Île-Bouchard|Épinal|Pont-à-Mousson|Lyon")},
        {"Spanish", western, true,
         words("García|Suárez|Juárez|Muñoz|Ibáñez|Gómez|Núñez|Álvarez|Peña|Argüelles|Ortega"),
         words("José|María|Raúl|Lucía|Ángel|Óscar|Úrsula|Adrián|Sofía|Jesús|Begoña|Inés|Ana|"
               "Íñigo"),
         words("Calle Mayor 5|Calle „Sol“ 3|Avenida España 1|Plaza de la Constitución 2|"
               "Calle Ávila 8|Paseo de Gràcia 10|Calle Real 12"),
         words("Málaga|Córdoba|León|Ávila|Cádiz|Bogotá|Alcalá de Henares|Logroño|Jaén|Écija|"
               "Sevilla")},
        {"Portuguese", western, true,
         words("Simões|Gonçalves|Magalhães|Araújo|Guimarães|Brandão|Conceição|Sá|Câmara|Costa"),
         words("João|Sebastião|Inês|Estêvão|Antônio|Lúcia|Ângela|Álvaro|Luís|Paulo"),
         words("Rua Augusta 10|Largo do Paço 1|Rua da Sé 3|Praça do Comércio 2|"
               "Travessa do Carmo 2"),
         words("Lisboa|Porto|Coimbra|Évora|Setúbal|Guimarães|São Paulo|Óbidos|Póvoa de Varzim")},
        {"Italian", western, true, words("Bertè|Rossi|Bianchi|Colombo|Esposito"),
         words("Niccolò|Nicolò|Mosè|Lucia|Pietro"),
         words("Via Roma 12|Piazza del Duomo 1|Viale Città di Castello 3|Vicolo dell’Orto 2"),
         words("Forlì|Cantù|Città di Castello|Mondovì|Sant'Agata|Roma")},
        {"Scandinavian", western + QStringList{QStringLiteral("IBM865")}, true,
         words("Næss|Sæther|Sørensen|Jørgensen|Mølgaard|Åkesson|Öberg|Lindström|Håkansson|"
               "Ødegaard|Berg"),
         words("Ørjan|Kåre|Bjørn|Søren|Åse|Märta|Göran|Åsa|Per"),
         words("Storgata 12|Kongens gate 5|Strøget 18|Ærøvej 4|Drottninggatan 9|Östra vägen 3|"
               "Frederiksberg Allé 8"),
         words("Oslo|Trondheim|København|Ærøskøbing|Umeå|Malmö|Göteborg|Tromsø|Ålesund|"
               "Ängelholm")},
        {"Turkish",
         {QStringLiteral("windows-1254"), QStringLiteral("IBM857")},
         false,
         words("Yılmaz|Şahin|Çelik|Öztürk|Doğan|Kılıç|Aydın|Koç|Güneş|Erdoğan|Balcı"),
         words("Ayşe|Gül|Hüseyin|İbrahim|Ömer|Ümit|Şükrü|Tuğba|Çağlar|Özlem"),
         words("Atatürk Caddesi 12|İnönü Sokak 4|Cumhuriyet Bulvarı 7|Bağdat Caddesi 210"),
         words("İstanbul|İzmir|Ankara|Eskişehir|Muğla|Şanlıurfa|Çorum|Iğdır")},
        {"Polish",
         {QStringLiteral("windows-1250"), QStringLiteral("IBM852")},
         false,
         words("Kowalski|Wiśniewska|Wójcik|Kamiński|Zając|Dąbrowski|Kozłowska|Stępień|"
               "Łukasiewicz|Żak|Ślązak|Ćwik|Różycki|Kościelny"),
         words("Łukasz|Małgorzata|Józef|Paweł|Grażyna|Jędrzej|Michał|Agnieszka"),
         words("ul. Długa 5|ul. Piotrkowska 104|ul. Floriańska 3|al. Jerozolimskie 44|"
               "ul. Świętokrzyska 2"),
         words("Gdańsk|Łódź|Kraków|Poznań|Toruń|Wrocław|Częstochowa|Żywiec|Ełk|Gać")},
    };
    return all;
}

// The names by which a record or the setting names a code page of the system's converters.
QStringList namesOf(const QString& converter) {
    if (converter == QLatin1String("UTF-8"))
        return {QStringLiteral("UTF-8"), QStringLiteral("utf8")};
    const QString number = QString(converter).remove(QRegularExpression(QStringLiteral("\\D")));
    if (converter == QLatin1String("ISO-8859-1"))
        return {QStringLiteral("ISO-8859-1"), QStringLiteral("latin1"), QStringLiteral("Latin-1")};
    if (converter.startsWith(QLatin1String("windows")))
        return {number, QStringLiteral("Windows-") + number, QStringLiteral("cp") + number};
    return {number, QStringLiteral("IBM") + number, QStringLiteral("CP") + number,
            QStringLiteral("dos-") + number};
}

// The text in a code page, empty where the code page lacks one of its letters.
QByteArray encoded(const QString& text, const QString& converter) {
    QStringEncoder encoder(converter.toLatin1().constData());
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(converter.toLatin1().constData());
    return !encoder.hasError() && QString(decoder.decode(bytes)) == text ? bytes : QByteArray();
}

// Notes under keys the record does not read: anything a program writes there but a line
// end, a NUL or a byte-order mark, in any encoding.
const QList<QByteArray>& notes() {
    static const QList<QByteArray> all = {
        "Praxis \x84"
        "Am Markt\x93",
        "R\xfc"
        "ckruf; Telefon=0221 1234",
        "R\xc3\xbc"
        "ckruf; Telefon = 0711 555",
        "\x8a\x9d"
        "astn\xe1",
        "a=b;NACHNAME=X",
        "\x01\x02\x7f\x9d\xff",
        "Σημείωση",
        "",
    };
    return all;
}

// How a valid record's encoding is named.
enum class Naming {
    Unicode,   // UTF-8, named or not
    Right,     // a code page named by the record or the setting
    Nowhere,   // a code page that nothing names
    SetWrong,  // a code page that the setting names wrong
};

// A valid record, the setting it is handed over with, and what it must store.
struct ValidRecord {
    QByteArray bytes;
    QString setting;
    core::PersonRec expected;
    Naming naming = Naming::Unicode;
    bool refused = false;  // its ID or birth date must refuse it
};

// A code page that a practice might set wrong for a program's: the DOS one of the same letters
// for a Windows one, the Windows one for a DOS one.
QString wrongSetting(const QString& converter) {
    if (converter == QLatin1String("windows-1252") || converter == QLatin1String("ISO-8859-1"))
        return QStringLiteral("850");
    if (converter == QLatin1String("windows-1250"))
        return QStringLiteral("852");
    if (converter == QLatin1String("windows-1254"))
        return QStringLiteral("857");
    if (converter == QLatin1String("IBM852"))
        return QStringLiteral("1250");
    if (converter == QLatin1String("IBM857"))
        return QStringLiteral("1254");
    return QStringLiteral("1252");
}

class Fuzz {
  public:
    Fuzz(quint64 seed, db::Database& database) : random_(seed), database_(database) {}

    int pick(int size) { return std::uniform_int_distribution<int>(0, size - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }
    template <typename T>
    const T& any(const QList<T>& list) {
        return list[pick(list.size())];
    }

    ValidRecord validRecord(qint32 id) {
        const Vocabulary& words = any(vocabularies());
        // The address of another Western language now and then.
        const QList<Vocabulary> western = vocabularies().mid(0, 6);
        const Vocabulary& address = words.told && chance(30) ? any(western) : words;
        // UTF-8 composed, decomposed or with a byte-order mark, or a code page of the language.
        const int choice = pick(words.codePages.size() + 3);
        const QString codePage = choice >= 3 ? words.codePages[choice - 3] : QString();
        ValidRecord record;
        core::PersonRec& rec = record.expected;
        QList<QByteArray> lines;
        const auto line = [&](const char* key, const QByteArray& value) {
            QByteArray k(key);
            if (chance(20))
                k = k.toLower();
            lines << (chance(10) ? " " + k + " = " + value + " " : k + "=" + value);
        };
        // A word of the list that the encoding holds.
        // Some programs write every value in capitals, which hold the letters that never begin
        // a word (Ã, Ğ, Ę ...).
        const bool capitals = chance(10);
        const auto word = [&](const QStringList& list, QString& text) {
            for (;;) {
                text = capitals ? any(list).toUpper() : any(list);
                if (codePage.isEmpty()) {
                    return choice == 1 ? text.normalized(QString::NormalizationForm_D).toUtf8()
                                       : text.toUtf8();
                }
                if (const QByteArray bytes = encoded(text, codePage); !bytes.isEmpty())
                    return bytes;
            }
        };
        // A code page is named by the record, by the setting or by both (the record's counts),
        // by neither, or set wrong. A Turkish or Polish record named by neither carries a street
        // of its language.
        const int naming = pick(10);
        record.naming = codePage.isEmpty() ? Naming::Unicode
                        : naming < 3       ? Naming::Nowhere
                        : naming == 3      ? Naming::SetWrong
                                           : Naming::Right;
        rec.PatId = id;
        if (chance(3)) {
            line("ID", QByteArray::number(id) + (chance(50) ? "/1" : "-2"));
            record.refused = true;
        } else {
            line("ID", QByteArray::number(id));
        }
        line("NACHNAME", word(words.surnames, rec.Nachname));
        if (chance(70))
            line("VORNAME", word(words.firstNames, rec.Vorname));
        if (chance(70) || (record.naming == Naming::Nowhere && !words.told))
            line("STRASSE", word(address.streets, rec.Strasse));
        if (chance(70))
            line("ORT", word(address.towns, rec.Ort));
        if (chance(50)) {
            rec.PLZ = QString::number(10000 + pick(89999));
            line("PLZ", rec.PLZ.toLatin1());
        }
        if (chance(50)) {
            rec.Telefon = QStringLiteral("0%1 %2").arg(200 + pick(800)).arg(pick(999999));
            line("TELEFON", rec.Telefon.toLatin1());
        }
        if (chance(50)) {
            rec.Geschlecht = pick(4);
            line("GESCHLECHT", QByteArray::number(rec.Geschlecht));
        }
        if (chance(3)) {
            line("GEBURTSDATUM", QByteArray::number(2027 + pick(80)) + "-05-05");
            record.refused = true;
        }
        if (record.naming == Naming::SetWrong) {
            record.setting = wrongSetting(codePage);
        } else if (record.naming != Naming::Nowhere) {
            const int by = pick(3);  // the record, the setting, both
            if (by != 1)
                line("ZEICHENSATZ",
                     any(namesOf(codePage.isEmpty() ? QStringLiteral("UTF-8") : codePage))
                         .toLatin1());
            if (by == 1 || (by == 2 && chance(50))) {
                record.setting = codePage.isEmpty() ? any(namesOf(QStringLiteral("windows-1250")))
                                                    : any(namesOf(codePage));
            } else if (by == 2) {
                // A setting that the record's own line overrides.
                record.setting = QStringLiteral("852");
            }
        }
        for (int i = pick(3); i > 0; --i)
            line(chance(50) ? "BEMERKUNG" : "NOTIZ", any(notes()));
        std::shuffle(lines.begin(), lines.end(), random_);
        static const char* const ends[] = {"\r\n", "\n", "\r"};
        const QByteArray end = ends[pick(3)];
        QByteArray bytes = choice == 2 ? "\xEF\xBB\xBF" : "";
        for (const QByteArray& l : lines) {
            bytes += l + end;
            if (chance(5))
                bytes += end;
        }
        if (chance(20))
            bytes.chop(end.size());  // a last line without its end
        record.bytes = bytes;
        return record;
    }

    QByteArray randomBytes() {
        QByteArray bytes;
        const int length = pick(200);
        static const char* const tokens[] = {
            "NACHNAME=", "VORNAME=", "ORT=",         "ID=",      "=", "\r\n",
            "\n",        ";",        "\xEF\xBB\xBF", "\xFF\xFE", "\0"};
        const bool fromTokens = chance(50);
        while (bytes.size() < length) {
            if (fromTokens && chance(30)) {
                const int t = pick(std::size(tokens));
                bytes +=
                    t == int(std::size(tokens)) - 1 ? QByteArray(1, '\0') : QByteArray(tokens[t]);
            } else {
                bytes += static_cast<char>(pick(256));
            }
        }
        return bytes;
    }

    QByteArray mutated(QByteArray bytes) {
        for (int i = 1 + pick(4); i > 0 && !bytes.isEmpty(); --i) {
            const int at = pick(bytes.size());
            switch (pick(6)) {
                case 0:
                    bytes[at] = static_cast<char>(pick(256));
                    break;
                case 1:
                    bytes.insert(at, static_cast<char>(pick(256)));
                    break;
                case 2:
                    bytes.remove(at, 1 + pick(3));
                    break;
                case 3:
                    bytes.insert(at, bytes.mid(pick(bytes.size()), pick(8)));
                    break;
                case 4:
                    bytes.insert(at, QByteArray("\xEF\xBB\xBF"));
                    break;
                default:
                    bytes.insert(at, QByteArray(1 + pick(2), '\0'));
                    break;
            }
        }
        return bytes;
    }

    // Reads and stores one input as the program does; what was stored, empty when refused.
    struct Taken {
        bool taken = false;
        core::PersonRec parsed;
        QString refusal;
        persons::ImportResult stored;
    };
    Taken take(const QByteArray& bytes, const QString& setting) {
        Taken result;
        const os::RecordText text = os::ReadRecordText(bytes);
        if (!text.refusal.isEmpty()) {
            result.refusal = text.refusal;
            return result;
        }
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            text.text, [this] { return &database_; }, false, setting);
        result.refusal = taking.refusal;
        result.taken = taking.refusal.isEmpty();
        result.parsed = taking.rec;
        if (taking.stored)
            result.stored = *taking.stored;
        return result;
    }

    // The stored person's columns that a hand-over writes, as texts.
    QStringList storedRow(qint32 kennummer) {
        const db::Recordset row = database_.openRecordset(
            QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
            db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(kennummer)});
        QStringList texts;
        for (const char* column : {"Nachname", "Vorname", "Strasse", "Ort", "PLZ", "Telefon"})
            texts << vb::Nz(row.value(QLatin1String(column)), QString()).toString();
        texts << QString::number(vb::Nz(row.value(QStringLiteral("PatId")), 0).toDouble());
        const vb::Variant sex = row.value(QStringLiteral("Geschlecht"));
        texts << (sex.isNull() ? QString() : QString::number(sex.toDouble()));
        return texts;
    }

  private:
    std::mt19937_64 random_;
    db::Database& database_;
};

// A field that holds what no sender's letters make: a control character but the tab, a
// byte-order mark or a replacement character.
bool holdsForeignCharacter(const core::PersonRec& rec) {
    for (const QString* field : {&rec.Nachname, &rec.Vorname, &rec.Titel, &rec.Strasse, &rec.Ort,
                                 &rec.PLZ, &rec.Telefon}) {
        for (const QChar c : *field) {
            if ((c.category() == QChar::Other_Control && c != u'\t') ||
                c == QChar(QChar::ByteOrderMark) || c == QChar(QChar::ReplacementCharacter))
                return true;
        }
    }
    return false;
}

// What a wrong code page makes of letters that no name or address holds: a box-drawing sign, a
// bullet or control character, a quotation mark between letters, a sign in a name.
bool holdsWhatNoNameHolds(const QStringList& fields, int names) {
    for (qsizetype f = 0; f < fields.size(); ++f) {
        const QString& text = fields[f];
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool betweenLetters =
                i > 0 && i + 1 < text.size() && text[i - 1].isLetter() && text[i + 1].isLetter();
            if ((c.unicode() >= 0x2500 && c.unicode() <= 0x25FF) || c == u'\u2022' ||
                c.category() == QChar::Other_Control ||
                (betweenLetters && QStringView(u"„“”‚‘«»‹›").contains(c)) ||
                (f < names && c.unicode() >= 0x80 && !c.isLetter() && !c.isMark() &&
                 !QStringView(u"\u2019\u00B4\u2010\u2011").contains(c)))
                return true;
        }
    }
    return false;
}

QString shown(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    qint64 inputs = 10000;
    quint64 seed = 70;
    QString folder = QDir::tempPath();
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--inputs"))
            inputs = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
    }
    QTemporaryDir dir(folder + QStringLiteral("/hand-over-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        out << "hand_over_fuzz: can't make a folder in " << folder << "\n";
        return 2;
    }
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    core::CreateNewDatabase(path, {});
    db::Database database;
    database.open(path);
    Fuzz fuzz(seed, database);

    qint64 counts[3] = {0, 0, 0};  // random, mutated, valid
    qint64 taken = 0;
    qint64 checkedFields = 0;
    // Valid records refused and stored with other letters, by how their encoding is named.
    qint64 refusedValid[4] = {0, 0, 0, 0};
    qint64 otherLetters[4] = {0, 0, 0, 0};
    QStringList findings;
    qint64 slowest = 0;
    QByteArray slowestInput;
    QElapsedTimer total;
    total.start();
    for (qint64 n = 0; n < inputs && findings.size() < 20; ++n) {
        const int kind = static_cast<int>(n % 3);
        ++counts[kind];
        const auto id = static_cast<qint32>(n + 1);
        const ValidRecord valid = fuzz.validRecord(id);
        const QByteArray bytes = kind == 0   ? fuzz.randomBytes()
                                 : kind == 1 ? fuzz.mutated(valid.bytes)
                                             : valid.bytes;
        // Random bytes with a setting of the practice's code page now and then.
        static const QStringList settings = {QString(), QStringLiteral("850"),
                                             QStringLiteral("1250"), QStringLiteral("UTF-8"),
                                             QStringLiteral("EBCDIC")};
        const QString setting = kind == 0 ? fuzz.any(settings) : valid.setting;
        QElapsedTimer one;
        one.start();
        Fuzz::Taken result;
        try {
            result = fuzz.take(bytes, setting);
        } catch (const std::exception& error) {
            findings << QStringLiteral("threw %1: %2")
                            .arg(QString::fromUtf8(error.what()), shown(bytes));
            continue;
        }
        if (const qint64 spent = one.nsecsElapsed(); spent > slowest) {
            slowest = spent;
            slowestInput = bytes;
        }
        taken += result.taken ? 1 : 0;
        if (result.taken && (holdsForeignCharacter(result.parsed) ||
                             result.stored.outcome == persons::ImportOutcome::Failed)) {
            findings << QStringLiteral("stored wrongly or failed (%1): %2")
                            .arg(result.stored.reason, shown(bytes));
        }
        if (kind != 2)
            continue;
        const core::PersonRec& e = valid.expected;
        // The fields handed over; one left out keeps what a person found before held.
        const QStringList expected = {
            e.Nachname,
            e.Vorname,
            e.Strasse,
            e.Ort,
            e.PLZ,
            e.Telefon,
            QString::number(e.PatId),
            e.Geschlecht == 255 ? QString() : QString::number(e.Geschlecht)};
        if (valid.refused) {
            if (result.taken)
                findings << QStringLiteral(
                                "valid record with a separated ID or a birth year ahead "
                                "taken, setting \"%1\": %2")
                                .arg(setting, shown(bytes));
            continue;
        }
        const int naming = static_cast<int>(valid.naming);
        if (!result.taken) {
            ++refusedValid[naming];
            // Refused only where nothing names the code page and its letters read two ways, or
            // where it is set wrong.
            if (valid.naming == Naming::Unicode || valid.naming == Naming::Right)
                findings << QStringLiteral("valid record refused (%1), setting \"%2\": %3")
                                .arg(result.refusal, setting, shown(bytes));
            continue;
        }
        const QStringList stored = fuzz.storedRow(result.stored.Kennummer);
        bool asSent = true;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].isEmpty())
                continue;
            ++checkedFields;
            asSent = asSent && stored[i] == expected[i];
        }
        if (asSent)
            continue;
        ++otherLetters[naming];
        if (valid.naming != Naming::SetWrong || holdsWhatNoNameHolds(stored.mid(0, 4), 2))
            findings << QStringLiteral("valid record stored as %1, not %2, setting \"%3\": %4")
                            .arg(stored.join(QLatin1Char('|')), expected.join(QLatin1Char('|')),
                                 setting, shown(bytes));
    }
    out << "seed " << seed << ", inputs " << (counts[0] + counts[1] + counts[2])
        << " (random bytes " << counts[0] << ", mutated records " << counts[1] << ", valid records "
        << counts[2] << "), taken and stored " << taken << ", fields of valid records checked "
        << checkedFields << ", findings " << findings.size() << "\n"
        << "valid records refused / stored with other letters: in UTF-8 " << refusedValid[0]
        << " / " << otherLetters[0] << ", a code page named or set " << refusedValid[1] << " / "
        << otherLetters[1] << ", named nowhere " << refusedValid[2] << " / " << otherLetters[2]
        << ", set wrong " << refusedValid[3] << " / " << otherLetters[3] << "\n"
        << "time " << total.elapsed() / 1000.0 << " s, slowest input " << slowest / 1e6 << " ms ("
        << slowestInput.size() << " bytes)\n";
    for (const QString& finding : findings)
        out << "finding: " << finding << "\n";
    return findings.isEmpty() ? 0 : 1;
}
