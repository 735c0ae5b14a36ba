#include "platform/os/local_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "platform/os/record_text.h"

namespace os {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kReplyTimeoutMs = 10000;
// A copy answers a request to come to the front from its event loop, at once when idle.
constexpr int kActivateTimeoutMs = 3000;
// How often a running copy looks whether its listening socket is still there.
constexpr int kWatchIntervalMs = 1000;

const QByteArray kActivate = QByteArrayLiteral("ACTIVATE");
const QByteArray kRecord = QByteArrayLiteral("RECORD");
const QByteArray kOk = QByteArray(kAnswerOk);
const QByteArray kRefused = QByteArray(kAnswerRefused);
const QByteArray kTooLarge = QByteArray(kAnswerTooLarge);

// True when a copy accepts connections under the socket's name.
bool someoneListens(const QString& name) {
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(kConnectTimeoutMs))
        return false;
    probe.abort();
    return true;
}

// One line of answer: line breaks would end it early.
QByteArray answerLine(const QString& answer) {
    QByteArray line = answer.toUtf8();
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    return line;
}

// Sends one request and waits for the one-line answer. Not running: nobody took the
// connection, or the listening end is not of this user; no answer: the copy took the
// request but gave no whole line before the time ran out or the connection ended.
RecordAnswer request(const QString& key, const QByteArray& message,
                     int replyTimeoutMs = kReplyTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(LocalInstance::socketName(key));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return {RecordAnswer::Status::NotRunning, {}};
    if (!peerIsSameUser(socket.socketDescriptor())) {
        socket.abort();
        return {RecordAnswer::Status::NotRunning, {}};
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(replyTimeoutMs))
        return {RecordAnswer::Status::NoAnswer, {}};
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(replyTimeoutMs))
            break;
        reply += socket.readAll();
    }
    reply += socket.readAll();
    socket.disconnectFromServer();
    if (!reply.contains('\n'))
        return {RecordAnswer::Status::NoAnswer, {}};
    return {RecordAnswer::Status::Answered, QString::fromUtf8(reply.left(reply.indexOf('\n')))};
}

// Answers a request and closes the connection.
void answer(QLocalSocket* socket, const QByteArray& line) {
    socket->write(line + '\n');
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace

bool peerIsSameUser(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return false;
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0)
        return false;
    return length == sizeof(credentials) && credentials.uid == getuid();
}

LocalInstance::LocalInstance(const QString& key, QObject* parent)
    : QObject(parent), key_(key), server_(new QLocalServer(this)), watch_(new QTimer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LocalInstance::acceptConnections);
    watch_->setInterval(kWatchIntervalMs);
    connect(watch_, &QTimer::timeout, this, &LocalInstance::listenAgainWhenLost);
}

LocalInstance::~LocalInstance() = default;

QString LocalInstance::socketName(const QString& key) {
    // The user's runtime folder is the user's own; the temporary folder is shared, which
    // is why the socket itself is owner-only and the peer is checked.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(key + QLatin1Char('-') + QString::number(getuid()) +
                                 QStringLiteral(".sock"));
}

bool LocalInstance::listen() {
    const QString name = socketName(key_);
    // Qt puts an owner-only socket in place by renaming, which would silently take the name
    // of a running copy: ask first. Somebody answers: another copy runs. Nobody answers: a
    // copy that ended may have left its socket behind, which is replaced.
    anotherCopy_ = someoneListens(name);
    if (anotherCopy_)
        return false;
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
        return false;
    watch_->start();
    return true;
}

bool LocalInstance::isListening() const {
    return server_->isListening();
}

bool LocalInstance::anotherCopyListens() const {
    return anotherCopy_;
}

void LocalInstance::listenAgainWhenLost() {
    // The server closes itself when the system refuses the descriptor of a new connection;
    // listening again once descriptors are free keeps hand-over going.
    if (server_->isListening())
        return;
    if (!listen() && anotherCopy_)
        watch_->stop();
}

