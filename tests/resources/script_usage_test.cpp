// Every script under scripts/ answers --help and -h with its usage and does nothing else:
// no build, no package installed, no test run. Each runs from a copy of scripts/ in a
// folder of its own, with the programs a script would work with (the build tools, the
// package tools, the X server) replaced by stand-ins that note their call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

const char* const kStandIns[] = {"cmake",   "ninja",  "ctest",     "make",    "apt-get",
                                 "dpkg",    "sudo",   "Xvfb",      "openbox", "fusermount3",
                                 "taskset", "ccache", "dpkg-query"};

TEST(ScriptUsage, EveryScriptAnswersHelpWithItsUsageAndDoesNothingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scripts = dir.filePath(QStringLiteral("tree/scripts"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    const QDir source(QStringLiteral(VESK_SOURCE_DIR "/scripts"));
    const QStringList names = source.entryList(QDir::Files | QDir::Executable, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(source.filePath(name), scripts + QLatin1Char('/') + name));

    const QString standIns = dir.filePath(QStringLiteral("stand-ins"));
    const QString calls = dir.filePath(QStringLiteral("calls"));
    ASSERT_TRUE(QDir().mkpath(standIns));
    for (const char* program : kStandIns) {
        QFile file(standIns + QLatin1Char('/') + QLatin1String(program));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >>\"" + calls.toUtf8() +
                   "\"\nexit 0\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       standIns + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));

    for (const QString& name : names) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE((name + QLatin1Char(' ') + QLatin1String(option)).toStdString());
            QFile::remove(calls);
            QProcess script;
            script.setProcessEnvironment(environment);
            script.setWorkingDirectory(dir.path());
            script.start(scripts + QLatin1Char('/') + name, {QString::fromLatin1(option)});
            ASSERT_TRUE(script.waitForStarted());
            if (!script.waitForFinished(20000)) {
                script.kill();
                script.waitForFinished();
                ADD_FAILURE() << "did not end within 20 s";
                continue;
            }
            const QString out = QString::fromUtf8(script.readAllStandardOutput());
            EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
            EXPECT_TRUE(out.startsWith(QStringLiteral("usage: scripts/") + name))
                << out.toStdString();
            EXPECT_FALSE(QFile::exists(calls)) << [&calls] {
                QFile file(calls);
                return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                                      : std::string();
            }();
        }
    }
}

}  // namespace
