// The configuration editors on a database of 300,000 appointments of 40 resources and
// 30 services: the look whether appointments still name the id a new item would take
// (once per id and editor opening), and saving the resources and
// services in one transaction, with the fingerprint comparison and one deleted service
// whose appointments are adapted.
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>

#include "config/definition_ids.h"
#include "config/definition_save.h"
#include "platform/db/database.h"
#include "refdata/definition_stamp.h"
#include "support/fixture_database.h"

namespace {

constexpr int kAppointments = 300000;
constexpr int kResources = 40;
constexpr int kServices = 30;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_definition_save_v1.mdb"));

// Appointments of 30 minutes, each on one or two resources, a third with a service.
void fillRows(sqlite3* handle) {
    std::mt19937 random(7);
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    const double start = 45000;
    for (int i = 0; i < kAppointments; ++i) {
        QByteArray resources =
            "D" + QByteArray::number(1 + static_cast<int>(random() % kResources)) + ";";
        if (i % 2 == 0)
            resources +=
                "D" + QByteArray::number(1 + static_cast<int>(random() % kResources)) + ";";
        if (i % 3 == 0)
            resources += "U" + QByteArray::number(1 + static_cast<int>(random() % kServices)) + ";";
        const double begin = start + i / 40 * 0.02;
        writer.add(begin, begin + 30.0 / 1440, 0, resources, 1, nullptr, 0);
    }
    bench::exec(handle, "COMMIT");
}

config::ResourceDefinitions definitions(db::Database& database) {
    config::ResourceDefinitions set;
    set.resources.resize(kResources + 1);
    for (int id = 1; id <= kResources; ++id) {
        set.resources[id].Name = QStringLiteral("Resource %1").arg(id);
        set.resources[id].Type = static_cast<quint8>(id % 4);
    }
    set.methods.resize(kServices + 2);
    for (int id = 1; id <= kServices + 1; ++id)
        set.methods[id].Name = QStringLiteral("Service %1").arg(id);
    set.resourcesStamp = refdata::readDefinitionStamp(database, refdata::kResourcesQuery);
    set.methodsStamp = refdata::readDefinitionStamp(database, refdata::kMethodsQuery);
    return set;
}

// A resource id that no appointment names: every appointment is looked at.
void BM_ResourceIdInUse_Free(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(config::resourceIdInUse(database, kResources + 1));
}

// A resource id that appointments name: the look stops at the first one.
void BM_ResourceIdInUse_Named(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(config::resourceIdInUse(database, 7));
}

void BM_MethodIdInUse_Free(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(config::methodIdInUse(database, kServices + 1));
}

// A save of 40 resources and 31 services; the 31st service, which no appointment names,
// is deleted by every save (its appointments are looked for) and added again.
void BM_SaveResourceDefinitions(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    for (auto _ : state) {
        config::ResourceDefinitions set = definitions(database);
        set.deletedServices = {{static_cast<qint16>(kServices + 1), QStringLiteral("Gone")}};
        const config::SaveOutcome outcome = config::saveResourceDefinitions(database, set);
        if (!outcome.saved())
            state.SkipWithError(outcome.error.toUtf8().constData());
    }
}

BENCHMARK(BM_ResourceIdInUse_Free)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceIdInUse_Named)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodIdInUse_Free)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveResourceDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_definition_save", [] {
        bench::ensureDatabase(databaseFile, fillRows, false, "SELECT count(*) FROM Termine",
                              kAppointments);
    });
}
