#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace db {

// The sign by which a running program shows that it works with a database file, for the
// others to test: a lock of an open file description (an OFD lock) on its own byte of a file
// beside the database (its name with "-logins" added), the byte of its slot (its workstation's
// row id). The program takes it at its login and holds it for its whole run; the kernel gives
// it up when the program ends, crashes or its computer goes off (the server, when it no longer
// hears from the computer). A program that ended without logging out leaves its row marked as
// logged in, but never its lock.
//
// The locks are shared (read) locks, so that two copies of the program that share a row (the
// users of one terminal server under one workstation name) each hold theirs. They lie far past
// the file's bytes, at kLoginRegion and the slot, where a file server that enforces byte-range
// locks keeps nobody from reading or writing the file. The file's own bytes hold, at the slot,
// a note of the slot's last login: whether its lock could be tested from elsewhere. A program
// whose lock could not be taken, or whose file system keeps its locks on its own computer,
// notes so; a lock that is free then says nothing of whether that program still runs.
//
// The file is opened and closed by its own descriptors only, never the database's: closing a
// descriptor of the database file would end SQLite's locks of the process on it.
class LoginLock {
  public:
    // Where the locks lie in the file: the slot's byte is kLoginRegion + slot.
    static constexpr qint64 kLoginRegion = qint64(1) << 32;
    // The file beside the database.
    static QString fileOf(const QString& databasePath);

    LoginLock() = default;
    ~LoginLock();
    LoginLock(const LoginLock&) = delete;
    LoginLock& operator=(const LoginLock&) = delete;

    // Holds the lock of `slot` beside the database at databasePath from now on (a lock held
    // before is given up first), and notes whether others can test it: only where it is held
    // and `reachesOthers` (the file system passes locks on to the other computers). True then.
    bool take(const QString& databasePath, qint64 slot, bool reachesOthers);
    // Gives the lock up; nothing when none is held.
    void release();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// What the locks beside a database say of the programs that logged in to it. The file is
// opened once; each question asks the file system anew.
class LoginSigns {
  public:
    enum class Sign {
        Works,    // its lock is held: a program runs with that slot
        Ended,    // its lock is free, and its last login noted a lock others can test
        Unknown,  // the locks can't be tested here, or its last login's lock could not be
    };

    // `testable`: false where this computer's file system keeps locks on this computer.
    LoginSigns(const QString& databasePath, bool testable);
    ~LoginSigns();
    LoginSigns(const LoginSigns&) = delete;
    LoginSigns& operator=(const LoginSigns&) = delete;

    // Whether the locks can be tested: the file system passes them on, and the file (where it
    // is there) and its locks answered so far.
    bool testable() const { return testable_; }
    // The slots whose lock is held, in order, without the one this process holds itself (its
    // own LoginLock on the same file). Empty where the locks can't be tested.
    QList<qint64> held();
    // What the lock of `slot` says. A slot this process holds is Works.
    Sign of(qint64 slot);

  private:
    enum class Held { Yes, No, Untestable };
    Held heldNow(qint64 slot);
    // Finds the slots that the file system names held in [from, to) (to -1: without end), for
    // held(), which tells each.
    bool scan(qint64 from, qint64 to, QList<qint64>& found);
    bool noted(qint64 slot);

    int fd_ = -1;
    bool testable_ = false;
};

}  // namespace db
