#include "core/settings_file.h"

#include <QFileInfo>
#include <optional>

#include "core/db_connection.h"
#include "core/file_failure_text.h"
#include "core/file_utils.h"
#include "core/help_topics.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/try_again_box.h"
#include "platform/os/file_lookup.h"
#include "platform/os/file_rename.h"
#include "platform/os/whole_file.h"
#include "platform/os/work_files.h"
#include "platform/ui/prompts.h"

namespace core {

QString gDBName;
QString gManualFolder;
bool gStartPopup = false;
QString gMasterCode = QString::fromLatin1(kDefaultMasterCode);
bool gChangeLogSetting = false;
QString gHandOverCodePage;
QString gSettingsFileRead;

namespace {

// The error number of the language's file statements for a file that can't be accessed.
constexpr int kErrPathFileAccess = 75;

const QString kFallbackName = QStringLiteral("vesk.ini");
// The kind of work file under which the settings file is written before it takes its name.
const QString kWorkKind = QStringLiteral("save");

// The box of a settings file that could not be read or written. It names the settings file,
// the file the user knows, also where the hidden work file of a save failed.
void showFileError(const QString& action, const QString& path, os::FileFailure failure) {
    failure.path = path;
    ui::MsgBox(
        action + QStringLiteral(" \"") + path + QStringLiteral("\"\n\n") + FileFailureText(failure),
        ui::vbExclamation, QStringLiteral("Error #") + QString::number(kErrPathFileAccess));
}

// An entry of the file: its line (counted from 0), its key upper-cased and its value.
struct Entry {
    qsizetype line;
    QString key;
    QString value;
};

// The lines of the file's bytes, each without its line feed (a carriage return before it stays).
QList<QByteArray> linesOf(const QByteArray& bytes) {
    return bytes.split('\n');
}

// The entries of the file's bytes, in their order.
QList<Entry> entriesOf(const QByteArray& bytes) {
    QList<Entry> entries;
    const QList<QByteArray> lines = linesOf(bytes);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromLocal8Bit(lines.at(i));
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('\'')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        entries.append({i, line.left(equals).trimmed().toUpper(), line.mid(equals + 1).trimmed()});
    }
    return entries;
}

// The last entry of the key (the one that counts) in the file's bytes, if it has one.
std::optional<Entry> lastEntry(const QByteArray& bytes, const QString& key) {
    std::optional<Entry> last;
    for (const Entry& entry : entriesOf(bytes)) {
        if (entry.key == key)
            last = entry;
    }
    return last;
}

// Applies the entries of the file's bytes to the values in memory.
void applyEntries(const QByteArray& bytes) {
    for (const Entry& entry : entriesOf(bytes)) {
        if (entry.key == QLatin1String("DBNAME"))
            gDBName = entry.value;
        else if (entry.key == QLatin1String("MASTERCODE"))
            gMasterCode = entry.value;
        else if (entry.key == QLatin1String("CHANGELOG"))
            gChangeLogSetting = entry.value.toInt() != 0;
    }
}

// Reads the settings file path, else the fallback beside it; `read` names the one read.
SettingsReading readSettings(const QString& path, QByteArray& bytes, os::FileFailure& failure,
                             QString& read) {
    read = path;
    const SettingsReading own = ReadSettingsFile(path, bytes, failure);
    if (own != SettingsReading::Missing)
        return own;
    read = gAppPath + kFallbackName;
    return ReadSettingsFile(read, bytes, failure);
}

// Makes the settings file path holding bytes, only where no file has its name: written whole
// in a work folder and then given the name without replacing anything. A failure of the work
// file is told by the settings file.
os::RenameResult createFile(const QString& path, const QByteArray& bytes,
                            os::FileFailure& failure) {
    os::WorkFile work;
    if (!work.make(QFileInfo(path).absolutePath(), kWorkKind, QString(), &failure) ||
        !os::writeNewFile(work.path(), bytes, &failure)) {
        failure.path = path;
        return os::RenameResult::Failed;
    }
    return os::renameWithoutReplacing(work.path(), path, &failure);
}

// The settings file could not be looked up or read: the user tries again or ends the program.
bool askToTryAgain(const os::FileFailure& failure) {
    return AskTryAgainOrQuit(LoadText(3850, {QStringLiteral("%s"), FileFailureText(failure)}));
}

// A value as one line of the file: a line break typed or pasted into it would start a
// line of its own (another setting), so every kind of line break is dropped.
QString oneLine(const QString& value) {
    QString line;
    line.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 ||
            u == 0x2029)
            continue;
        line += c;
    }
    return line;
}

bool isAbsoluteName(const QString& name) {
    return name.startsWith(QLatin1String("\\\\")) || name.contains(QLatin1Char(':')) ||
           name.startsWith(QLatin1Char('/'));
}

}  // namespace

