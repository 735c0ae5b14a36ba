#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace db::testing {

// The descriptors this process has open on files whose path starts with `prefix`.
inline int descriptorsOpenOn(const QString& prefix) {
    int open = 0;
    for (const QFileInfo& descriptor :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (descriptor.symLinkTarget().startsWith(prefix))
            ++open;
    return open;
}

}  // namespace db::testing
