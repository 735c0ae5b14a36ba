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

// Why the probe file of the start's storage test could not be written.
struct StorageProbeFailure {
    enum class Kind {
        None,         // written (or the folder is not there: the open of the database tells it)
        Unreachable,  // the network folder did not answer, whatever its last answer was
        Refused,      // the folder answers and refused the write (EACCES, EPERM, EROFS)
        Other,        // any other failure (a full disk ...)
    };
    Kind kind = Kind::None;
    QString reason;  // the system's text

    bool stopsTheStart() const { return kind != Kind::None; }
};

// The storage test of the start: as TestDataStorage, but a probe that can't be written is not
// shown there: the start tells it in its own box (StorageFailureText), whose Try again tests
// again. A folder that the system says is not there is no failure here: the database in it is
// missing, which the open of the database tells.
StorageProbeFailure TestDataStorageAtStart();

// The start's text of a probe that could not be written, in the user's language: the folder
// and the system's reason; it names permissions only where the system refused the write.
QString StorageFailureText(const StorageProbeFailure& failure);

// Removes the probe file that a storage test of this run made and could not delete again (a
// drop as it was deleted), where the folder lets it; the program ends after a failed start.
void RemoveLeftStorageProbe();

}  // namespace core
