#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Error numbers of the database engine that callers test for or show.
enum JetErrorNumber : int {
    kErrSyntax = 3075,               // syntax error in an expression or statement
    kErrNoCurrentRecord = 3021,
    kErrDuplicateKey = 3022,
    kErrUnknownColumn = 3061,        // too few parameters / unknown name
    kErrNoSuchTable = 3078,
    kErrFieldTooSmall = 3163,
    kErrCouldNotUpdateLocked = 3218,
    kErrLocked = 3260,
    kErrItemNotFound = 3265,         // no such item in a collection (field, index, table)
    kErrUnrecognizedFormat = 3343,
    kErrNotAllowed = 3001,           // refused by the console's authorizer
    kErrGeneral = 3146,              // any other engine failure, with SQLite's message
};

// A database failure with the engine's error number and text.
class DbError : public std::runtime_error {
public:
    DbError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), number_(number) {}

    int number() const { return number_; }
    QString text() const { return QString::fromStdString(what()); }

private:
    int number_;
};

}  // namespace db
