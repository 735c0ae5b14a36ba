#pragma once

#include <fcntl.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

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
// computers, and one that its maker left (a failure, a process that died) goes with a later
// sweep. A file written in a work folder that is to take a reserved name (file_rename.h) is
// renamed to carry "~" and a mark of that name, so that the empty reservation left with it is
// removed with the folder.
//
// A sweep removes a work folder of another process that nobody holds only where its time on the
// share (the last change of the folder and of its claim file, as the share's server stamps them)
// lies kUnclaimedApart or more before the share's clock now (work_files.cpp): a work folder whose
// claim file is closed for a moment (its rename on a share that refuses to rename a folder with an
// open file in it, for which its time is made new first), or not made yet (right after the folder),
// is unclaimed for that moment only, and its time is new then. The share's clock is read from the
// claim file of the work folder the sweeping process has just made there, or, for a sweep without
// one, from a folder made for that look. A kind whose makers never close their claim file and
// always look whether it kept its name (Leaving::Unclaimed) has its left work folders removed as
// soon as nobody holds them. One that this process made and left is known to be left, and goes
// with its next sweep.
//
// The calls on the share that a work folder adds to a plain file written beside its target are
// named where they are made, with what each guards (docs/speed.md counts them): the folder and
// its claim file made, the claim taken, and both removed; the folder that holds the work folder
// is kept open while it lives, so that these calls ask the share for the name they concern
// alone, not for every folder on the way to it.
namespace os {

// How the work folders of a kind that their makers left go, beside those this process left itself.
enum class Leaving {
    // Once nobody holds them and their time on the share lies unclaimedApart() back or more.
    Quiet,
    // As soon as nobody holds them: for a kind whose makers never close their claim file while
    // they work (no WorkFolder::renameTo) and look, once they hold the claim of a new work folder,
    // whether its claim file still has its name (a sweep may have removed it the moment before).
    Unclaimed,
};

// The share's clock now, in milliseconds, as its server stamps a file made there; nothing where
// it can't be told.
using ShareNow = std::function<std::optional<qint64>()>;

// A work folder of this process: made and claimed here, or a left one taken over.
class WorkFolder {
  public:
    // Whether a work folder's making first sweeps the folder for the left ones of its kind.
    enum class LeftOnes { Removed, Kept };

    WorkFolder() = default;
    // One still held (or emptied and not yet removed) is removed with everything in it (once;
    // a share that does not answer keeps it for a later sweep), unless it was let go.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // Makes a new work folder of the kind in folder and claims it, and then sweeps the folder for
    // the work folders of its kind that were left (as removeLeftWorkFiles does, the share's clock
    // read from the new claim file), unless `leftOnes` keeps them. That sweep lists the folder only
    // where this process has not listed it for the kind within kUnclaimedApart, and else looks only
    // at the work folders this process left there. `leaving` is the kind's, for its makers and its
    // sweeps alike. False with *failure set (naming the work folder, or the folder where it can't
    // be opened) where it could not be made or its claim failed; what was made is removed then. On
    // a file system without locks it is made unclaimed (see claim).
    bool make(const QString& folder, const QString& kind, FileFailure* failure,
              LeftOnes leftOnes = LeftOnes::Removed, Leaving leaving = Leaving::Quiet);
    // Takes over the work folder path (a name of that shape) that nobody holds, where a sweep
    // may remove it now (see above): true when this object holds it now. One that a maker left
    // before it made its claim file, and so holds nothing, is removed where a sweep may.
    bool takeOver(const QString& path, Leaving leaving = Leaving::Quiet);
    // The same for the work folder `name` in the folder open as `folder` (whose path is `base`),
    // the share's clock asked of `now` where its time on the share is to tell.
    bool takeOver(int folder, const QString& base, const QString& name, Leaving leaving,
                  const ShareNow& now);

    bool held() const { return claim_.isOpen(); }
    const QString& path() const { return path_; }

    // Renames the folder to path (on the same file system), its claim held across the rename
    // where the share lets it. Where the share refuses to rename a folder with a file open in
    // it (Windows servers, Samba), the claim file is closed for the rename and claimed again
    // where the folder then is; a sweep may have taken the claim in that moment (only where it
    // lasted kUnclaimedApart), and the folder is then no longer held: held() tells.
    // Yes: the folder is at path. No: it is where it was, *error says why. Unknown: whether it
    // happened can't be told yet (the share does not answer, *error): isAt asks again.
    claim::Renamed renameTo(const QString& path, int* error);
    // Whether a rename of the folder to path whose answer was an error happened, told by its
    // claim file (platform/claim/rename_outcome.h: the one answer), claimed again where it was
    // closed for the rename; where it did, the folder has that path now. A look that fails is
    // Unknown, never No.
    claim::Renamed isAt(const QString& path);
    // Removes the folder with everything in it (and the empty reservation a file of it left)
    // while it is held: 0 once it is gone and let go, else the error number. Where its content
    // could not be removed the folder is still held; where only the emptied folder stayed it is
    // let go, and the next call (or a later sweep) removes it.
    int remove();
    // The folder took the place of its target: its claim file goes, and it is let go. 0, or
    // the error number of the claim file's removal, the folder still held: placed again, or let
    // go, never removed (it is the target now).
    int placed();
    // Lets go of the folder without removing it (one that was only looked at, or one this
    // process made and leaves: a later sweep of this process removes that one).
    void letGo();

