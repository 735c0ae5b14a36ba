#pragma once

#include <QString>

// Barriers between the processes of a test that stand for several workstations: a process
// says it reached a point by creating a file in a folder they share, and another waits
// until that file exists.
//
//   touch(sync + "/locked");          // the second workstation holds the lock now
//   waitFor(sync + "/release");       // ... until the first one says so
void touch(const QString& path);
// Waits until the file exists, at most a minute.
void waitFor(const QString& path);
// Both processes start their work together: each says it is ready (`me`), then waits for
// the other's word (`other`).
void meet(const QString& sync, const QString& me, const QString& other);
