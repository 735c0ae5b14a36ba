// hand_over_table [--list] [--named | --set | --set-wrong] [--language de|en|es] [--table FILE]
//
// Hands every person of the table (data/hand_over_persons.txt, or FILE) over in each encoding that
// programs of its origin write, through the program's own reading and storing, into a new
// database, and prints for each encoding how many records were stored as sent, stored with
// other letters, put before the desk (their letters read as different persons in two code
// pages), or refused. --list names each record not stored as sent, with the readings offered
// to the desk; --named hands the
// records of code pages over with a first line ZEICHENSATZ= that names the code page; --set with
// HandOverCodePage= set to it (and the records in UTF-8 with it set to the origin's Windows code
// page); --set-wrong with it set to the DOS code page of the same letters for a Windows one and
// the other way round.
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/date_formats.h"
#include "core/new_database.h"
#include "hand_over_table.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const bool list = args.contains(QLatin1String("--list"));
    const bool named = args.contains(QLatin1String("--named"));
    const bool set = args.contains(QLatin1String("--set"));
    const bool setWrong = args.contains(QLatin1String("--set-wrong"));
    const qsizetype language = args.indexOf(QLatin1String("--language"));
    const QString sample = language > 0 && args.value(language + 1) == QLatin1String("en")
                               ? QStringLiteral("11/22/3333")
                           : language > 0 && args.value(language + 1) == QLatin1String("es")
                               ? QStringLiteral("22/11/3333")
                               : QStringLiteral("22.11.3333");
    core::setDateFormatFromSample(sample);
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
    const qsizetype table = args.indexOf(QLatin1String("--table"));
    const QString tablePath =
        table > 0 ? args.value(table + 1) : QStringLiteral(VESK_HAND_OVER_TABLE);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    core::CreateNewDatabase(path, {});
    db::Database database;
    database.open(path);

    struct Counts {
        int records = 0, asSent = 0, other = 0, asked = 0, refused = 0;
    };
    QMap<QString, Counts> counts;
    QStringList encodings;
    int id = 0;
    for (const handover_table::Person& person : handover_table::readPersons(tablePath)) {
        const QStringList written = handover_table::encodingsOf(person.origin);
        for (const QString& encoding : written) {
            QByteArray record = handover_table::recordOf(person, encoding, ++id);
            if (record.isEmpty())
                continue;
            const bool utf8 = encoding.startsWith(QLatin1String("UTF-8"));
            if (named && !utf8)
                record.prepend("ZEICHENSATZ=" + encoding.toLatin1() + "\r\n");
            const QString setting =
                set ? handover_table::codePageSetting(utf8 ? written.value(3) : encoding)
                : setWrong && !utf8 ? handover_table::wrongCodePageSetting(encoding)
                                    : QString();
            if (!encodings.contains(encoding))
                encodings << encoding;
            const handover_table::Result result =
                handover_table::handOver(record, person, &database, setting);
            Counts& c = counts[encoding];
            ++c.records;
            switch (result.outcome) {
                case handover_table::Outcome::AsSent:
                    ++c.asSent;
                    break;
                case handover_table::Outcome::OtherLetters:
                    ++c.other;
                    break;
                case handover_table::Outcome::Asked:
                    ++c.asked;
                    break;
                case handover_table::Outcome::Refused:
                    ++c.refused;
                    break;
            }
            if (list && result.outcome != handover_table::Outcome::AsSent) {
                out << encoding << "\t" << person.surname << ", " << person.firstName << ", "
                    << person.street << ", " << person.town << "\t";
                if (result.outcome == handover_table::Outcome::Asked) {
                    out << "ASKED";
                    for (const handover_table::Choice& choice : result.choices)
                        out << " [" << choice.setting << ": "
                            << choice.fields.join(QLatin1String(", ")) << "]";
                } else {
                    out << (result.outcome == handover_table::Outcome::Refused ? "REFUSED "
                                                                               : "stored ")
                        << result.detail;
                }
                out << "\n";
            }
        }
    }
    out << "encoding\trecords\tas sent\tother letters\tasked\trefused\n";
    Counts total;
    for (const QString& encoding : encodings) {
        const Counts& c = counts[encoding];
        out << encoding << "\t" << c.records << "\t" << c.asSent << "\t" << c.other << "\t"
            << c.asked << "\t" << c.refused << "\n";
        total.records += c.records;
        total.asSent += c.asSent;
        total.other += c.other;
        total.asked += c.asked;
        total.refused += c.refused;
    }
    out << "all\t" << total.records << "\t" << total.asSent << "\t" << total.other << "\t"
        << total.asked << "\t" << total.refused << "\n";
    return 0;
}