QString SettingsFilePath() {
    return gAppPath + ProgramBaseName() + QStringLiteral(".ini");
}

QString DatabasePathOfName(const QString& name) {
    return ToInternalSeparators(isAbsoluteName(name) ? name : gAppPath + name);
}

bool ReadIniFile(const QString& path) {
    gDBName = DefaultDatabaseName(ProgramBaseName());
    gDBPath = DatabasePathOfName(gDBName);
    gHelpFolder = gAppPath + QStringLiteral("help/");
    gManualFolder = gAppPath + QStringLiteral("help/");
    gStartPopup = false;
    gMasterCode = QString::fromLatin1(kDefaultMasterCode);
    gChangeLogSetting = false;
    gHandOverCodePage.clear();
    gSettingsFileRead.clear();

    for (;;) {
        QByteArray bytes;
        os::FileFailure failure;
        QString read;
        switch (readSettings(path, bytes, failure, read)) {
            case SettingsReading::Read:
                applyEntries(bytes);
                gHandOverCodePage = HandOverCodePageIn(bytes);
                gSettingsFileRead = read;
                gDBPath = DatabasePathOfName(gDBName);
                gDBFolder = GetFolder(gDBPath);
                // Saves of the settings that a failure left unfinished.
                os::removeLeftWorkFiles(QFileInfo(path).absolutePath(), kWorkKind);
                return true;
            case SettingsReading::Failed:
                // The file may be there: it is never replaced by defaults.
                if (!askToTryAgain(failure))
                    return false;
                continue;
            case SettingsReading::Missing:
                break;
        }
        ui::MsgBox(LoadText(525, {QStringLiteral("%s"), path}), ui::vbInformation);
        switch (createFile(path, IniFileText(gDBName).toLocal8Bit(), failure)) {
            case os::RenameResult::Done:
                gSettingsFileRead = path;
                break;
            case os::RenameResult::Exists:
                // Another workstation made the file meanwhile: it is read, not replaced.
                continue;
            case os::RenameResult::Failed:
                showFileError(QStringLiteral("Error while saving the file"), path, failure);
                break;
        }
        gDBFolder = GetFolder(gDBPath);
        return true;
    }
}

QString HandOverCodePageIn(const QByteArray& bytes) {
    return SettingsEntry(bytes, QLatin1String(kHandOverCodePageKey)).value_or(QString());
}

bool KeepHandOverCodePage(const QString& value, os::FileFailure& failure) {
    const QString path = gSettingsFileRead;
    failure.path = path;
    QByteArray bytes;
    if (path.isEmpty() || ReadSettingsFile(path, bytes, failure) != SettingsReading::Read) {
        if (failure.reason.isEmpty())
            failure.reason = QStringLiteral("the file is not there");
        return false;
    }
    const QString key = QLatin1String(kHandOverCodePageKey);
    if (SettingsEntry(bytes, key) != value &&
        !os::replaceFile(path, WithSettingsEntry(bytes, key, value), kWorkKind, &failure))
        return false;
    gHandOverCodePage = value;
    return true;
}

QString DefaultDatabaseName(const QString& programName) {
    return programName + QStringLiteral(".mdb");
}

SettingsReading ReadSettingsFile(const QString& path, QByteArray& bytes, os::FileFailure& failure) {
    const os::FileLookup lookup = os::lookUpFile(path);
    if (lookup.missing())
        return SettingsReading::Missing;
    if (lookup.unreachable()) {
        failure = {path, lookup.reason, true};
        return SettingsReading::Failed;
    }
    if (!os::readWholeFile(path, bytes, &failure))
        return SettingsReading::Failed;
    return SettingsReading::Read;
}

QString DatabaseNamedIn(const QString& path, const QByteArray& bytes) {
    return SettingsEntry(bytes, QStringLiteral("DBname"))
        .value_or(DefaultDatabaseName(QFileInfo(path).completeBaseName()));
}

QString IniFileText(const QString& dbName) {
    QString text = QStringLiteral("DBname=") + oneLine(dbName) + QStringLiteral("\r\n");
    if (gMasterCode != QLatin1String(kDefaultMasterCode))
        text += QStringLiteral("MasterCode=") + oneLine(gMasterCode) + QStringLiteral("\r\n");
    if (gChangeLogSetting)
        text += QStringLiteral("ChangeLog=1\r\n");
    return text;
}

std::optional<QString> SettingsEntry(const QByteArray& bytes, const QString& key) {
    if (const std::optional<Entry> entry = lastEntry(bytes, key.toUpper()))
        return entry->value;
    return std::nullopt;
}

