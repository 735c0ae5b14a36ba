#pragma once

#include <sys/types.h>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {

// The sign by which a running program shows that it works with a database file, for the
// others to test: locks of an open file description (OFD locks) in a file beside the database
// (its name with "-logins" added). The program takes them at its login, keeps them for its whole
// run (taking them again where the file system lost them) and gives them up at its logout; the
// kernel gives them up when the program ends, crashes or its computer goes off (the server, when
// it no longer hears from the computer). A program that ended without logging out leaves its row
// marked as logged in, but never its locks.
//
// Each running program holds two locks:
// - a shared (read) lock on the byte of its slot (its workstation's row id), kLoginRegion + slot,
//   which copies of the program that share a row (the users of one terminal server under one
//   workstation name) each hold: whoever finds it held knows that a program works with the row;
// - an exclusive (write) lock on a byte of its own among the copies' bytes of its slot
//   (kCopyRegion + slot * kCopiesPerSlot + copy), by which a copy tells the others of its slot
//   from itself.
// The locks lie far past the file's bytes, where a file server that enforces byte-range locks
// keeps nobody from reading or writing the file.
//
// The file's own bytes hold, for each slot, a note of its last login (kNoteRegion + slot *
// kNoteSize): the moment of that login, as its row holds it (LoginDate), and whether its lock
// could be tested from elsewhere. A free lock says that the program ended only where the note
// names the login the row names and says "testable"; a program whose lock could not be taken or
// kept, or whose file system keeps its locks on its own computer, notes so. The byte at the slot
// itself holds the previous version's note ('T' testable, 'U' not), kept so that a workstation of
// that version reads this one's logins as it reads its own.
//
// The file is opened and closed by its own descriptors only, never the database's: closing a
// descriptor of the database file would end SQLite's locks of the process on it.
class LoginLock {
  public:
    // Where the slots' shared locks lie: the slot's byte is kLoginRegion + slot.
    static constexpr qint64 kLoginRegion = qint64(1) << 32;
    // Where the copies' own bytes lie, below the slots' (where a check of the previous version
    // does not look): kCopyRegion + slot * kCopiesPerSlot + copy.
    static constexpr qint64 kCopyRegion = qint64(1) << 31;
    static constexpr qint64 kCopiesPerSlot = 256;
    // Where the logins' notes lie in the file: kNoteRegion + slot * kNoteSize.
    static constexpr qint64 kNoteRegion = qint64(1) << 16;
    static constexpr qint64 kNoteSize = 16;
    // The file beside the database.
    static QString fileOf(const QString& databasePath);

    LoginLock() = default;
    ~LoginLock();
    LoginLock(const LoginLock&) = delete;
    LoginLock& operator=(const LoginLock&) = delete;

    // Holds the locks of `slot` beside the database at databasePath from now on (those held
    // before are given up first) for the login at the moment `login` (as its row holds it), and
    // notes the login: testable where the locks are held and `reachesOthers` (the file system
    // passes locks on to the other computers). An open of the file that fails is tried again
    // before the login gives up. True where the login is noted as testable.
    bool take(const QString& databasePath, qint64 slot, vb::OleDate login, bool reachesOthers);
    // Makes sure that the locks of the login taken are still held: asks for them again on their
    // descriptor, or on a new one where that one died or the login could not take them, and
    // notes the login as untestable where they can't be had (testable again once they are).
    // True where the login is noted as testable; false without a login.
    bool keep();
    // Gives the locks up and forgets the login; nothing when none is held.
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    enum class Note { None, Testable, Untestable };
    // Takes the locks on the file open as fd; true where the slot's is held.
    bool lockOn(int fd);
    // Lets the descriptor go without closing it.
    void forget();
    bool note(int fd, bool testable);

    QString path_;
    qint64 slot_ = -1;
    vb::OleDate login_ = 0;
    bool reachesOthers_ = false;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    qint64 copy_ = -1;  // this program's byte among the copies' of its slot, -1 none
    Note noted_ = Note::None;
};

// Whether the file system of the folder of the database at databasePath refuses every lock (a
// share without a lock service): asked with a lock on the file beside it. False where that can't
// be told.
bool locksRefusedBeside(const QString& databasePath);

// What the locks beside a database say of the programs that logged in to it. The file is
// opened once; each question asks the file system anew.
class LoginSigns {
  public:
    enum class Sign {
        Works,    // a program runs with that slot (for this program's own slot: another copy)
        Ended,    // its lock is free, and its last login, the one asked of, noted a lock others
                  // can test
        Unknown,  // the locks can't be tested here, or the last login noted is another or
                  // noted a lock that can't be tested
        Own,      // this program holds the slot, and no other copy of the program can be seen
                  // holding it
    };

    // `testable`: false where this computer's file system keeps locks on this computer.
    LoginSigns(const QString& databasePath, bool testable);
    ~LoginSigns();
    LoginSigns(const LoginSigns&) = delete;
    LoginSigns& operator=(const LoginSigns&) = delete;

    // Whether the locks can be tested: the file system passes them on, and the file (where it
    // is there) and its locks answered so far.
    bool testable() const { return testable_; }
    // The slots whose lock another program holds, in order: this process's own slot only where
    // another copy holds it too. Empty where the locks can't be tested.
    QList<qint64> held();
    // What the lock of `slot` says of the login at the moment `login` (its row's LoginDate).
    // Copies of the program on this computer are told apart also where the locks don't reach
    // the other computers.
    Sign of(qint64 slot, vb::OleDate login);

  private:
    enum class Held { Yes, No, Untestable };
    Held heldNow(qint64 offset);
    // Whether a copy of the program other than this process's own (its byte `ownCopy`) holds a
    // byte of the copies of `slot`.
    Held otherCopyHolds(qint64 slot, qint64 ownCopy);
    // Finds the bytes that the file system names locked in [from, to) (to -1: without end).
    bool scan(qint64 from, qint64 to, QList<qint64>& found);
    bool noted(qint64 slot, vb::OleDate login);

    int fd_ = -1;
    bool testable_ = false;
};

}  // namespace db
