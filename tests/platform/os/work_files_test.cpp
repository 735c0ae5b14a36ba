#include "platform/os/work_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A work file of the kind in folder, of another computer or process when its name is given
// those parts instead of this one's.
QString workFileOf(const QString& folder, const QString& kind, const QString& computer,
                   qint64 process) {
    const QString own = QFileInfo(os::newWorkPath(folder, kind, QStringLiteral(".tmp"))).fileName();
    QStringList parts = own.split(QLatin1Char('-'));  // ".vesk", kind, computer, process, rest
    if (!computer.isEmpty())
        parts[2] = computer;
    if (process > 0)
        parts[3] = QString::number(process);
    return folder + QLatin1Char('/') + parts.join(QLatin1Char('-'));
}

void makeFile(const QString& path, const QByteArray& bytes = "x", qint64 secondsAgo = 0) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (secondsAgo > 0) {
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                     QFileDevice::FileModificationTime));
    }
}

// A process of this computer that has ended.
qint64 endedProcess() {
    QProcess process;
    process.start(QStringLiteral("true"));
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

TEST(WorkFilesTest, OnlyWorkFilesThatNothingCanStillBeWritingAreRemoved) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString other = QStringLiteral("0123456789ab");
    struct Entry {
        const char* what;
        QString path;
        qint64 secondsAgo;
        bool removed;
    };
    const QString inUsePath = os::newWorkPath(folder, QStringLiteral("export"));
    const os::WorkFileInUse inUse(inUsePath);
    const QList<Entry> entries = {
        {"this process's, no longer used", os::newWorkPath(folder, QStringLiteral("export")), 0,
         true},
        {"this process's, in use", inUsePath, 0, false},
        {"of a process here that ended",
         workFileOf(folder, QStringLiteral("export"), {}, endedProcess()), 0, true},
        {"of a process here that runs", workFileOf(folder, QStringLiteral("export"), {}, 1), 0,
         false},
        {"of another computer, written a minute ago",
         workFileOf(folder, QStringLiteral("export"), other, 4711), 60, false},
        {"of another computer, untouched for two hours",
         workFileOf(folder, QStringLiteral("export"), other, 4711), 7200, true},
        {"of another kind", os::newWorkPath(folder, QStringLiteral("attach")), 0, false},
        {"a user's file", folder + QStringLiteral("/Export.xlsx.backup"), 0, false},
        {"a user's hidden file", folder + QStringLiteral("/.vesk-notes"), 0, false},
    };
    for (const Entry& entry : entries)
        makeFile(entry.path, "x", entry.secondsAgo);

    EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export")));
    for (const Entry& entry : entries)
        EXPECT_EQ(QFileInfo::exists(entry.path), !entry.removed) << entry.what;
}

TEST(WorkFilesTest, TheEmptyReservationAWorkFileLeftGoesWithIt) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // A user's empty file of that name from before the work file is no reservation of it;
    // a file with content under the name is the finished file of someone.
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 madeSecondsBefore;
        bool removed;
    };
    const Case cases[] = {
        {"empty reservation", "", 0, true},
        {"whole file", "whole", 0, false},
        {"older empty file", "", 3600, false},
    };
    for (const Case& c : cases) {
        const QString reserved = folder + QStringLiteral("/Day list.xlsx");
        const QString work = os::workPathReserving(
            os::newWorkPath(folder, QStringLiteral("export"), QStringLiteral(".xlsx")),
            QStringLiteral("Day list.xlsx"));
        EXPECT_TRUE(work.endsWith(QStringLiteral(".xlsx")));
        makeFile(reserved, c.bytes, c.madeSecondsBefore);
        makeFile(work);
        EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(work)) << c.what;
        EXPECT_EQ(QFileInfo::exists(reserved), !c.removed) << c.what;
        QFile::remove(reserved);
    }
}

}  // namespace
