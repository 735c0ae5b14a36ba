// Hand-overs sent by the hand-over client through the program's local socket.
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include "editor/window_fixture.h"
#include "persons/person_hand_over.h"
#include "platform/os/local_instance.h"

namespace {

class HandOverSocketTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        core::gCurrentDate = vb::toOleDate(QDate(2026, 3, 11));
        key = QStringLiteral("vesk-persons-test-%1").arg(QCoreApplication::applicationPid());
        instance = std::make_unique<os::LocalInstance>(key);
        ASSERT_TRUE(instance->listen());
        // Answered as the calendar window answers a ready hand-over.
        instance->setRecordHandler([](const QString& record, const os::RecordReply& reply) {
            const calendar::ImportAnswer answer = persons::ImportPersonRecord(record);
            reply(answer.accepted
                      ? QString::fromLatin1(os::kAnswerOk)
                      : QString::fromLatin1(os::kAnswerRefused) + QLatin1Char(' ') + answer.reason);
        });
    }

    // Sends a record with the client, keeping this program's events going; its answer.
    QString send(const QByteArray& record) {
        QProcess client;
        client.start(QStringLiteral(VESK_HANDOVER_PROGRAM), {QStringLiteral("--key"), key});
        EXPECT_TRUE(client.waitForStarted(10000));
        client.write(record);
        client.closeWriteChannel();
        while (client.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            client.waitForFinished(20);
        }
        return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
    }
    int persons() {
        return static_cast<int>(
            data.database()
                .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Patienten"),
                               db::RecordsetType::ForwardOnly)
                .value(QStringLiteral("n"))
                .toDouble());
    }

    QString key;
    std::unique_ptr<os::LocalInstance> instance;
};

TEST_F(HandOverSocketTest, TakesKnownAndNewPersonsAndOpensTheirAppointment) {
    // Known by its program number.
    EXPECT_EQ(send("ID=4711\r\nNACHNAME=Meier\r\nVORNAME=Anna\r\n"), QStringLiteral("OK"));
    EXPECT_EQ(persons::gImportedPatId, 7);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().TerminPatId, 7);
    EXPECT_EQ(persons(), 1);

    // A new person with quotes, then the same again: one row.
    const QByteArray quoted =
        "NACHNAME=O'Neil \"the\" 2nd\r\nVORNAME=Sean\r\nGEBURTSDATUM=1.2.1960\r\n";
    EXPECT_EQ(send(quoted), QStringLiteral("OK"));
    const qint32 added = persons::gImportedPatId;
    EXPECT_GT(added, 7);
    EXPECT_EQ(window().TerminPatId, added);
    EXPECT_EQ(send(quoted), QStringLiteral("OK"));
    EXPECT_EQ(persons::gImportedPatId, added);
    EXPECT_EQ(persons(), 2);

    // By name and birth date; a twin born the same day with another first name is added.
    EXPECT_EQ(send("NACHNAME=O'Neil \"the\" 2nd\r\nVORNAME=Mary\r\nGEBURTSDATUM=01.02.1960\r\n"),
              QStringLiteral("OK"));
    EXPECT_NE(persons::gImportedPatId, added);
    EXPECT_EQ(persons(), 3);
}

TEST_F(HandOverSocketTest, AReadOnlyWorkstationTakesOnlyKnownPersons) {
    core::gReadOnly = true;
    EXPECT_EQ(send("ID=4711\r\nNACHNAME=Meier\r\n"), QStringLiteral("OK"));
    EXPECT_TRUE(send("NACHNAME=Neu\r\nVORNAME=Nina\r\n").startsWith(QStringLiteral("REFUSED")));
    EXPECT_EQ(persons(), 1);
}

}  // namespace
