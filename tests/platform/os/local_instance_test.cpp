#include "platform/os/local_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QUuid>
#include <future>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Runs a client call on its own thread while this thread serves the running copy's
// events, as two processes would.
template <typename Call>
auto whileServing(Call call) {
    auto result = std::async(std::launch::async, call);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

class LocalInstanceTest : public ::testing::Test {
  protected:
    QString key_ = QStringLiteral("vesk-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(LocalInstanceTest, ASecondCopyFindsTheFirstAndBringsItToTheFront) {
    os::LocalInstance first(key_);
    ASSERT_TRUE(first.listen());
    int activations = 0;
    QObject::connect(&first, &os::LocalInstance::activationRequested, [&] { ++activations; });

    os::LocalInstance second(key_);
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(whileServing([this] { return os::LocalInstance::activateRunning(key_); }));
    EXPECT_EQ(activations, 1);
}

TEST_F(LocalInstanceTest, NoCopyRunningMeansNoAnswer) {
    EXPECT_FALSE(os::LocalInstance::activateRunning(key_));
    EXPECT_FALSE(os::LocalInstance::sendRecord(key_, QStringLiteral("A=1")).has_value());
}

TEST_F(LocalInstanceTest, RecordsAreAnsweredByTheHandlerOrBusy) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    const QString record = QStringLiteral("KDNR=4711\nNAME=Müller\n");
    auto send = [this, &record] { return os::LocalInstance::sendRecord(key_, record); };
    EXPECT_EQ(whileServing(send), std::optional<QString>(QStringLiteral("BUSY")));

    QString received;
    running.setRecordHandler([&](const QString& r) {
        received = r;
        return QStringLiteral("OK");
    });
    EXPECT_EQ(whileServing(send), std::optional<QString>(QStringLiteral("OK")));
    EXPECT_EQ(received, record);
}

TEST_F(LocalInstanceTest, ASocketLeftBehindIsTakenOver) {
    // A file in the socket's place that nobody listens on, as a copy that crashed leaves it.
    QFile dead(os::LocalInstance::socketName(key_));
    ASSERT_TRUE(dead.open(QIODevice::WriteOnly));
    dead.close();
    os::LocalInstance instance(key_);
    EXPECT_TRUE(instance.listen());
}

TEST_F(LocalInstanceTest, ThePeersUserIsCheckedOnTheDescriptor) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(os::peerIsSameUser(pair[0]));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(os::peerIsSameUser(-1));
    EXPECT_FALSE(os::peerIsSameUser(pair[0]));  // closed
}

TEST_F(LocalInstanceTest, TheSocketIsTheUsersOwn) {
    os::LocalInstance instance(key_);
    ASSERT_TRUE(instance.listen());
    const QString name = os::LocalInstance::socketName(key_);
    EXPECT_TRUE(name.contains(QString::number(getuid())));
    const QFile::Permissions others =
        QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup;
    EXPECT_EQ(QFile::permissions(name) & others, QFile::Permissions());
}

}  // namespace
