#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>

struct delayfs_ctl;

// A network share simulated with the delayfs tool (FUSE): a folder mirrored at a mount
// point, whose calls can be delayed, counted, and made to fail as a dropped connection
// does. Tests put the database under path() and drive the share through the control block.
//
//   if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
//       GTEST_SKIP() << why.toStdString();
//   SimulatedShare share;
//   ASSERT_TRUE(share.mounted());
//   share.fail(SimulatedShare::Fail::Eio);
class SimulatedShare {
  public:
    // Eio: every call answers EIO, as a dropped connection; Hang: every call waits until the
    // share is back (Off), as on a hard mount whose server is gone.
    enum class Fail { Off, Eio, Hang };
    // The calls counted by the share.
    enum class Calls { Writes, Syncs, Meta, Unlinks };

    // Why no share can be mounted here (no FUSE device, the tool not built), or "".
    static QString unavailable();

    SimulatedShare();
    // Another client of the share: the folder behind `share` mounted once more, at a mount point
    // and with a control block of its own, as another computer reaches the same server. The
    // system's locks of folders and the library's of paths are the client's own, so that a call
    // held on one client does not hold the other's; the files and their locks are the server's.
    struct OtherClient {};
    SimulatedShare(OtherClient, const SimulatedShare& share);
    ~SimulatedShare();
    SimulatedShare(const SimulatedShare&) = delete;
    SimulatedShare& operator=(const SimulatedShare&) = delete;

    bool mounted() const { return control_ != nullptr; }
    // A file on the share, and the same file in the folder behind it.
    QString path(const QString& name) const;
    QString backingPath(const QString& name) const;

