#include "support/program_file_reads.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <vector>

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

// What the test needs to know of the program file: the offset of the page that holds the
// program's first instruction (the guard's entry page, the section vesk_guard_entry; -1 where
// it has none) and the file of its loader, as the process's mappings name it.
struct ProgramFile {
    qint64 firstPage = -1;
    QString loader;
};

ProgramFile programFile(const QString& program) {
    ProgramFile found;
    QFile file(program);
    Elf64_Ehdr header{};
    if (!file.open(QIODevice::ReadOnly) ||
        file.read(reinterpret_cast<char*>(&header), sizeof header) != sizeof header ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_shstrndx >= header.e_shnum)
        return found;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    qint64 bytes = qint64(segments.size() * sizeof(Elf64_Phdr));
    if (!file.seek(qint64(header.e_phoff)) ||
        file.read(reinterpret_cast<char*>(segments.data()), bytes) != bytes)
        return found;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type == PT_INTERP && file.seek(qint64(segment.p_offset)))
            found.loader =
                QFileInfo(QFile::decodeName(file.read(qint64(segment.p_filesz)).chopped(1)))
                    .canonicalFilePath();
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    bytes = qint64(sections.size() * sizeof(Elf64_Shdr));
    if (!file.seek(qint64(header.e_shoff)) ||
        file.read(reinterpret_cast<char*>(sections.data()), bytes) != bytes ||
        !file.seek(qint64(sections[header.e_shstrndx].sh_offset)))
        return found;
    const QByteArray names = file.read(qint64(sections[header.e_shstrndx].sh_size));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name < names.size() &&
            qstrcmp(names.constData() + section.sh_name, "vesk_guard_entry") == 0)
            found.firstPage = qint64(section.sh_offset);
    }
    return found;
}

// Where a process stands while a read of its program file `file` is held: in the system's start
// of the program (its execve) or in its loader (a fault at an instruction of the loader); at the
// program's first instruction (a fault at an instruction of the page that holds it, which is not
// in the process's memory yet: the fault reads it); or in the program's code after it ran (a call
// that the code made, or any other fault at an instruction that is not the loader's: the loader
// reads the file by faults only, at instructions of its own).
enum class Reader { System, FirstInstruction, Code, Unknown };

Reader readerOf(qint64 processId, const QString& file, const ProgramFile& program) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QFile call(QStringLiteral("/proc/%1/syscall").arg(processId));
        if (!call.open(QIODevice::ReadOnly))
            return Reader::Unknown;
        const QList<QByteArray> fields = call.readAll().trimmed().split(' ');
        bool known = false;
        const long number = fields.value(0).toLong(&known);
        if (!known) {  // "running": not yet blocked on the read
            QThread::msleep(1);
            continue;
        }
        if (number == SYS_execve)
            return Reader::System;
        if (number >= 0)
            return Reader::Code;
        const quint64 at = fields.value(2).toULongLong(&known, 0);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
        if (!known || !maps.open(QIODevice::ReadOnly))
            return Reader::Unknown;
        const QByteArray ending = QFile::encodeName(QLatin1Char('/') + file);
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const QList<QByteArray> map = line.simplified().split(' ');
            const QList<QByteArray> range = map.value(0).split('-');
            if (map.size() < 6 || range.size() != 2)
                continue;
            const quint64 start = range[0].toULongLong(nullptr, 16);
            if (at < start || at >= range[1].toULongLong(nullptr, 16))
                continue;
            if (QFile::decodeName(map[5]) == program.loader)
                return Reader::System;
            const quint64 offset = map[2].toULongLong(nullptr, 16) + (at - start);
            if (!map[5].endsWith(ending) || program.firstPage < 0 ||
                offset / 4096 != quint64(program.firstPage) / 4096)
                return Reader::Code;
            // An instruction of that page that faults while the page is in the process's memory
            // reads something else for the code.
            QFile pages(QStringLiteral("/proc/%1/pagemap").arg(processId));
            quint64 entry = 0;
            if (!pages.open(QIODevice::ReadOnly) || !pages.seek(qint64(at / 4096 * 8)) ||
                pages.read(reinterpret_cast<char*>(&entry), 8) != 8)
                return Reader::Unknown;
            return (entry >> 63) != 0 ? Reader::Code : Reader::FirstInstruction;
        }
        return Reader::Code;
    }
    return Reader::Unknown;
}

}  // namespace

CodeReads ArmAtTheCodesFirstRead(SimulatedShare& share, const QString& file, int firstHold,
                                 qint64 processId, const std::function<void()>& arm) {
    const ProgramFile program = programFile(share.backingPath(file));
    int rule = firstHold;
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        while (!share.callHeld(rule) && alive(processId) && waited.elapsed() < 60000)
            QThread::msleep(1);
        if (!share.callHeld(rule)) {
            share.releaseCall(rule);
            return {};
        }
        const Reader reader = readerOf(processId, file, program);
        if (reader == Reader::Unknown) {
            ADD_FAILURE() << "can't tell where process " << processId << " reads its file";
            share.releaseCall(rule);
            return {};
        }
        if (reader == Reader::Code) {
            const CodeReads reads{true, CatchesBusErrors(processId)};
            arm();
            share.releaseCall(rule);
            return reads;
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
