#include "platform/os/work_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <utility>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include "platform/os/folder_listing.h"

namespace os {

namespace {

const QString kClaimName = QStringLiteral(".vesk-claim");
// The name of the file a work folder is made for, before its suffix.
const QString kFileName = QStringLiteral("file");
// A reservation is made right after its work file was last written; the clocks of file
// systems that keep coarse times may put it up to this much before.
constexpr qint64 kTimeGranularitySeconds = 2;
// How many new names a work folder tries before it gives up.
constexpr int kAttempts = 100;
// A sweep removes a work folder that nobody holds (Leaving::Quiet) only where its time on the
// share lies at least this long back. A work folder in use is unclaimed only for a moment:
// between the folder and its claim file, and while its claim file is closed for the folder's
// rename on a share that refuses to rename a folder with a file open in it; its time on the share
// is new then. Far longer than such a call takes, and short enough that what a failure left goes
// with the next sweep of its kind, the maker's next work there among them.
constexpr std::chrono::milliseconds kUnclaimedApart = std::chrono::seconds(30);

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

const QRegularExpression& workFolderPattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\.vesk-([a-z]+)-[0-9a-f]{16}$"));
    return pattern;
}

// The kind of the work folder name, or "" where name is none.
QString kindOf(const QString& name) {
    const QRegularExpressionMatch match = workFolderPattern().match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The work folders that this process made and left, and when it last listed a folder for the
// left work folders of a kind.
class Sightings {
  public:
    static bool isLeftHere(const QString& path) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        return s.leftHere.contains(path);
    }
    static void gone(const QString& path) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        s.leftHere.remove(path);
    }
    static void leftHere(const QString& path) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        s.leftHere.insert(path);
    }
    // The names of the work folders of the kind in the folder `base` that this process left.
    static QStringList leftHereIn(const QString& base, const QString& kind) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        QStringList names;
        for (const QString& path : std::as_const(s.leftHere)) {
            const QFileInfo left(path);
            if (left.absolutePath() == base && kindOf(left.fileName()) == kind)
                names << left.fileName();
        }
        return names;
    }
    // Whether the folder `base` is to be listed for left work folders of the kind, by a sweep
    // that may be left out: not where this process listed it less than apart() before. What that
    // listing found too new to go, the next one finds, at most apart() later.
    static bool listingDue(const QString& base, const QString& kind) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        const auto last = s.lastListed.constFind(kind + QLatin1Char('/') + base);
        return last == s.lastListed.constEnd() || s.clock.elapsed() - *last >= s.apart.count();
    }
    static void listed(const QString& base, const QString& kind) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        s.lastListed.insert(kind + QLatin1Char('/') + base, s.clock.elapsed());
    }
    static std::chrono::milliseconds apart() {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        return s.apart;
    }
    static void setApart(std::chrono::milliseconds apart) {
        State& s = state();
        const QMutexLocker lock(&s.mutex);
        s.apart = apart;
    }

  private:
    struct State {
        State() { clock.start(); }
        QMutex mutex;
        QElapsedTimer clock;
        QSet<QString> leftHere;
        QHash<QString, qint64> lastListed;  // by kind and folder
        std::chrono::milliseconds apart = kUnclaimedApart;
    };
    static State& state() {
        static State s;
        return s;
    }
};

// The milliseconds of the share's clock at which the entry that info describes last changed,
// its content or its status (a new name, new times), as the share's server stamps them.
qint64 changedAt(const struct stat& info) {
    const auto milliseconds = [](const struct timespec& time) {
        return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    };
    return std::max(milliseconds(info.st_mtim), milliseconds(info.st_ctim));
}

