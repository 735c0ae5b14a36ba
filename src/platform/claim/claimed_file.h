#pragma once

#include <fcntl.h>

#include <QString>
#include <QStringList>
#include <functional>

// Claims on work files in folders that several workstations share. A work file belongs to
// the process that made it for as long as it holds a claim on it that the file server keeps:
// a write lock of an open file description on one byte of the file (an OFD lock, which
// neither SQLite's locks nor another descriptor of the process disturb). No clock and no
// computer's name decide it. A process that ends, or a workstation whose connection the
// server drops, gives its claims up; a server that keeps a dead client's locks keeps its
// claims, and its work files stay as long as it does.
//
// Whoever removes a work file that nobody claims holds its claim while it removes it, so that
// its maker, which claims the file it has just made and then looks whether it still has the
// name, never writes into a file that has gone.
//
// On a file system without locks (the lock call answers EINVAL, ENOLCK or EOPNOTSUPP) nothing
// can be claimed: such a work file is written unclaimed, noted in a list in this user's local
// data folder, and removed by this workstation alone, at the next start of the program where
// its work did not remove it itself (work_file_list.h).
namespace claim {

// The byte of a claimed file that its claim locks: in the page of the lock bytes of an SQLite
// database, which SQLite never fills, past those it locks itself.
inline constexpr qint64 kClaimByte = 0x40000000 + 0x400;

enum class Claim {
    Held,           // held by this descriptor now
    HeldElsewhere,  // another holds it
    NoLocks,        // the file system has no locks
    Failed,         // the lock call failed otherwise (a share that did not answer it)
};

// Takes the claim of the file open as fd, without waiting. Failed sets *error.
Claim take(int fd, int* error = nullptr);

// Where a claimed file lies: `name` in the folder open as the descriptor `folder`, so that a
// call on it asks the share for that name alone and not for every folder on the way to it
// (each a call over the network), or, with AT_FDCWD, the path `name`. `path` is its full path,
// by which it is known. The folder's descriptor stays its owner's: it must outlive the use.
struct Place {
    int folder = AT_FDCWD;
    QString name;
    QString path;
};
// The place of path, looked up whole.
Place placeOf(const QString& path);

// Whether this process holds path claimed (a ClaimedFile of its own).
bool claimedHere(const QString& path);

// A file claimed by this process, one it made or one it took over, until the object goes or
// lets it go.
class ClaimedFile {
  public:
    enum class Made {
        Claimed,    // made and claimed
        Unclaimed,  // made on a file system without locks; noted in this user's list
        Taken,      // the name was taken, or the new file was removed by a sweep before it was
                    // claimed here: another name is to be tried
        Failed,     // the file could not be made, or its claim failed: nothing is left of it
    };

    ClaimedFile() = default;
    ~ClaimedFile();
    ClaimedFile(const ClaimedFile&) = delete;
    ClaimedFile& operator=(const ClaimedFile&) = delete;

    // Makes the new file path (it must not exist yet) and claims it. `leftBehind` is what the
    // next start removes where it is still there and the file could not be claimed (the file
    // itself, or the work folder that holds it, and what lies beside it). Failed sets *error
    // (a claim that failed removes the file it made).
    //
    // Once the claim is had, it looks whether the file still has its name: a sweep that took
    // the claim first has removed it. Where no sweep can have taken it in that moment (a work
    // folder made just before, which no sweep removes while its time on the share is new),
    // `lookAgain` false leaves that look out: a call on the share saved.
    Made make(const QString& path, const QStringList& leftBehind, int* error);
    Made make(const Place& place, const QStringList& leftBehind, int* error, bool lookAgain = true);
    // Claims the existing file path, which no other process and no object of this one holds:
    // Held when this object holds it now. Failed sets *error (ENOENT: there is no such file, or
    // it went; another error: the share did not answer, and the file may be there).
    Claim takeOver(const QString& path, int* error);
    Claim takeOver(const Place& place, int* error);

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // A descriptor of the file, open or suspended (one that only names it): what tells whether
    // a name holds it (rename_outcome.h); -1 where there is none.
    int identity() const { return fd_ >= 0 ? fd_ : named_; }
    const QString& path() const { return place_.path; }
    // The file now has the name path (it was renamed, or its folder was).
    void movedTo(const QString& path);
    void movedTo(const Place& place);
    // Closes the file for a moment, its claim given up, as where a share refuses to rename the
    // folder that holds an open file; what was noted for the next start stays, and so does a
    // descriptor that only names the file (no open file on the share), by which resume and
    // identity know it.
    void suspend();
    bool suspended() const { return fd_ < 0 && named_ >= 0; }
    // Opens the suspended file again at place, its name now, and claims it: Held (NoLocks on a
    // file system without locks, the file open unclaimed as it was made); HeldElsewhere where
    // another took it meanwhile; Failed sets *error (ENOENT: it is not there; another error:
    // the share did not answer, and it may be there).
    Claim resume(const Place& place, int* error);
    // Gives up the claim and closes the file; what was noted for the next start is forgotten
    // where `gone` (the work is done or removed) and kept otherwise.
    void letGo(bool gone);

  private:
    // Opens the existing file at place and claims it, and holds it where the claim is Held (or
    // NoLocks, where keepUnclaimed) and place still names the file (the one `known` names,
    // where given). Failed sets *error (ENOENT: no such file, or it went).
    Claim openClaimed(const Place& place, int known, bool keepUnclaimed, int* error);
    void closeNamed();

    Place place_;
    QString listed_;
    int fd_ = -1;
    int named_ = -1;  // while suspended: a descriptor that only names the file (O_PATH)
};

// Runs remove (true: removed) while holding the claim of the existing file at path, when no
// other process and no object of this one holds it. Gives false when remove failed or the
// file could not be opened or claimed for another reason than its being held elsewhere or a
// file system without locks, true otherwise (removed, gone already, or rightly kept).
bool removeUnclaimed(const QString& path, const std::function<bool()>& remove);

}  // namespace claim
