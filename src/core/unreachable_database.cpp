#include "core/unreachable_database.h"

#include <exception>

#include "core/db_connection.h"
#include "core/texts.h"
#include "platform/os/file_lookup.h"

namespace core {

namespace {

// SQLite's texts of an I/O error and of a file (the database's journal) that could not be
// opened. The layer tells them as 3040 only while the file can't be looked at; one that the
// folder answered again right after keeps the engine's text.
const QString kEngineIoErrorText = QStringLiteral("disk I/O error");
const QString kEngineCantOpenText = QStringLiteral("unable to open database file");

}  // namespace

bool CannotReachDatabase(const db::DbError& error) {
    if (error.isUnreachable() || error.isSaveOutcomeUnknown())
        return true;
    if (error.number() != db::kErrGeneral)
        return false;
    if (error.text().startsWith(kEngineIoErrorText) || error.text().startsWith(kEngineCantOpenText))
        return true;
    // Any other failure of the engine while the file can't be looked up is the network's.
    return os::lookUpFile(gDB.isOpen() ? gDB.name() : gDBPath).unreachable();
}

db::DbError UnreachableDatabase(const QString& path) {
    return db::DbError(db::kErrUnreachable, db::jetErrorText(db::kErrUnreachable, path));
}

QString UnreachableDatabaseText(const QString& path) {
    return LoadText(4060, {QStringLiteral("%s"), path});
}

bool DatabaseDamaged(const db::DbError& error) {
    return error.number() == db::kErrUnrecognizedFormat || error.isUnreadablePart();
}

void PassOnUnreachable() {
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const db::DbError& error) {
        if (CannotReachDatabase(error))
            throw UnreachableDatabase(gDB.isOpen() ? gDB.name() : gDBPath);
        if (DatabaseDamaged(error))
            throw;
    } catch (...) {
    }
}

}  // namespace core
