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
// the locale `locale` and the arguments; its exit code.
int runSetup(const QTemporaryDir& folder, const QString& locale, const QStringList& args) {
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
