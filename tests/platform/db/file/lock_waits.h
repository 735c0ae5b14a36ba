#pragma once

#include <sys/syscall.h>

#include <QDir>
#include <QFile>
#include <QString>

namespace db::testing {

// The threads of this process that wait in a request for a lock.
inline int threadsWaitingForALock() {
    int waiting = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile call(tasks.filePath(task + QStringLiteral("/syscall")));
        if (call.open(QIODevice::ReadOnly) &&
            call.readAll().split(' ').value(0).toLong() == SYS_fcntl)
            ++waiting;
    }
    return waiting;
}

}  // namespace db::testing
