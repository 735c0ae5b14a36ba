#pragma once

#include <QString>

#include "platform/claim/claimed_file.h"
#include "platform/claim/rename_outcome.h"
#include "platform/os/whole_file.h"

// Work folders: what the program makes in a folder that other workstations share and that no
// user is meant to open, while it writes a file there that is to appear whole under its name
// (an export, an attachment, a settings file, a launcher) or while it moves an installation
// there. A work folder has a hidden name of its own, ".vesk-<kind>-<16 hex digits>", and holds
// a claim file, ".vesk-claim", that its maker holds claimed while it works
// (platform/claim/claimed_file.h): whoever sweeps the folder removes a work folder only while
// it holds that claim, so a work folder in use is never removed, whatever the clocks or the
// computers, and one that its maker left (a failure, a process that died) goes with the next
// sweep. A file written in a work folder that is to take a reserved name (file_rename.h) is
// renamed to carry "~" and a mark of that name, so that the empty reservation left with it is
// removed with the folder.
namespace os {

// A work folder of this process: made and claimed here, or a left one taken over.
class WorkFolder {
  public:
    WorkFolder() = default;
    // One still held (or emptied and not yet removed) is removed with everything in it (once;
    // a share that does not answer keeps it for the next sweep), unless it was let go.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes a new work folder of the kind in folder and claims it. False with *failure set
    // (naming the work folder) where it could not be made or its claim failed; what was made
    // is removed then. On a file system without locks it is made unclaimed (see claim).
    bool make(const QString& folder, const QString& kind, FileFailure* failure);
    // Takes over the work folder path (a name of that shape) that nobody holds: true when this
    // object holds it now. One that a maker left before it made its claim file, and so holds
    // nothing, is removed at once.
    bool takeOver(const QString& path);

    bool held() const { return claim_.isOpen(); }
    const QString& path() const { return path_; }

    // Renames the folder to path (on the same file system): 0, or the error number of the
    // rename, where it did not happen (isAt). The claim file is closed for the rename and
    // claimed again where the folder is; where that fails (the share does not answer, or a
    // sweep took the folder meanwhile) the folder is no longer held, and an error is given.
    int renameTo(const QString& path);
    // Whether a rename of the folder to path whose answer was an error happened, told by its
    // claim file (platform/claim/rename_outcome.h), claimed again there where it was closed for
    // the rename; where it did, the folder has that path now.
    claim::Renamed isAt(const QString& path);
    // Removes the folder with everything in it (and the empty reservation a file of it left)
    // while it is held: 0 once it is gone and let go, else the error number. Where its content
    // could not be removed the folder is still held; where only the emptied folder stayed it is
    // let go, and the next call (or the next sweep) removes it.
    int remove();
    // The folder took the place of its target: its claim file goes, and it is let go. 0, or
    // the error number of the claim file's removal, the folder still held: placed again, or let
    // go, never removed (it is the target now).
    int placed();
    // Lets go of the folder without removing it (one that was only looked at).
    void letGo();

  private:
    QString claimPath() const;
    // Removes what the folder holds, the claim file last: 0 or the error.
    int removeContent();

    QString path_;
    claim::ClaimedFile claim_;
};

// A file written whole in a work folder of its own before it takes its name.
class WorkFile {
  public:
    // Makes the work folder of the kind in folder (see WorkFolder::make); the file, not made
    // yet, has suffix (an extension) in its name.
    bool make(const QString& folder, const QString& kind, const QString& suffix,
              FileFailure* failure);
    // Where the file is written. Renaming it without replacing may move it in its folder
    // (file_rename.h), which updates this path.
    QString& path() { return path_; }

  private:
    WorkFolder folder_;
    QString path_;
};

// True when name (a folder's name) is that of a work folder of the kind.
bool isWorkFolderName(const QString& name, const QString& kind);

// True when path is a work folder of any kind, or lies in one.
bool isInWorkFolder(const QString& path);

// The path of the file workPath, in a work folder, once it carries the mark of the file name
// `reserved`; workPath itself where it lies in no work folder.
QString workPathReserving(const QString& workPath, const QString& reserved);

// Removes the work folders of the kind directly in folder that nobody holds, with everything
// in them, and the empty reservations their files left. True when every one found that
// nobody holds is gone; false when the folder could not be listed or something could not be
// removed (a folder that does not answer): the next sweep tries again.
bool removeLeftWorkFiles(const QString& folder, const QString& kind);

}  // namespace os
