/*
 * Runs a private CUPS scheduler for tests in a temporary folder, with one PDF printer whose
 * backend writes each job to a single file. start checks for the programs, writes the
 * configuration, starts cupsd in the foreground, waits for its socket, adds the printer with
 * lpadmin and sends a probe job with lp before pointing CUPS_SERVER and the CUPS library at the
 * socket. run executes a CUPS client against the socket and waitForOutput polls for the job file.
 * Both start and run return an empty string on success and a reason otherwise. The destructor
 * clears the server setting and stops the scheduler.
 */
#include "cups_daemon.h"

#include <cups/cups.h>

#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace {

// cupsFilter2 accepts application/pdf with no filter program, so the backend receives the document
// as it was sent.
const char* const kPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VESKPDF.PPD"
*Manufacturer: "Vesk"
*Product: "(Vesk PDF file)"
*ModelName: "Vesk PDF file"
*ShortNickName: "Vesk PDF file"
*NickName: "Vesk PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/US Letter: "18 18 594 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: ""
*InputSlot Lower/Lower Tray: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
)PPD";

// A backend that copies the job to the file its device URI names ("tofile:/path").
const char* const kBackend = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct tofile "Unknown" "Output to a file"'; exit 0; fi
out="${DEVICE_URI#tofile:}"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi
chmod 644 "$out.part"
mv "$out.part" "$out"
)SH";

// An empty set of permissions leaves those the file got when it was made.
bool writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    file.close();
    return permissions == QFile::Permissions{} || file.setPermissions(permissions);
}

// PATH is searched first, then the sbin folders, which a user's PATH may leave out and where cupsd
// and lpadmin can live.
QString findProgram(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

}  // namespace

// QTemporaryDir replaces the XXXXXX and removes the folder with all in it when dir_ is destroyed.
CupsDaemon::CupsDaemon() : dir_(QStringLiteral("/tmp/vesk-cups-XXXXXX")) {}

// The server setting is reset first, so nothing in the process still reaches a socket that is
// about to go; the scheduler gets 5 s to end before it is killed.
CupsDaemon::~CupsDaemon() {
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(2000);
        }
    }
}

