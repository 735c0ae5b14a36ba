#include "platform/db/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/claim/rename_outcome.h"
#include "platform/db/file/companion_files.h"

namespace db {

namespace {

const QString kWorkSuffix = QStringLiteral(".vesk-part");
// How many names a work file tries before it gives up.
constexpr int kAttempts = 100;

// Whether name (a file name) is a work file's: "<target>.<random>.vesk-part".
bool isWorkName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[0-9a-z]{1,7}\\.vesk-part$"));
    return pattern.match(name).hasMatch();
}

// What SQLite and the layer keep beside a work file: its journal, and the turn and records of
// a connection of the program that opened it.
QStringList besideWorkFile(const QString& path) {
    return QStringList{path + QStringLiteral("-journal")} + companionFilesOf(path);
}

// Removes a work file with the files beside it. Failures are passed over: what stays is removed
// the next time. True when the work file itself is gone.
bool removeWorkFile(const QString& path) {
    for (const QString& beside : besideWorkFile(path))
        QFile::remove(beside);
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

}  // namespace

DbError errorOfFileCall(int error, const QString& path) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ENAMETOOLONG:
            return DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
        case ENOSPC:
        case EDQUOT:
            return DbError(kErrDiskFull);
        default:
            return DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
    }
}

PartFile::PartFile(const QString& target) {
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString name = QStringLiteral("%1.%2%3").arg(
            target, QString::number(QRandomGenerator::global()->generate(), 36), kWorkSuffix);
        switch (claim_.make(name, QStringList{name} + besideWorkFile(name), &error)) {
            case claim::ClaimedFile::Made::Claimed:
            case claim::ClaimedFile::Made::Unclaimed:
                name_ = name;
                return;
            case claim::ClaimedFile::Made::Taken:
                continue;
            case claim::ClaimedFile::Made::Failed:
                if (error == EINTR)
                    continue;
                throw errorOfFileCall(error, target);
        }
    }
    throw errorOfFileCall(error, target);
}

PartFile::~PartFile() {
    claim_.letGo(renamed_ || removeWorkFile(name_));
}

void PartFile::write(const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(claim_.descriptor(), data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw errorOfFileCall(errno, name_);
        data += written;
        size -= written;
    }
}

bool PartFile::read(char* into, qint64 size, qint64 offset) const {
    while (size > 0) {
        const ssize_t got = ::pread(claim_.descriptor(), into, static_cast<size_t>(size), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= got;
        offset += got;
    }
    return true;
}

void PartFile::finishWriting() {
    if (::fsync(claim_.descriptor()) != 0)
        throw errorOfFileCall(errno, name_);
    // A share client that caches writes may tell a failure only when a descriptor is closed:
    // one of the same open file is, which keeps the claim.
    const int copy = ::dup(claim_.descriptor());
    if (copy < 0 || ::close(copy) != 0)
        throw errorOfFileCall(errno, name_);
}

void PartFile::renameOver(const QString& target) {
    int error = 0;
    if (claim::renameReplacing(claim_.descriptor(), name_, target, &error) != claim::Renamed::Yes)
        throw errorOfFileCall(error, target);
    renamed_ = true;
}

bool PartFile::renameWithoutReplacing(const QString& target, int* error) {
    const QByteArray from = QFile::encodeName(name_);
    const QByteArray to = QFile::encodeName(target);
    const int fd = claim_.descriptor();
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return renamed_ = true;
    int failed = errno;
    if (failed == EINVAL || failed == ENOSYS || failed == ENOTSUP) {
        const int reservation =
            ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (reservation < 0) {
            *error = errno;
            return false;
        }
        claim::Renamed renamed = claim::Renamed::No;
        if (::close(reservation) == 0)
            renamed = claim::renameReplacing(fd, name_, target, &failed);
        else
            failed = errno;
        if (renamed == claim::Renamed::Yes)
            return renamed_ = true;
        // The reservation, while it is still empty; one that can't be looked at stays.
        struct stat reserved {};
        if (renamed == claim::Renamed::No && ::stat(to.constData(), &reserved) == 0 &&
            reserved.st_size == 0)
            ::unlink(to.constData());
        *error = failed;
        return false;
    }
    // A rename whose answer was lost, or that was asked again and then told the name taken by
    // this very file, happened.
    if (claim::renamedExclusively(fd, AT_FDCWD, name_, AT_FDCWD, target, failed) ==
        claim::Renamed::Yes)
        return renamed_ = true;
    *error = failed;
    return false;
}

QString keptCopyName(const QString& file, int n) {
    const QString name = file + QStringLiteral(".damaged");
    return n == 1 ? name : name + QStringLiteral(".%1").arg(n);
}

void removeEmptyKeptCopies(const QString& file) {
    const QFileInfo info(file);
    const QDir folder = info.absoluteDir();
    const QRegularExpression kept(
        QStringLiteral("^%1(\\.[0-9]+)?$")
            .arg(QRegularExpression::escape(keptCopyName(info.fileName()))));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!kept.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat copy {};
        if (::stat(path.constData(), &copy) == 0 && S_ISREG(copy.st_mode) && copy.st_size == 0)
            ::unlink(path.constData());
    }
}

void removeLeftPartFiles(const QString& besideFile) {
    const QDir folder = QFileInfo(besideFile).absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isWorkName(name))
            continue;
        const QString path = folder.filePath(name);
        // Removed while its claim is held here, so that no maker takes it in between.
        claim::removeUnclaimed(path, [&path] { return removeWorkFile(path); });
    }
    // What a work file left beside it once the work file itself is gone (the system answers
    // that there is none): its journal, and the layer's files.
    for (const QString& name : names) {
        const qsizetype at = name.lastIndexOf(kWorkSuffix);
        const qsizetype end = at + kWorkSuffix.size();
        if (at < 0 || end == name.size() || !isWorkName(name.left(end)))
            continue;
        const QString workFile = folder.filePath(name.left(end));
        if (!besideWorkFile(workFile).contains(folder.filePath(name)))
            continue;
        struct stat info {};
        if (::stat(QFile::encodeName(workFile).constData(), &info) != 0 && errno == ENOENT)
            QFile::remove(folder.filePath(name));
    }
}

}  // namespace db
