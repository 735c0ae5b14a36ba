/*
 * These barrier helpers are defined out of line. meet leaves this process's file in the shared
 * folder, then polls every millisecond for the other's file.
 */
#include "support/file_barrier.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

void touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

void waitFor(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    // Returns after about 60 s, without a failure, even if the file never came.
    while (!QFile::exists(path) && timer.elapsed() < 60000)
        QThread::msleep(1);
}

void meet(const QString& sync, const QString& me, const QString& other) {
    touch(sync + "/" + me);
    waitFor(sync + "/" + other);
}
