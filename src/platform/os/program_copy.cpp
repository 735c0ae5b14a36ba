#include "platform/os/program_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/os/folders.h"
#include "platform/os/network_path.h"

namespace os {

namespace {

constexpr size_t kChunk = 1 << 20;
const QString kCopies = QStringLiteral("copies/");
const QString kWorkPrefix = QStringLiteral(".work-");
const QString kLockName = QStringLiteral(".lock");
// The hash that checks a copy against the bytes read from its source.
constexpr QCryptographicHash::Algorithm kHash = QCryptographicHash::Blake2b_256;

QByteArray localName(const QString& path) {
    return QFile::encodeName(path);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// "path": reason, for the failures a caller shows.
QString failureText(const QString& path, const QString& reason) {
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QStringLiteral("\": ") + reason;
}

QString failureText(const QString& path, int error) {
    return failureText(path, systemReason(error));
}

// What tells one program file from another: its size, its modification time and its change
// time, which every write and every rename of the file sets anew.
struct Identity {
    qint64 size = 0;
    timespec modified{};
    timespec changed{};

    static Identity of(const struct stat& status) {
        return {qint64(status.st_size), status.st_mtim, status.st_ctim};
    }
    bool operator==(const Identity& other) const {
        return size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
    QString name() const {
        const auto time = [](const timespec& t) {
            return QStringLiteral("%1.%2").arg(t.tv_sec).arg(t.tv_nsec, 9, 10, QLatin1Char('0'));
        };
        return QStringLiteral("%1-%2-%3").arg(size).arg(time(modified), time(changed));
    }
};

ProgramPlace& place() {
    static ProgramPlace current;
    return current;
}

// The file this process runs, with links resolved (and without the mark the system adds to
// the name of a file removed since).
QString runningFile() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return QCoreApplication::applicationFilePath();
    QByteArray path(buffer, length);
    if (path.endsWith(" (deleted)") && ::access(path.constData(), F_OK) != 0)
        path.chop(int(sizeof(" (deleted)")) - 1);
    return QFile::decodeName(path);
}

// The words the process was started with, its file first, byte for byte as they were given:
// the program's own and those that libraries (Qt, a test framework) take out of the argument
// list the process hands them.
QList<QByteArray> startWords() {
    QFile line(QStringLiteral("/proc/self/cmdline"));
    QList<QByteArray> words;
    if (line.open(QIODevice::ReadOnly)) {
        QByteArray bytes = line.readAll();
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        words = bytes.split('\0');
    } else {
        for (const QString& argument : QCoreApplication::arguments())
            words << argument.toLocal8Bit();
    }
    return words;
}

QString folderOf(const QString& file) {
    return withTrailingSlash(QFileInfo(file).absolutePath());
}

// The place of a program that runs from its own file.
void runsWhereItLies(const QString& file, const QString& notCopied = QString()) {
    place() = {file, file, {}, notCopied};
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes it; the close's error number, or 0.
    int close() {
        const int result = ::close(fd_) == 0 ? 0 : errno;
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// A lock on the local folder for as long as the object lives: the starts of the user take
// turns at it. The error number where it could not be taken, else 0.
class FolderTurn {
  public:
    explicit FolderTurn(const QString& folder)
        : lock_(::open(localName(folder + kLockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                       0600)) {
        if (lock_.get() < 0) {
            error_ = errno;
            return;
        }
        while (::flock(lock_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                break;
            }
        }
    }
    int error() const { return error_; }

  private:
    Descriptor lock_;
    int error_ = 0;
};

bool writeCopyBytes(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// What a copy loop read, or why it stopped.
struct Copied {
    qint64 bytes = 0;
    int error = 0;             // errno of the call that failed, 0 when none did
    bool writeFailed = false;  // the failed call was a write to the copy
};

// Reads fd to its end, hashing what it reads and writing it to `to` where that is given.
Copied readHashing(int fd, QCryptographicHash& hash, int to = -1) {
    std::vector<char> buffer(kChunk);
    Copied result;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.error = errno;
            return result;
        }
        if (got == 0)
            return result;
        hash.addData(QByteArrayView(buffer.data(), got));
        if (to >= 0 && !writeCopyBytes(to, buffer.data(), size_t(got))) {
            result.error = errno;
            result.writeFailed = true;
            return result;
        }
        result.bytes += got;
    }
}

// Removes the folder (or file) path with everything in it.
void removeCopyTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Copies the open program file `source` (of the identity `before`) to `to`, a new file, and
// checks the copy: every byte of the source read once, the source unchanged meanwhile, and
// the copy, read back through a descriptor of its own, of the same size and hash. "" or why
// not.
QString copyChecked(int source, const QString& sourcePath, const Identity& before,
                    const QString& to) {
    Descriptor target(
        ::open(localName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
    if (target.get() < 0)
        return failureText(to, errno);
    QCryptographicHash read(kHash);
    const Copied copied = readHashing(source, read, target.get());
    if (copied.error != 0)
        return failureText(copied.writeFailed ? to : sourcePath, copied.error);
    struct stat after {};
    if (::fstat(source, &after) != 0)
        return failureText(sourcePath, errno);
    if (!(Identity::of(after) == before) || copied.bytes != before.size)
        return failureText(sourcePath, QStringLiteral("the file changed while it was copied"));
    if (::fsync(target.get()) != 0)
        return failureText(to, errno);
    if (const int error = target.close())
        return failureText(to, error);
    Descriptor back(::open(localName(to).constData(), O_RDONLY | O_CLOEXEC));
    if (back.get() < 0)
        return failureText(to, errno);
    QCryptographicHash written(kHash);
    const Copied readBack = readHashing(back.get(), written);
    if (readBack.error != 0)
        return failureText(to, readBack.error);
    if (readBack.bytes != copied.bytes || written.result() != read.result())
        return failureText(to, QStringLiteral("the copy does not hold what was read"));
    return QString();
}

QString syncFolder(const QString& folder) {
    Descriptor fd(::open(localName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        return failureText(folder, errno);
    return QString();
}

// Points the stable name `link` at `target` (relative to the link's folder) by a link made
// beside it and renamed over it, so that the name always points at a whole copy.
QString pointLink(const QString& link, const QString& target) {
    const QString made = link + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    ::unlink(localName(made).constData());
    if (::symlink(localName(target).constData(), localName(made).constData()) != 0)
        return failureText(made, errno);
    if (::rename(localName(made).constData(), localName(link).constData()) != 0) {
        const int error = errno;
        ::unlink(localName(made).constData());
        return failureText(link, error);
    }
    return QString();
}

// Removes from a program's copies folder what `gone` picks: the work folders that starts
// left (every start that writes one holds the local folder's turn, which the caller holds
// now, so their makers are gone), or the copies but those to keep.
void removeFromCopies(const QString& copies, const std::function<bool(const QString&)>& gone) {
    const QStringList names = QDir(copies).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (gone(name))
            removeCopyTree(copies + name);
    }
}

struct MadeCopy {
    QString file;      // the whole copy
    QString identity;  // the name of its folder
    QString failure;
};

// Makes (or finds) the copy of program under the local folder's turn, and points the stable
// name at it. The copy the stable name pointed at before is kept besides; older ones go.
MadeCopy makeCopy(const QString& program) {
    MadeCopy made;
    const QString local = localProgramFolder();
    if (local.isEmpty()) {
        made.failure = QStringLiteral("the user has no home folder for program data");
        return made;
    }
    if (!IsOnLocalDisk(local)) {
        made.failure = failureText(local, QStringLiteral("the folder lies in a network folder"));
        return made;
    }
    const QString name = QFileInfo(program).fileName();
    const QString copies = local + kCopies + name + QLatin1Char('/');
    if (!QDir().mkpath(copies)) {
        made.failure = failureText(copies, QStringLiteral("the folder can't be made"));
        return made;
    }
    const FolderTurn turn(local);
    if (turn.error() != 0) {
        made.failure = failureText(local + kLockName, turn.error());
        return made;
    }
    Descriptor source(::open(localName(program).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0) {
        made.failure = failureText(program, errno);
        return made;
    }
    const Identity identity = Identity::of(status);
    made.identity = identity.name();
    made.file = copies + made.identity + QLatin1Char('/') + name;
    const QString link = local + name;
    const QString previous = QFileInfo(link).symLinkTarget();
    if (!QFileInfo(made.file).isFile()) {
        removeFromCopies(copies,
                         [](const QString& entry) { return entry.startsWith(kWorkPrefix); });
        const QString work =
            copies + kWorkPrefix + QString::number(QCoreApplication::applicationPid());
        if (!QDir().mkpath(work)) {
            made.failure = failureText(work, QStringLiteral("the folder can't be made"));
            return made;
        }
        made.failure = copyChecked(source.get(), program, identity, work + QLatin1Char('/') + name);
        if (made.failure.isEmpty() && ::rename(localName(work).constData(),
                                               localName(copies + made.identity).constData()) != 0)
            made.failure = failureText(copies + made.identity, errno);
        if (!made.failure.isEmpty()) {
            removeCopyTree(work);
            return made;
        }
        made.failure = syncFolder(copies);
        if (!made.failure.isEmpty())
            return made;
    }
    if (QFileInfo(previous).canonicalFilePath() != QFileInfo(made.file).canonicalFilePath()) {
        made.failure = pointLink(
            link, kCopies + name + QLatin1Char('/') + made.identity + QLatin1Char('/') + name);
        if (!made.failure.isEmpty())
            return made;
        const QString before = QFileInfo(previous).dir().dirName();
        removeFromCopies(copies, [&made, &before](const QString& entry) {
            return entry != made.identity && entry != before;
        });
    }
    return made;
}

// Runs file in this process's place with the words after its name; returns only where it
// can't be started, with the reason.
QString runInstead(const QString& file, QList<QByteArray> words) {
    words.prepend(localName(file));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(argv[0], argv.data());
    return failureText(file, errno);
}

bool startedAsCopy(const QList<QByteArray>& words) {
    return words.size() >= 3 && words.at(1) == kInstallationOption;
}

// The words after the program's name and the installation option with its folder.
QList<QByteArray> wordsAfterOptions(const QList<QByteArray>& words) {
    return words.mid(startedAsCopy(words) ? 3 : 1);
}

// Makes the copy of program and runs it in this process's place for the installation folder,
// with the words after the program's name; returns only where that could not be done, with the
// reason.
QString runLocalCopy(const QString& program, const QList<QByteArray>& rest) {
    const MadeCopy made = makeCopy(program);
    if (!made.failure.isEmpty())
        return made.failure;
    return runInstead(made.file,
                      QList<QByteArray>{kInstallationOption, localName(folderOf(program))} + rest);
}

}  // namespace

const ProgramPlace& programPlace() {
    if (place().program.isEmpty())
        runsWhereItLies(QCoreApplication::instance() != nullptr
                            ? QCoreApplication::applicationFilePath()
                            : runningFile());
    return place();
}

QString localProgramFolder() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return QString();
        data = home + QStringLiteral("/.local/share");
    }
    return withTrailingSlash(QDir::cleanPath(data)) + QStringLiteral("vesk/programs/");
}

QStringList programArguments(const QStringList& arguments) {
    const bool copy =
        arguments.size() >= 3 && arguments.at(1) == QLatin1String(kInstallationOption);
    return arguments.mid(copy ? 3 : 1);
}

QString MakeLocalCopy(const QString& program, QString* failure) {
    const MadeCopy made = makeCopy(program);
    QString why = made.failure;
    // A folder whose file system starts no programs (mounted noexec) takes copies it can't run.
    if (why.isEmpty() && ::access(localName(made.file).constData(), X_OK) != 0)
        why = failureText(made.file, errno);
    if (!why.isEmpty()) {
        if (failure)
            *failure = why;
        return QString();
    }
    return localProgramFolder() + QFileInfo(program).fileName();
}

LocalStart StartFromLocalDisk() {
    const QList<QByteArray> words = startWords();
    const QList<QByteArray> rest = wordsAfterOptions(words);
    const QString running = runningFile();
    if (!startedAsCopy(words)) {
        if (IsOnLocalDisk(running)) {
            runsWhereItLies(running);
            return {LocalStart::Runs, running, {}};
        }
        runsWhereItLies(running, runLocalCopy(running, rest));
        return {LocalStart::Runs, running, {}};
    }
    const QString folder = withTrailingSlash(QFile::decodeName(words.at(2)));
    const QString name = QFileInfo(running).fileName();
    const QString program = folder + name;
    struct stat status {};
    if (::stat(localName(program).constData(), &status) != 0)
        return {LocalStart::InstallationAway, program, systemReason(errno)};
    const QString copy = localProgramFolder() + kCopies + name + QLatin1Char('/') +
                         Identity::of(status).name() + QLatin1Char('/') + name;
    if (QFileInfo(copy).canonicalFilePath() != QFileInfo(running).canonicalFilePath()) {
        // Another program lies in the installation now: its copy runs; where that can't be
        // made, the program itself, which says why it runs from the network folder; where
        // that can't be started either, this copy, saying why.
        const QString failure = runLocalCopy(program, rest);
        runInstead(program, rest);
        runsWhereItLies(program, failure);
        return {LocalStart::Runs, program, {}};
    }
    place() = {program,
               localProgramFolder() + name,
               {QString::fromLatin1(kInstallationOption), folder},
               QString()};
    return {LocalStart::Runs, program, {}};
}

}  // namespace os
