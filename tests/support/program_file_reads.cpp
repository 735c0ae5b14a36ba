/*
 * Watches a program started from the simulated share through /proc: whether it catches SIGBUS,
 * whether it lives, and where it stands while one of its reads of its own file is held.
 * ArmAtTheCodesFirstRead holds reads one at a time and looks at the process each time. It calls
 * `arm` once the code's first read is reached. KeepDownAfterTheDrop later waits for a dropping
 * rule to fail, then brings the share back.
 */
#include "support/program_file_reads.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <optional>
#include <vector>

bool CatchesBusErrors(qint64 processId) {
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        // SigCgt is a hex mask with bit n-1 set for signal n. On Linux, where SIGBUS is 7, bit 6
        // (0x40) means SIGBUS is caught.
        const qulonglong caught = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (caught >> (SIGBUS - 1) & 1) != 0;
    }
    return false;
}

QString SanitizerOptionsLeavingBusErrorsToTheProgram() {
    QString options = qEnvironmentVariable("ASAN_OPTIONS");
    // A colon is added only when options already exist: "detect_leaks=0" becomes
    // "detect_leaks=0:handle_sigbus=0", and no options becomes "handle_sigbus=0".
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
    // The name in parentheses may itself contain ") ", so the last occurrence is used. The state
    // letter follows it; Z is a zombie, and a missing file also counts as not alive.
    const qsizetype name = text.lastIndexOf(") ");
    return name >= 0 && name + 2 < text.size() && text.at(name + 2) != 'Z';
}

// The offset in the program file of the page that holds the program's first instruction (the
// guard's entry page, the section vesk_guard_entry), -1 where it has none.
qint64 firstPageOfCode(const QString& program) {
    QFile file(program);
    Elf64_Ehdr header{};
    // Only 64-bit ELF headers are read, and only when their section-header size matches and the
    // string-table index is in range.
    if (!file.open(QIODevice::ReadOnly) ||
        file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return -1;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    const qint64 bytes = qint64(sections.size() * sizeof(Elf64_Shdr));
    if (!file.seek(qint64(header.e_shoff)) ||
        file.read(reinterpret_cast<char*>(sections.data()), bytes) != bytes ||
        !file.seek(qint64(sections[header.e_shstrndx].sh_offset)))
        return -1;
    const QByteArray names = file.read(qint64(sections[header.e_shstrndx].sh_size));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name < names.size() &&
            qstrcmp(names.constData() + section.sh_name, "vesk_guard_entry") == 0)
            return qint64(section.sh_offset);
    }
    return -1;
}

// Whether the process waits for the read of the page of its first instruction: at a fault of an
// instruction of that page of its file `file` (at offset `firstPage`), which is not in its memory
// yet. Nothing where that can't be told.
std::optional<bool> atFirstInstruction(qint64 processId, const QString& file, qint64 firstPage) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QFile call(QStringLiteral("/proc/%1/syscall").arg(processId));
        if (!call.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The syscall file reads "running", or a call number with its arguments, or "-1 sp pc"
        // when the process is blocked outside a call, as at a page fault. The third field is then
        // the instruction pointer, parsed with base 0 because it carries 0x.
        const QList<QByteArray> fields = call.readAll().trimmed().split(' ');
        bool known = false;
        const long number = fields.value(0).toLong(&known);
        if (!known) {  // "running": not yet blocked on the read
            QThread::msleep(1);
            continue;
        }
        if (number != -1)
            return false;  // in a call
        const quint64 at = fields.value(2).toULongLong(&known, 0);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
        if (!known || !maps.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray ending = QFile::encodeName(QLatin1Char('/') + file);
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QList<QByteArray> map = line.simplified().split(' ');
            const QList<QByteArray> range = map.value(0).split('-');
            if (map.size() < 6 || range.size() != 2)
                continue;
            const quint64 start = range[0].toULongLong(nullptr, 16);
            if (at < start || at >= range[1].toULongLong(nullptr, 16))
                continue;
            // For example, a mapping at 0x400000 with file offset 0x1000 and pc 0x402345 give
            // offset 0x3345, which is page 3 of the file in 4096-byte pages.
            const quint64 offset = map[2].toULongLong(nullptr, 16) + (at - start);
            if (!map[5].endsWith(ending) || firstPage < 0 ||
                offset / 4096 != quint64(firstPage) / 4096)
                return false;
            // A fault there while the page is in memory is one of the code's own reads.
            QFile pages(QStringLiteral("/proc/%1/pagemap").arg(processId));
            quint64 entry = 0;
            // pagemap holds one 8-byte entry per virtual page, so pc 0x402345 is entry 0x402 at
            // byte 0x2010. Bit 63 set means the page is present.
            if (!pages.open(QIODevice::ReadOnly) || !pages.seek(qint64(at / 4096 * 8)) ||
                pages.read(reinterpret_cast<char*>(&entry), 8) != 8)
                return std::nullopt;
            return (entry >> 63) == 0;
        }
        return false;
    }
    return std::nullopt;
}

}  // namespace

CodeReads ArmAtTheCodesFirstRead(SimulatedShare& share, const QString& file, int firstHold,
                                 qint64 processId, const std::function<void()>& arm) {
    const qint64 firstPage = firstPageOfCode(share.backingPath(file));
    // `rule` is the hold being waited on. It starts as the caller's hold and is replaced after
    // each look.
    int rule = firstHold;
    bool firstPageRead = false;
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        while (!share.callHeld(rule) && alive(processId) && waited.elapsed() < 60000)
            QThread::msleep(1);
        // No read was held within a minute, or the process ended; armed stays false.
        if (!share.callHeld(rule)) {
            share.releaseCall(rule);
            return {};
        }
        const std::optional<bool> first = atFirstInstruction(processId, file, firstPage);
        if (!first) {
            ADD_FAILURE() << "can't tell where process " << processId << " reads its file";
            share.releaseCall(rule);
            return {};
        }
        // Once a held read has found the process at the entry-page fault, the next read that is
        // not at that fault is the code's first.
        firstPageRead = firstPageRead || *first;
        const bool watching = CatchesBusErrors(processId);
        if (!*first && (firstPageRead || watching)) {
            // `arm` runs while the read is still held, so the rules it sets count that read.
            arm();
            share.releaseCall(rule);
            return {true, watching};
        }
        // The next hold is set before the current read is released, so the following read is held
        // as well and none passes between looks.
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
    // The share is brought back and every rule is cleared, whether or not the drop happened.
    share.fail(SimulatedShare::Fail::Off);
    share.clearCallRules();
    return dropped;
}
