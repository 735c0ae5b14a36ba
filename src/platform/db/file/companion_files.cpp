/*
 * Lists and deletes the three files the database layer keeps beside a database.
 */
#include "platform/db/file/companion_files.h"

#include <QFile>

#include "platform/db/file/change_record.h"
#include "platform/db/file/login_lock.h"
#include "platform/db/file/write_turn.h"

namespace db {

// The change record's file name is built from a std::string, so the path goes through the
// file-name encoding and back.
QStringList companionFilesOf(const QString& databasePath) {
    return {WriteTurn::fileOf(databasePath), LoginLock::fileOf(databasePath),
            QFile::decodeName(
                changeRecordFileOf(QFile::encodeName(databasePath).toStdString()).c_str())};
}

void removeCompanionFiles(const QString& databasePath) {
    for (const QString& file : companionFilesOf(databasePath))
        QFile::remove(file);
}

}  // namespace db
