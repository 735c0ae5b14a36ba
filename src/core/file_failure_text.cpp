/*
 * Text 3851 covers an unreachable folder and 3852 any other failure, both filled with the native
 * path and the reason.
 */
#include "core/file_failure_text.h"

#include <QDir>

#include "core/texts.h"

namespace core {

QString FileFailureText(const os::FileFailure& failure) {
    const QString path = QDir::toNativeSeparators(failure.path);
    return LoadText(failure.unreachable ? 3851 : 3852,
                    {QStringLiteral("%s1"), path, QStringLiteral("%s2"), failure.reason});
}

}  // namespace core
