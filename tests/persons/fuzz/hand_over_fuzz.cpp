// hand_over_fuzz [--inputs N] [--seed S] [--folder DIR]
//
// Hands inputs to the program's reading and storing of hand-over records, as the local
// socket passes a record's bytes on (os::ReadRecordText, then persons::TakeHandOverRecord, as
// the program's handler of a hand-over takes it, into a new database in DIR), and checks what
// comes back:
// - random bytes, and valid records mutated a few bytes at a time: no crash, no hang (the
//   slowest input is reported), and a record taken is stored without a control character,
//   byte-order mark or replacement character in any field, and never fails the database;
// - valid records as German, Spanish and French programs write them, in DOS code page 850,
//   Windows-1252 or UTF-8 (with and without a byte-order mark), with CR LF, LF or CR, keys
//   in any case and order, blank lines and notes under keys the record does not read in any
//   encoding: each is taken and stored with every field as its sender wrote it.
// Prints its figures; exit status 1 with each finding named when there is one.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// A word as its program writes it and as it reads.
struct Word {
    const char* bytes;
    const char* text;  // UTF-8
};

// The words of the programs of one code page and country.
struct Vocabulary {
    const char* name;
    QList<Word> surnames;
    QList<Word> firstNames;
    QList<Word> streets;
    QList<Word> towns;
};

