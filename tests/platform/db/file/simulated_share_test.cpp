// The simulated share that the tests on a network folder mount leaves nothing behind when it
// ends: no mount, also when a file on it is still open or its daemon died, and no daemon.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "support/simulated_share.h"

namespace db::testing {
namespace {

// Whether anything is mounted at `path`, as the mount table says.
bool mountTableNames(const QString& path) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.split(' ').value(4) == QFile::encodeName(path))
            return true;
    return false;
}

struct ShareEnd {
    const char* what;
    bool fileOpen;
    bool daemonDead;
};

TEST(SimulatedShareEnd, LeavesNoMountAndNoDaemonBehind) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const ShareEnd& end :
         {ShareEnd{"a file still open", true, false}, ShareEnd{"the daemon died", false, true},
          ShareEnd{"the daemon died with a file open", true, true}}) {
        SCOPED_TRACE(end.what);
        QString mountPoint;
        qint64 daemon = 0;
        int file = -1;
        {
            SimulatedShare share;
            ASSERT_TRUE(share.mounted());
            mountPoint = share.path(QString());
            mountPoint.chop(1);
            ASSERT_TRUE(mountTableNames(mountPoint));
            daemon = share.daemonProcessId();
            if (end.fileOpen) {
                file = ::open(QFile::encodeName(share.path(QStringLiteral("open"))).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                ASSERT_GE(file, 0);
            }
            if (end.daemonDead) {
                ASSERT_EQ(::kill(pid_t(daemon), SIGKILL), 0);
            }
        }
        EXPECT_FALSE(mountTableNames(mountPoint));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(daemon)));
        if (file >= 0)
            ::close(file);
    }
}

}  // namespace
}  // namespace db::testing