    // Each read, write, lock and sync waits this long; with `meta` also lookups, opens
    // and deletions.
    void setDelay(int microseconds, bool meta = false);
    void fail(Fail how);
    // Moments placed exactly: the next `count` writes to the file `name` fail (EIO) and the
    // calls after them go on; the share drops (Fail::Eio) at the next deletion of a file,
    // right after it (before the client learns that it succeeded) or instead of it.
    void failNextWrites(int count, const QString& name);
    enum class Drop { AfterUnlink, InsteadOfUnlink };
    void dropAtNextUnlink(Drop when);
    // The next deletion of a file answers EIO: done and its answer lost, or not done. The
    // share stays up, so that whether the file is still there can be asked at once, or drops
    // as it answers.
    enum class Deletion { Done, NotDone };
    enum class Then { ShareStaysUp, ShareDrops };
    void failNextUnlink(Deletion deletion, Then then);
    // The share drops (Fail::Eio) as the next read of the file `name` is asked: that read
    // fails, and every call after it.
    void dropAtNextRead(const QString& name);
    // Calls of one kind on the file `name` (its path ends with "/name"; a name starting with
    // '*' matches every path that holds the rest), counted from now: the `nth` of them (1: the
    // next) and the `count` - 1 after it answer EIO. The share stays up, so that the caller
    // can ask again at once, or drops (Fail::Eio) at the first failing call. A failing rename
    // or link is not carried out, or carried out with its answer lost (`outcome`). With `nth` 0
    // the calls are only counted. A rename or a link matches by either of its paths; a listing
    // is the opening of a folder. A lookup is one of the kernel's: a look at a name it knows makes
    // one or two, and one that fails is asked once more at once, so that failing two fails
    // one look of the program's (QFile::exists, stat). Returns the rule, for callsSeen and
    // callsFailed; four at most stand at once, until clearCallRules.
    enum class Call {
        Any,
        Lookup,
        Open,
        Create,
        Read,
        Write,
        Flush,
        Sync,
        Rename,
        Unlink,
        MakeFolder,
        RemoveFolder,
        List,
        Lock,
        Truncate,
        Link
    };
    enum class Outcome { NotCarriedOut, CarriedOutAnswerLost };
    int failCall(Call call, const QString& name, int nth, int count = 1,
                 Then then = Then::ShareStaysUp, Outcome outcome = Outcome::NotCarriedOut);
    // The same, the calls failing with `error` (an errno value) instead of EIO, as a server
    // refuses a call (EACCES) while it answers every other, or as a share answers as it drops;
    // a rename or a link carried out first answers it too, as one whose answer was lost and
    // that the client asked again.
    int failCallWith(int error, Call call, const QString& name, int nth, int count = 1,
                     Then then = Then::ShareStaysUp, Outcome outcome = Outcome::NotCarriedOut);
    // The `nth` call of a kind on the file `name`, counted from now as failCall counts, waits
    // instead of failing: callHeld tells when it waits, and releaseCall lets it go on (it is
    // carried out then) and frees the rule. The moment a test looks at the share while that
    // call is under way (another process's call: this one would wait for itself).
    int holdCall(Call call, const QString& name, int nth);
    // The same, but the `nth` call and every one after it wait, until releaseCall lets them all
    // go on: no call of the kind passes while the test looks at the share, from any thread.
    // The calls let go are counted by the rules set while they waited (and fail where those
    // fail them), and no other rule holds them again.
    int holdCallsFrom(Call call, const QString& name, int nth);
    bool callHeld(int rule) const;
    void releaseCall(int rule);
    quint64 callsSeen(int rule) const;
    quint64 callsFailed(int rule) const;
    void clearCallRules();
    // The disk under the share can't read `length` bytes at `start` of the file `name`, as
    // unreadable sectors: every read that overlaps them answers EIO, while every other call
    // answers, `times` times or, with 0, until a write overlaps them (a disk puts a sector
    // that is written elsewhere). A new region replaces the one before; length 0 ends it.
    void failReadsOf(const QString& name, quint64 start, quint64 length, int times = 0);
    quint64 badReads() const;  // reads of the region answered EIO so
    // With true, the locks of a handle stay when its process dies (or ends), as a share that
    // keeps a dead client's locks; by default they go with the handle, as they always do where
    // a live process closes it.
    void keepLocks(bool keep);
    // What the share offers: the rename that refuses to replace a file (renameat2 with
    // RENAME_NOREPLACE) and hard links, both refused by default as by a share that has neither;
    // and byte-range locks, which a share without a lock service refuses (ENOLCK).
    void offerExclusiveRename(bool offered);
    void offerHardLinks(bool offered);
    void offerLocks(bool offered);
    // With true, a file deleted while it is open keeps a hidden name (".nfs" and hex digits) in
    // its folder until its last handle is closed, as an NFS client renames it and an SMB server
    // keeps the name of a file pending deletion: its folder can't be removed meanwhile
    // (ENOTEMPTY). A folder's removal that finds only names of files already closed waits for
    // them to go, as an NFS client does.
    void hideOpenDeletedFiles(bool hide);
    // With true, a folder with a file open below it can't be renamed (EACCES), as Windows
    // servers and Samba refuse it.
    void refuseRenamingFoldersInUse(bool refuse);
    // Runs `naming` once for each way a share gives a finished file a name that nobody else may
    // take meanwhile, as shares differ (the exclusive rename; a hard link where it has no
    // exclusive rename; a rename over a reservation, an empty file made first, where it has
    // neither), and for each way with the call that gives the name `name` failing (EIO) once
    // carried out (its answer lost: `carriedOut`) and once not.
    void forEachFailedNaming(const QString& name,
                             const std::function<void(bool carriedOut)>& naming);
    // The next unlock of exactly `length` bytes at `start` fails (EIO) and keeps the lock; a
    // length of 0 is the unlock from `start` to the file's end (SQLite gives up its last lock
    // on a file with the unlock of the whole file).
    void failNextUnlockOf(quint64 start, quint64 length);
    // True while the unlock set by failNextUnlockOf has not come yet.
    bool unlockFailureDue() const;
    // A descriptor that can't give up `length` bytes at `start` any more, as after a server
    // restart: the next unlock of exactly those bytes fixes on the process and the descriptor
    // that ask it, and every unlock of them by those two fails (EIO) and keeps the lock until
    // the descriptor is closed. A length of 0 runs to the file's end. The unlocks refused so.
    void refuseUnlocksOf(quint64 start, quint64 length);
    quint64 unlocksRefused() const;
    // Lock requests that waited and were ended by their client's interrupt.
    quint64 lockWaitsInterrupted() const;
    quint64 calls(Calls which) const;
    // The calls that failed or waited because the share was down (fail) or a rule failed them.
    quint64 callsFailedInAll() const;
    // The process that serves the share, for the test of the share's own end.
    qint64 daemonProcessId() const;

  private:
    void mount(const QString& backing);
    int armCallRule(Call call, const QString& name, int nth, int count, Then then, Outcome outcome,
                    int error);

    QTemporaryDir folder_;
    QProcess daemon_;
    delayfs_ctl* control_ = nullptr;
};
