#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

// The one running copy of the program for a user on this computer, reachable through a
// local socket that only this user can open. A second start asks the running copy to
// come to the front and ends; other programs of the user hand records over to it.
//
// The running copy keeps at most a few connections: one that sends no complete request
// within the idle time is closed, and a new connection beyond the cap closes the oldest
// one, so idle clients can't use up the process's descriptors or shut hand-over out. When
// the listening socket is lost (the system refused a descriptor), it is made again.
namespace os {

// The answers to a hand-over record. A refusal carries its reason after a blank.
inline constexpr char kAnswerOk[] = "OK";
inline constexpr char kAnswerBusy[] = "BUSY";
inline constexpr char kAnswerRefused[] = "REFUSED";
inline constexpr char kAnswerTooLarge[] = "TOO LARGE";

// Sends the answer to a record to the program that handed it over.
using RecordReply = std::function<void(const QString& answer)>;

// What came back for a record handed to the running copy.
struct RecordAnswer {
    enum class Status {
        Answered,    // the copy answered: text
        NotRunning,  // no copy of this user listens under the key
        NoAnswer,    // a copy took the connection but did not answer in time (or dropped it)
    };
    Status status = Status::NotRunning;
    QString text;
};

class LocalInstance : public QObject {
    Q_OBJECT
  public:
    // Connections kept open at once, and how long one may stay without a complete request.
    static constexpr int kMaxConnections = 32;
    static constexpr int kIdleTimeoutMs = 5000;
    // A record larger than this is answered "TOO LARGE"; hand-over records are a few lines.
    static constexpr qsizetype kMaxRecordBytes = 1024 * 1024;

    // key names the program; the socket's name adds the user's id to it.
    explicit LocalInstance(const QString& key, QObject* parent = nullptr);
    ~LocalInstance() override;

    // Starts listening. False when another copy of the user already listens under the key
    // (anotherCopyListens() tells) or the socket can't be made (a socket left behind by a
    // copy that ended is removed and taken over).
    bool listen();
    bool isListening() const;
    // True when the last listen() found a copy that accepts connections under the key.
    bool anotherCopyListens() const;

    // Asks the copy listening under key to come to the front; True when it answered.
    static bool activateRunning(const QString& key);

    // Hands a record ("KEY=value" lines) to the copy listening under key, its bytes as they
    // were written, and gives its answer ("OK"; "BUSY" while it is not ready; "REFUSED" and
    // the reason; "TOO LARGE" for a record over the size limit, which is not sent), or tells
    // that no copy listens or that the copy listening gave no answer in time.
    static RecordAnswer sendRecordBytes(const QString& key, const QByteArray& record);
    // The same for a record given as text, which goes in UTF-8.
    static RecordAnswer sendRecord(const QString& key, const QString& record);

    // The running copy's handling of a record, read as text as ReadRecordText reads it (a
    // record it refuses is answered "REFUSED" and its reason, and does not reach the
    // handler): it gives its one-line answer through the reply as soon as it has one, and
    // may go on with its work after. Only the first reply is sent; a record that the
    // handler leaves without one, and every record while there is no handler, is answered
    // "BUSY".
    void setRecordHandler(
        std::function<void(const QString& record, const RecordReply& reply)> handler);

    // Tells of each record refused before it was read, which reaches no handler: why, in the
    // words of the answer's reason ("the record is larger than 1048576 bytes", a reading of its
    // bytes that failed, a length that is no number).
    void setRefusalListener(std::function<void(const QString& reason)> listener);

    // The full name of the socket for key: in the user's runtime folder when there is one,
    // else in the temporary folder, with the user's id in the name.
    static QString socketName(const QString& key);

  signals:
    // A second start asked this copy to come to the front.
    void activationRequested();

  private:
    void acceptConnections();
    void keep(QLocalSocket* socket);
    void readRequest(QLocalSocket* socket);
    void listenAgainWhenLost();

    QString key_;
    QLocalServer* server_;
    QTimer* watch_;
    bool anotherCopy_ = false;
    QList<QLocalSocket*> connections_;  // oldest first
    std::function<void(const QString&, const RecordReply&)> recordHandler_;
    std::function<void(const QString&)> refusalListener_;
};

// True when the process at the other end of the connected local socket descriptor runs
// under the same user as this one.
bool peerIsSameUser(qintptr socketDescriptor);

}  // namespace os
