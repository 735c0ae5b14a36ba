#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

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

    // Starts it; a failure names the filter and the reason.
    ::testing::AssertionResult start();
    QProcess& process() { return process_; }
    // Whether it still runs, as the system has it now (QProcess alone learns of an end only
    // in an event loop or a wait).
    bool running();

    // Waits for its end: success where it ended of itself within `milliseconds` and every
    // chosen test ran and passed; a failure names the filter and says whether it did not
    // start, did not end (it is killed then), crashed, or ended with a failure.
    ::testing::AssertionResult passes(int milliseconds = 120000);
    // For a process the test ends on purpose: killed, and waited for.
    void kill();

  private:
    QString filter_;
    QProcessEnvironment environment_;
    QProcess process_;
    bool started_ = false;
};
