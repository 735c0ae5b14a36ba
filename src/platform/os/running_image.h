#pragma once

#include <QString>

// The pages of the program file this process runs, kept in memory while a start from a network
// folder copies it.
//
// The system reads the pages of a running program from its file when it first needs them, and
// again after it dropped them; where the file lies in a network folder that does not answer
// then, the process ends by SIGBUS. A start from such a folder therefore first reads every page
// of the file that the process maps (MADV_POPULATE_READ, which answers a failed read with an
// error instead of a signal), and only then reads anything else of the folder. The file is
// opened once, as the process starts, and the copy reads through that descriptor: on a share
// whose client drops a file's cached pages whenever the file is opened anew (FUSE without
// keep_cache), a later open would drop the pages read until then.
//
// A SIGBUS that comes all the same (the system dropped a page again) ends the process with a
// line on stderr and kExitFolderDropped, never silently, until the start ends the watch (it
// runs from the folder) or runs its copy in the process's place (exec).
namespace os {

// The exit status of a start that the network folder ended while it read the program file.
inline constexpr int kExitFolderDropped = 75;

// Opens the running file `running` (where that was not done as the process started), watches
// for SIGBUS and makes every page of the file that the process maps resident. A folder that
// does not answer is waited for up to a few seconds. 0, or the error number of a read that
// failed (the folder does not answer).
int KeepRunningImage(const QString& running);

// The descriptor of the running file (opened as the process started), -1 where it could not
// be opened.
int runningImageDescriptor();

// The process goes on from the file where it lies: a SIGBUS ends it as the system does.
void EndBusErrorWatch();

}  // namespace os