// A new name of a work folder of the kind.
QString newWorkFolderName(const QString& kind) {
    return QStringLiteral(".vesk-%1-%2")
        .arg(kind)
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// The share's clock now, asked once, where a sweep first needs it (ShareNow).
class ShareClock {
  public:
    explicit ShareClock(ShareNow ask) : ask_(std::move(ask)) {}
    std::optional<qint64> operator()() {
        if (!asked_)
            now_ = ask_();
        asked_ = true;
        return now_;
    }

  private:
    ShareNow ask_;
    bool asked_ = false;
    std::optional<qint64> now_;
};

// The share's clock now, as the server stamps a folder made for the look in the folder open as
// `folder` (path `base`) and removed again: an empty work folder of the kind, which a later sweep
// removes where this removal fails. Nothing where it can't be made.
std::optional<qint64> shareNowIn(int folder, const QString& base, const QString& kind) {
    const QString name = newWorkFolderName(kind);
    const QByteArray native = nativePath(name);
    if (::mkdirat(folder, native.constData(), 0700) != 0)
        return std::nullopt;
    struct stat info {};
    const bool told = ::fstatat(folder, native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (::unlinkat(folder, native.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        Sightings::leftHere(base + QLatin1Char('/') + name);
    return told ? std::optional<qint64>(changedAt(info)) : std::nullopt;
}

// The folders that hold the work folders this process made, open (the descriptors the work
// folders keep), by path: NearPlace looks up names below them.
class OpenFolders {
  public:
    static void add(const QString& base, int folder) {
        const QMutexLocker lock(&mutex());
        folders().insert(base, folder);
    }
    static void remove(const QString& base, int folder) {
        const QMutexLocker lock(&mutex());
        folders().remove(base, folder);
    }
    // A descriptor of its own of the deepest open folder that path lies below, and the rest
    // of path; -1 where it lies below none.
    static int below(const QString& path, QString& rest) {
        const QMutexLocker lock(&mutex());
        QString base = path;
        for (;;) {
            const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
            if (slash <= 0)
                return -1;
            base.truncate(slash);
            const auto open = folders().constFind(base);
            if (open != folders().constEnd()) {
                rest = path.mid(base.size() + 1);
                return ::fcntl(*open, F_DUPFD_CLOEXEC, 0);
            }
        }
    }

  private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QMultiHash<QString, int>& folders() {
        static QMultiHash<QString, int> open;
        return open;
    }
};

QString mark(const QString& name) {
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// Removes path, a folder with everything in it (links are removed, never followed): 0, or the
// error number of the first removal that failed.
int removeTree(const QString& path) {
    struct stat info {};
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
    QList<FolderEntry> entries;
    FileFailure failure;
    if (!listFolder(path, entries, &failure))
        return EIO;
    for (const FolderEntry& entry : entries) {
        if (const int error = removeTree(path + QLatin1Char('/') + entry.name); error != 0)
            return error;
    }
    return ::rmdir(nativePath(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// Removes the empty file of `folder` whose name has the mark that the file `marked` of a work
// folder carries: the reservation that file made and never took. A file changed before the
// marked file was last written is none of its reservations.
int removeReservation(const QString& folder, const QString& marked) {
    const QString reservedMark = QFileInfo(marked).fileName().mid(1, 12);
    struct stat work {};
    if (::stat(nativePath(marked).constData(), &work) != 0)
        return errno == ENOENT ? 0 : errno;
    QList<FolderEntry> entries;
    FileFailure failure;
    if (!listFolder(folder, entries, &failure))
        return EIO;
    for (const FolderEntry& entry : entries) {
        if (entry.type != FolderEntry::Type::File || mark(entry.name) != reservedMark)
            continue;
        const QString path = folder + QLatin1Char('/') + entry.name;
        struct stat info {};
        if (::stat(nativePath(path).constData(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (info.st_size != 0 ||
            info.st_mtim.tv_sec < work.st_mtim.tv_sec - kTimeGranularitySeconds)
            return 0;
        return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
    }
    return 0;
}

// Removes the left work folders of the kind in the folder open as `folder` (path `base`) that a
// sweep may remove now (as `leaving` says, the share's clock asked of `now`); true when every one
// of them is gone and the folder could be listed. The folder is listed where `listing` (it is open
// on the share then); else only the work folders this process left there are looked at, by their
// names.
bool sweepIn(int folder, const QString& base, const QString& kind, bool listing, Leaving leaving,
             const ShareNow& now) {
    QStringList names;
    if (listing) {
        QList<FolderEntry> entries;
        if (!listFolder(folder, base, entries))
            return false;
        for (const FolderEntry& entry : entries) {
            if (entry.type == FolderEntry::Type::Folder && isWorkFolderName(entry.name, kind))
                names << entry.name;
        }
        Sightings::listed(base, kind);
    } else {
        names = Sightings::leftHereIn(base, kind);
    }
    bool allGone = true;
    ShareClock clock(now);
    const ShareNow askedOnce = [&clock] { return clock(); };
    for (const QString& name : names) {
        WorkFolder left;
        if (left.takeOver(folder, base, name, leaving, askedOnce) && left.remove() != 0)
            allGone = false;
    }
    return allGone;
}

}  // namespace

WorkFolder::~WorkFolder() {
    remove();
    letGo();
}

int WorkFolder::at() const {
    return folder_ >= 0 ? folder_ : AT_FDCWD;
}

QByteArray WorkFolder::name() const {
    return nativePath(folder_ >= 0 ? name_ : path_);
}

claim::Place WorkFolder::claimPlace() const {
    const QString claimFile = path_ + QLatin1Char('/') + kClaimName;
    if (folder_ < 0)
        return claim::placeOf(claimFile);
    return {folder_, name_ + QLatin1Char('/') + kClaimName, claimFile};
}

void WorkFolder::closeFolder() {
    if (folder_ >= 0 && made_)
        OpenFolders::remove(QFileInfo(path_).absolutePath(), folder_);
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

void WorkFolder::clear() {
    closeFolder();
    name_.clear();
    path_.clear();
    made_ = false;
}

bool WorkFolder::make(const QString& folder, const QString& kind, FileFailure* failure,
                      LeftOnes leftOnes, Leaving leaving) {
    letGo();
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The folder stays open while the work folder lives, so that the calls below, and the
    // sweep, ask the share for the names in it alone, not for every folder on the way. It is
    // opened on the share only for a listing (the one a plain work file needs as well, to find
    // what a failure left); else the descriptor only names it.
    const bool listing = leftOnes == LeftOnes::Removed && Sightings::listingDue(base, kind);
    const int parent = ::open(nativePath(base).constData(),
                              (listing ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        if (failure)
            *failure = fileFailure(base, errno);
        return false;
    }
    // What the last try met: a name taken, or a folder that went before its claim file came.
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString name = newWorkFolderName(kind);
        const QString path = base + QLatin1Char('/') + name;
        QElapsedTimer making;
        making.start();
        // Added call: the work folder, which holds what the writer leaves beside its file.
        if (::mkdirat(parent, nativePath(name).constData(), 0777) != 0) {
            error = errno;
            if (error == EEXIST)
                continue;
            ::close(parent);
            if (failure)
                *failure = fileFailure(path, error);
            return false;
        }
        folder_ = parent;
        name_ = name;
        path_ = path;
        // Added calls: the claim file made, and its claim taken (claimed_file.h). Whether it
        // still has its name once claimed is looked at where a sweep may have removed the new
        // folder in the moment before: always for a kind whose left work folders go once
        // unclaimed, else only where its making took so long that its time on the share might
        // lie far enough back.
        const bool lookAgain =
            leaving == Leaving::Unclaimed || making.elapsed() >= unclaimedApart().count() / 2;
        switch (claim_.make(claimPlace(), {path}, &error, lookAgain)) {
            case claim::ClaimedFile::Made::Claimed:
            case claim::ClaimedFile::Made::Unclaimed:
                made_ = true;
                OpenFolders::add(base, parent);
                // The sweep comes once the work folder is made: the time its claim file was made
                // at is the share's clock now.
                if (leftOnes == LeftOnes::Removed) {
                    const int own = claim_.descriptor();
                    sweepIn(parent, base, kind, listing, leaving, [own]() -> std::optional<qint64> {
                        struct stat info {};
                        if (::fstat(own, &info) != 0)
                            return std::nullopt;
                        return changedAt(info);
                    });
                }
                return true;
            case claim::ClaimedFile::Made::Taken:
                // A sweep holds it and removes it.
                folder_ = -1;
                error = EEXIST;
                continue;
            case claim::ClaimedFile::Made::Failed:
                folder_ = -1;
                // One the share keeps is known here to be left, and goes with a later sweep.
                if (::unlinkat(parent, nativePath(name).constData(), AT_REMOVEDIR) != 0 &&
                    errno != ENOENT)
                    Sightings::leftHere(path);
                // A sweep removed the folder before it had its claim file: it was empty.
                if (error == ENOENT)
                    continue;
                ::close(parent);
                path_.clear();
                if (failure)
                    *failure = fileFailure(path, error);
                return false;
        }
    }
    ::close(parent);
    clear();
    if (failure)
        *failure = fileFailure(folder, error);
    return false;
}

bool WorkFolder::takeOver(const QString& path, Leaving leaving) {
    letGo();
    const QFileInfo info(path);
    const QString base = QDir::cleanPath(info.absolutePath());
    const int folder = ::open(nativePath(base).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const QString kind = kindOf(info.fileName());
    ShareClock clock([folder, &base, &kind] { return shareNowIn(folder, base, kind); });
    const bool held =
        takeOver(folder, base, info.fileName(), leaving, [&clock] { return clock(); });
    ::close(folder);
    return held;
}

bool WorkFolder::takeOver(int folder, const QString& base, const QString& name, Leaving leaving,
                          const ShareNow& now) {
    letGo();
    folder_ = ::dup(folder);
    if (folder_ < 0)
        return false;
    name_ = name;
    path_ = base + QLatin1Char('/') + name;
    int error = 0;
    switch (claim_.takeOver(claimPlace(), &error)) {
        case claim::Claim::Held:
            if (mayGo(leaving, now))
                return true;
            claim_.letGo(false);
            break;
        case claim::Claim::HeldElsewhere:
        case claim::Claim::NoLocks:
            break;
        case claim::Claim::Failed:
            // A maker that stopped between making the folder and its claim file left it empty;
            // one that is between the two finds it gone and takes another name.
            if (error == ENOENT && mayGo(leaving, now) &&
                (::unlinkat(folder_, nativePath(name_).constData(), AT_REMOVEDIR) == 0 ||
                 errno == ENOENT))
                Sightings::gone(path_);
            break;
    }
    clear();
    return false;
}

bool WorkFolder::mayGo(Leaving leaving, const ShareNow& now) const {
    if (leaving == Leaving::Unclaimed || Sightings::isLeftHere(path_))
        return true;
    // The folder's time on the share, and its claim file's where it has one: a maker in the moment
    // it holds no claim has changed one of them just now.
    struct stat info {};
    if (::fstatat(at(), name().constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    qint64 changed = changedAt(info);
    if (claim_.isOpen()) {
        if (::fstat(claim_.descriptor(), &info) != 0)
            return false;
        changed = std::max(changed, changedAt(info));
    }
    const std::optional<qint64> shareNow = now();
    return shareNow && *shareNow - changed >= unclaimedApart().count();
}

void WorkFolder::movedTo(const QString& path) {
    closeFolder();
    name_.clear();
    path_ = path;
    claim_.movedTo(claimPlace());
}

void WorkFolder::claimAgain() {
    if (!claim_.suspended())
        return;
    int error = 0;
    // Held again, or not held: another took the claim while it was closed (held() tells), or
    // the share did not answer.
    claim_.resume(claimPlace(), &error);
}

claim::Renamed WorkFolder::renameTo(const QString& path, int* error) {
    const QByteArray target = nativePath(path);
    if (::renameat(at(), name().constData(), AT_FDCWD, target.constData()) == 0) {
        movedTo(path);
        return claim::Renamed::Yes;
    }
    int failed = errno;
    // Windows servers and Samba refuse to rename a folder while a file in it is open: the claim
    // file is closed for the rename and claimed again where the folder is then. For that moment
    // the folder is unclaimed; a sweep removes it only where its time on the share lies
    // kUnclaimedApart back, and that time is made new first (an added call, only here).
    if ((failed == EACCES || failed == EBUSY) && held()) {
        ::futimens(claim_.descriptor(), nullptr);
        claim_.suspend();
        if (::renameat(at(), name().constData(), AT_FDCWD, target.constData()) == 0) {
            movedTo(path);
            claimAgain();
            return claim::Renamed::Yes;
        }
        failed = errno;
    }
    const claim::Renamed renamed = isAt(path);
    if (renamed != claim::Renamed::Yes && error)
        *error = failed;
    return renamed;
}

claim::Renamed WorkFolder::isAt(const QString& path) {
    // Told by its claim file's descriptor, open or only naming it; where its numbers can't tell,
    // by the folder's old name (platform/claim/rename_outcome.h). The claim file is empty: none
    // but this folder's can lie at that path in a target that was empty or under a new name.
    const int identity = claim_.identity();
    if (identity < 0)
        return claim::Renamed::Unknown;
    const claim::Renamed renamed = claim::folderRenamedTo(path_, path, identity, kClaimName);
    if (renamed == claim::Renamed::Yes)
        movedTo(path);
    // Not renamed, the folder is where it was, and is claimed there again.
    if (renamed != claim::Renamed::Unknown)
        claimAgain();
    return renamed;
}

int WorkFolder::remove() {
    if (path_.isEmpty())
        return 0;
    if (held()) {
        // A left one holds what its maker left; one made here holds only what its work left
        // there, which is nothing once its file took its name.
        if (!made_) {
            if (const int error = removeContent(); error != 0)
                return error;
        }
        if (const int error = removeClaimAndFolder(); error != ENOTEMPTY && error != EEXIST)
            return error;
        // Something else was left in it (a failure of the writer): it is claimed again while
        // what it holds is removed.
        int error = 0;
        switch (claim_.make(claimPlace(), {path_}, &error)) {
            case claim::ClaimedFile::Made::Claimed:
            case claim::ClaimedFile::Made::Unclaimed:
                break;
            case claim::ClaimedFile::Made::Taken:
                return EBUSY;
            case claim::ClaimedFile::Made::Failed:
                return error;
        }
        if (const int contentError = removeContent(); contentError != 0)
            return contentError;
        return removeClaimAndFolder();
    }
    // Emptied and let go, the folder is nobody's work any more; where it stays, the next call
    // or a later sweep removes it.
    if (::unlinkat(at(), name().constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return errno;
    Sightings::gone(path_);
    clear();
    return 0;
}

int WorkFolder::removeClaimAndFolder() {
    // Added calls: the claim file removed, closed (its claim given up), and the folder removed.
    // The claim file is let go before the folder is removed: a share keeps the name of a
    // deleted file while it is open (an NFS client renames it to ".nfs...", an SMB server keeps
    // it pending deletion), and the folder would not be empty.
    if (::unlinkat(at(), nativePath(claimPlace().name).constData(), 0) != 0 && errno != ENOENT)
        return errno;
    claim_.letGo(true);
    if (::unlinkat(at(), name().constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return errno;
    Sightings::gone(path_);
    clear();
    return 0;
}

int WorkFolder::removeContent() {
    QList<FolderEntry> entries;
    FileFailure failure;
    if (!listFolder(path_, entries, &failure))
        return EIO;
    const QString parent = QFileInfo(path_).absolutePath();
    for (const FolderEntry& entry : entries) {
        const QString path = path_ + QLatin1Char('/') + entry.name;
        if (entry.name == kClaimName)
            continue;
        if (entry.name.startsWith(QLatin1Char('~')) && entry.type == FolderEntry::Type::File) {
            if (const int error = removeReservation(parent, path); error != 0)
                return error;
        }
        if (const int error = removeTree(path); error != 0)
            return error;
    }
    return 0;
}

int WorkFolder::placed() {
    if (::unlink(nativePath(claimPlace().path).constData()) != 0 && errno != ENOENT)
        return errno;
    claim_.letGo(true);
    clear();
    return 0;
}

void WorkFolder::letGo() {
    // One this process made and leaves where it is: a later sweep of its own removes it.
    if (made_ && !path_.isEmpty() && !kindOf(QFileInfo(path_).fileName()).isEmpty())
        Sightings::leftHere(path_);
    claim_.letGo(false);
    clear();
}

bool WorkFile::make(const QString& folder, const QString& kind, const QString& suffix,
                    FileFailure* failure, const QString& reserving, Leaving leaving) {
    if (!folder_.make(folder, kind, failure, WorkFolder::LeftOnes::Removed, leaving))
        return false;
    path_ = folder_.path() + QLatin1Char('/') + kFileName + suffix;
    if (!reserving.isEmpty())
        path_ = workPathReserving(path_, reserving);
    return true;
}

NearPlace::NearPlace(const QString& path) {
    const QString whole = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    folder_ = OpenFolders::below(whole, rest);
    name_ = nativePath(folder_ >= 0 ? rest : path);
}

NearPlace::~NearPlace() {
    if (folder_ >= 0)
        ::close(folder_);
}

bool isWorkFolderName(const QString& name, const QString& kind) {
    return kindOf(name) == kind;
}

bool isInWorkFolder(const QString& path) {
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString& part) { return !kindOf(part).isEmpty(); });
}

QString workPathReserving(const QString& workPath, const QString& reserved) {
    const QFileInfo info(workPath);
    if (kindOf(QFileInfo(info.absolutePath()).fileName()).isEmpty())
        return workPath;
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    return workPath.left(workPath.size() - name.size()) + QLatin1Char('~') + mark(reserved) +
           suffix;
}

bool removeLeftWorkFiles(const QString& folder, const QString& kind, Leaving leaving) {
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const int parent = ::open(nativePath(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool allGone = sweepIn(parent, base, kind, true, leaving,
                                 [parent, &base, &kind] { return shareNowIn(parent, base, kind); });
    ::close(parent);
    return allGone;
}

std::chrono::milliseconds unclaimedApart() {
    return Sightings::apart();
}

void setUnclaimedApart(std::chrono::milliseconds apart) {
    Sightings::setApart(apart);
}

}  // namespace os
