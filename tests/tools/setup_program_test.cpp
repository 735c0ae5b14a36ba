// The database setup program as a new installation runs it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "program_in_share.h"
#include "support/simulated_share.h"

namespace {

// Runs a copy of vesk-setup in `folder` (it writes its settings file beside itself) with
// the locale `locale` and the arguments; its exit code (and what it printed on either channel,
// when asked).
int runSetup(const QString& folder, const QString& locale, const QStringList& args,
             QString* output = nullptr) {
    const QString program = QDir(folder).filePath(QStringLiteral("vesk-setup"));
    if (!QFile::exists(program)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(VESK_SETUP_PROGRAM), program));
    }
    QProcess setup;
    // Run from a network folder, the setup copies itself into a data folder of this test
    // program's own.
    static QTemporaryDir data;
    QProcessEnvironment environment = withDataFolder(data);
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(program, args);
    EXPECT_TRUE(setup.waitForFinished(60000));
    if (output)
        *output = QString::fromLocal8Bit(setup.readAllStandardOutput());
    return setup.exitCode();
}

int runSetup(const QTemporaryDir& folder, const QString& locale, const QStringList& args,
             QString* output = nullptr) {
    return runSetup(folder.path(), locale, args, output);
}

QString personWord(const QString& path) {
    db::Database database;
    database.open(path);
    const db::Recordset row = database.openRecordset(
        QStringLiteral("SELECT Singular FROM GUI_Terms WHERE gui_term_id = 5"),
        db::RecordsetType::ForwardOnly);
    return row.eof() ? QString() : row.value(QStringLiteral("Singular")).toString();
}

}  // namespace

TEST(SetupProgram, ANewDatabaseSpeaksTheWorkstationsLanguage) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    const struct {
        const char* locale;
        QStringList args;
        const char* person;
    } cases[] = {
        {"de_DE.UTF-8", {}, "Kunde"},
        {"en_US.UTF-8", {}, "Client"},
        {"es_ES.UTF-8", {}, "Cliente"},
        {"C", {}, "Client"},
        {"en_US.UTF-8", {QStringLiteral("--language"), QStringLiteral("es")}, "Cliente"},
        {"es_ES.UTF-8", {QStringLiteral("--language"), QStringLiteral("de")}, "Kunde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.args.join(' ').toStdString());
        ASSERT_EQ(runSetup(folder, QString::fromLatin1(c.locale),
                           c.args + QStringList{QStringLiteral("--force"), path}),
                  0);
        EXPECT_EQ(personWord(path), QString::fromUtf8(c.person));
    }
    // A language it does not know is refused.
    EXPECT_NE(runSetup(folder, QStringLiteral("C"),
                       {QStringLiteral("--language"), QStringLiteral("fr"),
                        QStringLiteral("--force"), path}),
              0);
}

// The settings file beside the program is the installation's: the setup writes one only where
// there is none. One that is there stays to the byte, and the setup says which database it
// names; with --point-settings its DBname line alone names the new database.
TEST(SetupProgram, AnExistingSettingsFileIsLeftAsItIsUnlessAskedToPointItAtTheNewDatabase) {
    const QByteArray installation =
        "; the practice's server\r\nDBname=\\\\server\\data\\practice.mdb\r\n"
        "MasterCode=4711\r\nChangeLog=1\r\n";
    // One that names the new database already, by its name beside the program or in full.
    const QByteArray namingIt = "; ours\r\nDBname=test.mdb\r\nMasterCode=4711\r\n";
    QTemporaryDir folder;
    const QByteArray namingItInFull =
        "DBname=" + QFile::encodeName(folder.filePath(QStringLiteral("test.mdb"))) + "\n";
    const struct {
        const char* what;
        QByteArray before;  // "" for no settings file
        QStringList options;
        QByteArray after;
        const char* told;
        const char* notTold;
    } cases[] = {
        {"no settings file", "", {}, "DBname=test.mdb\r\n", "Settings written to", "left as it is"},
        {"the installation's",
         installation,
         {},
         installation,
         "\\\\server\\data\\practice.mdb",
         "names this database already"},
        {"the installation's, pointed at the new database",
         installation,
         {QStringLiteral("--point-settings")},
         "; the practice's server\r\nDBname=test.mdb\r\nMasterCode=4711\r\nChangeLog=1\r\n",
         "test.mdb",
         "left as it is"},
        {"one naming the new database",
         namingIt,
         {},
         namingIt,
         "names this database already",
         "--point-settings"},
        {"one naming the new database in full",
         namingItInFull,
         {},
         namingItInFull,
         "names this database already",
         "--point-settings"},
        {"one naming the new database, asked to point it",
         namingIt,
         {QStringLiteral("--point-settings")},
         namingIt,
         "names this database already",
         "names the database test.mdb now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder.filePath(QStringLiteral("test.mdb")));
        QFile::remove(folder.filePath(QStringLiteral("vesk.ini")));
        QFile settings(folder.filePath(QStringLiteral("vesk.ini")));
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write(c.before);
            settings.close();
        }
        QString output;
        ASSERT_EQ(runSetup(folder, QStringLiteral("C"),
                           c.options + QStringList{QStringLiteral("--examples"),
                                                   folder.filePath(QStringLiteral("test.mdb"))},
                           &output),
                  0);
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(settings.readAll()), QString::fromLatin1(c.after));
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.told))) << output.toStdString();
        EXPECT_FALSE(output.contains(QString::fromLatin1(c.notTold))) << output.toStdString();
        EXPECT_TRUE(output.contains(settings.fileName())) << output.toStdString();
        settings.close();
    }
}

