#include "platform/db/file/backup_marker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include "platform/db/base/db_error.h"

namespace db {

namespace {

constexpr qint64 kBeatMilliseconds = 500;
// A marker that has not changed for this long belongs to a backup that no longer runs.
constexpr qint64 kAliveMilliseconds = 4000;
constexpr qint64 kReadEveryMilliseconds = 250;

qint64 markerClockMilliseconds() {
    static QElapsedTimer clock;
    static QMutex guard;
    QMutexLocker lock(&guard);
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// What this process last read of a marker, and when it last saw it change.
struct MarkerWatch {
    QByteArray content;
    qint64 changedAt = 0;
    qint64 readAt = -1;
    bool running = false;
};

}  // namespace

QString backupMarkerPath(const QString& databasePath) {
    return databasePath + QStringLiteral(".backup-running");
}

BackupMarker::BackupMarker(const QString& databasePath)
    : path_(backupMarkerPath(databasePath)),
      token_(QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                 .rightJustified(16, '0')) {
    // A marker left by a backup that crashed is replaced whole.
    QFile::resize(path_, 0);
    write();
}

BackupMarker::~BackupMarker() {
    QFile marker(path_);
    if (marker.open(QIODevice::ReadOnly) && marker.readAll().startsWith(token_ + ' ')) {
        marker.close();
        marker.remove();
    }
}

void BackupMarker::beat() {
    if (markerClockMilliseconds() - lastWrite_ >= kBeatMilliseconds)
        write();
}

void BackupMarker::write() {
    // The marker is rewritten in place with a text of the same length, never emptied, so
    // that a reader never finds it empty or missing while the backup runs.
    QFile marker(path_);
    const QByteArray text =
        token_ + ' ' + QByteArray::number(++beats_).rightJustified(20, '0') + '\n';
    if (!marker.open(QIODevice::ReadWrite) || marker.write(text) != text.size() || !marker.flush())
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path_));
    lastWrite_ = markerClockMilliseconds();
}

bool backupRunning(const QString& databasePath) {
    static QMutex guard;
    static QHash<QString, MarkerWatch> watches;
    QMutexLocker lock(&guard);
    MarkerWatch& watch = watches[databasePath];
    const qint64 now = markerClockMilliseconds();
    if (watch.readAt >= 0 && now - watch.readAt < kReadEveryMilliseconds)
        return watch.running;
    watch.readAt = now;
    QFile marker(backupMarkerPath(databasePath));
    if (!marker.open(QIODevice::ReadOnly)) {
        watch = MarkerWatch{{}, 0, now, false};
        return false;
    }
    const QByteArray content = marker.readAll();
    // A marker seen for the first time counts as fresh; from then on it must keep changing.
    if (content != watch.content) {
        watch.content = content;
        watch.changedAt = now;
    }
    watch.running = now - watch.changedAt < kAliveMilliseconds;
    return watch.running;
}

}  // namespace db
