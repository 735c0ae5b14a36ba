#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace db {

// A backup copies the database as one state of the file, so it holds the file's read lock
// from its first page to its last; on a large file that takes longer than the busy timeout.
// Other workstations' saves wait for it instead of failing: the backup keeps a marker file
// beside the database ("<database>.backup-running") and rewrites it every half second; a
// connection that has waited its busy timeout for a lock goes on waiting while the marker
// keeps changing. A marker that stops changing (a backup that crashed) lets the waits end
// a few seconds later. No clocks of two machines are compared: each workstation times the
// marker's changes by its own clock.

QString backupMarkerPath(const QString& databasePath);

// The marker of one running backup, made when the backup begins and removed when it ends.
class BackupMarker {
  public:
    // Writes the marker; raises 3051 when the database's folder can't be written.
    explicit BackupMarker(const QString& databasePath);
    // Removes the marker unless another backup has written it since.
    ~BackupMarker();
    BackupMarker(const BackupMarker&) = delete;
    BackupMarker& operator=(const BackupMarker&) = delete;

    // Shows that the backup is alive: rewrites the marker when half a second has passed
    // since it was last written.
    void beat();

  private:
    void write();

    QString path_;
    QByteArray token_;
    quint64 beats_ = 0;
    qint64 lastWrite_ = 0;
};

// True while a backup of the database is running: its marker is there and has changed
// within the last seconds, as this process saw it. Reads the marker at most every quarter
// of a second per database.
bool backupRunning(const QString& databasePath);

}  // namespace db