// A settings file that can't be read stops the setup before it makes anything: the database
// is not made, so that the setup runs again without --force once the file can be read, and
// the file is left as it was.
TEST(SetupProgram, ASettingsFileThatCantBeReadStopsTheSetupBeforeTheDatabaseIsMade) {
    const QByteArray installation = "DBname=\\\\server\\data\\practice.mdb\r\n";
    // A folder in the file's place, which can't be read as a file.
    {
        SCOPED_TRACE("a folder in the file's place");
        QTemporaryDir folder;
        const QString database = folder.filePath(QStringLiteral("test.mdb"));
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("vesk.ini")));
        QString output;
        EXPECT_EQ(runSetup(folder, QStringLiteral("C"), {database}, &output), 1);
        EXPECT_TRUE(output.contains("Cannot read " + folder.filePath("vesk.ini")))
            << output.toStdString();
        EXPECT_FALSE(QFile::exists(database));
        ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("vesk.ini")));
        EXPECT_EQ(runSetup(folder, QStringLiteral("C"), {database}, &output), 0)
            << output.toStdString();
        EXPECT_TRUE(QFile::exists(database));
    }
    // The program folder on a network folder that fails the read of the file.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SCOPED_TRACE("a network folder that fails the read");
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString program = share.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    QFile settings(program + QStringLiteral("/vesk.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(installation);
    settings.close();
    QTemporaryDir local;
    const QString database = local.filePath(QStringLiteral("test.mdb"));
    const int rule = share.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.ini"), 1);
    QString output;
    EXPECT_EQ(runSetup(program, QStringLiteral("C"), {database}, &output), 1);
    EXPECT_EQ(share.callsFailed(rule), 1u);
    share.clearCallRules();
    EXPECT_TRUE(output.contains("Cannot read " + settings.fileName())) << output.toStdString();
    EXPECT_FALSE(QFile::exists(database));
    EXPECT_EQ(runSetup(program, QStringLiteral("C"), {database}, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(QFile::exists(database));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), installation);
}

// The setup lying in the practice's network folder, started from there, meets a drop of the
// folder while it makes the database there: it says so and ends with status 1, as a setup on a
// local disk does, never by the system's signal for a program file that can't be read. It
// runs from its copy on this computer's disk, whose folder is told where its installation is.
TEST(SetupProgram, ADropOfTheFolderItLiesInIsToldAsAFailure) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString program =
        placeInShare(share, QStringLiteral(VESK_SETUP_PROGRAM), QStringLiteral("vesk-setup"));
    QTemporaryDir data;
    QProcessEnvironment environment = withDataFolder(data);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    // The first write into the folder waits; the folder drops while it does.
    const int held = share.holdCall(SimulatedShare::Call::Write, QStringLiteral("*practice/"), 1);
    setup.start(program, {share.path(QStringLiteral("practice/vesk.mdb"))});
    ASSERT_TRUE(setup.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (!share.callHeld(held) && setup.state() != QProcess::NotRunning &&
           waited.elapsed() < 60000)
        setup.waitForFinished(5);
    ASSERT_TRUE(share.callHeld(held)) << setup.readAll().toStdString();
    share.fail(SimulatedShare::Fail::Eio);
    share.releaseCall(held);
    ASSERT_TRUE(setup.waitForFinished(60000));
    share.fail(SimulatedShare::Fail::Off);
    const QString output = QString::fromLocal8Bit(setup.readAll());
    EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(setup.exitCode(), 1) << output.toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("vesk-setup: "))) << output.toStdString();
    EXPECT_TRUE(
        QFileInfo(data.filePath(QStringLiteral("vesk/programs/vesk-setup"))).isExecutable());
}
