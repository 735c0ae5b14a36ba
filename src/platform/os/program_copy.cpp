#include "platform/os/program_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/os/folders.h"
#include "platform/os/network_path.h"
#include "platform/os/running_image.h"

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

CopyProblem problemOf(const QString& path, int error) {
    return {CopyProblem::SystemError, path, error};
}

CopyProblem problemOf(CopyProblem::Why why, const QString& path) {
    return {why, path, 0};
}

// Makes the folder and the folders above it that are missing: 0, or the error of the one that
// could not be made.
int makeFolders(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash > 0 && !QFileInfo(clean.left(slash)).isDir()) {
        if (const int error = makeFolders(clean.left(slash)))
            return error;
    }
    if (::mkdir(localName(clean).constData(), 0700) == 0 || errno == EEXIST)
        return QFileInfo(clean).isDir() ? 0 : ENOTDIR;
    return errno;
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
void runsWhereItLies(const QString& file, const CopyProblem& notCopied = {}) {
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

// Reads fd from its start to its end, hashing what it reads and writing it to `to` where that
// is given. The file's offset is left as it is (the descriptor of the running file serves every
// copy of a run).
Copied readHashing(int fd, QCryptographicHash& hash, int to = -1) {
    std::vector<char> buffer(kChunk);
    Copied result;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), off_t(result.bytes));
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

// Why a copy was not made, "" where it was.
struct CopyFailure {
    CopyProblem problem;
    // A call on the installation's program failed (its errno): the network folder does not
    // answer, which is no reason to run from it.
    int sourceError = 0;
    // The program was written or replaced while it was copied: a copy of the file there now is
    // made instead.
    bool sourceChanged = false;

    static CopyFailure ofSource(const QString& path, int error) {
        return {problemOf(path, error), error, false};
    }
    bool isEmpty() const { return problem.isEmpty(); }
};

// Copies the open program file `source` (of the identity `before`) to `to`, a new file, and
// checks the copy: every byte of the source read once, the source unchanged meanwhile, and
// the copy, read back through a descriptor of its own, of the same size and hash. The copy
// keeps the source's modification time: it tells which program runs.
CopyFailure copyChecked(int source, const QString& sourcePath, const Identity& before,
                        const QString& to) {
    Descriptor target(
        ::open(localName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700));
    if (target.get() < 0)
        return {problemOf(to, errno)};
    QCryptographicHash read(kHash);
    const Copied copied = readHashing(source, read, target.get());
    if (copied.error != 0 && copied.writeFailed)
        return {problemOf(to, copied.error)};
    if (copied.error != 0)
        return CopyFailure::ofSource(sourcePath, copied.error);
    struct stat after {};
    if (::fstat(source, &after) != 0)
        return CopyFailure::ofSource(sourcePath, errno);
    if (!(Identity::of(after) == before) || copied.bytes != before.size)
        return {problemOf(CopyProblem::ProgramChanged, sourcePath), 0, true};
    const timespec times[2] = {{0, UTIME_OMIT}, before.modified};
    if (::futimens(target.get(), times) != 0 || ::fsync(target.get()) != 0)
        return {problemOf(to, errno)};
    if (const int error = target.close())
        return {problemOf(to, error)};
    Descriptor back(::open(localName(to).constData(), O_RDONLY | O_CLOEXEC));
    if (back.get() < 0)
        return {problemOf(to, errno)};
    QCryptographicHash written(kHash);
    const Copied readBack = readHashing(back.get(), written);
    if (readBack.error != 0)
        return {problemOf(to, readBack.error)};
    if (readBack.bytes != copied.bytes || written.result() != read.result())
        return {problemOf(CopyProblem::CopyDiffers, to)};
    return {};
}

