#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>

// A barrier between test processes in a folder both can see: each says where it is by
// leaving a file and waits for the other's file.

inline void touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// Waits for the file to appear, at most a minute.
inline void waitFor(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 60000)
        QThread::msleep(1);
}

// Both processes go on together: each says it is here (`me`), then waits for the other's
// word (`other`).
inline void meet(const QString& sync, const QString& me, const QString& other) {
    touch(sync + QLatin1Char('/') + me);
    waitFor(sync + QLatin1Char('/') + other);
}
