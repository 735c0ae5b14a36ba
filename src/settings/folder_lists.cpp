#include "settings/folder_lists.h"

#include <QDir>

#include "platform/os/file_patterns.h"

namespace settings {

QStringList GetFileList(const QString& folder, const QString& pattern) {
    QStringList names;
    for (const QString& name :
         QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase)) {
        if (os::matchesPattern(name, pattern))
            names << name;
    }
    return names;
}

QStringList GetSubDirList(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                  QDir::Name | QDir::IgnoreCase);
}

}  // namespace settings
