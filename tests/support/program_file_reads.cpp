#include "support/program_file_reads.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

bool CatchesBusErrors(qint64 processId) {
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong caught = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caught >> (SIGBUS - 1) & 1) != 0;
    }
    return false;
}

namespace {

bool alive(qint64 processId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(") ");
    return name >= 0 && name + 2 < text.size() && text.at(name + 2) != 'Z';
}

}  // namespace

int ReadsBeforeTheBusErrorWatch(SimulatedShare& share, const QString& file,
                                const std::function<qint64()>& start,
                                const std::function<void()>& end) {
    for (int nth = 1; nth < 100; ++nth) {
        const int rule = share.holdCall(SimulatedShare::Call::Read, file, nth);
        const qint64 process = start();
        QElapsedTimer waited;
        waited.start();
        while (process > 0 && !share.callHeld(rule) && alive(process) && waited.elapsed() < 60000)
            QThread::msleep(1);
        const bool held = share.callHeld(rule);
        const bool watching = held && CatchesBusErrors(process);
        if (process > 0)
            ::kill(pid_t(process), SIGKILL);
        share.releaseCall(rule);
        end();
        share.clearCallRules();
        if (!held) {
            ADD_FAILURE() << "the start made " << nth - 1 << " reads of " << file.toStdString()
                          << " and set no watch of SIGBUS while it read";
            return -1;
        }
        if (watching)
            return nth - 1;
    }
    ADD_FAILURE() << "no watch of SIGBUS within 100 reads of " << file.toStdString();
    return -1;
}

bool KeepDownAfterTheDrop(SimulatedShare& share, int rule, int milliseconds,
                          const std::function<bool()>& running) {
    QElapsedTimer waited;
    waited.start();
    while (share.callsFailed(rule) == 0 && running() && waited.elapsed() < 60000)
        QThread::msleep(1);
    const bool dropped = share.callsFailed(rule) > 0;
    if (dropped)
        QThread::msleep(milliseconds);
    share.fail(SimulatedShare::Fail::Off);
    share.clearCallRules();
    return dropped;
}
