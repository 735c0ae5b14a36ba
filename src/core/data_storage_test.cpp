#include "core/data_storage_test.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/pending_events.h"
#include "core/texts.h"
#include "core/wait_seconds.h"
#include "core/workstation_name.h"
#include "platform/os/system_info.h"
#include "platform/os/whole_file.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace core {

bool gStorageDateWarned = false;

namespace {

constexpr double kAllowedClockDifferenceDays = 0.5;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The probe file that this run made and has not yet seen deleted; "" when none.
QString& probeLeft() {
    static QString path;
    return path;
}

// Makes the probe file path, empty: 0, or the system's error number of its creation or its
// close (a share that caches the file may tell a failure only then).
int writeProbe(const QString& path) {
    // A creation whose answer the network lost may have made the file all the same.
    probeLeft() = path;
    const int file =
        ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0)
        return errno;
    return ::close(file) == 0 ? 0 : errno;
}

// Deletes the probe file path; once the system says that it is gone, it is not left.
void removeProbe(const QString& path) {
    if (os::removeFile(path, nullptr) && probeLeft() == path)
        probeLeft().clear();
}

// The storage test: the system's error number of a probe that could not be written (shown in
// the warning when `tellFailure` is set), else 0.
int probeStorage(bool tellFailure) {
    const QString path = StorageProbePath();
    QFile::remove(path);
    RunPendingEvents();

    if (const int error = writeProbe(path); error != 0) {
        if (!tellFailure)
            return error;
        ui::ModalPromptScope modal;
        ui::MsgBox(os::fileFailure(path, error).reason + QStringLiteral("\n") + gDBFolder +
                       QStringLiteral("\n\nYour network connection is probably instable,\n"
                                      "or you do not have write permisions in the above "
                                      "path.\n\nTo be sure please restart this software."),
                   ui::vbExclamation, QStringLiteral("Error while testing the data storage"));
        return error;
    }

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
    removeProbe(path);
    return 0;
}

}  // namespace

QString StorageProbePath() {
    const QString probe = gStationName.isEmpty() ? os::userName() + GetMachineName() : gStationName;
    return ToInternalSeparators(gDBFolder) + probe + QStringLiteral(".tmp");
}

void TestDataStorage() {
    probeStorage(true);
}

StorageProbeFailure TestDataStorageAtStart() {
    StorageProbeFailure failure;
    const int error = probeStorage(false);
    if (error == 0 || error == ENOENT || error == ENOTDIR)
        return failure;
    // A share that drops may answer its last call with a refusal: only a folder that still
    // answers has refused the write.
    const os::FileFailure told = os::fileFailure(StorageProbePath(), error);
    const bool refused = error == EACCES || error == EPERM || error == EROFS;
    failure.kind = told.unreachable ? StorageProbeFailure::Kind::Unreachable
                   : refused        ? StorageProbeFailure::Kind::Refused
                                    : StorageProbeFailure::Kind::Other;
    failure.reason = told.reason;
    return failure;
}

QString StorageFailureText(const StorageProbeFailure& failure) {
    const int text = failure.kind == StorageProbeFailure::Kind::Unreachable ? 4061
                     : failure.kind == StorageProbeFailure::Kind::Refused   ? 4062
                                                                            : 4063;
    return LoadText(text, {QStringLiteral("%s1"), QDir::toNativeSeparators(gDBFolder),
                           QStringLiteral("%s2"), failure.reason});
}

void RemoveLeftStorageProbe() {
    if (!probeLeft().isEmpty())
        removeProbe(probeLeft());
}

}  // namespace core