bool LocalInstance::activateRunning(const QString& key) {
    const RecordAnswer reply = request(key, kActivate + '\n', kActivateTimeoutMs);
    return reply.status == RecordAnswer::Status::Answered && reply.text == QLatin1String(kAnswerOk);
}

RecordAnswer LocalInstance::sendRecordBytes(const QString& key, const QByteArray& record) {
    if (record.size() > kMaxRecordBytes)
        return {RecordAnswer::Status::Answered, QString::fromLatin1(kAnswerTooLarge)};
    return request(key, kRecord + ' ' + QByteArray::number(record.size()) + '\n' + record);
}

RecordAnswer LocalInstance::sendRecord(const QString& key, const QString& record) {
    return sendRecordBytes(key, record.toUtf8());
}

void LocalInstance::setRecordHandler(
    std::function<void(const QString&, const RecordReply&)> handler) {
    recordHandler_ = std::move(handler);
}

void LocalInstance::setRefusalListener(std::function<void(const QString&)> listener) {
    refusalListener_ = std::move(listener);
}

void LocalInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        keep(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void LocalInstance::keep(QLocalSocket* socket) {
    connections_.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.removeOne(socket); });
    // A connection that is still open after the idle time is dropped, answered or not.
    QTimer::singleShot(kIdleTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    // Beyond the cap the oldest connection makes room: a flood of idle connections can't
    // keep a new client out.
    while (connections_.size() > kMaxConnections) {
        QLocalSocket* oldest = connections_.takeFirst();
        oldest->abort();
        oldest->deleteLater();
    }
}

void LocalInstance::readRequest(QLocalSocket* socket) {
    // The request stays in the socket's buffer until it is complete.
    const QByteArray buffer = socket->peek(socket->bytesAvailable());
    const qsizetype lineEnd = buffer.indexOf('\n');
    if (lineEnd < 0) {
        if (buffer.size() > 64)
            socket->abort();
        return;
    }
    const QByteArray line = buffer.left(lineEnd);
    QByteArray reply;
    QString refusal;  // why a record was refused before it was read
    if (line == kActivate) {
        socket->read(lineEnd + 1);
        emit activationRequested();
        reply = kOk;
    } else if (line.startsWith(kRecord + ' ')) {
        bool ok = false;
        const qsizetype length = line.mid(kRecord.size() + 1).toLongLong(&ok);
        if (!ok || length < 0) {
            reply = kRefused;
            refusal = QStringLiteral("its length \"%1\" is no number of bytes")
                          .arg(QString::fromLatin1(line.mid(kRecord.size() + 1).left(20)));
        } else if (length > kMaxRecordBytes) {
            reply = kTooLarge;
            refusal = QStringLiteral("the record is larger than %1 bytes").arg(kMaxRecordBytes);
        } else {
            if (buffer.size() < lineEnd + 1 + length)
                return;  // wait for the rest
            socket->read(lineEnd + 1);
            const RecordText read = ReadRecordText(socket->read(length));
            if (!read.refusal.isEmpty()) {
                answer(socket, kRefused + ' ' + answerLine(read.refusal));
                if (refusalListener_)
                    refusalListener_(read.refusal);
                return;
            }
            // The handler answers as soon as it can and may go on after, letting events run
            // (a box for the user among them) in which the connection can be dropped: the
            // reply goes out at once, to the connection while it is there, and only once.
            const QPointer<QLocalSocket> kept(socket);
            const auto answered = std::make_shared<bool>(false);
            const RecordReply replyOnce = [kept, answered](const QString& text) {
                if (*answered)
                    return;
                *answered = true;
                if (kept)
                    answer(kept, answerLine(text));
            };
            const auto handler = recordHandler_;
            if (handler)
                handler(read.text, replyOnce);
            replyOnce(QString::fromLatin1(kAnswerBusy));
            return;
        }
    } else {
        reply = kRefused;
    }
    answer(socket, reply);
    if (!refusal.isEmpty() && refusalListener_)
        refusalListener_(refusal);
}

}  // namespace os
