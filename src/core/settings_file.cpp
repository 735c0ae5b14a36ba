#include "core/settings_file.h"

#include <QFile>
#include <QSaveFile>

#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/help_topics.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/texts.h"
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

bool readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showFileError(QStringLiteral("Error while reading the file"), path, file.errorString());
        return false;
    }
    applyEntries(QString::fromLocal8Bit(file.readAll()));
    return true;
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

void ReadIniFile(const QString& path) {
    gDBName = ProgramBaseName() + QStringLiteral(".mdb");
    gDBPath = DatabasePathOfName(gDBName);
    gHelpFolder = gAppPath + QStringLiteral("help/");
    gManualFolder = gAppPath + QStringLiteral("help/");
    gStartPopup = false;
    gMasterCode = QString::fromLatin1(kDefaultMasterCode);
    gChangeLogSetting = false;

    QString source = path;
    if (!FileExists(path)) {
        const QString fallback = gAppPath + kFallbackName;
        if (FileExists(fallback)) {
            source = fallback;
        } else {
            ui::MsgBox(LoadText(525, {QStringLiteral("%s"), path}), ui::vbInformation);
            WriteIniFile(path);
            gDBFolder = GetFolder(gDBPath);
            return;
        }
    }
    // A file that exists but can't be read was reported; the start goes on with the
    // default database name.
    readFile(source);
    gDBPath = DatabasePathOfName(gDBName);
    gDBFolder = GetFolder(gDBPath);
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
    const QString text = IniFileText(gDBName);
    // Written under a temporary name and renamed, so a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        showFileError(QStringLiteral("Error while saving the file"), path, file.errorString());
        return;
    }
    file.write(text.toLocal8Bit());
    if (!file.commit())
        showFileError(QStringLiteral("Error while saving the file"), path, file.errorString());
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
