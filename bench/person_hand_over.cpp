// The hand-over of 200 person records from other programs, as the program's handler takes them
// (the bytes read as the local socket passes them, then read, their code page told, and the
// person found or added in one write transaction each), into a register of 20,000 persons:
// records in UTF-8, Windows-1252, DOS 850 and Windows-1250, in mixed case and in capitals, half
// of persons already stored and half new, a few refused where their letters read two ways.
//
// The database is generated once into the temporary folder; each run works on a copy of it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <random>

#include "core/database_schema.h"
#include "persons/person_import.h"
#include "platform/db/database.h"
#include "platform/os/record_text.h"
#include "support/fixture_database.h"

namespace {

constexpr int kPersons = 20000;
constexpr int kRecords = 200;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_person_hand_over_v1.mdb"));
const QString workFile = bench::tempFile(QStringLiteral("vesk_bench_person_hand_over_work.mdb"));

struct Person {
    const char* surname;
    const char* firstName;
    const char* street;
    const char* town;
    const char* encoding;  // as the system's converters name it
};

// Persons as the programs of a practice's neighbours write them.
const Person kPersonsSent[] = {
    {"Müller", "Jürgen", "Hauptstraße 12", "Stuttgart", "UTF-8"},
    {"Weiß", "Sabine", "Gießener Straße 4", "Gießen", "windows-1252"},
    {"Schröder", "Hans-Jürgen", "Am Mühlbach 3", "Nürnberg", "IBM850"},
    {"Köhler", "Jörg", "Lindenstraße 8", "Dresden", "windows-1252"},
    {"Strauß", "Peter", "Straßburger Str. 4", "Berlin", "IBM850"},
    {"García", "José", "Calle Mayor 5", "Madrid", "windows-1252"},
    {"Muñoz", "María", "Avenida España 1", "Málaga", "IBM850"},
    {"Suárez", "Carlos", "Calle del Sol 3", "Sevilla", "windows-1252"},
    {"Lefèvre", "Hélène", "Rue de l’Église 2", "Paris", "windows-1252"},
    {"Simões", "João", "Rua Augusta 10", "Lisboa", "IBM850"},
    {"Kowalski", "Łukasz", "ul. Długa 5", "Gdańsk", "windows-1250"},
    {"Öztürk", "Mehmet", "Ringstraße 22", "Essen", "UTF-8"},
    {"MÜLLER", "HANS", "Hauptstraße 9", "München", "windows-1252"},
    {"KÖNIG", "ANNA", "Lindenweg 3", "Bonn", "windows-1252"},
    {"MARTÍNEZ", "ANA", "Calle Mayor 1", "Madrid", "IBM850"},
    {"Næss", "Ørjan", "Storgata 12", "Oslo", "IBM850"},
    {"Schulz", "Eva", "Am Markt 2", "Trier", "windows-1252"},
    {"Keçeci", "Emine", "Bağdat Caddesi 210", "İstanbul", "UTF-8"},
    {"Città", "Niccolò", "Via Roma 12", "Roma", "windows-1252"},
    {"Groß", "Annemarie", "Domplatz 1", "Köln", "IBM850"},
};

// The record of the n-th person handed over: every other one a person stored already, the
// others new.
QByteArray recordOf(int n) {
    const Person& person = kPersonsSent[n % std::size(kPersonsSent)];
    const int number = n % 2 == 0 ? n % 1000 : kPersons + n;
    const QString text =
        QStringLiteral(
            "ID=%1\r\nNACHNAME=%2\r\nVORNAME=%3\r\nGEBURTSDATUM=%4\r\nSTRASSE=%5\r\n"
            "PLZ=%6\r\nORT=%7\r\nTELEFON=0%8 %9\r\n")
            .arg(number + 1)
            .arg(QString::fromUtf8(person.surname), QString::fromUtf8(person.firstName))
            .arg(QStringLiteral("19%1%2%3")
                     .arg(40 + number % 50)
                     .arg(1 + number % 12, 2, 10, QLatin1Char('0'))
                     .arg(1 + number % 28, 2, 10, QLatin1Char('0')))
            .arg(QString::fromUtf8(person.street))
            .arg(10000 + number)
            .arg(QString::fromUtf8(person.town))
            .arg(200 + number % 700)
            .arg(number);
    if (QLatin1String(person.encoding) == QLatin1String("UTF-8"))
        return text.toUtf8();
    QStringEncoder encoder(person.encoding);
    return encoder.encode(text);
}

void createDatabase(const QString& path) {
    QFile::remove(path);
    db::Database::create(path);
    db::Database database;
    database.open(path);
    core::createDatabaseSchema(database);
    std::mt19937 random(92);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPersonsSent)) - 1);
    db::Transaction transaction(database);
    for (int i = 0; i < kPersons; ++i) {
        const Person& person = kPersonsSent[i < 1000 ? i % std::size(kPersonsSent) : pick(random)];
        database.execute(
            QStringLiteral("INSERT INTO Patienten (PatId, Nachname, Vorname, Strasse) VALUES "
                           "(?, ?, ?, ?)"),
            {vb::Variant::fromLong(i + 1), QString::fromUtf8(person.surname),
             QString::fromUtf8(person.firstName), QString::fromUtf8(person.street)});
    }
    transaction.commit();
}

void BM_HandOver200Records(benchmark::State& state) {
    if (!QFile::exists(databaseFile))
        createDatabase(databaseFile);
    QList<QByteArray> records;
    for (int n = 0; n < kRecords; ++n)
        records << recordOf(n);
    int refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(workFile);
        QFile::copy(databaseFile, workFile);
        db::Database database;
        database.open(workFile);
        state.ResumeTiming();
        refused = 0;
        for (const QByteArray& bytes : records) {
            const os::RecordText text = os::ReadRecordText(bytes);
            const persons::HandOverTaking taking = persons::TakeHandOverRecord(
                text.text, [&database] { return &database; }, false);
            refused += taking.refusal.isEmpty() ? 0 : 1;
        }
    }
    state.counters["refused"] = refused;
}
BENCHMARK(BM_HandOver200Records)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
