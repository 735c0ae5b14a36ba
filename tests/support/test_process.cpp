/*
 * Runs this test program again as a child process limited to one gtest filter, and turns how that
 * child ended into a gtest assertion. The constructor stores the filter and environment. The
 * setters only record settings for start(), which builds the command line and launches the child.
 * passes() and kill() then wait for or end the child through end(), and ending() describes the
 * exit for the message.
 */
#include "support/test_process.h"

#include <utility>

#include <QCoreApplication>

TestProcess::TestProcess(QString filter, QProcessEnvironment environment)
    : filter_(std::move(filter)), environment_(std::move(environment)) {
    // The child's main fails a run where no test ran or one was skipped, so a stale filter fails
    // the parent's test too.
    environment_.insert(QStringLiteral("VESK_TESTS_MUST_RUN"), QStringLiteral("1"));
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
}

TestProcess::~TestProcess() {
    end();
}

void TestProcess::setVariable(const QString& name, const QString& value) {
    environment_.insert(name, value);
}

void TestProcess::setChannelMode(QProcess::ProcessChannelMode mode) {
    process_.setProcessChannelMode(mode);
}

void TestProcess::startThrough(const QString& program, const QStringList& arguments) {
    launcher_ = program;
    launcherArguments_ = arguments;
}

void TestProcess::runAs(const QString& program, const QStringList& arguments) {
    program_ = program;
    programArguments_ = arguments;
}

::testing::AssertionResult TestProcess::start() {
    process_.setProcessEnvironment(environment_);
    // Example: with no runAs and filter "S.T", the list is this program's path then
    // "--gtest_filter=S.T"; a launcher and its arguments go before the whole list.
    const QStringList own =
        QStringList{program_.isEmpty() ? QCoreApplication::applicationFilePath() : program_} +
        programArguments_ + QStringList{QStringLiteral("--gtest_filter=") + filter_};
    if (launcher_.isEmpty())
        process_.start(own[0], own.mid(1));
    else
        process_.start(launcher_, launcherArguments_ + own);
    started_ = process_.waitForStarted();
    // started_ stays false after a failed start, so passes() and kill() report "never started"
    // instead of waiting.
    if (!started_)
        return ::testing::AssertionFailure()
               << "the second process " << filter_.toStdString()
               << " did not start: " << process_.errorString().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestProcess::passes(int milliseconds) {
    const std::string name = filter_.toStdString();
    if (!started_)
        return ::testing::AssertionFailure() << "the second process " << name << " never started";
    if (running() && !process_.waitForFinished(milliseconds)) {
        end();
        return ::testing::AssertionFailure()
               << "the second process " << name << " did not end within " << milliseconds
               << " ms and was killed";
    }
    if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
        return ::testing::AssertionFailure() << "the second process " << name << ending();
    return ::testing::AssertionSuccess();
}

bool TestProcess::running() {
    // A zero-length wait lets QProcess notice an exit it has not yet seen, since its state is
    // updated only during a wait or an event loop.
    return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
}

::testing::AssertionResult TestProcess::kill() {
    const std::string name = filter_.toStdString();
    if (!started_)
        return ::testing::AssertionFailure() << "the second process " << name << " never started";
    if (!running())
        return ::testing::AssertionFailure()
               << "the second process " << name << " had ended before it was to be killed: it"
               << ending();
    end();
    return ::testing::AssertionSuccess();
}

void TestProcess::end() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    // Waiting with no time limit makes sure the child has ended before its status is read or the
    // object goes away.
    process_.waitForFinished(-1);
}

std::string TestProcess::ending() const {
    if (process_.exitStatus() != QProcess::NormalExit)
        return " crashed";
    if (process_.exitCode() != 0)
        return " ended with exit code " + std::to_string(process_.exitCode()) +
               ": a test failed, or none of those chosen ran, or one skipped";
    return " ended with exit code 0";
}
