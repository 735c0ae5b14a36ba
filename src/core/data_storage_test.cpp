#include "core/data_storage_test.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/pending_events.h"
#include "core/wait_seconds.h"
#include "core/workstation_name.h"
#include "platform/os/system_info.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace core {

bool gStorageDateWarned = false;

namespace {

constexpr double kAllowedClockDifferenceDays = 0.5;

}  // namespace

QString StorageProbePath() {
    const QString probe = gStationName.isEmpty() ? os::userName() + GetMachineName() : gStationName;
    return ToInternalSeparators(gDBFolder) + probe + QStringLiteral(".tmp");
}

void TestDataStorage() {
    const QString path = StorageProbePath();
    QFile::remove(path);
    RunPendingEvents();

    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        ui::ModalPromptScope modal;
        ui::MsgBox(probe.errorString() + QStringLiteral("\n") + gDBFolder +
                       QStringLiteral("\n\nYour network connection is probably instable,\n"
                                      "or you do not have write permisions in the above "
                                      "path.\n\nTo be sure please restart this software."),
                   ui::vbExclamation, QStringLiteral("Error while testing the data storage"));
        return;
    }
    probe.close();

    if (!gStorageDateWarned) {
        WaitSeconds(0.2f);
        const QDateTime written = QFileInfo(path).lastModified();
        const vb::OleDate storage = written.isValid() ? vb::toOleDate(written) : 0.0;
        const vb::OleDate now = vb::Now();
        if (storage > 0 && std::fabs(storage - now) > kAllowedClockDifferenceDays) {
            ui::ModalPromptScope modal;
            ui::MsgBox(QStringLiteral("CAUTION : The date of your data storage\n") + gDBFolder +
                           QStringLiteral("\nis different from your system date of this "
                                          "computer:\ndata storage :\t") +
                           vb::generalDateString(storage) +
                           QStringLiteral("\nyour system date:\t") + vb::generalDateString(now),
                       ui::vbExclamation);
            gStorageDateWarned = true;
        }
    }
    QFile::remove(path);
}

}  // namespace core