QByteArray WithSettingsEntry(const QByteArray& bytes, const QString& key, const QString& value) {
    const QByteArray written = oneLine(value).toLocal8Bit();
    QList<QByteArray> lines = linesOf(bytes);
    if (const std::optional<Entry> entry = lastEntry(bytes, key.toUpper())) {
        QByteArray& line = lines[entry->line];
        const bool carriageReturn = line.endsWith('\r');
        qsizetype start = line.indexOf('=') + 1;
        while (start < line.size() && (line.at(start) == ' ' || line.at(start) == '\t'))
            ++start;
        line = line.left(start) + written + (carriageReturn ? "\r" : "");
        return lines.join('\n');
    }
    // A new line at the end, ended as the file's lines are (CR LF in a file that has none).
    const bool lineFeedsOnly = bytes.contains('\n') && !bytes.contains("\r\n");
    const QByteArray lineEnd = lineFeedsOnly ? "\n" : "\r\n";
    QByteArray text = bytes;
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += lineEnd;
    return text + key.toLocal8Bit() + '=' + written + lineEnd;
}

bool SameDatabaseName(const QString& name, const QString& other) {
    return DatabasePathOfName(oneLine(name)) == DatabasePathOfName(oneLine(other));
}

SettingsPointing PointSettingsFile(const QString& path, const QString& dbName,
                                   const QString& fallback, os::FileFailure& failure) {
    // Saves that a failure left unfinished go with the making of this save's work folder.
    for (;;) {
        // The file as it stands now: another workstation or the administrator may have changed
        // it.
        QByteArray bytes;
        const SettingsReading own = ReadSettingsFile(path, bytes, failure);
        const SettingsReading read = own == SettingsReading::Missing && !fallback.isEmpty()
                                         ? ReadSettingsFile(fallback, bytes, failure)
                                         : own;
        // Never replaced by a file without the lines that could not be read.
        if (read == SettingsReading::Failed)
            return SettingsPointing::Failed;
        if (read == SettingsReading::Missing) {
            bytes = IniFileText(dbName).toLocal8Bit();
        } else if (!SameDatabaseName(DatabaseNamedIn(path, bytes), dbName)) {
            // A path typed in full for the database the line names keeps the line as written.
            bytes = WithSettingsEntry(bytes, QStringLiteral("DBname"), dbName);
        } else if (own == SettingsReading::Read) {
            return SettingsPointing::NamedAlready;
        }
        if (own == SettingsReading::Read) {
            // Written under a work name and renamed, so a failed write keeps the old file.
            return os::replaceFile(path, bytes, kWorkKind, &failure) ? SettingsPointing::Pointed
                                                                     : SettingsPointing::Failed;
        }
        switch (createFile(path, bytes, failure)) {
            case os::RenameResult::Done:
                return SettingsPointing::Made;
            case os::RenameResult::Exists:
                continue;  // made meanwhile: it is read, not replaced
            case os::RenameResult::Failed:
                return SettingsPointing::Failed;
        }
    }
}

SettingsPointing MakeSettingsFile(const QString& path, const QString& dbName,
                                  os::FileFailure& failure) {
    os::removeLeftWorkFiles(QFileInfo(path).absolutePath(), kWorkKind);
    switch (createFile(path, IniFileText(dbName).toLocal8Bit(), failure)) {
        case os::RenameResult::Done:
            return SettingsPointing::Made;
        case os::RenameResult::Exists:
            return SettingsPointing::LeftAsItIs;
        case os::RenameResult::Failed:
            break;
    }
    return SettingsPointing::Failed;
}

void WriteIniFile(const QString& path) {
    os::FileFailure failure;
    if (PointSettingsFile(path, gDBName, gAppPath + kFallbackName, failure) ==
        SettingsPointing::Failed)
        showFileError(QStringLiteral("Error while saving the file"), path, failure);
}

void SetDatabaseFromInput(const QString& typed) {
    const QString text = typed.trimmed();
    gDBName = text;
    const QString internal = ToInternalSeparators(text);
    if (internal.contains(QLatin1Char('/')) && !gAppPath.isEmpty() &&
        internal.startsWith(gAppPath)) {
        gDBName = internal.mid(gAppPath.size());
    }
    // The path in use is the one the next read of the settings file derives from the name.
    gDBPath = DatabasePathOfName(gDBName);
    gDBFolder = GetFolder(gDBPath);
}

void resetSettingsFile() {
    gDBName.clear();
    gManualFolder.clear();
    gStartPopup = false;
    gMasterCode = QString::fromLatin1(kDefaultMasterCode);
    gChangeLogSetting = false;
    gHandOverCodePage.clear();
    gSettingsFileRead.clear();
}

}  // namespace core
