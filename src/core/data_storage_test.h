#pragma once

#include <QString>

namespace core {

// The clock warning of the storage test has been shown in this run.
extern bool gStorageDateWarned;

// The probe file of the storage test: gDBFolder, the workstation name (or, before the
// workstation is named, the user's name followed by the computer name) and ".tmp".
QString StorageProbePath();

// Tests the folder of the database: a probe file is written and deleted again. When it
// can't be written, a warning tells the user that the network connection is unstable or
// the folder not writable (at every test). Until the clock warning has been shown once in
// the run, the probe file's time is compared with the workstation's clock, and a
// difference of more than half a day is shown. Nothing escapes as an error.
void TestDataStorage();

}  // namespace core
