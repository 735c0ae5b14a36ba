// Every script under scripts/ answers --help and -h with its usage and does nothing else: no
// build, no package installed, no test run, no file made, changed or removed. Each runs in a
// copy of the source tree (with build folders of its own to lose), with a PATH that holds
// stand-ins only: the shell and cat, which printing a usage needs, and for every other
// program of the machine a stand-in that notes its call. The tree, the watched folder the
// script starts in (also its home and its temporary folder) and the stand-ins are compared
// before and after each call.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The programs a usage is printed with; they read and print, and change nothing.
const char* const kRealPrograms[] = {"bash", "sh", "cat", "dirname"};

// Where the machine keeps the programs a script could call by name.
const char* const kProgramFolders[] = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                       "/usr/bin",        "/sbin",          "/bin"};

// Copies the source tree without its build folders and its repository, and gives the copy
// build folders that a script must leave alone.
void copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString relative = source.relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        if (top.startsWith(QLatin1String("build")) || top == QLatin1String(".git") ||
            top == QLatin1String(".cache"))
            continue;
        const QFileInfo info(path);
        const QString target = to + QLatin1Char('/') + relative;
        if (info.isDir() && !info.isSymLink()) {
            ASSERT_TRUE(QDir().mkpath(target)) << target.toStdString();
        } else if (info.isFile()) {
            ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
        }
    }
    for (const char* folder : {"build/bin", "build-run/bin", "build-asan"}) {
        ASSERT_TRUE(QDir().mkpath(to + QLatin1Char('/') + QLatin1String(folder)));
        QFile kept(to + QLatin1Char('/') + QLatin1String(folder) + QStringLiteral("/kept"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("a file of an earlier build\n");
    }
}

// What a folder holds: every entry below it with its kind, size, time of change and, for a
// file, its content.
QMap<QString, QByteArray> contents(const QString& folder, const QString& leaveOut) {
    QMap<QString, QByteArray> seen;
    const QDir base(folder);
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path == leaveOut)
            continue;
        const QFileInfo info(path);
        QByteArray state = info.isSymLink() ? "link " + info.symLinkTarget().toUtf8()
                           : info.isDir()   ? QByteArray("folder")
                                            : "file " + QByteArray::number(info.size());
        state += ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
        if (info.isFile() && !info.isSymLink()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                state += ' ' +
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        }
        seen.insert(base.relativeFilePath(path), state);
    }
    return seen;
}

// The differences between two looks at a folder, one line each.
std::string differences(const QMap<QString, QByteArray>& before,
                        const QMap<QString, QByteArray>& after) {
    std::string told;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            told += "removed " + it.key().toStdString() + '\n';
        else if (after.value(it.key()) != it.value())
            told += "changed " + it.key().toStdString() + '\n';
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            told += "made " + it.key().toStdString() + '\n';
    }
    return told;
}

TEST(ScriptUsage, EveryScriptAnswersHelpWithItsUsageAndDoesNothingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString tree = root + QStringLiteral("/tree");
    copyTree(QStringLiteral(VESK_SOURCE_DIR), tree);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const QString scripts = tree + QStringLiteral("/scripts");
    const QStringList names = QDir(scripts).entryList(QDir::Files | QDir::Executable, QDir::Name);
    ASSERT_FALSE(names.isEmpty());

    // The stand-ins: one script that notes the name it was called by, linked under the name
    // of every program on the machine but the few a usage is printed with.
    const QString standIns = root + QStringLiteral("/stand-ins");
    const QString calls = root + QStringLiteral("/calls");
    ASSERT_TRUE(QDir().mkpath(standIns));
    const QString recorder = root + QStringLiteral("/note-the-call");
    {
        QFile file(recorder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"${0##*/} $*\" >>\"" + calls.toUtf8() + "\"\nexit 0\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QSet<QString> real;
    for (const char* program : kRealPrograms) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(program));
        ASSERT_FALSE(found.isEmpty()) << program;
        ASSERT_TRUE(QFile::link(found, standIns + QLatin1Char('/') + QLatin1String(program)));
        real.insert(QLatin1String(program));
    }
    int linked = 0;
    for (const char* folder : kProgramFolders) {
        for (const QString& program :
             QDir(QLatin1String(folder)).entryList(QDir::Files | QDir::Executable)) {
            const QString name = standIns + QLatin1Char('/') + program;
            if (real.contains(program) || QFileInfo::exists(name))
                continue;
            ASSERT_TRUE(QFile::link(recorder, name)) << name.toStdString();
            ++linked;
        }
    }
    ASSERT_GT(linked, 50) << "the machine's programs were not found";

    // The script starts in the watched folder, which is also its home and its temporary
    // folder.
    const QString watched = root + QStringLiteral("/watched");
    ASSERT_TRUE(QDir().mkpath(watched));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), standIns);
    environment.insert(QStringLiteral("HOME"), watched);
    environment.insert(QStringLiteral("TMPDIR"), watched);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));

    for (const QString& name : names) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE((name + QLatin1Char(' ') + QLatin1String(option)).toStdString());
            QFile::remove(calls);
            const QMap<QString, QByteArray> before = contents(root, calls);
            QProcess script;
            script.setProcessEnvironment(environment);
            script.setWorkingDirectory(watched);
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
            EXPECT_FALSE(QFile::exists(calls))
                << "programs called:\n"
                << [&calls] {
                       QFile file(calls);
                       return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                                             : std::string();
                   }();
            EXPECT_EQ(differences(before, contents(root, calls)), std::string());
        }
    }
}

}  // namespace
