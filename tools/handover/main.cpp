// vesk-handover [--key NAME] [FILE]
//
// Hands a record of KEY=value lines to the running program of this user: read from FILE,
// or from standard input when no file (or "-") is given, and passed on byte for byte, in
// UTF-8 or the Windows code page it was written in. Prints the program's answer.
// Exit status: 0 the record was taken ("OK"), 2 the program is busy ("BUSY", try again),
// 3 no program of this user is running, 4 the record was refused ("REFUSED" and the
// reason, or "TOO LARGE"), 5 the program is running but gave no answer in time (the record
// may or may not have been taken), 1 wrong use or an unreadable file.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "platform/os/local_instance.h"
#include "platform/os/program_copy.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitBusy = 2;
constexpr int kExitNotRunning = 3;
constexpr int kExitRefused = 4;
constexpr int kExitNoAnswer = 5;

// The key under which the program listens for hand-overs.
const char* const kDefaultKey = "vesk";

int usage(QTextStream& err) {
    err << "usage: vesk-handover [--key NAME] [FILE]\n"
           "Hands the record in FILE (or on standard input) to the running program.\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Lying in a network folder, the client runs from its copy on this computer's disk, so that
    // a drop of the folder does not end it halfway through a hand-over; the copy runs in this
    // process's place before the application object is made. It needs nothing of its folder:
    // where that does not answer, it goes on as it is (its own pages already in memory where it
    // started from the folder), and says so where that is the network folder.
    os::StartFromLocalDisk();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (const QString report = os::NotCopiedReport(); !report.isEmpty()) {
        err << "vesk-handover: " << report << "\n";
        err.flush();
    }

    QString key = QString::fromLatin1(kDefaultKey);
    QString file;
    const QStringList args = os::programArguments(app.arguments());
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--key")) {
            if (i + 1 >= args.size()) {
                return usage(err);
            }
            key = args[++i];
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            usage(out);
            return kExitOk;
        } else if (file.isEmpty()) {
            file = arg;
        } else {
            return usage(err);
        }
    }

    QFile input;
    const bool fromStdin = file.isEmpty() || file == QLatin1String("-");
    if (fromStdin) {
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            err << "vesk-handover: cannot read standard input\n";
            return kExitUsage;
        }
    } else {
        input.setFileName(file);
        if (!input.open(QIODevice::ReadOnly)) {
            err << "vesk-handover: " << file << ": " << input.errorString() << "\n";
            return kExitUsage;
        }
    }
    const QByteArray record = input.readAll();

    const os::RecordAnswer reply = os::LocalInstance::sendRecordBytes(key, record);
    switch (reply.status) {
        case os::RecordAnswer::Status::NotRunning:
            err << "vesk-handover: the program is not running\n";
            return kExitNotRunning;
        case os::RecordAnswer::Status::NoAnswer:
            err << "vesk-handover: no answer: the program is running but did not answer in "
                   "time; the record may or may not have been taken\n";
            return kExitNoAnswer;
        case os::RecordAnswer::Status::Answered:
            break;
    }
    out << reply.text << "\n";
    if (reply.text == QLatin1String(os::kAnswerOk)) {
        return kExitOk;
    }
    if (reply.text == QLatin1String(os::kAnswerBusy)) {
        return kExitBusy;
    }
    return kExitRefused;
}
