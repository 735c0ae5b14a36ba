#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include "app/program_start.h"
#include "app/subsystem_wiring.h"
#include "core/new_database.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/vb/variant.h"

// A program folder with the program "vesk", its settings file and a new installation's
// database; the subsystems wired as the program wires them, with the start view and the
// end of the process counted instead of done.
class ProgramStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        folder_ = dir_.path() + QLatin1Char('/');
        core::setProgramFilePath(folder_ + QStringLiteral("vesk"));
        app::setInstanceKey(QStringLiteral("vesk-test-") +
                            QUuid::createUuid().toString(QUuid::Id128));
        app::InstallSubsystems();
        core::setStartViewShower([this] { ++startViews_; });
        core::setProcessEnd([this] { ++ends_; });
        database_ = folder_ + QStringLiteral("vesk.mdb");
    }
    void TearDown() override { app::resetProgram(); }

    void createDatabase() { core::CreateNewDatabase(database_, {}); }
    void writeSettings(const QByteArray& content) {
        QFile file(folder_ + QStringLiteral("vesk.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Runs a statement on the database file before the program opens it.
    void prepare(const QString& sql) {
        db::Database database;
        database.open(database_);
        database.execute(sql);
    }
    vb::Variant value(const QString& sql, const QString& column) {
        db::Database database;
        database.open(database_);
        const db::Recordset rows = database.openRecordset(sql, db::RecordsetType::Snapshot);
        return rows.eof() ? vb::Variant() : rows.value(column);
    }

    QTemporaryDir dir_;
    QString folder_;
    QString database_;
    int startViews_ = 0;
    int ends_ = 0;
};

// The user's runtime folder, where the program's socket lies, moved to a folder of the test
// while the object lives.
class RuntimeFolder {
  public:
    RuntimeFolder() : previous_(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }
    ~RuntimeFolder() {
        if (previous_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previous_);
    }
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

// Runs a program of the build to its end with `input` on its standard input, keeping this
// program's events going so that the running copy answers it. The program gets this
// process's environment (with its runtime folder) in English.
inline void runToTheEnd(QProcess& process, const QString& program, const QStringList& arguments,
                        const QByteArray& input = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    while (process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
}
