/*
 * Starts vesk-setup as a child process from a copy placed in the given folder, with the locale set
 * through LC_ALL and LANG, and with its channels merged. finish waits for the end and returns the
 * exit code and the output, and runSetup chains both steps for one whole run.
 */
#include "setup_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include "program_in_share.h"

SetupRun::SetupRun(const QString& folder, const QString& locale, const QStringList& args) {
    const QString program = QDir(folder).filePath(QStringLiteral("vesk-setup"));
    // The copy is made only when none is there, so later runs in the same folder reuse it and the
    // settings file it wrote beside itself.
    if (!QFile::exists(program)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(VESK_SETUP_PROGRAM), program));
    }
    // Run from a network folder, the setup copies itself into a data folder of the test
    // program's own.
    static QTemporaryDir data;
    // Because data is static, every SetupRun in the test program shares one data folder.
    QProcessEnvironment environment = withDataFolder(data);
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, args);
    EXPECT_TRUE(process_.waitForStarted(10000));
}

int SetupRun::finish(QString* output) {
    // A process that has already ended skips the wait; otherwise the wait lasts up to 60 seconds.
    EXPECT_TRUE(process_.state() == QProcess::NotRunning || process_.waitForFinished(60000));
    if (output)
        *output = QString::fromLocal8Bit(process_.readAll());
    return process_.exitCode();
}

int runSetup(const QString& folder, const QString& locale, const QStringList& args,
             QString* output) {
    return SetupRun(folder, locale, args).finish(output);
}
