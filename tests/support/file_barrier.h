#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <atomic>

// A barrier between test processes in a folder both can see: each says where it is by
// leaving a file and waits for the other's file.

inline void touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// Waits for the file to appear, at most `milliseconds`. A file that does not come fails the
// test and names it: the other process did not get there (it never started, ran another
// test, or failed on its way), and a test that went on as if it had would prove nothing.
// Once a barrier of a test was missed, its later ones fail at once unless their file is
// there: a test that meets the other process round after round fails in one wait, not in
// one for each round.
inline void waitFor(const QString& path, int milliseconds = 60000) {
    static std::atomic<const ::testing::TestInfo*> missedIn{nullptr};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const bool missedBefore = test != nullptr && missedIn.load() == test;
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        if (missedBefore || timer.elapsed() >= milliseconds) {
            if (missedBefore)
                ADD_FAILURE() << "gave up at once on " << path.toStdString()
                              << ", which is not there: an earlier barrier of this test was missed";
            else
                ADD_FAILURE() << "waited " << milliseconds << " ms for " << path.toStdString()
                              << ", which did not come";
            missedIn.store(test);
            return;
        }
        QThread::msleep(1);
    }
}

// Both processes go on together: each says it is here (`me`), then waits for the other's
// word (`other`).
inline void meet(const QString& sync, const QString& me, const QString& other) {
    touch(sync + QLatin1Char('/') + me);
    waitFor(sync + QLatin1Char('/') + other);
}
