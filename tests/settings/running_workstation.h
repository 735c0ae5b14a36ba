#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>

#include "support/test_process.h"

// Another workstation of a test: a second process of this test program that starts as the
// program does on a workstation (it opens the database and logs in through the program's own
// registration, which takes its login's lock) and then works on until it is told to end (it
// logs out) or is killed, as a computer that crashes or is switched off. Meanwhile it loses its
// login's lock when told, as where the share dropped it, and keeps it as its refresh tick does.
//
//   RunningWorkstation other(path, "OTHER");
//   ASSERT_TRUE(other.loggedIn());
//   ... the login check refuses ...
//   other.kill();
class RunningWorkstation {
  public:
    // `clockAhead`: seconds its clock runs ahead of this one's.
    RunningWorkstation(const QString& databasePath, const QString& name, int clockAhead = 0);
    ~RunningWorkstation();
    RunningWorkstation(const RunningWorkstation&) = delete;
    RunningWorkstation& operator=(const RunningWorkstation&) = delete;

    // Whether it started and has logged in (waits for it).
    ::testing::AssertionResult loggedIn();
    // Logs out as the program does at its end, and ends.
    ::testing::AssertionResult logOut();
    // Ends without logging out (SIGKILL), and waits until the file system has given its
    // login's lock up.
    ::testing::AssertionResult kill();
    // Loses its login's lock as where the share dropped it (its descriptor still open).
    void loseItsLock() { order("lose"); }
    // Keeps its login's lock as at its refresh tick.
    void keepItsLock() { order("keep"); }
    // The id of its row, once it has logged in.
    qint64 slot() const { return slot_; }

  private:
    void order(const char* action);

    QTemporaryDir sync_;
    int orders_ = 0;
    QString database_;
    QString name_;
    qint64 slot_ = 0;
    std::unique_ptr<TestProcess> process_;
};
