#include "platform/os/local_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace os {

namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kReplyTimeoutMs = 10000;
// A record larger than this is refused; hand-over records are a few lines.
constexpr qsizetype kMaxRecordBytes = 1024 * 1024;

const QByteArray kActivate = QByteArrayLiteral("ACTIVATE");
const QByteArray kRecord = QByteArrayLiteral("RECORD");
const QByteArray kOk = QByteArrayLiteral("OK");
const QByteArray kBusy = QByteArrayLiteral("BUSY");
const QByteArray kRefused = QByteArrayLiteral("REFUSED");

// Sends one request and waits for the one-line answer; nothing when no copy answered or
// the listening end is not of this user.
std::optional<QByteArray> request(const QString& key, const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(LocalInstance::socketName(key));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return std::nullopt;
    if (!peerIsSameUser(socket.socketDescriptor())) {
        socket.abort();
        return std::nullopt;
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(kReplyTimeoutMs))
        return std::nullopt;
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(kReplyTimeoutMs))
            break;
        reply += socket.readAll();
    }
    socket.disconnectFromServer();
    if (!reply.contains('\n'))
        return std::nullopt;
    return reply.left(reply.indexOf('\n'));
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
    : QObject(parent), key_(key), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LocalInstance::acceptConnections);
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
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kConnectTimeoutMs)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

bool LocalInstance::isListening() const {
    return server_->isListening();
}

bool LocalInstance::activateRunning(const QString& key) {
    const auto reply = request(key, kActivate + '\n');
    return reply.has_value() && *reply == kOk;
}

std::optional<QString> LocalInstance::sendRecord(const QString& key, const QString& record) {
    const QByteArray bytes = record.toUtf8();
    if (bytes.size() > kMaxRecordBytes)
        return std::nullopt;
    const auto reply =
        request(key, kRecord + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes);
    if (!reply)
        return std::nullopt;
    return QString::fromUtf8(*reply);
}

void LocalInstance::setRecordHandler(std::function<QString(const QString&)> handler) {
    recordHandler_ = std::move(handler);
}

void LocalInstance::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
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
    if (line == kActivate) {
        socket->read(lineEnd + 1);
        emit activationRequested();
        reply = kOk;
    } else if (line.startsWith(kRecord + ' ')) {
        bool ok = false;
        const qsizetype length = line.mid(kRecord.size() + 1).toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxRecordBytes) {
            reply = kRefused;
        } else {
            if (buffer.size() < lineEnd + 1 + length)
                return;  // wait for the rest
            socket->read(lineEnd + 1);
            const QString record = QString::fromUtf8(socket->read(length));
            reply = recordHandler_ ? recordHandler_(record).toUtf8() : kBusy;
        }
    } else {
        reply = kRefused;
    }
    socket->write(reply + '\n');
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace os
