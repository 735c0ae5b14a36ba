// The database setup program as a new installation runs it.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace {

// Runs a copy of vesk-setup in `folder` (it writes its settings file beside itself) with
// the locale `locale` and the arguments; its exit code (and what it printed, when asked).
int runSetup(const QTemporaryDir& folder, const QString& locale, const QStringList& args,
             QString* output = nullptr) {
    const QString program = folder.filePath(QStringLiteral("vesk-setup"));
    if (!QFile::exists(program)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(VESK_SETUP_PROGRAM), program));
    }
    QProcess setup;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    setup.setProcessEnvironment(environment);
    setup.start(program, args);
    EXPECT_TRUE(setup.waitForFinished(60000));
    if (output)
        *output = QString::fromLocal8Bit(setup.readAllStandardOutput());
    return setup.exitCode();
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
    const struct {
        const char* what;
        QByteArray before;  // "" for no settings file
        QStringList options;
        QByteArray after;
        const char* told;
    } cases[] = {
        {"no settings file", "", {}, "DBname=test.mdb\r\n", "Settings written to"},
        {"the installation's", installation, {}, installation, "\\\\server\\data\\practice.mdb"},
        {"the installation's, pointed at the new database",
         installation,
         {QStringLiteral("--point-settings")},
         "; the practice's server\r\nDBname=test.mdb\r\nMasterCode=4711\r\nChangeLog=1\r\n",
         "test.mdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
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
        EXPECT_TRUE(output.contains(settings.fileName())) << output.toStdString();
    }
}
