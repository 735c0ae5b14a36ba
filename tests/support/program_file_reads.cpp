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

QString SanitizerOptionsLeavingBusErrorsToTheProgram() {
    QString options = qEnvironmentVariable("ASAN_OPTIONS");
    if (!options.isEmpty())
        options += QLatin1Char(':');
    return options + QStringLiteral("handle_sigbus=0");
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

bool ArmOnceWatching(SimulatedShare& share, const QString& file, int firstHold, qint64 processId,
                     const std::function<void()>& arm) {
    int rule = firstHold;
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        while (!share.callHeld(rule) && alive(processId) && waited.elapsed() < 60000)
            QThread::msleep(1);
        if (!share.callHeld(rule)) {
            share.releaseCall(rule);
            return false;
        }
        if (CatchesBusErrors(processId)) {
            arm();
            share.releaseCall(rule);
            return true;
        }
        const int next = share.holdCallsFrom(SimulatedShare::Call::Read, file, 1);
        share.releaseCall(rule);
        rule = next;
    }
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
