#include "platform/os/file_lookup.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <QFile>

namespace os {

FileLookup lookUpFile(const QString& path) {
    FileLookup result;
    if (path.isEmpty())
        return result;
    QString internal = path;
    internal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    struct stat info {};
    if (::stat(QFile::encodeName(internal).constData(), &info) == 0) {
        result.state = FileLookup::State::Found;
        return result;
    }
    const int error = errno;
    // ENOENT: no such entry; ENOTDIR: a part of the way is a file, so there is none either.
    if (error == ENOENT || error == ENOTDIR)
        return result;
    result.state = FileLookup::State::Unreachable;
    result.reason = QString::fromLocal8Bit(std::strerror(error));
    return result;
}

}  // namespace os
