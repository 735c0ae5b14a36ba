#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include "config/definition_save.h"
#include "core/database_schema.h"
#include "platform/db/database.h"
#include "refdata/definition_stamp.h"
#include "support/test_process.h"

// Three workstations on one database file: two save their own resource and service
// definitions over and over, the third reads the two tables every millisecond.
namespace {

using namespace config;

constexpr const char* kPathVariable = "VESK_TEST_DEFINITION_DATABASE";
constexpr const char* kWriterVariable = "VESK_TEST_DEFINITION_WRITER";
constexpr int kSaves = 100;
constexpr int kResources = 5;
constexpr int kServices = 3;

// Every row of a saved set carries the set's tag and the tag of the set it replaced.
QString rowName(const QString& tag, const QString& previous, const QString& item) {
    return tag + QLatin1Char('|') + previous + QLatin1Char('|') + item;
}

// The fingerprint and the tag of the set that a workstation starts from, read as the
// reference data load reads them.
struct Baseline {
    QByteArray resources, methods;
    QString tag;
};

Baseline readBaseline(db::Database& database) {
    Baseline baseline;
    db::Recordset rows = database.openRecordset(QString::fromLatin1(refdata::kResourcesQuery),
                                                db::RecordsetType::ForwardOnly);
    refdata::DefinitionStamp stamp;
    for (; !rows.eof(); rows.moveNext()) {
        stamp.addRow(rows);
        baseline.tag = rows.value("Name").toString().section(QLatin1Char('|'), 0, 0);
    }
    baseline.resources = stamp.result();
    baseline.methods = refdata::readDefinitionStamp(database, refdata::kMethodsQuery);
    return baseline;
}

ResourceDefinitions definitionSet(const QString& tag, const Baseline& baseline) {
    ResourceDefinitions set;
    set.resources.resize(kResources + 1);
    for (int id = 1; id <= kResources; ++id) {
        set.resources[id].Name = rowName(tag, baseline.tag, QStringLiteral("r%1").arg(id));
        set.resources[id].Type = static_cast<quint8>(id % 4);
    }
    set.methods.resize(kServices + 1);
    for (int id = 1; id <= kServices; ++id) {
        set.methods[id].Name = rowName(tag, baseline.tag, QStringLiteral("s%1").arg(id));
        set.methods[id].Position = static_cast<qint16>(id);
    }
    set.resourcesStamp = baseline.resources;
    set.methodsStamp = baseline.methods;
    return set;
}

// Saves kSaves sets, each from the state just read; a save refused because the other
// workstation saved in between is retried from the new state. Writes "tag previous" for
// each successful save into the log.
void saveSets(const QString& path, const QString& writer, const QString& logPath) {
    db::Database database;
    database.open(path);
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    int saved = 0;
    for (int attempt = 0; saved < kSaves && attempt < 50 * kSaves; ++attempt) {
        const Baseline baseline = readBaseline(database);
        const QString tag = writer + QString::number(saved);
        const SaveOutcome outcome = saveResourceDefinitions(database, definitionSet(tag, baseline));
        ASSERT_NE(outcome.kind, SaveOutcome::Kind::Failed) << outcome.error.toStdString();
        if (outcome.saved()) {
            log.write((tag + QLatin1Char(' ') + baseline.tag + QLatin1Char('\n')).toUtf8());
            ++saved;
        }
    }
    EXPECT_EQ(saved, kSaves);
}

TEST(DefinitionWriterProcess, SavesItsSets) {
    const QString path = qEnvironmentVariable(kPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a writing workstation of SavesOfTwoWorkstations";
    const QString writer = qEnvironmentVariable(kWriterVariable);
    saveSets(path, writer, path + QLatin1Char('.') + writer);
}

TEST(DefinitionSavesOfTwoWorkstations, AReaderSeesWholeSetsAndNoSaveIsLost) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    db::Database::create(path);
    db::Database database;
    database.open(path);
    core::createDatabaseSchema(database);
    const Baseline empty = readBaseline(database);
    ASSERT_TRUE(
        saveResourceDefinitions(database, definitionSet(QStringLiteral("I"), empty)).saved());

    const QString writerTest = QStringLiteral("DefinitionWriterProcess.SavesItsSets");
    std::array<TestProcess, 2> writers{TestProcess(writerTest), TestProcess(writerTest)};
    const std::array<const char*, 2> names{"A", "B"};
    for (size_t i = 0; i < writers.size(); ++i) {
        writers[i].setVariable(kPathVariable, path);
        writers[i].setVariable(kWriterVariable, QString::fromLatin1(names[i]));
        ASSERT_TRUE(writers[i].start());
    }

    // Read both tables in one statement every millisecond until both writers are done.
    int reads = 0;
    QStringList seen;
    const auto running = [&] {
        bool any = false;
        for (TestProcess& writer : writers)
            any = writer.running() || any;
        return any;
    };
    while (running()) {
        db::Recordset rows = database.openRecordset(
            "SELECT Name FROM DocRooms UNION ALL SELECT Name FROM Untersuchungen",
            db::RecordsetType::Snapshot);
        QSet<QString> tags;
        int count = 0;
        for (; !rows.eof(); rows.moveNext(), ++count)
            tags.insert(rows.value("Name").toString().section(QLatin1Char('|'), 0, 0));
        ASSERT_EQ(count, kResources + kServices) << "a partial or empty set after " << reads;
        ASSERT_EQ(tags.size(), 1) << "rows of two sets at once after " << reads;
        if (seen.isEmpty() || seen.last() != *tags.begin())
            seen.append(*tags.begin());
        ++reads;
        QThread::msleep(1);
    }
    for (TestProcess& writer : writers)
        EXPECT_TRUE(writer.passes());

    // Every successful save replaced the set saved just before it: the saves form one
    // chain from the first set to the last, so none was overwritten unseen.
    QHash<QString, QString> previousOf;
    QHash<QString, int> replacedBy;
    for (const char* name : names) {
        QFile log(path + QLatin1Char('.') + QString::fromLatin1(name));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '));
            previousOf.insert(parts[0], parts[1]);
            ++replacedBy[parts[1]];
        }
    }
    ASSERT_EQ(previousOf.size(), 2 * kSaves);
    for (auto it = replacedBy.cbegin(); it != replacedBy.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << "two saves replaced set " << it.key().toStdString();
    QString tag = readBaseline(database).tag;
    int chain = 0;
    while (previousOf.contains(tag)) {
        tag = previousOf.value(tag);
        ++chain;
    }
    EXPECT_EQ(tag, "I");
    EXPECT_EQ(chain, 2 * kSaves);
    EXPECT_GT(reads, 10);
    EXPECT_GT(seen.size(), 2);
}

}  // namespace