const QList<Vocabulary>& vocabularies() {
    static const QList<Vocabulary> all = {
        {"DOS 850, German",
         {{"M\x81ller", "Müller"},
          {"K\x94hler", "Köhler"},
          {"Wei\xe1", "Weiß"},
          {"Gro\xe1", "Groß"},
          {"\x99zdemir", "Özdemir"},
          {"B\x84"
           "cker",
           "Bäcker"},
          {"Schr\x94"
           "der",
           "Schröder"},
          {"Schmidt", "Schmidt"},
          {"\x9a"
           "bel",
           "Übel"},
          {"Sch\x84"
           "fer-M\x81ller",
           "Schäfer-Müller"}},
         {{"J\x81rgen", "Jürgen"},
          {"J\x94rg", "Jörg"},
          {"Hans-J\x81rgen", "Hans-Jürgen"},
          {"Ren\x82", "René"},
          {"Anna", "Anna"}},
         {{"Gr\x81ner Weg 5", "Grüner Weg 5"},
          {"Hauptstra\xe1"
           "e 1",
           "Hauptstraße 1"},
          {"Domplatz 1", "Domplatz 1"},
          {"Am M\x81hlbach 3", "Am Mühlbach 3"},
          {"K\x94nigsallee 9", "Königsallee 9"},
          {"Stra\xe1"
           "burger Str. 4",
           "Straßburger Str. 4"}},
         {{"M\x81nchen", "München"},
          {"K\x94ln", "Köln"},
          {"Gie\xe1"
           "en",
           "Gießen"},
          {"D\x81sseldorf", "Düsseldorf"},
          {"\x99hringen", "Öhringen"},
          {"Bonn", "Bonn"},
          {"N\x81rnberg", "Nürnberg"},
          {"L\x81"
           "beck",
           "Lübeck"}}},
        {"DOS 850, Spanish and French",
         {{"Garc\xa1"
           "a",
           "García"},
          {"Mu\xa4oz", "Muñoz"},
          {"Ib\xa0\xa4"
           "ez",
           "Ibáñez"},
          {"Lef\x8avre", "Lefèvre"},
          {"Le\xa2n", "León"},
          {"Dupont", "Dupont"}},
         {{"Jos\x82", "José"},
          {"Fran\x87ois", "François"},
          {"H\x82l\x8ane", "Hélène"},
          {"Mar\xa1"
           "a",
           "María"}},
         {{"Calle M\xa0laga 5", "Calle Málaga 5"},
          {"Rue de l'\x90glise 2", "Rue de l'Église 2"},
          {"Avenida Espa\xa4"
           "a 1",
           "Avenida España 1"}},
         {{"M\xa0laga", "Málaga"},
          {"C\xa2rdoba", "Córdoba"},
          {"Besan\x87on", "Besançon"},
          {"Orl\x82"
           "ans",
           "Orléans"},
          {"Sevilla", "Sevilla"}}},
        {"Windows-1252, German",
         {{"M\xfcller", "Müller"},
          {"Sch\xe4"
           "fer",
           "Schäfer"},
          {"Wei\xdf", "Weiß"},
          {"\xd6zdemir", "Özdemir"},
          {"Schr\xf6"
           "der",
           "Schröder"},
          {"Meier", "Meier"}},
         {{"J\xfcrgen", "Jürgen"}, {"J\xf6rg", "Jörg"}, {"\xc4nne", "Änne"}, {"Hans", "Hans"}},
         {{"Hauptstra\xdf"
           "e 1",
           "Hauptstraße 1"},
          {"Gr\xfcner Weg 5", "Grüner Weg 5"},
          {"\xc4rzteweg 2", "Ärzteweg 2"},
          {"Domplatz 1", "Domplatz 1"}},
         {{"M\xfcnchen", "München"},
          {"K\xf6ln", "Köln"},
          {"Gie\xdf"
           "en",
           "Gießen"},
          {"\xd6hringen", "Öhringen"},
          {"Bonn", "Bonn"}}},
        {"Windows-1252, Spanish",
         {{"Garc\xed"
           "a",
           "García"},
          {"G\xf3mez", "Gómez"},
          {"Mu\xf1oz", "Muñoz"},
          {"Pe\xf1"
           "a",
           "Peña"},
          {"S\xe1nchez", "Sánchez"},
          {"Ruiz", "Ruiz"}},
         {{"Jos\xe9", "José"},
          {"Ana", "Ana"},
          {"Mar\xed"
           "a",
           "María"},
          {"Ra\xfal", "Raúl"}},
         {{"Calle \x84Sol\x93 3", "Calle „Sol“ 3"},
          {"Calle M\xe1laga 5", "Calle Málaga 5"},
          {"Calle Mayor 5", "Calle Mayor 5"},
          {"Plaza de Espa\xf1"
           "a 2",
           "Plaza de España 2"}},
         {{"M\xe1laga", "Málaga"},
          {"C\xf3rdoba", "Córdoba"},
          {"Sevilla", "Sevilla"},
          {"Le\xf3n", "León"},
          {"\xc1vila", "Ávila"}}},
        {"Windows-1252, French",
         {{"Lef\xe8vre", "Lefèvre"},
          {"No\xebl", "Noël"},
          {"O\x92"
           "Brien",
           "O’Brien"},
          {"Dupont", "Dupont"}},
         {{"H\xe9l\xe8ne", "Hélène"},
          {"Fran\xe7ois", "François"},
          {"Ren\xe9"
           "e",
           "Renée"},
          {"Zo\xe9", "Zoé"}},
         {{"Rue de l\x92\xc9glise 2", "Rue de l’Église 2"},
          {"Place du Ch\xe2teau 1", "Place du Château 1"},
          {"Quai \xab Rive \xbb 4", "Quai « Rive » 4"}},
         {{"Besan\xe7on", "Besançon"},
          {"Orl\xe9"
           "ans",
           "Orléans"},
          {"Ch\xe2teau-Thierry", "Château-Thierry"},
          {"Lyon", "Lyon"}}},
    };
    return all;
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

enum class Encoding { CodePage, Utf8, Utf8WithMark };

// A valid record and what it must store.
struct ValidRecord {
    QByteArray bytes;
    core::PersonRec expected;
};

class Fuzz {
  public:
    Fuzz(quint64 seed, db::Database& database) : random_(seed), database_(database) {}

    int pick(int size) { return std::uniform_int_distribution<int>(0, size - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    ValidRecord validRecord(qint32 id) {
        const Vocabulary& words = vocabularies()[pick(vocabularies().size())];
        const auto encoding = static_cast<Encoding>(pick(3));
        const auto word = [&](const QList<Word>& list, QString& text) {
            const Word& w = list[pick(list.size())];
            text = QString::fromUtf8(w.text);
            return encoding == Encoding::CodePage ? QByteArray(w.bytes) : QByteArray(w.text);
        };
        ValidRecord record;
        core::PersonRec& rec = record.expected;
        QList<QByteArray> lines;
        const auto line = [&](const char* key, const QByteArray& value) {
            QByteArray k(key);
            if (chance(20))
                k = k.toLower();
            lines << (chance(10) ? " " + k + " = " + value + " " : k + "=" + value);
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
        for (int i = pick(3); i > 0; --i)
            line(chance(50) ? "BEMERKUNG" : "NOTIZ", notes()[pick(notes().size())]);
        std::shuffle(lines.begin(), lines.end(), random_);
        static const char* const ends[] = {"\r\n", "\n", "\r"};
        const QByteArray end = ends[pick(3)];
        QByteArray bytes = encoding == Encoding::Utf8WithMark ? "\xEF\xBB\xBF" : "";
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
    Taken take(const QByteArray& bytes) {
        Taken result;
        const os::RecordText text = os::ReadRecordText(bytes);
        if (!text.refusal.isEmpty()) {
            result.refusal = text.refusal;
            return result;
        }
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            text.text, [this] { return &database_; }, false);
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
        QElapsedTimer one;
        one.start();
        Fuzz::Taken result;
        try {
            result = fuzz.take(bytes);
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
            findings << QStringLiteral("valid record refused (%1): %2")
                            .arg(result.refusal, shown(bytes));
            continue;
        }
        const QStringList stored = fuzz.storedRow(result.stored.Kennummer);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (expected[i].isEmpty())
                continue;
            ++checkedFields;
            if (stored[i] != expected[i]) {
                findings << QStringLiteral("valid record stored as %1, not %2: %3")
                                .arg(stored.join(QLatin1Char('|')), expected.join(QLatin1Char('|')),
                                     shown(bytes));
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
