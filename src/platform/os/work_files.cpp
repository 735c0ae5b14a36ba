#include "platform/os/work_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include "platform/os/folder_listing.h"

namespace os {

namespace {

// How long a work file of another computer must have stood unchanged before it counts as
// left behind: far longer than a copy, an export, a save or a move that runs keeps its work
// file still, since each writes it on and on.
constexpr qint64 kUnchangedSeconds = 60 * 60;
// A reservation is made right after its work file was last written; the clocks of file
// systems that keep coarse times may put it up to this much before.
constexpr qint64 kTimeGranularitySeconds = 2;

const QString kPrefix = QStringLiteral(".vesk-");

QString mark(const QByteArray& bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12));
}

const QString& computerMark() {
    static const QString computer = [] {
        QByteArray id = QSysInfo::machineUniqueId();
        if (id.isEmpty())
            id = QSysInfo::machineHostName().toUtf8();
        return mark(id);
    }();
    return computer;
}

const QRegularExpression& workNamePattern() {
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.vesk-([a-z]+)-([0-9a-f]{12})-([0-9]+)-([0-9a-f]+)(?:~([0-9a-f]{12}))?"));
    return pattern;
}

struct WorkName {
    QString kind;
    QString computer;
    qint64 process = 0;
    QString identity;  // the name up to its random part: the work file whatever its mark
    QString reservedMark;
    qsizetype end = 0;  // where the suffix begins
};

bool parse(const QString& name, WorkName& work) {
    const QRegularExpressionMatch match = workNamePattern().match(name);
    if (!match.hasMatch())
        return false;
    work.kind = match.captured(1);
    work.computer = match.captured(2);
    work.process = match.captured(3).toLongLong();
    work.identity = name.left(match.capturedEnd(4));
    work.reservedMark = match.captured(5);
    work.end = match.capturedEnd(0);
    return true;
}

QString absoluteFolder(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

// The key of a work file of this process: its folder and identity, so that it stays the
// same when the file takes a reserved name's mark.
QString inUseKey(const QString& path) {
    WorkName work;
    const QString name = QFileInfo(path).fileName();
    return absoluteFolder(path) + QLatin1Char('/') + (parse(name, work) ? work.identity : name);
}

QSet<QString>& inUse() {
    static QSet<QString> paths;
    return paths;
}

bool processRuns(qint64 process) {
    if (process <= 0)
        return false;
    return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

// The last change of path and, for a folder, of everything in it; invalid when path can't
// be looked at.
QDateTime lastChange(const QString& path) {
    const QFileInfo info(path);
    QDateTime latest = info.lastModified();
    if (!latest.isValid() || !info.isDir() || info.isSymLink())
        return latest;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QDateTime changed = it.fileInfo().lastModified();
        if (changed.isValid() && changed > latest)
            latest = changed;
    }
    return latest;
}

bool removeEntry(const QString& path, FolderEntry::Type type) {
    if (type == FolderEntry::Type::Folder)
        return QDir(path).removeRecursively();
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// Removes the empty file of folder whose name has the mark: the reservation that a work
// file last written at `written` made and never took. A file changed before that is not
// one of its reservations.
bool removeReservation(const QString& folder, const QList<FolderEntry>& entries,
                       const QString& reservedMark, const QDateTime& written) {
    for (const FolderEntry& entry : entries) {
        if (entry.type != FolderEntry::Type::File || mark(entry.name.toUtf8()) != reservedMark)
            continue;
        const QString path = folder + QLatin1Char('/') + entry.name;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return errno == ENOENT;
        const qint64 made = info.st_mtim.tv_sec;
        if (info.st_size != 0 ||
            (written.isValid() && made < written.toSecsSinceEpoch() - kTimeGranularitySeconds))
            return true;
        return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
    }
    return true;
}

}  // namespace

QString newWorkPath(const QString& folder, const QString& kind, const QString& suffix) {
    const QString name = kPrefix + kind + QLatin1Char('-') + computerMark() + QLatin1Char('-') +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                         QString::number(QRandomGenerator::global()->generate64(), 16) + suffix;
    return QDir(folder).filePath(name);
}

bool isWorkName(const QString& name, const QString& kind) {
    WorkName work;
    return parse(name, work) && work.kind == kind;
}

QString workPathReserving(const QString& workPath, const QString& reserved) {
    const QFileInfo info(workPath);
    const QString name = info.fileName();
    WorkName work;
    if (!parse(name, work))
        return workPath;
    const QString marked =
        work.identity + QLatin1Char('~') + mark(reserved.toUtf8()) + name.mid(work.end);
    return workPath.left(workPath.size() - name.size()) + marked;
}

WorkFileInUse::WorkFileInUse(const QString& path) : path_(inUseKey(path)) {
    inUse().insert(path_);
}

WorkFileInUse::~WorkFileInUse() {
    inUse().remove(path_);
}

bool isLeftWorkFile(const QString& path) {
    WorkName work;
    if (!parse(QFileInfo(path).fileName(), work))
        return false;
    if (work.computer == computerMark()) {
        if (work.process == QCoreApplication::applicationPid())
            return !inUse().contains(inUseKey(path));
        return !processRuns(work.process);
    }
    const QDateTime changed = lastChange(path);
    return changed.isValid() && changed.secsTo(QDateTime::currentDateTimeUtc()) > kUnchangedSeconds;
}

bool removeLeftWorkFiles(const QString& folder, const QString& kind) {
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QList<FolderEntry> entries;
    if (!listFolder(base, entries))
        return false;
    bool allGone = true;
    for (const FolderEntry& entry : entries) {
        WorkName work;
        if (!parse(entry.name, work) || work.kind != kind)
            continue;
        const QString path = base + QLatin1Char('/') + entry.name;
        if (!isLeftWorkFile(path))
            continue;
        const QDateTime written = lastChange(path);
        if (!removeEntry(path, entry.type)) {
            allGone = false;
            continue;
        }
        if (!work.reservedMark.isEmpty() &&
            !removeReservation(base, entries, work.reservedMark, written))
            allGone = false;
    }
    return allGone;
}

}  // namespace os
