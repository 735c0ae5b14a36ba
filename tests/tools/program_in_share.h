#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include "support/simulated_share.h"

// A program of the build placed in the practice's folder "practice" on the simulated share, as
// the practice's network folder holds it: the path to start it from there.
inline QString placeInShare(const SimulatedShare& share, const QString& built,
                            const QString& name) {
    EXPECT_TRUE(QDir().mkpath(share.backingPath(QStringLiteral("practice"))));
    EXPECT_TRUE(QFile::copy(built, share.backingPath(QStringLiteral("practice/") + name)));
    return share.path(QStringLiteral("practice/") + name);
}

// This process's environment with the user's data folder `data`, where a program started from
// the network folder copies itself: one of the test's own, not the user's.
inline QProcessEnvironment withDataFolder(const QTemporaryDir& data) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    return environment;
}
