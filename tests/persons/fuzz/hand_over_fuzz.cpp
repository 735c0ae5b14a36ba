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
//   then) holding every letter of these languages: in UTF-8 (with and without a byte-order mark)
//   and in each code page the program reads that holds the words (Windows-1252, -1250, -1254, DOS
//   850, 437, 865, 852, 857, ISO-8859-1), named by the record's line ZEICHENSATZ= or by the
//   practice's setting, or, for the Western code pages that the values tell (not in capitals
//   alone), by neither; with CR LF, LF or CR, keys in any case and order, blank lines and notes
//   under keys the record does not read in any encoding: each is taken and stored with every field
//   as its sender wrote it.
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
         words("José|María|Raúl|Lucía|Ángel|Óscar|Úrsula|Adrián|Sofía|Jesús|Begoña|Inés|Ana"),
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
         words("Yılmaz|Şahin|Çelik|Öztürk|Doğan|Kılıç|Aydın|Koç|Güneş|Erdoğan"),
         words("Ayşe|Gül|Hüseyin|İbrahim|Ömer|Ümit|Şükrü|Tuğba|Çağlar|Özlem"),
         words("Atatürk Caddesi 12|İnönü Sokak 4|Cumhuriyet Bulvarı 7|Bağdat Caddesi 210"),
         words("İstanbul|İzmir|Ankara|Eskişehir|Muğla|Şanlıurfa|Çorum|Iğdır")},
        {"Polish",
         {QStringLiteral("windows-1250"), QStringLiteral("IBM852")},
         false,
         words("Kowalski|Wiśniewska|Wójcik|Kamiński|Zając|Dąbrowski|Kozłowska|Stępień|"
               "Łukasiewicz|Żak|Ślązak|Ćwik"),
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

// A valid record, the setting it is handed over with, and what it must store.
struct ValidRecord {
    QByteArray bytes;
    QString setting;
    core::PersonRec expected;
};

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
        // UTF-8 with and without a byte-order mark, or one of the code pages of the language.
        const int choice = pick(words.codePages.size() + 2);
        const QString codePage = choice >= 2 ? words.codePages[choice - 2] : QString();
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
                if (codePage.isEmpty())
                    return text.toUtf8();
                if (const QByteArray bytes = encoded(text, codePage); !bytes.isEmpty())
                    return bytes;
            }
        };
        rec.PatId = id;
        line("ID", QByteArray::number(id));
        line("NACHNAME", word(words.surnames, rec.Nachname));
        if (chance(70))
            line("VORNAME", word(words.firstNames, rec.Vorname));
        if (chance(70))
            line("STRASSE", word(words.streets, rec.Strasse));
        if (chance(70))
            line("ORT", word(words.towns, rec.Ort));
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
        // A code page is named by the record, by the setting or by both (the record's counts),
        // or, where the values tell it, by none.
        // Capitals alone don't tell every Western code page (a Windows-1252 "Ö" reads as a DOS
        // "Í"): a record in capitals names its code page.
        const bool told = !codePage.isEmpty() && words.told && !capitals &&
                          codePage != QLatin1String("ISO-8859-1");
        const int naming = codePage.isEmpty() ? pick(4) : told ? pick(4) : 1 + pick(3);
        if (naming == 1 || naming == 3)
            line("ZEICHENSATZ",
                 any(namesOf(codePage.isEmpty() ? QStringLiteral("UTF-8") : codePage)).toLatin1());
        if (naming == 2 || (naming == 3 && chance(50))) {
            record.setting = codePage.isEmpty() ? any(namesOf(QStringLiteral("windows-1250")))
                                                : any(namesOf(codePage));
        } else if (naming == 3) {
            // A setting that the record's own line overrides.
            record.setting = QStringLiteral("852");
        }
        for (int i = pick(3); i > 0; --i)
            line(chance(50) ? "BEMERKUNG" : "NOTIZ", any(notes()));
        std::shuffle(lines.begin(), lines.end(), random_);
        static const char* const ends[] = {"\r\n", "\n", "\r"};
        const QByteArray end = ends[pick(3)];
        QByteArray bytes = choice == 1 ? "\xEF\xBB\xBF" : "";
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
        if (!result.taken) {
            findings << QStringLiteral("valid record refused (%1), setting \"%2\": %3")
                            .arg(result.refusal, setting, shown(bytes));
            continue;
        }
        const QStringList stored = fuzz.storedRow(result.stored.Kennummer);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].isEmpty())
                continue;
            ++checkedFields;
            if (stored[i] != expected[i]) {
                findings << QStringLiteral("valid record stored as %1, not %2, setting \"%3\": %4")
                                .arg(stored.join(QLatin1Char('|')), expected.join(QLatin1Char('|')),
                                     setting, shown(bytes));
                break;
            }
        }
    }
    out << "seed " << seed << ", inputs " << (counts[0] + counts[1] + counts[2])
        << " (random bytes " << counts[0] << ", mutated records " << counts[1] << ", valid records "
        << counts[2] << "), taken and stored " << taken << ", fields of valid records checked "
        << checkedFields << ", findings " << findings.size() << "\n"
        << "time " << total.elapsed() / 1000.0 << " s, slowest input " << slowest / 1e6 << " ms ("
        << slowestInput.size() << " bytes)\n";
    for (const QString& finding : findings)
        out << "finding: " << finding << "\n";
    return findings.isEmpty() ? 0 : 1;
}
