/*
 * Checks that lookUpFile tells Found from Missing in a local temporary folder, and that on a
 * simulated share a lookup that fails is reported unreachable with a reason, never missing.
 */
#include "platform/os/file_lookup.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "support/simulated_share.h"

namespace os {
namespace {

TEST(FileLookupTest, TellsAFileThereFromNoneThere) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("vesk.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString path;
        FileLookup::State state;
    };
    // A folder itself counts as found, and a path written with backslashes still finds the file. A
    // path under a file, or an empty path, is missing.
    for (const Case& c : {
             Case{folder.filePath(QStringLiteral("vesk.ini")), FileLookup::State::Found},
             Case{folder.path(), FileLookup::State::Found},
             Case{QString(folder.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                      QStringLiteral("\\vesk.ini"),
                  FileLookup::State::Found},
             Case{folder.filePath(QStringLiteral("other.ini")), FileLookup::State::Missing},
             Case{folder.filePath(QStringLiteral("no/vesk.ini")), FileLookup::State::Missing},
             Case{folder.filePath(QStringLiteral("vesk.ini/x")), FileLookup::State::Missing},
             Case{QString(), FileLookup::State::Missing},
         }) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(lookUpFile(c.path).state, c.state);
    }
}

TEST(FileLookupTest, ALookupThatFailsOnTheShareIsUnreachableNotMissing) {
    // The test skips rather than fails when the simulated share can't be set up, and the share's
    // own reason goes to the log.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    QFile file(share.path(QStringLiteral("vesk.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The rule fails the share's lookup of vesk.ini: the first lookup is unreachable, and the one
    // after it finds the file again.
    share.failCall(SimulatedShare::Call::Lookup, QStringLiteral("vesk.ini"), 1, 2);
    const FileLookup dropped = lookUpFile(share.path(QStringLiteral("vesk.ini")));
    EXPECT_TRUE(dropped.unreachable());
    EXPECT_FALSE(dropped.reason.isEmpty());
    EXPECT_TRUE(lookUpFile(share.path(QStringLiteral("vesk.ini"))).found());

    // While every call fails with EIO, even an absent name is unreachable. Only with failures off
    // is it missing.
    share.fail(SimulatedShare::Fail::Eio);
    EXPECT_TRUE(lookUpFile(share.path(QStringLiteral("missing.ini"))).unreachable());
    share.fail(SimulatedShare::Fail::Off);
    EXPECT_TRUE(lookUpFile(share.path(QStringLiteral("missing.ini"))).missing());
}

}  // namespace
}  // namespace os
