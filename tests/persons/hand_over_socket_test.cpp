// Hand-overs sent by the hand-over client through the program's local socket.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/settings_file.h"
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
    void TearDown() override {
        core::resetSettingsFile();
        EditorWindowTest::TearDown();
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

    // The text stored in a column of the person of the last hand-over.
    QString stored(const char* column) {
        return data.database()
            .openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
                           db::RecordsetType::ForwardOnly,
                           {vb::Variant::fromLong(persons::gImportedPatId)})
            .value(QLatin1String(column))
            .toString();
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

// A person handed over in a code page is stored with the letters its sender wrote, and so
// found again when the same person comes in UTF-8 (or another code page).
TEST_F(HandOverSocketTest, APersonFromACodePageIsFoundAgainInUtf8) {
    const struct {
        QByteArray codePage;
        QByteArray utf8;
        const char* surname;
    } cases[] = {
        {"NACHNAME=Mu\xf1oz\r\nVORNAME=Carlos\r\nSTRASSE=Calle del Sol 3\r\n",
         "NACHNAME=Mu\xc3\xb1oz\r\nVORNAME=Carlos\r\n", "Muñoz"},
        {"NACHNAME=N\x91ss\r\nVORNAME=Per\r\nGEBURTSDATUM=05.02.1970\r\n",
         "NACHNAME=N\xc3\xa6ss\r\nVORNAME=Per\r\nGEBURTSDATUM=1970-02-05\r\n", "Næss"},
        {"NACHNAME=For\x88t\r\nVORNAME=Paul\r\n", "NACHNAME=For\xc3\xaat\r\nVORNAME=Paul\r\n",
         "Forêt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surname);
        const int before = persons();
        ASSERT_EQ(send(c.codePage), QStringLiteral("OK"));
        const qint32 added = persons::gImportedPatId;
        EXPECT_EQ(stored("Nachname"), QString::fromUtf8(c.surname));
        EXPECT_EQ(window().TerminPatId, added);
        EXPECT_EQ(send(c.utf8), QStringLiteral("OK"));
        EXPECT_EQ(persons::gImportedPatId, added);
        EXPECT_EQ(persons(), before + 1);
    }
}

// The settings file names the code page of the practice's sending program: its records,
// which their values can't tell, are read in it; without it they are refused, naming the line
// and the setting, and nothing is stored.
TEST_F(HandOverSocketTest, TheSettingsFileNamesTheCodePageOfThePracticesSender) {
    QTemporaryDir program;
    core::gAppPath = program.path() + QLatin1Char('/');
    const auto settings = [&](const QByteArray& lines) {
        QFile file(program.filePath(QStringLiteral("vesk.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("DBname=" + data.path().toUtf8() + "\r\n" + lines);
        file.close();
        ASSERT_TRUE(core::ReadIniFile(core::SettingsFilePath()));
    };
    const QByteArray polish = "NACHNAME=Kowalski\r\nVORNAME=\xa3ukasz\r\nORT=Gda\xf1sk\r\n";
    settings("HandOverCodePage = 1250\r\n");
    ASSERT_EQ(send(polish), QStringLiteral("OK"));
    EXPECT_EQ(stored("Vorname"), QStringLiteral("Łukasz"));
    EXPECT_EQ(stored("Ort"), QStringLiteral("Gdańsk"));
    // A record that names its own code page is read in it.
    EXPECT_EQ(send("ZEICHENSATZ=852\r\nNACHNAME=Nowak\r\nORT=\x9d\xa2"
                   "d\xab\r\n"),
              QStringLiteral("OK"));
    EXPECT_EQ(stored("Ort"), QStringLiteral("Łódź"));
    // Without it, a record whose words show no Central European language is refused.
    const int persons = this->persons();
    settings("");
    EXPECT_EQ(send("NACHNAME=Nowak\r\nVORNAME=\xa3ukasz\r\n"),
              QStringLiteral("REFUSED line 2 reads as the letters of a name in "
                             "neither Windows-1252 nor DOS code page 850: name the "
                             "encoding in a line ZEICHENSATZ= of the record or set "
                             "HandOverCodePage= in vesk.ini"));
    EXPECT_EQ(this->persons(), persons);
}

}  // namespace
