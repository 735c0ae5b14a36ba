#include "core/settings_file.h"

#include <QFileInfo>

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

namespace {

// The error number of the language's file statements for a file that can't be accessed.
constexpr int kErrPathFileAccess = 75;

const QString kFallbackName = QStringLiteral("vesk.ini");
// The kind of work file under which the settings file is written before it takes its name.
const QString kWorkKind = QStringLiteral("save");

void showFileError(const QString& action, const QString& path, const QString& errorText) {
    ui::MsgBox(action + QStringLiteral(" \"") + path + QStringLiteral("\"\n\n") + errorText,
               ui::vbExclamation, QStringLiteral("Error #") + QString::number(kErrPathFileAccess));
}

// Applies the entries of the file's text to the values in memory.
void applyEntries(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('\'')) || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed().toUpper();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("DBNAME"))
            gDBName = value;
        else if (key == QLatin1String("MASTERCODE"))
            gMasterCode = value;
        else if (key == QLatin1String("CHANGELOG"))
            gChangeLogSetting = value.toInt() != 0;
    }
}

enum class Reading { Read, Missing, Failed };

// Looks path up and reads it into text: Missing only when the system answered that there is
// no such file.
Reading readFile(const QString& path, QString& text, os::FileFailure& failure) {
    const os::FileLookup lookup = os::lookUpFile(path);
    if (lookup.missing())
        return Reading::Missing;
    if (lookup.unreachable()) {
        failure = {path, lookup.reason, true};
        return Reading::Failed;
    }
    QByteArray bytes;
    if (!os::readWholeFile(path, bytes, &failure))
        return Reading::Failed;
    text = QString::fromLocal8Bit(bytes);
    return Reading::Read;
}

// Reads the settings file path, else the fallback beside it.
Reading readSettings(const QString& path, QString& text, os::FileFailure& failure) {
    const Reading own = readFile(path, text, failure);
    return own == Reading::Missing ? readFile(gAppPath + kFallbackName, text, failure) : own;
}

// Makes the settings file path with the default settings, only where no file has its name:
// written whole in a work folder and then given the name without replacing anything. A
// failure of the work file is told by the settings file.
os::RenameResult createDefaultFile(const QString& path, os::FileFailure& failure) {
    os::WorkFile work;
    if (!work.make(QFileInfo(path).absolutePath(), kWorkKind, QString(), &failure) ||
        !os::writeNewFile(work.path(), IniFileText(gDBName).toLocal8Bit(), &failure)) {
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
    gDBName = ProgramBaseName() + QStringLiteral(".mdb");
    gDBPath = DatabasePathOfName(gDBName);
    gHelpFolder = gAppPath + QStringLiteral("help/");
    gManualFolder = gAppPath + QStringLiteral("help/");
    gStartPopup = false;
    gMasterCode = QString::fromLatin1(kDefaultMasterCode);
    gChangeLogSetting = false;

    for (;;) {
        QString text;
        os::FileFailure failure;
        switch (readSettings(path, text, failure)) {
            case Reading::Read:
                applyEntries(text);
                gDBPath = DatabasePathOfName(gDBName);
                gDBFolder = GetFolder(gDBPath);
                // Saves of the settings that a failure left unfinished.
                os::removeLeftWorkFiles(QFileInfo(path).absolutePath(), kWorkKind);
                return true;
            case Reading::Failed:
                // The file may be there: it is never replaced by defaults.
                if (!askToTryAgain(failure))
                    return false;
                continue;
            case Reading::Missing:
                break;
        }
        ui::MsgBox(LoadText(525, {QStringLiteral("%s"), path}), ui::vbInformation);
        switch (createDefaultFile(path, failure)) {
            case os::RenameResult::Done:
                break;
            case os::RenameResult::Exists:
                // Another workstation made the file meanwhile: it is read, not replaced.
                continue;
            case os::RenameResult::Failed:
                showFileError(QStringLiteral("Error while saving the file"), path,
                              FileFailureText(failure));
                break;
        }
        gDBFolder = GetFolder(gDBPath);
        return true;
    }
}

QString IniFileText(const QString& dbName) {
    QString text = QStringLiteral("DBname=") + oneLine(dbName) + QStringLiteral("\r\n");
    if (gMasterCode != QLatin1String(kDefaultMasterCode))
        text += QStringLiteral("MasterCode=") + oneLine(gMasterCode) + QStringLiteral("\r\n");
    if (gChangeLogSetting)
        text += QStringLiteral("ChangeLog=1\r\n");
    return text;
}

void WriteIniFile(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    os::removeLeftWorkFiles(folder, kWorkKind);
    // Written under a work name and renamed, so a failed write keeps the old file.
    os::FileFailure failure;
    if (!os::replaceFile(path, IniFileText(gDBName).toLocal8Bit(), kWorkKind, &failure))
        showFileError(QStringLiteral("Error while saving the file"), path,
                      FileFailureText(failure));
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
}

}  // namespace core
