#include "platform/os/file_rename.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace os {

namespace {

RenameResult failure(int error, QString* errorText) {
    if (error == EEXIST)
        return RenameResult::Exists;
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(error));
    return RenameResult::Failed;
}

}  // namespace

RenameResult renameWithoutReplacing(const QString& from, const QString& to, QString* errorText) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Done;
    const int error = errno;
    // File systems without the exclusive rename (network shares among them) still
    // refuse a hard link onto a name that exists.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return failure(error, errorText);
    if (::link(source.constData(), target.constData()) != 0)
        return failure(errno, errorText);
    ::unlink(source.constData());
    return RenameResult::Done;
}

}  // namespace os
