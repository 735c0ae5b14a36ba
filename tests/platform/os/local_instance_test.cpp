#include "platform/os/local_instance.h"

#include <gtest/gtest.h>
#include <QStringEncoder>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
#include <QUuid>
#include <atomic>
#include <future>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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
    EXPECT_EQ(os::LocalInstance::sendRecord(key_, QStringLiteral("A=1")).status,
              os::RecordAnswer::Status::NotRunning);
}

TEST_F(LocalInstanceTest, RecordsAreAnsweredByTheHandlerOrBusy) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    const QString record = QStringLiteral("KDNR=4711\nNAME=Müller\n");
    auto send = [this, &record] { return os::LocalInstance::sendRecord(key_, record).text; };
    EXPECT_EQ(whileServing(send), QStringLiteral("BUSY"));

    QString received;
    running.setRecordHandler([&](const QString& r, const os::RecordReply& reply) {
        received = r;
        reply(QStringLiteral("OK"));
    });
    EXPECT_EQ(whileServing(send), QStringLiteral("OK"));
    // Text goes in UTF-8, which comes with its mark: more than ASCII.
    EXPECT_EQ(received, QChar(QChar::ByteOrderMark) + record);
}

// A record's bytes are read in UTF-8 where they are valid UTF-8, or in UTF-16 behind its
// byte-order mark, else they come one character for each byte, for the reader to tell their code
// page; a record so read as Unicode that holds more than ASCII comes with a byte-order mark in
// front. UTF-16 without its mark or cut short behind it, UTF-32, and a byte-order mark after the
// first are refused, reach no handler, and are told to the refusal listener with the reason the
// sender is given.
TEST_F(LocalInstanceTest, ARecordIsReadInTheEncodingItWasWrittenIn) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    QStringList received;
    QStringList refusedBeforeRead;
    running.setRecordHandler([&](const QString& r, const os::RecordReply& reply) {
        received << r;
        reply(QStringLiteral("OK"));
    });
    running.setRefusalListener([&](const QString& reason) { refusedBeforeRead << reason; });
    const QString mark(QChar::ByteOrderMark);
    const QByteArray utf8Mark = QByteArray::fromHex("efbbbf");
    const QString wide = QStringLiteral(
        "REFUSED the record is UTF-%1 (%2): write it in UTF-8, Windows-1252, or UTF-16 with its "
        "byte-order mark");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;     // as the handler gets it
        QString refusal;  // the answer to a record that reaches no handler
    };
    const Case cases[] = {
        {"UTF-8", "A=M\xc3\xbcller", mark + QStringLiteral("A=Müller"), {}},
        {"UTF-8 with its mark",
         utf8Mark + "A=M\xc3\xbcller",
         mark + QStringLiteral("A=Müller"),
         {}},
        {"ASCII with the mark", utf8Mark + "A=1", QStringLiteral("A=1"), {}},
        {"a code page", "A=M\xfcller \x80\x9f", QStringLiteral("A=Müller \u0080\u009f"), {}},
        {"a code page after a UTF-8 mark",
         utf8Mark + "A=\x81\xe1",
         QStringLiteral("\u00ef\u00bb\u00bfA=\u0081\u00e1"),
         {}},
        {"two UTF-8 marks",
         utf8Mark + utf8Mark + "A=1",
         {},
         QStringLiteral("REFUSED line 1 holds a byte-order mark after the first")},
        {"a UTF-8 mark in a later line",
         "A=1\r\n\rB=\xef\xbb\xbf"
         "2",
         {},
         QStringLiteral("REFUSED line 3 holds a byte-order mark after the first")},
        {"UTF-8 cut short", "A=M\xc3", QStringLiteral("A=M\u00c3"), {}},
        {"a zero byte in a record of single bytes",
         QByteArray::fromHex("413d4e006c"),
         QStringLiteral("A=N") + QChar(0) + QLatin1Char('l'),
         {}},
        {"UTF-16 little-endian with its mark",
         QByteArray::fromHex("fffe41003d003100"),
         QStringLiteral("A=1"),
         {}},
        {"UTF-16 big-endian with its mark, Greek letters",
         QStringEncoder(QStringEncoder::Utf16BE,
                        QStringEncoder::Flag::WriteBom)(QStringLiteral("NAME=Παπαδόπουλου\n")),
         mark + QStringLiteral("NAME=Παπαδόπουλου\n"),
         {}},
        {"UTF-16 little-endian with its mark, cut short by a byte",
         QByteArray::fromHex("fffe41003d003100") + "X",
         {},
         QStringLiteral("REFUSED the record begins with the byte-order mark of UTF-16 "
                        "(little-endian), but is not UTF-16 throughout")},
        {"UTF-16 big-endian without its mark",
         QByteArray::fromHex("0041003d0031"),
         {},
         wide.arg(16).arg(QStringLiteral("big-endian"))},
        {"UTF-16 little-endian without its mark, cut short by a byte",
         QByteArray::fromHex("41003d003100") + "X",
         {},
         wide.arg(16).arg(QStringLiteral("little-endian"))},
        {"UTF-16 big-endian without its mark, Greek letters",
         QStringEncoder(QStringEncoder::Utf16BE)(QStringLiteral("NAME=Παπαδόπουλου\n")),
         {},
         wide.arg(16).arg(QStringLiteral("big-endian"))},
        {"UTF-32 little-endian",
         QByteArray::fromHex("fffe000041000000"),
         {},
         wide.arg(32).arg(QStringLiteral("little-endian"))},
        {"UTF-32 big-endian without its mark",
         QByteArray::fromHex("000000410000003d00000031"),
         {},
         wide.arg(32).arg(QStringLiteral("big-endian"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        const QString answer =
            whileServing([&] { return os::LocalInstance::sendRecordBytes(key_, c.bytes).text; });
        EXPECT_EQ(answer, c.refusal.isEmpty() ? QStringLiteral("OK") : c.refusal);
        EXPECT_EQ(received, c.refusal.isEmpty() ? QStringList{c.text} : QStringList());
        EXPECT_EQ(refusedBeforeRead,
                  c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal.mid(8)});
        refusedBeforeRead.clear();
    }
}

// The handler answers as soon as it can and goes on with its work: the client has the first
// answer while the handler still runs, and a later one goes nowhere.
TEST_F(LocalInstanceTest, TheAnswerGoesOutWhileTheHandlerGoesOn) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    std::atomic<bool> clientDone = false;
    bool clientDoneInHandler = false;
    running.setRecordHandler([&](const QString&, const os::RecordReply& reply) {
        reply(QStringLiteral("OK"));
        reply(QStringLiteral("REFUSED too late"));
        // The rest of the work, which may wait for the user: it waits for the client here.
        QElapsedTimer clock;
        clock.start();
        while (!clientDone && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clientDoneInHandler = clientDone;
    });
    const os::RecordAnswer answer = whileServing([&] {
        const os::RecordAnswer got = os::LocalInstance::sendRecord(key_, "A=1");
        clientDone = true;
        return got;
    });
    EXPECT_TRUE(clientDoneInHandler);
    EXPECT_EQ(answer.status, os::RecordAnswer::Status::Answered);
    EXPECT_EQ(answer.text, QStringLiteral("OK"));
}

// A client socket of its own, connected (blocking) to the copy listening under key; -1
// when the connection failed.
int rawConnection(const QString& key) {
    const QByteArray path = QFile::encodeName(os::LocalInstance::socketName(key));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min(sizeof(address.sun_path) - 1, static_cast<size_t>(path.size())));
    // A signal that comes while the copy's queue is full ends the wait unconnected: ask again.
    int connected = 0;
    do {
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Raises the soft limit of open descriptors to at least wanted, within the hard limit.
bool raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST_F(LocalInstanceTest, IdleConnectionsDoNotShutHandOverOut) {
    constexpr int kIdle = 2000;
    if (!raiseDescriptorLimit(kIdle + 512))
        GTEST_SKIP() << "the descriptor limit can't hold the idle connections";
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    running.setRecordHandler(
        [](const QString& record, const os::RecordReply& reply) { reply("OK " + record); });

    const std::vector<int> idle = whileServing([this] {
        std::vector<int> fds;
        for (int i = 0; i < kIdle; ++i) {
            const int fd = rawConnection(key_);
            if (fd < 0)
                break;
            fds.push_back(fd);
        }
        return fds;
    });
    EXPECT_EQ(idle.size(), static_cast<size_t>(kIdle));
    // Still within the idle time of the last connections, a record gets through.
    EXPECT_EQ(whileServing([this] { return os::LocalInstance::sendRecord(key_, "A=1").text; }),
              QStringLiteral("OK A=1"));
    EXPECT_TRUE(running.isListening());
    for (int fd : idle)
        close(fd);
}

TEST_F(LocalInstanceTest, AnIdleConnectionIsClosedAfterTheIdleTime) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    const int fd = rawConnection(key_);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
    // The copy closes its end: the client reads the end of the stream.
    char byte = 0;
    const auto closedByCopy = [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return read(fd, &byte, 1) == 0;
    };
    QElapsedTimer clock;
    clock.start();
    bool closed = false;
    while (!closed && clock.elapsed() < os::LocalInstance::kIdleTimeoutMs * 3)
        closed = closedByCopy();
    EXPECT_TRUE(closed);
    EXPECT_GE(clock.elapsed(), os::LocalInstance::kIdleTimeoutMs / 2);  // not at once
    close(fd);
}

// A record over the size limit is answered "TOO LARGE" and told to the refusal listener, also
// where a client announces it straight on the socket; a length that is no number is refused
// and told too.
TEST_F(LocalInstanceTest, ARecordOverTheLimitIsAnsweredTooLarge) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    running.setRecordHandler(
        [](const QString&, const os::RecordReply& reply) { reply(QStringLiteral("OK")); });
    QStringList refusedBeforeRead;
    running.setRefusalListener([&](const QString& reason) { refusedBeforeRead << reason; });
    const QString large(os::LocalInstance::kMaxRecordBytes + 1, QLatin1Char('x'));
    EXPECT_EQ(whileServing([&] { return os::LocalInstance::sendRecord(key_, large).text; }),
              QStringLiteral("TOO LARGE"));
    // A client that announces a record over the limit gets the same answer from the copy.
    const int fd = whileServing([this] { return rawConnection(key_); });
    ASSERT_GE(fd, 0);
    const QByteArray header =
        "RECORD " + QByteArray::number(2 * os::LocalInstance::kMaxRecordBytes) + "\n";
    ASSERT_EQ(write(fd, header.constData(), static_cast<size_t>(header.size())), header.size());
    const QByteArray answer = whileServing([fd] {
        QByteArray bytes;
        char buffer[64];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0)
                bytes.append(buffer, n);
        }
        return bytes;
    });
    close(fd);
    EXPECT_EQ(answer, "TOO LARGE\n");
    EXPECT_EQ(refusedBeforeRead,
              QStringList{QStringLiteral("the record is larger than 1048576 bytes")});
    // A length that is no number.
    const int other = whileServing([this] { return rawConnection(key_); });
    ASSERT_GE(other, 0);
    ASSERT_EQ(write(other, "RECORD 12x\n", 11), 11);
    whileServing([other] {
        char buffer[64];
        while (read(other, buffer, sizeof(buffer)) > 0) {
        }
        return 0;
    });
    close(other);
    EXPECT_EQ(refusedBeforeRead,
              QStringList({QStringLiteral("the record is larger than 1048576 bytes"),
                           QStringLiteral("its length \"12x\" is no number of bytes")}));
}

TEST_F(LocalInstanceTest, HandOverComesBackAfterTheDescriptorsRanOut) {
    os::LocalInstance running(key_);
    ASSERT_TRUE(running.listen());
    running.setRecordHandler(
        [](const QString&, const os::RecordReply& reply) { reply(QStringLiteral("OK")); });
    // A client socket made before the process runs out of descriptors connects after it.
    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    // A low limit, so running out is quick; descriptors above it stay open.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd = open("/dev/null", O_RDONLY); fd >= 0; fd = open("/dev/null", O_RDONLY))
        filler.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    const QByteArray path = QFile::encodeName(os::LocalInstance::socketName(key_));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The copy can't take the connection and loses its listening socket.
    QElapsedTimer clock;
    clock.start();
    while (running.isListening() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int fd : filler)
        close(fd);
    close(client);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.isListening(); }, 5000));
    EXPECT_EQ(whileServing([this] { return os::LocalInstance::sendRecord(key_, "A=1").text; }),
              QStringLiteral("OK"));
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
