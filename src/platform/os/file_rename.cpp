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

bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;  // EOPNOTSUPP too
}

RenameResult copyIntoNewFile(const QString& from, const QString& to, QString* errorText) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = in.errorString();
        return RenameResult::Failed;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return out.exists() ? RenameResult::Exists : failure(errno, errorText);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            if (errorText)
                *errorText = chunk.isEmpty() ? in.errorString() : out.errorString();
            out.remove();
            return RenameResult::Failed;
        }
    }
    if (!out.flush()) {
        if (errorText)
            *errorText = out.errorString();
        out.remove();
        return RenameResult::Failed;
    }
    out.close();
    in.close();
    QFile::remove(from);
    return RenameResult::Done;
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
    if (!unsupported(error))
        return failure(error, errorText);
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return RenameResult::Done;
    }
    const int linkError = errno;
    if (!unsupported(linkError) && linkError != EPERM)
        return failure(linkError, errorText);
    // Nor hard links: the new name is created exclusively and the bytes copied into it.
    return copyIntoNewFile(from, to, errorText);
}

}  // namespace os
