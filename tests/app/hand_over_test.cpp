// Records that other programs hand to the running program with the hand-over client,
// answered by the calendar window of a real start.
#include <QElapsedTimer>
#include <QLocale>
#include <QProcessEnvironment>
#include <QThread>
#include <memory>
#include <vector>

#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "editor/frm_terminsuche.h"
#include "platform/os/local_instance.h"
#include "platform/vb/conversions.h"
#include "program_start_fixture.h"
#include "support/file_barrier.h"
#include "support/prompt_script.h"

namespace {

class HandOverTest : public ProgramStartTest {
  protected:
    void SetUp() override {
        ProgramStartTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        createDatabase();
        writeSettings("DBname=vesk.mdb\r\n");
        calendar::InstallStartView();
    }
    void TearDown() override {
        ProgramStartTest::TearDown();
        QLocale::setDefault(previous_);
    }

    struct Answer {
        int exitCode = -1;
        QString text;
    };
    // Hands the record over as another program does, with the client.
    Answer send(const QByteArray& record) {
        QProcess client;
        runToTheEnd(client, QStringLiteral(VESK_HANDOVER_PROGRAM),
                    {QStringLiteral("--key"), app::instanceKey()}, record);
        return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()).trimmed()};
    }
    int persons(const QString& where) {
        return vb::CLng(
            value(QStringLiteral("SELECT Count(*) AS n FROM Patienten WHERE ") + where, "n"));
    }

  private:
    QLocale previous_;
};

TEST_F(HandOverTest, EachPersonHandedOverAgainIsFoundAgain) {
    prepare(
        QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) "
                       "VALUES ('Roth', 'Max', #01/01/1950#)"));
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* record;
        const char* where;
        const char* firstName;  // as stored
    };
    const Case cases[] = {
        {"NACHNAME=Hahn\r\nVORNAME=Hans\r\nTITEL=Dr.\r\n", "Nachname = 'Hahn'", "Dr. Hans"},
        {"NACHNAME=Lehmann\r\nGEBURTSDATUM=02.03.1961\r\n", "Nachname = 'Lehmann'", ""},
        {"NACHNAME=Roth\r\nGEBURTSDATUM=01.01.1950\r\n", "Nachname = 'Roth'", "Max"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            const Answer answer = send(c.record);
            EXPECT_EQ(answer.text, QStringLiteral("OK")) << c.record;
            EXPECT_EQ(answer.exitCode, 0) << c.record;
        }
        EXPECT_EQ(persons(QString::fromUtf8(c.where)), 1) << c.record;
        EXPECT_EQ(vb::Nz(value(QStringLiteral("SELECT Vorname FROM Patienten WHERE ") +
                                   QString::fromUtf8(c.where),
                               "Vorname"),
                         QString())
                      .toString(),
                  QString::fromUtf8(c.firstName));
    }
    EXPECT_TRUE(editor::frmTerminsuche().isVisible());  // each opened its appointment
}

TEST_F(HandOverTest, ARecordThatCantBeReadWhollyIsRefusedAndOpensNothing) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    QByteArray noSurname;
    for (int i = 0; i < 101; ++i)
        noSurname += "X" + QByteArray::number(i) + "=1\r\n";
    noSurname += "NACHNAME=Late\r\n";
    struct Case {
        QByteArray record;
        const char* reason;
    };
    const Case cases[] = {
        {QByteArray("NACHNAME=Nul\0l\r\nVORNAME=Ida\r\n",
                    sizeof("NACHNAME=Nul\0l\r\nVORNAME=Ida\r\n") - 1),
         "NUL"},
        {noSurname, "no NACHNAME"},
    };
    for (const Case& c : cases) {
        const Answer answer = send(c.record);
        EXPECT_EQ(answer.exitCode, 4) << c.reason;
        EXPECT_TRUE(answer.text.startsWith(QStringLiteral("REFUSED"))) << c.reason;
        EXPECT_TRUE(answer.text.contains(QString::fromUtf8(c.reason))) << answer.text.toStdString();
    }
    EXPECT_EQ(persons(QStringLiteral("Nachname LIKE 'Nul*' OR Nachname = 'Late'")), 0);
    EXPECT_FALSE(editor::frmTerminsucheLoaded() && editor::frmTerminsuche().isVisible());

    // A lone CR or LF ends no line: it is a blank in its value.
    EXPECT_EQ(send("NACHNAME=Kr\rause\r\nVORNAME=Eva\nMaria\r\n").text, QStringLiteral("OK"));
    EXPECT_EQ(persons(QStringLiteral("Nachname = 'Kr ause' AND Vorname = 'Eva Maria'")), 1);
}

// Two other programs hand persons over while the program starts.
constexpr const char* kKeyVariable = "VESK_HAND_OVER_KEY";
constexpr const char* kSyncVariable = "VESK_HAND_OVER_SYNC";
constexpr const char* kClientVariable = "VESK_HAND_OVER_CLIENT";
constexpr int kRecordsEach = 3;

QByteArray startRecord(const QString& client, int i) {
    return QStringLiteral("NACHNAME=Start\r\nVORNAME=%1%2\r\n").arg(client).arg(i).toUtf8();
}

// One client: from the word go it hands its records over one after the other, each again
// while nobody listens yet or the program answers BUSY, until the program took it.
TEST(HandOverClient, HandsItsRecordsOver) {
    const QString key = qEnvironmentVariable(kKeyVariable);
    if (key.isEmpty())
        GTEST_SKIP() << "runs as a client of the test below";
    const QString sync = qEnvironmentVariable(kSyncVariable);
    const QString client = qEnvironmentVariable(kClientVariable);
    touch(sync + QStringLiteral("/ready-") + client);
    waitFor(sync + QStringLiteral("/go"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRecordsEach; ++i) {
        std::optional<QString> answer;
        while (answer != QStringLiteral("OK") && timer.elapsed() < 120000) {
            answer = os::LocalInstance::sendRecord(key, QString::fromUtf8(startRecord(client, i)));
            ASSERT_TRUE(!answer || *answer == QStringLiteral("OK") ||
                        *answer == QStringLiteral("BUSY"))
                << answer->toStdString();
            if (answer != QStringLiteral("OK"))
                QThread::msleep(5);  // the next try
        }
        EXPECT_EQ(answer, QStringLiteral("OK")) << client.toStdString() << i;
    }
}

TEST_F(HandOverTest, TwoClientsHandOverDuringTheStart) {
    QTemporaryDir sync;
    const QStringList clients = {QStringLiteral("A"), QStringLiteral("B")};
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString& client : clients) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kKeyVariable, app::instanceKey());
        environment.insert(kSyncVariable, sync.path());
        environment.insert(kClientVariable, client);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=HandOverClient.HandsItsRecordsOver")});
        ASSERT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
    }
    for (const QString& client : clients)
        waitFor(sync.path() + QStringLiteral("/ready-") + client);
    touch(sync.path() + QStringLiteral("/go"));
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    for (auto& process : processes) {
        while (process->state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process->waitForFinished(20);
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    for (const QString& client : clients) {
        for (int i = 0; i < kRecordsEach; ++i)
            EXPECT_EQ(
                persons(
                    QStringLiteral("Nachname = 'Start' AND Vorname = '%1%2'").arg(client).arg(i)),
                1);
    }
}

}  // namespace
