#include "platform/os/system_info.h"

#include <QSysInfo>
#include <QtGlobal>

namespace os {

QString computerName() {
    // The whole name: "pc1.a" and "pc1.b" are two workstations.
    return QSysInfo::machineHostName();
}

QString userName() {
    for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QString();
}

}  // namespace os
