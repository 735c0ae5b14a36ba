// The hand-over client against a running copy of the program in this test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

#include "platform/os/local_instance.h"
#include "program_in_share.h"

namespace {

struct ClientRun {
    int exitCode = -1;
    QString out;
};

// Runs the client (the build's, or another file of it) and keeps this process's event loop
// going, so the copy answers.
ClientRun runClient(
    const QStringList& args, const QByteArray& input = {},
    const QString& program = QStringLiteral(VESK_HANDOVER_PROGRAM),
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(program, args);
    EXPECT_TRUE(client.waitForStarted(10000));
    client.write(input);
    client.closeWriteChannel();
    while (client.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        client.waitForFinished(20);
    }
    return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()).trimmed()};
}

class HandOverClient : public ::testing::Test {
  protected:
    void SetUp() override {
        key = QStringLiteral("vesk-handover-test-%1").arg(QCoreApplication::applicationPid());
        instance = std::make_unique<os::LocalInstance>(key);
        ASSERT_TRUE(instance->listen());
        instance->setRecordHandler([this](const QString& record, const os::RecordReply& reply) {
            received << record;
            reply(busy ? QStringLiteral("BUSY") : QStringLiteral("OK"));
        });
    }

    QString key;
    std::unique_ptr<os::LocalInstance> instance;
    QStringList received;
    bool busy = false;
};

}  // namespace

TEST_F(HandOverClient, SendsARecordFromStandardInputOrAFile) {
    const QByteArray record = "NAME=Müller\nVORNAME=Anna\n";
    ClientRun run = runClient({QStringLiteral("--key"), key}, record);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("OK"));

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("record.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NAME=Berg\n");
    file.close();
    run = runClient({QStringLiteral("--key"), key, file.fileName()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(received, (QStringList{QChar(QChar::ByteOrderMark) + QString::fromUtf8(record),
                                     QStringLiteral("NAME=Berg\n")}));
}

// The client passes the bytes on as they were written: a record in a code page reaches the
// program in its own bytes, one character each, not as UTF-8 it is not.
TEST_F(HandOverClient, PassesTheRecordOnByteForByte) {
    const ClientRun run = runClient({QStringLiteral("--key"), key}, "NAME=M\xfcller\x81\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(received, QStringList{QStringLiteral("NAME=Müller\u0081\n")});
}

TEST_F(HandOverClient, ReportsABusyProgramAndAMissingOne) {
    busy = true;
    ClientRun run = runClient({QStringLiteral("--key"), key}, "NAME=Berg\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, QStringLiteral("BUSY"));

    run = runClient({QStringLiteral("--key"), key + QStringLiteral("-nobody")}, "NAME=Berg\n");
    EXPECT_EQ(run.exitCode, 3);

    // A record over the size limit is refused as too large, not taken for a missing program.
    run = runClient({QStringLiteral("--key"), key},
                    QByteArray(os::LocalInstance::kMaxRecordBytes + 1, 'x'));
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.out, QStringLiteral("TOO LARGE"));

    run = runClient({QStringLiteral("--key"), key, QStringLiteral("/no/such/record")});
    EXPECT_EQ(run.exitCode, 1);
    run = runClient({QStringLiteral("--key")});
    EXPECT_EQ(run.exitCode, 1);
}

// A client lying in a network folder, as a companion program there starts it, runs from its
// copy on this computer's disk and takes its arguments as they were given.
TEST_F(HandOverClient, SendsARecordFromANetworkFolder) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString client =
        placeInShare(share, QStringLiteral(VESK_HANDOVER_PROGRAM), QStringLiteral("vesk-handover"));
    QTemporaryDir data;
    const ClientRun run =
        runClient({QStringLiteral("--key"), key}, "NAME=Berg\n", client, withDataFolder(data));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(received, QStringList{QStringLiteral("NAME=Berg\n")});
    QFile copy(data.filePath(QStringLiteral("vesk/programs/vesk-handover")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile original(QStringLiteral(VESK_HANDOVER_PROGRAM));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == original.readAll());
}

// A program that runs but does not answer (its window held, say) is told apart from one that
// is not running: the record may have reached it.
TEST(HandOverClientNoAnswer, TellsAProgramThatDoesNotAnswerFromAMissingOne) {
    const QString key =
        QStringLiteral("vesk-handover-silent-%1").arg(QCoreApplication::applicationPid());
    struct Case {
        bool running;
        int exitCode;
        const char* said;
    };
    for (const Case c : {Case{true, 5, "no answer"}, Case{false, 3, "not running"}}) {
        std::unique_ptr<os::LocalInstance> instance;
        if (c.running) {
            instance = std::make_unique<os::LocalInstance>(key);
            ASSERT_TRUE(instance->listen());
        }
        // This process serves no events while the client runs: the running copy takes the
        // connection (the system queues it) but never answers.
        QProcess client;
        client.start(QStringLiteral(VESK_HANDOVER_PROGRAM), {QStringLiteral("--key"), key});
        ASSERT_TRUE(client.waitForStarted(10000));
        client.write("NACHNAME=Berg\n");
        client.closeWriteChannel();
        ASSERT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitCode(), c.exitCode) << c.said;
        EXPECT_TRUE(client.readAllStandardError().contains(c.said)) << c.said;
        EXPECT_TRUE(client.readAllStandardOutput().isEmpty()) << c.said;
    }
}