  private:
    // Whether the folder, which nobody holds (its claim held here, or no claim file in it), may
    // be removed now (see above).
    bool mayGo(Leaving leaving, const ShareNow& now) const;
    // The descriptor and the name by which calls reach the folder: the name in the folder that
    // holds it, kept open, or (AT_FDCWD) its whole path.
    int at() const;
    QByteArray name() const;
    claim::Place claimPlace() const;
    // The folder was renamed to path, or is there after all.
    void movedTo(const QString& path);
    // Claims the claim file again where the folder is, after a rename.
    void claimAgain();
    // Removes the claim file and then the emptied folder; 0 or the error number.
    int removeClaimAndFolder();
    // Removes what the folder holds, the claim file last: 0 or the error.
    int removeContent();
    // Closes the folder that holds it, where it is open.
    void closeFolder();
    void clear();

    int folder_ = -1;  // the folder that holds it, open; -1 where path_ is looked up whole
    QString name_;     // its name there
    QString path_;
    bool made_ = false;  // made by this object
    claim::ClaimedFile claim_;
};

// A file written whole in a work folder of its own before it takes its name.
class WorkFile {
  public:
    // Makes the work folder of the kind in folder (see WorkFolder::make); the file, not made
    // yet, has suffix (an extension) in its name. Where `reserving` names the file name it is
    // to take first, it carries that name's mark from the start (workPathReserving): its naming
    // over a reservation (file_rename.h) then needs no rename of it first.
    bool make(const QString& folder, const QString& kind, const QString& suffix,
              FileFailure* failure, const QString& reserving = QString(),
              Leaving leaving = Leaving::Quiet);
    // Where the file is written. Renaming it without replacing may move it in its folder
    // (file_rename.h), which updates this path.
    QString& path() { return path_; }
    // Removes the work folder with what is left in it (WorkFolder::remove): 0, or the error
    // number, for a later call to try again.
    int remove() { return folder_.remove(); }

  private:
    WorkFolder folder_;
    QString path_;
};

// A path for the calls on it, as a name below a folder that this process holds open for a work
// folder it made there (the folder that holds the work folder), so that a call asks the share
// for the names below that folder alone, not for every folder on the way: the work file and its
// target beside the work folder. Elsewhere the path is looked up whole (AT_FDCWD). The object
// holds a descriptor of its own of that folder while it lives.
class NearPlace {
  public:
    explicit NearPlace(const QString& path);
    ~NearPlace();
    NearPlace(const NearPlace&) = delete;
    NearPlace& operator=(const NearPlace&) = delete;

    int folder() const { return folder_ >= 0 ? folder_ : AT_FDCWD; }
    const QByteArray& name() const { return name_; }
    QString nameText() const { return QFile::decodeName(name_); }

  private:
    int folder_ = -1;
    QByteArray name_;
};

// True when name (a folder's name) is that of a work folder of the kind.
bool isWorkFolderName(const QString& name, const QString& kind);

// True when path is a work folder of any kind, or lies in one.
bool isInWorkFolder(const QString& path);

// The path of the file workPath, in a work folder, once it carries the mark of the file name
// `reserved`; workPath itself where it lies in no work folder.
QString workPathReserving(const QString& workPath, const QString& reserved);

// Removes the work folders of the kind directly in folder that nobody holds and that a sweep
// may remove now (see above, `leaving` as the kind's makers have it), with everything in them, and
// the empty reservations their files left. True when every one that was to go is gone; false when
// the folder could not be listed or something could not be removed (a folder that does not
// answer): a later sweep tries again.
bool removeLeftWorkFiles(const QString& folder, const QString& kind,
                         Leaving leaving = Leaving::Quiet);

// How far back the time on the share of a work folder that nobody holds must lie before a sweep
// removes it (Leaving::Quiet).
std::chrono::milliseconds unclaimedApart();
// For tests: another time than kUnclaimedApart (a test holds a rename that long, not half a
// minute); a test sets it back.
void setUnclaimedApart(std::chrono::milliseconds apart);

}  // namespace os