// The child gets CUPS_SERVER set to this scheduler's socket, so it works even before start sets it
// for the whole process.
QString CupsDaemon::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socket_);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
        return program + QStringLiteral(" did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

QString CupsDaemon::start() {
    const QString cupsd = findProgram(QStringLiteral("cupsd"));
    const QString lpadmin = findProgram(QStringLiteral("lpadmin"));
    if (cupsd.isEmpty() || lpadmin.isEmpty())
        return QStringLiteral(
            "no CUPS scheduler installed (cupsd and lpadmin from cups-daemon, cups-client)");
    if (!dir_.isValid())
        return QStringLiteral("no temporary folder");
    const QString root = dir_.path();
    // bin/backend holds only the tofile backend written below.
    for (const char* sub : {"spool", "cache", "state", "log", "run", "out", "bin/backend"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(sub)))
            return QStringLiteral("cannot create the scheduler's folders");
    }
    // The scheduler runs its backends as an unprivileged user when started as root.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(root, open);
    QFile::setPermissions(root + QStringLiteral("/out"), open);
    socket_ = root + QStringLiteral("/run/cups.sock");
    output_ = root + QStringLiteral("/out/job.pdf");
    const QString serverBin = root + QStringLiteral("/bin");
    // The scheduler's helper programs, notifiers and filters are linked in from the system so that
    // ServerBin can stay private.
    for (const char* sub : {"daemon", "notifier", "filter"}) {
        const QString target = QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub);
        if (QFileInfo::exists(target))
            QFile::link(target, serverBin + QLatin1Char('/') + QString::fromLatin1(sub));
    }
    const QFile::Permissions exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
    const QString conf = root + QStringLiteral("/cupsd.conf");
    const QString files = root + QStringLiteral("/cups-files.conf");
    const QString ppd = root + QStringLiteral("/vesk.ppd");
    // The scheduler listens only on the socket and lets every request through, so lpadmin and lp
    // need no authentication.
    const QByteArray confText = "Listen " + socket_.toUtf8() +
                                "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                "    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n";
    // FileDevice Yes lets the scheduler accept a device URI that writes to a file; every folder
    // and log lies inside root.
    QByteArray filesText =
        "FileDevice Yes\nServerRoot " + root.toUtf8() + "\nServerBin " + serverBin.toUtf8() +
        "\nRequestRoot " + root.toUtf8() + "/spool\nCacheDir " + root.toUtf8() +
        "/cache\nStateDir " + root.toUtf8() + "/state\nTempDir " + root.toUtf8() +
        "/spool\nErrorLog " + root.toUtf8() + "/log/error_log\nAccessLog " + root.toUtf8() +
        "/log/access_log\nPageLog " + root.toUtf8() + "/log/page_log\n";
    if (!writeFile(conf, confText) || !writeFile(files, filesText) || !writeFile(ppd, kPpd) ||
        !writeFile(serverBin + QStringLiteral("/backend/tofile"), kBackend, exec))
        return QStringLiteral("cannot write the scheduler's configuration");

    // Merged channels let readAll below report whatever the scheduler printed before it stopped.
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so daemon_ is the scheduler itself and the destructor's
    // terminate reaches it.
    daemon_.start(cupsd,
                  {QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
    if (!daemon_.waitForStarted(5000))
        return QStringLiteral("cupsd could not be started");
    // The socket file appearing means the scheduler is ready; it is polled every 50 ms for up to
    // 10 s, giving up early if cupsd exits.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket_)) {
        if (daemon_.state() == QProcess::NotRunning)
            return QStringLiteral("cupsd stopped: ") + QString::fromLocal8Bit(daemon_.readAll());
        if (deadline.hasExpired())
            return QStringLiteral("cupsd did not open its socket within 10 s");
        QThread::msleep(50);
    }
    // -E enables the printer and lets it accept jobs; without it the probe job would be refused.
    const QString added = run(lpadmin, {QStringLiteral("-p"), QString::fromLatin1(kPrinter),
                                        QStringLiteral("-v"), QStringLiteral("tofile:") + output_,
                                        QStringLiteral("-E"), QStringLiteral("-P"), ppd});
    if (!added.isEmpty())
        return QStringLiteral("the test printer could not be added: ") + added;
    // A first job shows that the scheduler can run its backend here.
    const QString lp = findProgram(QStringLiteral("lp"));
    const QString probe = root + QStringLiteral("/probe.txt");
    if (lp.isEmpty() || !writeFile(probe, "probe\n"))
        return QStringLiteral("no lp to try the test printer");
    // raw hands the text probe to the backend without filtering.
    const QString sent = run(lp, {QStringLiteral("-d"), QString::fromLatin1(kPrinter),
                                  QStringLiteral("-o"), QStringLiteral("raw"), probe});
    if (!sent.isEmpty())
        return QStringLiteral("the test printer takes no job: ") + sent;
    if (waitForOutput(10000).isEmpty())
        return QStringLiteral("the test printer writes no output here");
    // The probe's output is removed so that the next waitForOutput sees only the file of a later
    // job.
    QFile::remove(output_);
    qputenv("CUPS_SERVER", socket_.toUtf8());
    // Setting both the variable and the library's server sends later CUPS calls in this process,
    // and the programs it starts, to this scheduler.
    cupsSetServer(socket_.toUtf8().constData());
    return {};
}

// Polls every 100 ms and returns the output path once it exists, or an empty string when the time
// runs out; the backend moves a finished .part file into place, so an existing file is whole.
QString CupsDaemon::waitForOutput(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!QFileInfo::exists(output_)) {
        if (deadline.hasExpired())
            return {};
        QThread::msleep(100);
    }
    return output_;
}
