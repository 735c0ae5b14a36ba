/*
 * Lists one type of entry of a folder through os::listFolder, drops names beginning with '.' and
 * those the caller's predicate rejects, and sorts the rest. ListFiles and ListSubDirs report a
 * listing failure; GetFileList and GetSubDirList treat it as an empty folder.
 */
#include "settings/folder_lists.h"

#include <algorithm>
#include <functional>

#include "platform/os/file_patterns.h"
#include "platform/os/folder_listing.h"

namespace settings {

namespace {

// The names of the folder's entries of one type that are not hidden and that keep, sorted
// without regard to case.
bool listPlain(const QString& folder, os::FolderEntry::Type type,
               const std::function<bool(const QString&)>& keep, QStringList& names,
               os::FileFailure* failure) {
    // Clearing comes first, so a failed listing leaves names empty and a reused list never keeps
    // entries from an earlier call.
    names.clear();
    QList<os::FolderEntry> entries;
    if (!os::listFolder(folder, entries, failure))
        return false;
    for (const os::FolderEntry& entry : entries) {
        if (entry.type == type && !entry.name.startsWith(QLatin1Char('.')) && keep(entry.name))
            names << entry.name;
    }
    // Sorts by the case-folded comparison and breaks ties case-sensitively, which gives a total
    // order. Example: "a.txt" and "A.txt" are equal when folded, and QString's operator< puts
    // "A.txt" first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return true;
}

}  // namespace

bool ListFiles(const QString& folder, const QString& pattern, QStringList& names,
               os::FileFailure* failure) {
    return listPlain(
        folder, os::FolderEntry::Type::File,
        [&pattern](const QString& name) { return os::matchesPattern(name, pattern); }, names,
        failure);
}

bool ListSubDirs(const QString& folder, QStringList& names, os::FileFailure* failure) {
    return listPlain(
        folder, os::FolderEntry::Type::Folder, [](const QString&) { return true; }, names, failure);
}

QStringList GetFileList(const QString& folder, const QString& pattern) {
    QStringList names;
    // The result of ListFiles is dropped: a folder that cannot be listed gives the empty list
    // cleared by listPlain.
    ListFiles(folder, pattern, names);
    return names;
}

QStringList GetSubDirList(const QString& folder) {
    QStringList names;
    ListSubDirs(folder, names);
    return names;
}

}  // namespace settings
