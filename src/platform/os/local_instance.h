#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The one running copy of the program for a user on this computer, reachable through a
// local socket that only this user can open. A second start asks the running copy to
// come to the front and ends; other programs of the user hand records over to it.
namespace os {

class LocalInstance : public QObject {
    Q_OBJECT
  public:
    // key names the program; the socket's name adds the user's id to it.
    explicit LocalInstance(const QString& key, QObject* parent = nullptr);
    ~LocalInstance() override;

    // Starts listening. False when another copy of the user already listens under the key
    // (a socket left behind by a copy that ended is removed and taken over).
    bool listen();
    bool isListening() const;

    // Asks the copy listening under key to come to the front; True when it answered.
    static bool activateRunning(const QString& key);

    // Hands a record (UTF-8 "KEY=value" lines) to the copy listening under key and gives
    // its answer ("OK", or "BUSY" while it is not ready); nothing when no copy answered.
    static std::optional<QString> sendRecord(const QString& key, const QString& record);

    // The running copy's answer to a record; without a handler every record is answered
    // "BUSY".
    void setRecordHandler(std::function<QString(const QString& record)> handler);

    // The full name of the socket for key: in the user's runtime folder when there is one,
    // else in the temporary folder, with the user's id in the name.
    static QString socketName(const QString& key);

  signals:
    // A second start asked this copy to come to the front.
    void activationRequested();

  private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString key_;
    QLocalServer* server_;
    std::function<QString(const QString&)> recordHandler_;
};

// True when the process at the other end of the connected local socket descriptor runs
// under the same user as this one.
bool peerIsSameUser(qintptr socketDescriptor);

}  // namespace os
