#include "platform/claim/work_file_list.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>

namespace claim {

namespace {

// A run of the program: the computer's boot and the process within it.
struct Run {
    QByteArray boot;          // the boot id: new with every start of the computer
    QByteArray pidNamespace;  // the namespace its process id counts in
    QByteArray pid;
    QByteArray started;  // the process's start time, in clock ticks after the boot

    // Its name as a folder: the four, each without a ".", joined by ".".
    QString name() const {
        return QString::fromLatin1(boot + '.' + pidNamespace + '.' + pid + '.' + started);
    }
    // The run a folder's name names; false for a name of another shape.
    static bool named(const QString& name, Run& run) {
        const QList<QByteArray> parts = name.toLatin1().split('.');
        if (parts.size() != 4)
            return false;
        run = {parts[0], parts[1], parts[2], parts[3]};
        return true;
    }
};

QByteArray firstLineOf(const char* path) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

// The start time of the process pid, as its stat file gives it ("" where there is no such
// process).
QByteArray startOf(const QByteArray& pid) {
    const QByteArray stat = firstLineOf("/proc/" + pid + "/stat");
    // The fields after the command's name in parentheses: the state is the third field, the
    // start time the 22nd.
    const qsizetype end = stat.lastIndexOf(')');
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    return end < 0 || fields.size() < 20 ? QByteArray() : fields[19];
}

Run thisRun() {
    static const Run run = [] {
        Run own;
        own.boot = firstLineOf("/proc/sys/kernel/random/boot_id").replace('.', "");
        char link[64] = {};
        const ssize_t length = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
        // "pid:[4026531836]": the number alone.
        own.pidNamespace = QByteArray(link, length > 0 ? int(length) : 0);
        own.pidNamespace = own.pidNamespace.mid(own.pidNamespace.indexOf('[') + 1)
                               .chopped(own.pidNamespace.endsWith(']') ? 1 : 0);
        own.pid = QByteArray::number(::getpid());
        own.started = startOf(own.pid);
        return own;
    }();
    return run;
}

// Whether the run `noted` of this computer has ended: the computer started again since, or its
// process is not there any more (another may have its id). A process counted in another pid
// namespace can't be told: it has not ended, as far as a start here knows.
bool ended(const Run& noted) {
    const Run now = thisRun();
    if (noted.boot != now.boot)
        return true;
    if (noted.pidNamespace != now.pidNamespace || noted.pid.isEmpty())
        return false;
    return startOf(noted.pid) != noted.started;
}

// The notes of this computer: a folder for each of its runs.
QString computerFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (data.isEmpty())
        return QString();
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("unnamed");
    return data + QStringLiteral("/unclaimed-work-files/") +
           QString::fromLatin1(QUrl::toPercentEncoding(host));
}

QString runFolder() {
    const QString computer = computerFolder();
    return computer.isEmpty() ? QString() : computer + QLatin1Char('/') + thisRun().name();
}

// Removes path, a folder with everything in it; true when it is gone.
bool removed(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(info.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

// Removes the paths of each note in the folder of a run, and the notes whose paths are gone.
void removeNoted(const QString& run) {
    for (const QString& key : QDir(run).entryList(QDir::Files)) {
        QFile note(run + QLatin1Char('/') + key);
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QStringList paths =
            QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        note.close();
        bool allGone = true;
        for (const QString& path : paths)
            allGone = removed(path) && allGone;
        if (allGone)
            note.remove();
    }
    QDir().rmdir(run);
}

}  // namespace

QString noteWorkFiles(const QStringList& paths) {
    const QString folder = runFolder();
    if (folder.isEmpty() || paths.isEmpty() || !QDir().mkpath(folder))
        return QString();
    // One file a note, named by a digest of its first path, holding the paths one a line.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(paths.first().toUtf8(), QCryptographicHash::Sha1).toHex());
    QSaveFile note(folder + QLatin1Char('/') + key);
    if (!note.open(QIODevice::WriteOnly))
        return QString();
    note.write(paths.join(QLatin1Char('\n')).toUtf8());
    return note.commit() ? key : QString();
}

void forgetWorkFiles(const QString& key) {
    const QString folder = runFolder();
    if (folder.isEmpty() || key.isEmpty())
        return;
    QFile::remove(folder + QLatin1Char('/') + key);
    QDir().rmdir(folder);
}

void removeListedWorkFiles() {
    const QString computer = computerFolder();
    if (computer.isEmpty())
        return;
    // Notes kept before the list was kept by computer and run lie directly in the list's
    // folder: whose they are can't be told, and they stay.
    for (const QString& run : QDir(computer).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        Run noted;
        if (Run::named(run, noted) && ended(noted))
            removeNoted(computer + QLatin1Char('/') + run);
    }
}

}  // namespace claim
