#pragma once

#include <QString>

// Work files: what the program makes in a folder that other workstations share and that no
// user is meant to open: a copy or an export while it is written, a settings file or a
// launcher while it is saved, an installation while it is moved. They carry a hidden name
// of their own, ".vesk-<kind>-<computer>-<process>-<random>", so that a later attempt, also on
// another workstation or after the program ended, finds those a failure left behind and
// removes them, and nothing else. One that is to take a reserved name (file_rename.h)
// carries "~" and a mark of that name too, so that the empty reservation left with it is
// found as well.
namespace os {

// A new work path of the kind ("export", "attach", "save", "move") in folder, with suffix
// appended (an extension); nothing is made.
QString newWorkPath(const QString& folder, const QString& kind, const QString& suffix = {});

// True when name (a file name) is a work name of the kind.
bool isWorkName(const QString& name, const QString& kind);

// The work path with the mark of the file name `reserved` in place of any mark it carried.
QString workPathReserving(const QString& workPath, const QString& reserved);

// While an object lives, the work file or folder path of this process is in use: the
// clean-up of this process leaves it alone.
class WorkFileInUse {
  public:
    explicit WorkFileInUse(const QString& path);
    ~WorkFileInUse();
    WorkFileInUse(const WorkFileInUse&) = delete;
    WorkFileInUse& operator=(const WorkFileInUse&) = delete;

  private:
    QString path_;
};

// True when the work file or folder path can't be in use any more: one of this computer
// whose process has ended or no longer uses it, or one of another computer that nothing has
// changed for longer than a copy or a save keeps still.
bool isLeftWorkFile(const QString& path);

// Removes the left work files and folders of the kind directly in folder (a folder with
// everything in it), each file that carried a reserved name's mark with the empty
// reservation it left. True when every one found is gone; false when the folder could not
// be listed or something could not be removed (a folder that does not answer): the next
// attempt tries again.
bool removeLeftWorkFiles(const QString& folder, const QString& kind);

}  // namespace os
