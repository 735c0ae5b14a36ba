// The configuration editors on a database of 2,000,000 appointments of 40 resources and
// 30 services: the look whether appointments still name the id a new item would take
// (once per id and editor opening), "New" in the resource editor while the ids of twenty
// deleted resources are still named, and saving the resources and services in one
// transaction, with the fingerprint comparison and one deleted service whose appointments
// are adapted: one that no appointment names, and one that 100,000 appointments name
// (adapted after the save's commit in short transactions).
//
// The database is generated once into the temporary folder and reused by later runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>

#include "config/definition_ids.h"
#include "config/definition_save.h"
#include "platform/db/database.h"
#include "refdata/definition_stamp.h"
#include "support/fixture_database.h"
#include "support/other_writer.h"

namespace {

constexpr int kAppointments = 2000000;
constexpr int kResources = 40;
constexpr int kDeletedResources = 20;  // 41 to 60: no longer defined, still named
constexpr int kServices = 30;
constexpr int kBusyService = 7;  // named by every 20th appointment
constexpr int kBusyServiceUses = kAppointments / 20;

const QString databaseFile = bench::tempFile(QStringLiteral("vesk_bench_definition_save_v2.mdb"));

// Appointments of 30 minutes, each on one or two resources; every thousandth on one of
// the deleted resources; every 20th with the busy service, a third of the others with
// another one.
void fillRows(sqlite3* handle) {
    std::mt19937 random(7);
    bench::exec(handle, "BEGIN IMMEDIATE");
    bench::AppointmentWriter writer(handle);
    const double start = 45000;
    for (int i = 0; i < kAppointments; ++i) {
        const int resource = i % 1000 == 1 ? kResources + 1 + i / 1000 % kDeletedResources
                                           : 1 + static_cast<int>(random() % kResources);
        QByteArray resources = "D" + QByteArray::number(resource) + ";";
        if (i % 2 == 0)
            resources +=
                "D" + QByteArray::number(1 + static_cast<int>(random() % kResources)) + ";";
        if (i % 20 == 0) {
            resources += "U" + QByteArray::number(kBusyService) + ";";
        } else if (i % 3 == 0) {
            const int service = 1 + static_cast<int>(random() % (kServices - 1));
            resources +=
                "U" + QByteArray::number(service >= kBusyService ? service + 1 : service) + ";";
        }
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

// "New" in the resource editor just opened: the ids of the deleted resources 41 to 60 are
// blank slots still named by appointments, so the new resource takes id 61.
void BM_NewResourceId(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    QList<refdata::ResourceRec> resources(kResources + kDeletedResources + 1);
    for (int id = 1; id <= kResources; ++id)
        resources[id].Name = QStringLiteral("Resource %1").arg(id);
    for (auto _ : state) {
        config::TakenIds taken(config::namedIds(resources), [&database](int id) {
            return config::resourceIdInUse(database, id);
        });
        const int slot = config::newDefinitionSlot(resources, 1, taken);
        if (slot != kResources + kDeletedResources + 1)
            state.SkipWithError("the new resource took another id");
    }
}

// A save that deletes the service named by 100,000 appointments: every one of them loses
// the item and gets the name in its note, after the save's commit in short transactions,
// while another workstation saves every 100 ms (the counter other_longest_write_ms is its
// longest save: how long the delete kept it out). The appointments are given the service
// back between the runs, outside the time.
void BM_SaveDeletingABusyService(benchmark::State& state) {
    db::Database database;
    database.open(databaseFile);
    const QString name = QStringLiteral("Service %1").arg(kBusyService);
    double longest = 0;
    for (auto _ : state) {
        config::ResourceDefinitions set = definitions(database);
        set.methods[kBusyService].Name.clear();
        set.deletedServices = {{static_cast<qint16>(kBusyService), name}};
        auto other = std::make_unique<bench::OtherWriter>(
            databaseFile,
            QStringList{"INSERT INTO Termine (Datum_Beginn, Datum_Ende) VALUES (1, 1)",
                        "DELETE FROM Termine WHERE Datum_Beginn = 1"});
        const config::SaveOutcome outcome = config::saveResourceDefinitions(database, set);
        state.PauseTiming();
        longest = std::max(longest, other->longestMs());
        other.reset();
        if (!outcome.saved() || outcome.adaptedAppointments.size() != 1 ||
            outcome.adaptedAppointments[0].second != kBusyServiceUses)
            state.SkipWithError("the service's appointments were not adapted");
        db::Transaction transaction(database);
        database.execute(
            QStringLiteral("UPDATE Termine SET Resources = Resources & ?, Info = "
                           "Null WHERE Info = ?;"),
            {vb::Variant(QStringLiteral("U%1;").arg(kBusyService)), vb::Variant(name)});
        transaction.commit();
        state.ResumeTiming();
    }
    state.counters["other_longest_write_ms"] = longest;
}

BENCHMARK(BM_ResourceIdInUse_Free)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResourceIdInUse_Named)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodIdInUse_Free)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResourceId)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveResourceDefinitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDeletingABusyService)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::runDatabaseBenchmarks(argc, argv, "bench_definition_save", [] {
        bench::ensureDatabase(databaseFile, fillRows, false, "SELECT count(*) FROM Termine",
                              kAppointments);
    });
}
