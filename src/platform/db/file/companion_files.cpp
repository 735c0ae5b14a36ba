#include "platform/db/companion_files.h"

#include <QFile>

#include "platform/db/change_record.h"
#include "platform/db/write_turn.h"

namespace db {

QStringList companionFilesOf(const QString& databasePath) {
    return {WriteTurn::fileOf(databasePath),
            QFile::decodeName(
                changeRecordFileOf(QFile::encodeName(databasePath).toStdString()).c_str())};
}

void removeCompanionFiles(const QString& databasePath) {
    for (const QString& file : companionFilesOf(databasePath))
        QFile::remove(file);
}

}  // namespace db
