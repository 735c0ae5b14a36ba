/*
 * Turns the engine's error numbers into texts, and carries a number through a statement's failure
 * message. A text that the program sets with setUserErrorText takes precedence over the English
 * text built into jetErrorText. The user's texts live in one map under a mutex, so any thread may
 * set or read them. jetErrorMessage writes a number as "jet:" and its decimal digits, and
 * jetErrorNumberOf reads such a message back, so a statement failed by one of the program's
 * triggers or functions keeps its error number.
 */
#include "platform/db/base/db_error.h"

#include <QHash>
#include <mutex>

namespace db {

namespace {

// The user's texts, read by whatever thread meets the error.
struct UserTexts {
    // Every read and write of texts takes this mutex first.
    std::mutex mutex;
    QHash<int, QString> texts;
};

// A function-local static is built on first use and its initialization is thread-safe, so the map
// exists before the first caller touches it, whatever order globals are set up in.
UserTexts& userTexts() {
    static UserTexts texts;
    return texts;
}

// The user's text of the error, its file's name in place; "" when the program gave none.
QString userText(int number, const QString& name) {
    UserTexts& user = userTexts();
    const std::lock_guard lock(user.mutex);
    // value() gives an empty QString for a number without a user text, and replacing in it leaves
    // it empty, so jetErrorText falls back on its own text. Every "%s" is replaced: "Cannot open
    // %s" with name "a.mdb" gives "Cannot open a.mdb".
    QString text = user.texts.value(number);
    return text.replace(QLatin1String("%s"), name);
}

}  // namespace

void setUserErrorText(int number, const QString& text) {
    UserTexts& user = userTexts();
    const std::lock_guard lock(user.mutex);
    // An empty text removes the entry instead of storing it, because userText could not tell a
    // stored empty text from none.
    if (text.isEmpty())
        user.texts.remove(number);
    else
        user.texts.insert(number, text);
}

QString jetErrorText(int number, const QString& name) {
    // userText returns a copy and releases the lock before the switch runs, so the built-in texts
    // are made without holding the mutex.
    if (const QString user = userText(number, name); !user.isEmpty())
        return user;
    // Texts with "%1" put the name in its place; the others ignore the name.
    switch (number) {
        case kErrNoCurrentRecord:
            return QStringLiteral("No current record.");
        case kErrDuplicateKey:
            return QStringLiteral(
                "The changes you requested to the table were not successful because they "
                "would create duplicate values in the index, primary key, or relationship. "
                "Change the data in the field or fields that contain duplicate data, remove "
                "the index, or redefine the index to permit duplicate entries and try again.");
        case kErrFileNotFound:
            return QStringLiteral("Could not find file '%1'.").arg(name);
        case kErrReadOnly:
            return QStringLiteral("Cannot update. Database or object is read-only.");
        case kErrDiskFull:
            return QStringLiteral("Not enough space on disk.");
        case kErrFileInUse:
            return QStringLiteral("Could not use '%1'; file already in use.").arg(name);
        case kErrCouldNotLockFile:
            return QStringLiteral("Could not lock file.");
        case kErrCannotOpen:
            return QStringLiteral(
                       "The database engine cannot open the file '%1'. It is already opened "
                       "exclusively by another user, or you need permission to view and "
                       "write its data.")
                .arg(name);
        // Without a name the text stops at "Expected 1."; with the name "Price" it becomes "Too
        // few parameters. Expected 1. (Price)".
        case kErrUnknownColumn:
            return name.isEmpty()
                       ? QStringLiteral("Too few parameters. Expected 1.")
                       : QStringLiteral("Too few parameters. Expected 1. (%1)").arg(name);
        case kErrSelectExecuted:
            return QStringLiteral("Cannot execute a select query.");
        case kErrNoSuchTable:
            return QStringLiteral(
                       "The database engine cannot find the input table or query '%1'. Make "
                       "sure it exists and that its name is spelled correctly.")
                .arg(name);
        case kErrTableExists:
            return QStringLiteral("Table '%1' already exists.").arg(name);
        case kErrInvalidOperation:
            return QStringLiteral("Invalid operation.");
        case kErrUpdateWithoutEdit:
            return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
        case kErrFieldTooSmall:
            return QStringLiteral(
                "The field is too small to accept the amount of data you attempted to add. "
                "Try inserting or pasting less data.");
        case kErrRecordDeleted:
            return QStringLiteral("Record is deleted.");
        case kErrDataChanged:
            return QStringLiteral("Data has changed; operation stopped.");
        case kErrDuplicateField:
            return QStringLiteral("Can't define field more than once. (%1)").arg(name);
        case kErrInvalidBookmark:
            return QStringLiteral("Not a valid bookmark.");
        case kErrCouldNotUpdateLocked:
            return QStringLiteral("Could not update; currently locked.");
        case kErrLocked:
            return QStringLiteral("Couldn't update; currently locked by another workstation.");
        case kErrNoFieldDefined:
            return QStringLiteral("No field defined--cannot append TableDef or Index.");
        case kErrItemNotFound:
            return QStringLiteral("Item not found in this collection.");
        case kErrFieldInIndex:
            return QStringLiteral(
                       "Can't delete a field that is part of an index or is needed by the "
                       "system. (%1)")
                .arg(name);
        case kErrPrimaryKeyExists:
            return QStringLiteral("Primary key already exists.");
        case kErrIndexExists:
            return QStringLiteral("Index already exists. (%1)").arg(name);
        case kErrRequired:
            return QStringLiteral(
                       "The field '%1' cannot contain a Null value because the Required "
                       "property for this field is set to True. Enter a value in this field.")
                .arg(name);
        case kErrUnrecognizedFormat:
            return QStringLiteral("Unrecognized database format '%1'.").arg(name);
        case kErrNumericOverflow:
            return QStringLiteral("Numeric field overflow.");
        case kErrObjectClosed:
            return QStringLiteral("Object invalid or no longer set.");
        case kErrConversion:
            return QStringLiteral("Data type conversion error.");
        case kErrTransactionFailed:
            return QStringLiteral(
                "The transaction was ended by an error of the database engine and nothing of "
                "it was saved. Roll it back before going on.");
        case kErrQueryTooComplex:
            return QStringLiteral("Query is too complex.");
        case kErrFileMoved:
            return QStringLiteral(
                       "The database file '%1' was deleted, renamed or replaced while it was "
                       "open; nothing more was read from it or saved to it. The program opens "
                       "the file at that place again as soon as there is one.")
                .arg(name);
        case kErrUnreachable:
            return QStringLiteral(
                       "The database file '%1' can't be reached at the moment; the network may "
                       "be down. Nothing was read from it or saved to it. Please try again when "
                       "the network is back.")
                .arg(name);
        case kErrSaveOutcomeUnknown:
            return QStringLiteral(
                       "The network connection to the database file '%1' dropped while a save "
                       "was being finished, before the file could be asked whether it holds the "
                       "save. The change may or may not have been saved: please look at it once "
                       "the network is back, before saving it again.")
                .arg(name);
        case kErrUnreadablePart:
            return QStringLiteral(
                       "A part of the database file '%1' could not be read, again, while the "
                       "network folder answered other reads: the disk under the network folder "
                       "may be failing there, not the network.")
                .arg(name);
        case kErrCanceled:
            return QStringLiteral(
                "The query was stopped: it ran longer than other workstations may wait to "
                "save. Narrow it down and run it again.");
        case kErrNotAllowed:
            return QStringLiteral("Not allowed in the SQL console. (%1)").arg(name);
        // Any number without a case lands here, among them kErrSyntax and kErrGeneral, so for them
        // the caller's name argument is the whole text. With no name given, the result is an empty
        // string.
        default:
            return name;
    }
}

QByteArray jetErrorMessage(int number) {
    // For example, 3022 gives "jet:3022".
    return QByteArray("jet:") + QByteArray::number(number);
}

int jetErrorNumberOf(const QString& message) {
    if (!message.startsWith(QLatin1String("jet:")))
        return 0;
    // mid(4) skips the four characters of "jet:". toInt gives 0 when the rest is not wholly a
    // number, so "jet:x" or "jet:3022 more" read as 0, the same as a message of another shape.
    return message.mid(4).toInt();
}

}  // namespace db
