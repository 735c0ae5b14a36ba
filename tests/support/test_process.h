#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

// A second process of this test program, the other workstation of a test: it runs the tests
// its filter names, with VESK_TESTS_MUST_RUN set, so that a filter that matches nothing or a
// chosen test that skips ends it with a failure as a failed test does, and its parent's test
// fails with it.
//
//   TestProcess second(QStringLiteral("SecondWorkstationProcess.DoesItsPart"));
//   second.setVariable(kPathVariable, path);
//   ASSERT_TRUE(second.start());
//   ... meet it at file barriers ...
//   EXPECT_TRUE(second.passes());
class TestProcess {
  public:
    // `filter` is a test filter ("Suite.Test", "Suite.*"); the environment is this process's
    // unless another is given.
    explicit TestProcess(
        QString filter, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    // A process still running is killed.
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // Before start: a variable of its environment, and where its output goes (by default
    // into this process's).
    void setVariable(const QString& name, const QString& value);
    void setChannelMode(QProcess::ProcessChannelMode mode);
    // Before start: a program that starts it, with these arguments before the test program's
    // own command line (a workstation in namespaces of its own: `unshare ...`).
    void startThrough(const QString& program, const QStringList& arguments);
    // Before start: runs `program`, a copy of this test program elsewhere (in a network
    // folder, or the local copy the program makes of it), with these arguments before the
    // filter, in place of this test program's own file.
    void runAs(const QString& program, const QStringList& arguments = {});

    // Starts it (again, once it has ended); a failure names the filter and the reason.
    ::testing::AssertionResult start();
    QProcess& process() { return process_; }
    // Whether it still runs, as the system has it now (QProcess alone learns of an end only
    // in an event loop or a wait).
    bool running();

    // Waits for its end: success where it ended of itself within `milliseconds` and every
    // chosen test ran and passed; a failure names the filter and says whether it did not
    // start, did not end (it is killed then), crashed, or ended with a failure.
    ::testing::AssertionResult passes(int milliseconds = 120000);
    // For a process the test ends on purpose: killed, and waited for. A failure where it
    // was not running by then (it never started, or it ended of itself: it did not do the
    // part it was to be killed in), naming how it ended.
    ::testing::AssertionResult kill();

  private:
    // Kills a process still running and waits for its end.
    void end();
    // How it ended, for a failure's message.
    std::string ending() const;

    QString filter_;
    QProcessEnvironment environment_;
    QString launcher_;
    QStringList launcherArguments_;
    QString program_;
    QStringList programArguments_;
    QProcess process_;
    bool started_ = false;
};
