/*
 * Lists a folder's entries through the POSIX directory calls. The path form opens the folder as a
 * descriptor and hands it to the descriptor form, which reads the entries through a duplicate of
 * it and closes only that duplicate. Each entry's type comes from the listing itself, or from
 * typeOf looking the entry up relative to the open folder. A listing that fails part way gives no
 * entries and false, not a partial list.
 */
#include "platform/os/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QFile>

namespace os {

namespace {

// The listing's type is used when it tells one; DT_UNKNOWN falls through to fstatat relative to
// the open folder without following links, so a link is still Link, and an entry that can't be
// looked at is Other.
FolderEntry::Type typeOf(int folder, const QByteArray& name, unsigned char type) {
    switch (type) {
        case DT_REG:
            return FolderEntry::Type::File;
        case DT_DIR:
            return FolderEntry::Type::Folder;
        case DT_LNK:
            return FolderEntry::Type::Link;
        case DT_UNKNOWN:
            break;
        default:
            return FolderEntry::Type::Other;
    }
    // The file system does not tell the type in its listing: the entry is looked at.
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return FolderEntry::Type::Other;
    if (S_ISREG(info.st_mode))
        return FolderEntry::Type::File;
    if (S_ISDIR(info.st_mode))
        return FolderEntry::Type::Folder;
    return S_ISLNK(info.st_mode) ? FolderEntry::Type::Link : FolderEntry::Type::Other;
}

}  // namespace

bool listFolder(const QString& folder, QList<FolderEntry>& entries, FileFailure* failure) {
    entries.clear();
    QString internal = folder;
    // Backslashes become slashes before the path is encoded for the system.
    internal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int open =
        ::open(QFile::encodeName(internal).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (open < 0) {
        if (failure)
            *failure = fileFailure(internal, errno);
        return false;
    }
    const bool listed = listFolder(open, internal, entries, failure);
    ::close(open);
    return listed;
}

bool listFolder(int open, const QString& folder, QList<FolderEntry>& entries,
                FileFailure* failure) {
    entries.clear();
    // fdopendir takes the descriptor it is given, and closedir closes it, so it gets a duplicate
    // and the caller's `open` stays open.
    const int own = ::dup(open);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        const int error = errno;
        if (own >= 0)
            ::close(own);
        if (failure)
            *failure = fileFailure(folder, error);
        return false;
    }
    ::rewinddir(dir);
    for (;;) {
        // readdir gives null both at the end and on a failure; only errno, cleared before each
        // call, tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        entries.append({QFile::decodeName(name), typeOf(open, name, entry->d_type)});
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        entries.clear();
        if (failure)
            *failure = fileFailure(folder, error);
        return false;
    }
    return true;
}

}  // namespace os
