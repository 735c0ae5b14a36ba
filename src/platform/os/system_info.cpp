#include "platform/os/system_info.h"

#include <QSysInfo>
#include <QtGlobal>

namespace os {

QString computerName() {
    const QString host = QSysInfo::machineHostName();
    return host.section(QLatin1Char('.'), 0, 0);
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
