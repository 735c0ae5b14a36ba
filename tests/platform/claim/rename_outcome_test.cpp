/*
 * Checks how claim::renamedTo tells whether the file behind an open descriptor now holds a target
 * name: on a local folder it goes by the file's number, and on a share that may make numbers up it
 * goes by the bytes. expectOutcomes opens the work file first, then brings one state of the target
 * about and compares the outcome, so one table serves both kinds of folder. On the share the test
 * also checks claim::renameReplacing when the rename's answer is lost, and a read that fails
 * outright.
 */
#include "platform/claim/rename_outcome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "support/simulated_share.h"

namespace {

// An ASSERT here ends only this helper, so a file that will not open leaves the caller running
// with whatever the name holds.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Whether the work file took the name "target" in folder, in each way a name can come to hold
// a file, where the file system keeps its file numbers (a local folder) or not (a share).
void expectOutcomes(const std::function<QString(const QString&)>& in, bool sameBytesCount) {
    // in maps a bare name to a full path, so the same cases run in a temporary folder or on the
    // share.
    const QString work = in(QStringLiteral("work"));
    const QString target = in(QStringLiteral("target"));
    const auto rename = [](const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
    };
    struct Case {
        const char* what;
        std::function<void()> happen;
        claim::Renamed outcome;
    };
    const Case cases[] = {
        {"renamed", [&] { ASSERT_EQ(rename(work, target), 0); }, claim::Renamed::Yes},
        {"linked",
         [&] {
             ASSERT_EQ(
                 ::link(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()),
                 0);
         },
         claim::Renamed::Yes},
        {"nothing under the name", [] {}, claim::Renamed::No},
        {"another file", [&] { writeBytes(target, "other bytes"); }, claim::Renamed::No},
        {"an empty reservation", [&] { writeBytes(target, ""); }, claim::Renamed::No},
        {"another file of the same bytes", [&] { writeBytes(target, "work bytes"); },
         sameBytesCount ? claim::Renamed::Yes : claim::Renamed::No},
    };
    // Each case starts from no files at all; the "nothing under the name" case depends on the
    // removals at the end of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(work, "work bytes");
        // The descriptor is opened before the case acts, so it still names the work file after a
        // rename or link has moved or doubled its name.
        const int fd = ::open(QFile::encodeName(work).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        c.happen();
        EXPECT_EQ(claim::renamedTo(target, fd), c.outcome);
        ::close(fd);
        // Both names go after each case so the next writeBytes makes a new file rather than
        // reusing the old one.
        QFile::remove(work);
        QFile::remove(target);
    }
}

// A target with the same bytes but a different file gives No, so the outcome here follows the
// file's identity and not its content.
TEST(RenameOutcomeTest, InAFolderThatKeepsFileNumbersTheNumberTells) {
    QTemporaryDir dir;
    expectOutcomes([&dir](const QString& name) { return dir.filePath(name); }, false);
}

TEST(RenameOutcomeTest, OnAShareThatMayMakeUpFileNumbersTheBytesTellAndADropIsUnknown) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // Hard links are turned on so the "linked" case can run on the share as it does locally.
    share.offerHardLinks(true);
    expectOutcomes([&share](const QString& name) { return share.path(name); }, true);

    // A rename over an older file whose answer was lost: the client still knows the work file
    // by its old name. The rename's error is told only where it did not happen.
    using Outcome = SimulatedShare::Outcome;
    // CarriedOutAnswerLost renames the file but loses the reply; NotCarriedOut leaves the older
    // target in place.
    for (const Outcome outcome : {Outcome::CarriedOutAnswerLost, Outcome::NotCarriedOut}) {
        const bool carriedOut = outcome == Outcome::CarriedOutAnswerLost;
        SCOPED_TRACE(carriedOut ? "carried out" : "not carried out");
        const QString work = share.path(QStringLiteral("work"));
        const QString target = share.path(QStringLiteral("target"));
        writeBytes(work, "work bytes");
        writeBytes(target, "older bytes");
        const int fd = ::open(QFile::encodeName(work).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Only the next rename onto "target" fails, in the way the loop names, and the share stays
        // mounted.
        share.failCall(SimulatedShare::Call::Rename, QStringLiteral("target"), 1, 1,
                       SimulatedShare::Then::ShareStaysUp, outcome);
        int error = 0;
        EXPECT_EQ(claim::renameReplacing(fd, work, target, &error),
                  carriedOut ? claim::Renamed::Yes : claim::Renamed::No);
        // A rename that did happen reports no error even though its reply was lost; EIO comes back
        // only when the older file still holds the name.
        EXPECT_EQ(error, carriedOut ? 0 : EIO);
        share.clearCallRules();
        QFile named(target);
        ASSERT_TRUE(named.open(QIODevice::ReadOnly));
        EXPECT_EQ(named.readAll(), carriedOut ? "work bytes" : "older bytes");
        ::close(fd);
        QFile::remove(work);
        QFile::remove(target);
    }

    // Both names hold the same bytes, which would give Yes on the share if they could be read.
    writeBytes(share.path(QStringLiteral("work")), "work bytes");
    writeBytes(share.path(QStringLiteral("target")), "work bytes");
    const int fd =
        ::open(QFile::encodeName(share.path(QStringLiteral("work"))).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    share.fail(SimulatedShare::Fail::Eio);
    // With every call failing, neither the number nor the bytes can be compared, so the answer is
    // Unknown rather than a guess.
    EXPECT_EQ(claim::renamedTo(share.path(QStringLiteral("target")), fd), claim::Renamed::Unknown);
    share.fail(SimulatedShare::Fail::Off);
    ::close(fd);
}

}  // namespace
