#pragma once

#include <QString>

#include "platform/vb/ole_date.h"

// The files attached to documentation entries. They lie in the documents folder, copied
// files in one subfolder per month; an entry stores the file's place relative to the
// documents folder ("202603\Lab_report_20260311100000.PDF"), with "\" as separator.
namespace booking {

// The month subfolder of a day: year and month as six digits ("202603").
QString AttachmentMonthFolder(vb::OleDate day);

// The name under which a chosen file is copied: its stem without quote characters,
// blanks and backslashes turned into "_", then "_", the moment as "yyyymmddhhnnss", "."
// and the upper-cased extension (only the last dot separates it; a name without one ends
// with "."). The name is shortened so that the stored value, a numbering suffix
// included, fits its column and the name fits the file system.
QString AttachmentFileName(const QString& chosenName, vb::OleDate now);

// name with "_" and number put before its last "." ("a_1.PDF" -> "a_1_2.PDF"); name
// unchanged for number 1.
QString NumberedFileName(const QString& name, int number);

// What attaching a chosen file came to.
struct AttachmentResult {
    enum class Kind {
        Nothing,     // the chosen file does not exist: nothing to attach
        Linked,      // a file inside the documents folder, stored without a copy
        Folder,      // a folder ("...\*.*" chosen), stored as its path
        Copied,      // copied into the month subfolder under a new name
        CopyFailed,  // the copy did not come about; nothing to attach
    };
    Kind kind = Kind::Nothing;
    QString value;      // what the entry stores; "" for Nothing and CopyFailed
    QString newName;    // the name the copy was to get (Copied, CopyFailed)
    QString errorText;  // why the copy failed
};

// Attaches the file at chosenPath for an entry: a path ending with "*.*" names a folder;
// a file that really lies inside documentsFolder (links resolved, no way out through
// "..") is linked as it is; any other existing file is copied into the month
// subfolder of now. The copy is written whole and synced in a work folder
// (platform/os/work_files.h) and then renamed without replacing anything, so nobody ever
// sees a part of it under its name, and two files of the same name attached in the same
// second, on one workstation or two, get "_2", "_3" ... before the extension instead of
// overwriting each other. A failed copy is told with the file's name (and that the
// network folder can't be reached, after a drop); what it left is removed by the next
// copy into the month subfolder.
AttachmentResult AttachFile(const QString& chosenPath, const QString& documentsFolder,
                            vb::OleDate now);

}  // namespace booking
