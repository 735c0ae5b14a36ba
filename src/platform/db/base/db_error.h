#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace db {

// Error numbers of the database engine that callers test for or show.
enum JetErrorNumber : int {
    kErrSyntax = 3075,  // syntax error in an expression or statement
    kErrNoCurrentRecord = 3021,
    kErrDuplicateKey = 3022,
    kErrFileNotFound = 3024,    // the database file does not exist
    kErrDiskFull = 3026,        // the disk (or the file's size limit) has no room left
    kErrReadOnly = 3027,        // the database or the recordset can't be written
    kErrFileInUse = 3045,       // the file is locked by another connection
    kErrCannotOpen = 3051,      // no permission, or the folder is not writable
    kErrUnknownColumn = 3061,   // too few parameters / unknown name
    kErrSelectExecuted = 3065,  // Execute was given a SELECT
    kErrNoSuchTable = 3078,
    kErrTableExists = 3010,
    kErrInvalidOperation = 3219,
    kErrUpdateWithoutEdit = 3020,  // Update or CancelUpdate without AddNew or Edit
    kErrFieldTooSmall = 3163,
    kErrRecordDeleted = 3167,   // the current row was deleted
    kErrDataChanged = 3197,     // another connection changed the row since Edit read it
    kErrDuplicateField = 3191,  // a column name appears twice
    kErrInvalidBookmark = 3159,
    kErrCouldNotUpdateLocked = 3218,
    kErrLocked = 3260,
    kErrNoFieldDefined = 3264,  // a table or index without columns
    kErrItemNotFound = 3265,    // no such item in a collection (field, index, table)
    kErrFieldInIndex = 3280,    // a column that an index still uses can't be dropped
    kErrPrimaryKeyExists = 3283,
    kErrIndexExists = 3284,
    kErrRequired = 3314,  // Null in a Required column
    kErrUnrecognizedFormat = 3343,
    kErrNumericOverflow = 3349,
    kErrObjectClosed = 3420,       // the database or recordset is closed
    kErrConversion = 3421,         // a value that the column's type can't take
    kErrNotAllowed = 3001,         // refused by the console's authorizer
    kErrGeneral = 3146,            // any other engine failure, with SQLite's message
    kErrTransactionFailed = 3034,  // the engine ended the transaction; roll it back
    kErrQueryTooComplex = 3360,    // a statement nested or chained beyond the parser's limits
    kErrCanceled = 3059,           // a statement stopped (a console read past the busy timeout)
    kErrUnreachable = 3040,        // the file can't be reached (a network folder that is gone)
    // The network dropped at the end of a save, before the file could be asked whether the
    // save is in it: it may or may not be.
    kErrSaveOutcomeUnknown = 3042,
    kErrFileMoved = 3043,  // the open file was deleted, renamed or replaced
    // A part of the file that could not be read again while the share answered other reads:
    // the disk under the share may be failing there, not the network.
    kErrUnreadablePart = 3044,
    // The file system of the file refuses every lock (a share without a lock service).
    kErrCouldNotLockFile = 3050,
};

// The engine's text for an error number; `name` fills the place of a table, column or
// file name where the text has one.
QString jetErrorText(int number, const QString& name = QString());

// The text of an error that reaches a user (the file out of reach, locked, full, not to be
// opened, ...) in the user's language, given by the program from its texts; "%s" in it stands
// for the file's name. An empty text gives the engine's own back.
void setUserErrorText(int number, const QString& text);

// The message with which our triggers and functions fail a statement, "jet:" and the error
// number, and the number such a message carries (0 for any other message).
QByteArray jetErrorMessage(int number);
int jetErrorNumberOf(const QString& message);

// A database failure with the engine's error number and text.
class DbError : public std::runtime_error {
  public:
    DbError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), number_(number) {}
    // The engine's own text of the number (jetErrorText).
    explicit DbError(int number) : DbError(number, jetErrorText(number)) {}

    int number() const { return number_; }
    QString text() const { return QString::fromStdString(what()); }
    // The row or the file is locked by another connection (3045, 3218, 3260).
    bool isLocked() const {
        return number_ == kErrFileInUse || number_ == kErrCouldNotUpdateLocked ||
               number_ == kErrLocked;
    }
    // The disk holding the file is full (3026).
    bool isDiskFull() const { return number_ == kErrDiskFull; }
    // The file can't be reached at the moment (a network folder that is gone, 3040).
    bool isUnreachable() const { return number_ == kErrUnreachable; }
    // A save whose end the network's drop hid: it may or may not be in the file (3042).
    bool isSaveOutcomeUnknown() const { return number_ == kErrSaveOutcomeUnknown; }
    // A part of the file that the disk under the share may no longer read (3044).
    bool isUnreadablePart() const { return number_ == kErrUnreadablePart; }

  private:
    int number_;
};

}  // namespace db