CopyProblem syncFolder(const QString& folder) {
    Descriptor fd(::open(localName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        return problemOf(folder, errno);
    return {};
}

// Points the stable name `link` at `target` (relative to the link's folder) by a link made
// beside it and renamed over it, so that the name always points at a whole copy.
CopyProblem pointLink(const QString& link, const QString& target) {
    const QString made = link + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    ::unlink(localName(made).constData());
    if (::symlink(localName(target).constData(), localName(made).constData()) != 0)
        return problemOf(made, errno);
    if (::rename(localName(made).constData(), localName(link).constData()) != 0) {
        const int error = errno;
        ::unlink(localName(made).constData());
        return problemOf(link, error);
    }
    return {};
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
    CopyFailure failure;
};

// The device of the file system that holds path, or of the deepest folder of it that exists;
// 0 where none can be looked at.
dev_t deviceOf(const QString& path) {
    QString candidate = QDir::cleanPath(path);
    for (;;) {
        struct stat status {};
        if (::stat(localName(candidate).constData(), &status) == 0)
            return status.st_dev;
        const QString parent = QFileInfo(candidate).absolutePath();
        if (parent == candidate)
            return 0;
        candidate = parent;
    }
}

// Makes (or finds) the copy of program under the local folder's turn, and points the stable
// name at it. The copy the stable name pointed at before is kept besides; older ones go.
// The local folder takes no copy where it lies in a known network file system, or on the file
// system of the program itself (the copy would gain nothing); any other counts as this
// computer's own, an encrypted or FUSE home folder too.
MadeCopy makeCopyOnce(const QString& program) {
    MadeCopy made;
    const QString local = localProgramFolder();
    if (local.isEmpty()) {
        made.failure.problem = problemOf(CopyProblem::NoDataFolder, QString());
        return made;
    }
    if (IsNetworkPath(local)) {
        made.failure.problem = problemOf(CopyProblem::FolderInNetwork, local);
        return made;
    }
    struct stat status {};
    if (::stat(localName(program).constData(), &status) != 0) {
        made.failure = CopyFailure::ofSource(program, errno);
        return made;
    }
    if (deviceOf(local) == status.st_dev) {
        made.failure.problem = problemOf(CopyProblem::SameFileSystem, local);
        return made;
    }
    const QString name = QFileInfo(program).fileName();
    const QString copies = local + kCopies + name + QLatin1Char('/');
    if (const int error = makeFolders(copies)) {
        made.failure.problem = problemOf(copies, error);
        return made;
    }
    const FolderTurn turn(local);
    if (turn.error() != 0) {
        made.failure.problem = problemOf(local + kLockName, turn.error());
        return made;
    }
    // The pages of a program started from here are in memory of its own (running_image.h): an
    // open that drops the file's pages from the system's memory takes none of them away.
    Descriptor source(::open(localName(program).constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0) {
        made.failure = CopyFailure::ofSource(program, errno);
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
        if (const int error = makeFolders(work)) {
            made.failure.problem = problemOf(work, error);
            return made;
        }
        made.failure = copyChecked(source.get(), program, identity, work + QLatin1Char('/') + name);
        if (made.failure.isEmpty() && ::rename(localName(work).constData(),
                                               localName(copies + made.identity).constData()) != 0)
            made.failure.problem = problemOf(copies + made.identity, errno);
        if (!made.failure.isEmpty()) {
            removeCopyTree(work);
            return made;
        }
        made.failure.problem = syncFolder(copies);
        if (!made.failure.isEmpty())
            return made;
    }
    if (QFileInfo(previous).canonicalFilePath() != QFileInfo(made.file).canonicalFilePath()) {
        made.failure.problem = pointLink(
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

// makeCopyOnce; a program replaced while it was copied is copied again as it lies there now, a
// few times at most.
MadeCopy makeCopy(const QString& program) {
    MadeCopy made;
    for (int attempt = 0; attempt < 3; ++attempt) {
        made = makeCopyOnce(program);
        if (!made.failure.sourceChanged)
            break;
    }
    return made;
}

// Runs file in this process's place with the words after its name; returns only where it
// can't be started, with the reason.
CopyProblem runInstead(const QString& file, QList<QByteArray> words) {
    words.prepend(localName(file));
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv(argv[0], argv.data());
    return problemOf(file, errno);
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
CopyFailure runLocalCopy(const QString& program, const QList<QByteArray>& rest) {
    const MadeCopy made = makeCopy(program);
    if (!made.failure.isEmpty())
        return made.failure;
    return {runInstead(
        made.file, QList<QByteArray>{kInstallationOption, localName(folderOf(program))} + rest)};
}

// The installation's program of a start from its file. The file this process runs, unless it
// was started through a link to a file of the same folder (`vesk -> vesk-1`): then the link, so
// that the copy and the launchers take its name and an update placed by pointing it elsewhere
// is taken up. The name the process was started by counts only where it holds a slash and
// names the file that runs.
QString programStarted(const QList<QByteArray>& words, const QString& running) {
    const QByteArray first = words.value(0);
    struct stat named {};
    struct stat runs {};
    if (!first.contains('/') || ::lstat(first.constData(), &named) != 0 ||
        !S_ISLNK(named.st_mode) || ::stat(first.constData(), &named) != 0 ||
        ::stat(localName(running).constData(), &runs) != 0 || named.st_dev != runs.st_dev ||
        named.st_ino != runs.st_ino)
        return running;
    const QFileInfo link(QFile::decodeName(first));
    const QString folder = QFileInfo(link.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || folder != QFileInfo(running).absolutePath())
        return running;
    return withTrailingSlash(folder) + link.fileName();
}

// The first look of a local copy at its installation's program, on a thread of its own that
// is never joined: a folder that hangs (a hard mount whose server is gone) holds the look, not
// the start.
struct ProgramLook {
    QByteArray program;
    QByteArray folder;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int error = 0;             // of the look at the program
    bool folderThere = false;  // where the program is not there: its folder is
    struct stat status {};
};

std::shared_ptr<ProgramLook>& pendingLook() {
    static std::shared_ptr<ProgramLook> look;
    return look;
}

// The look at program that is still pending, else a new one; null where it has not ended within
// the limit (it goes on, and the next call waits for it again).
std::shared_ptr<ProgramLook> lookAtProgram(const QString& program) {
    std::shared_ptr<ProgramLook>& pending = pendingLook();
    if (!pending) {
        auto look = std::make_shared<ProgramLook>();
        look->program = localName(program);
        look->folder = localName(folderOf(program));
        std::thread([look] {
            struct stat status {};
            const int error = ::stat(look->program.constData(), &status) == 0 ? 0 : errno;
            struct stat folder {};
            const bool folderThere = error == ENOENT &&
                                     ::stat(look->folder.constData(), &folder) == 0 &&
                                     S_ISDIR(folder.st_mode);
            const std::lock_guard<std::mutex> lock(look->mutex);
            look->status = status;
            look->error = error;
            look->folderThere = folderThere;
            look->done = true;
            look->finished.notify_all();
        }).detach();
        pending = look;
    }
    const std::shared_ptr<ProgramLook> look = pending;
    std::unique_lock<std::mutex> lock(look->mutex);
    if (!look->finished.wait_for(lock, std::chrono::seconds(kInstallationLookSeconds),
                                 [&look] { return look->done; }))
        return nullptr;
    pending.reset();
    return look;
}

LocalStart startFromProgramFile(const QList<QByteArray>& words, const QString& running) {
    if (IsOnLocalDisk(running)) {
        const QString program = programStarted(words, running);
        runsWhereItLies(program);
        return {LocalStart::Runs, program, 0};
    }
    // Nothing more is read of the network folder before the program's own pages are in memory
    // (the first initialiser took them there, where it could).
    if (const int error = KeepRunningImage()) {
        runsWhereItLies(running, problemOf(running, error));
        return {LocalStart::InstallationAway, running, error};
    }
    const QString program = programStarted(words, running);
    const CopyFailure failure = runLocalCopy(program, wordsAfterOptions(words));
    runsWhereItLies(program, failure.problem);
    if (failure.sourceError != 0)
        return {LocalStart::InstallationAway, program, failure.sourceError};
    // It runs from the folder; its pages are its own, and the watch tells a drop all the same.
    return {LocalStart::Runs, program, 0};
}

LocalStart startAsCopy(const QList<QByteArray>& words, const QString& running) {
    const QString folder = withTrailingSlash(QFile::decodeName(words.at(2)));
    const QString name = QFileInfo(running).fileName();
    const QString program = folder + name;
    const std::shared_ptr<ProgramLook> look = lookAtProgram(program);
    if (!look)
        return {LocalStart::InstallationAway, program, 0};
    if (look->error == ENOENT && look->folderThere)
        return {LocalStart::ProgramGone, program, look->error};
    if (look->error != 0)
        return {LocalStart::InstallationAway, program, look->error};
    const QString copy = localProgramFolder() + kCopies + name + QLatin1Char('/') +
                         Identity::of(look->status).name() + QLatin1Char('/') + name;
    if (QFileInfo(copy).canonicalFilePath() != QFileInfo(running).canonicalFilePath()) {
        // Another program lies in the installation now: its copy runs; where the folder does not
        // answer as it is read, the start waits for it; where no copy can be made, the program
        // itself runs, which says why it runs from the network folder; where that can't be
        // started either, this copy, saying why.
        const CopyFailure failure = runLocalCopy(program, wordsAfterOptions(words));
        if (failure.sourceError != 0)
            return {LocalStart::InstallationAway, program, failure.sourceError};
        runInstead(program, wordsAfterOptions(words));
        runsWhereItLies(program, failure.problem);
        return {LocalStart::Runs, program, 0};
    }
    place() = {program,
               localProgramFolder() + name,
               {QString::fromLatin1(kInstallationOption), folder},
               {}};
    return {LocalStart::Runs, program, 0};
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
    CopyProblem why = made.failure.problem;
    // A folder whose file system starts no programs (mounted noexec) takes copies it can't run.
    if (why.isEmpty() && ::access(localName(made.file).constData(), X_OK) != 0)
        why = problemOf(made.file, errno);
    if (!why.isEmpty()) {
        if (failure)
            *failure = DescribeCopyProblem(why);
        return QString();
    }
    return localProgramFolder() + QFileInfo(program).fileName();
}

LocalStart StartFromLocalDisk() {
    const QList<QByteArray> words = startWords();
    const QString running = runningFile();
    return startedAsCopy(words) ? startAsCopy(words, running)
                                : startFromProgramFile(words, running);
}

bool InstallationLookPending() {
    const std::shared_ptr<ProgramLook> look = pendingLook();
    if (!look)
        return false;
    const std::lock_guard<std::mutex> lock(look->mutex);
    return !look->done;
}

QString runningProgramFile() {
    return runningFile();
}

QString NotCopiedReport() {
    const CopyProblem& why = programPlace().notCopied;
    if (why.isEmpty())
        return QString();
    return QStringLiteral(
               "runs from the network folder, which each of its starts reads: no copy could be "
               "made on this computer's disk (%1)")
        .arg(DescribeCopyProblem(why));
}

QString DescribeCopyProblem(const CopyProblem& problem, const CopyProblemWords& words) {
    QString reason;
    if (problem.why == CopyProblem::SystemError) {
        reason = systemReason(problem.error);
    } else if (words) {
        reason = words(problem.why);
    } else {
        switch (problem.why) {
            case CopyProblem::NoDataFolder:
                reason = QStringLiteral("the user has no home folder for program data");
                break;
            case CopyProblem::FolderInNetwork:
                reason = QStringLiteral("the folder lies in a network folder");
                break;
            case CopyProblem::SameFileSystem:
                reason = QStringLiteral("the folder lies on the same file system as the program");
                break;
            case CopyProblem::ProgramChanged:
                reason = QStringLiteral("the file changed while it was copied");
                break;
            case CopyProblem::CopyDiffers:
                reason = QStringLiteral("the copy does not hold what was read");
                break;
            case CopyProblem::None:
            case CopyProblem::SystemError:
                break;
        }
    }
    if (problem.path.isEmpty())
        return reason;
    return QLatin1Char('"') + QDir::toNativeSeparators(problem.path) + QStringLiteral("\": ") +
           reason;
}

QString LocalStart::reason() const {
    return error == 0 ? QString() : systemReason(error);
}

}  // namespace os
