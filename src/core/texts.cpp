#include "core/texts.h"

#include <QLocale>
#include <QVector>

#include "core/string_table.h"

#include "platform/db/base/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_translations.h"

namespace core {

QString gTitle;
QString gLanguage;
QString gVersion;
QString gLabelPleaseSelect;
QString gLabelAll;
QString gSalutationMr;
QString gSalutationMrs;
QString gSalutationMrShort;
QString gSalutationMrsShort;

namespace {

// The database layer's errors that reach a user, and their texts: the file out of reach, a save
// whose outcome the network hid, the file moved away, a part of the file that can't be read, a
// lock of another workstation, a full disk or a file that may not be written, a query stopped,
// a transaction the engine ended, a file that can't be opened: in use, without the right to
// it, or not a database, or that is not there; and what a value typed into a table refuses: a
// value that another row holds already, one too long, too large or of another type, an empty
// value where one is required, and a row that another workstation changed or deleted meanwhile.
// A text with a reason names the file "%s1" and takes the reason's text in place of "%s2"; any
// other names the file (or the field) "%s".
struct UserErrorText {
    int number;
    int text;
    int reason = 0;
};
constexpr UserErrorText kUserErrorTexts[] = {
    {db::kErrUnreachable, 4340},
    {db::kErrSaveOutcomeUnknown, 3206},
    {db::kErrFileMoved, 4341},
    // With what the repair in data care says where it finds such a part.
    {db::kErrUnreadablePart, 4240, 4022},
    {db::kErrLocked, 4351},
    {db::kErrCouldNotUpdateLocked, 4352},
    {db::kErrDiskFull, 4353},
    {db::kErrReadOnly, 4354},
    {db::kErrCanceled, 4355},
    {db::kErrTransactionFailed, 4356},
    {db::kErrFileInUse, 4357},
    {db::kErrCouldNotLockFile, 4422},
    {db::kErrCannotOpen, 4358},
    {db::kErrUnrecognizedFormat, 4359},
    {db::kErrFileNotFound, 4343},
    {db::kErrDuplicateKey, 4344},
    {db::kErrFieldTooSmall, 4345},
    {db::kErrRequired, 4346},
    {db::kErrNumericOverflow, 4347},
    {db::kErrConversion, 4348},
    {db::kErrDataChanged, 4349},
    {db::kErrRecordDeleted, 4350},
};

// The text of an entry as the database layer takes it, "%s" standing for the file.
QString userErrorText(const UserErrorText& entry) {
    if (entry.reason == 0)
        return LoadText(entry.text);
    return LoadText(entry.text, {QStringLiteral("%s1"), QStringLiteral("%s"), QStringLiteral("%s2"),
                                 LoadText(entry.reason)});
}

QString& fixedLanguage() {
    static QString code;
    return code;
}

QString languageOfInterface() {
    const QStringList languages = QLocale().uiLanguages();
    const QLocale first = languages.isEmpty() ? QLocale() : QLocale(languages.first());
    switch (first.language()) {
        case QLocale::German:
            return QStringLiteral("DE");
        case QLocale::Spanish:
            return QStringLiteral("SP");
        default:
            return QStringLiteral("EN");
    }
}

void showMissingText(int id) {
    const QString message = QStringLiteral("Resource with identifier '%1' not found").arg(id);
    ui::MsgBox(message, ui::vbOKOnly);
}

// Replaces every occurrence of `placeholder` in `text` by `value`, searching again from
// the start after each replacement (so that a placeholder formed by joining the text
// around an empty value is found too) but never inside an inserted value.
void replacePlaceholder(QString& text, const QString& placeholder, const QString& value) {
    if (placeholder.isEmpty())
        return;
    QVector<bool> inserted(text.size(), false);
    const qsizetype length = placeholder.size();
    qsizetype from = 0;
    for (;;) {
        qsizetype at = text.indexOf(placeholder, from);
        while (at >= 0) {
            bool clear = true;
            for (qsizetype i = at; i < at + length; ++i) {
                if (inserted[i]) {
                    clear = false;
                    break;
                }
            }
            if (clear)
                break;
            at = text.indexOf(placeholder, at + 1);
        }
        if (at < 0)
            return;
        text.replace(at, length, value);
        inserted.remove(at, length);
        inserted.insert(at, value.size(), true);
        // Every position before this one was searched already; only a match that ends
        // at or after the change can be new.
        from = qMax<qsizetype>(0, at - length + 1);
    }
}

}  // namespace

QString textLanguage() {
    const QString& fixed = fixedLanguage();
    return fixed.isEmpty() ? languageOfInterface() : fixed;
}

void setTextLanguage(const QString& languageCode) {
    fixedLanguage() = languageCode;
}

QString LoadText(int id, const QStringList& pairs) {
    const StringTable& table = stringTable(textLanguage());
    const auto it = table.constFind(id);
    if (it == table.constEnd()) {
        showMissingText(id);
        return {};
    }
    return fillPlaceholders(it.value(), pairs);
}

QString fillPlaceholders(QString text, const QStringList& pairs) {
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        replacePlaceholder(text, pairs[i], pairs[i + 1]);
    return text;
}

QString versionText(int major, int minor, int revision) {
    return QString::number(major) + u'.' + QString::number(minor) + QString::number(revision);
}

void InitGlobalTexts() {
    gTitle = LoadText(102);
    gLanguage = LoadText(101);
    gVersion = versionText(VESK_VERSION_MAJOR, VESK_VERSION_MINOR, VESK_VERSION_REVISION);
    // The blanks in front sort these entries before every name of a sorted list.
    gLabelPleaseSelect = QStringLiteral("    ") + LoadText(310);
    gLabelAll = QStringLiteral("     ") + LoadText(312);
    gSalutationMr = LoadText(328);
    gSalutationMrShort = LoadText(330);
    gSalutationMrs = LoadText(329);
    gSalutationMrsShort = LoadText(331);
    InitDateFormat();
    gTimeFormat = gUseMilitaryTime ? QStringLiteral("h:nn A/P") : QStringLiteral("hh:nn");
    gDateTimeSecFormat = gDateFormat + QStringLiteral(" hh:nn:ss");
    gDateTimeFormat = gDateFormat + QStringLiteral(" hh:nn");
    ui::setDefaultTitle(gTitle);
    InitDatabaseTexts();
    // Qt's own buttons and dialogs speak the language of the string table.
    const QString code = textLanguage();
    ui::installQtTranslations(code == QLatin1String("DE")   ? QStringLiteral("de")
                              : code == QLatin1String("SP") ? QStringLiteral("es")
                                                            : QStringLiteral("en"));
}

void InitDatabaseTexts() {
    for (const UserErrorText& entry : kUserErrorTexts)
        db::setUserErrorText(entry.number, userErrorText(entry));
}

void resetTexts() {
    for (QString* text :
         {&gTitle, &gLanguage, &gVersion, &gLabelPleaseSelect, &gLabelAll, &gSalutationMr,
          &gSalutationMrs, &gSalutationMrShort, &gSalutationMrsShort})
        text->clear();
    resetDateFormats();
    for (const UserErrorText& entry : kUserErrorTexts)
        db::setUserErrorText(entry.number, QString());
    ui::installQtTranslations(QStringLiteral("en"));
    fixedLanguage().clear();
}

}  // namespace core
