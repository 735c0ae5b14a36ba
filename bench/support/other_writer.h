#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/db/database.h"

namespace bench {

// Another workstation writing in the background: every 100 ms it runs the statements in
// one transaction of its own connection. Its longest write (waiting for the lock
// included) tells how long the measured work kept it out.
class OtherWriter {
  public:
    OtherWriter(const QString& path, const QStringList& statements)
        : path_(path), statements_(statements), thread_([this] { run(); }) {}
    ~OtherWriter() {
        stop_ = true;
        thread_.join();
    }
    double longestMs() const { return longest_; }
    int failures() const { return failures_; }

  private:
    void run() {
        db::Database database;
        database.open(path_);
        while (!stop_) {
            QElapsedTimer save;
            save.start();
            try {
                db::Transaction transaction(database);
                for (const QString& statement : statements_)
                    database.execute(statement);
                transaction.commit();
            } catch (...) {
                ++failures_;
            }
            longest_ = std::max(longest_.load(), save.nsecsElapsed() / 1e6);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    const QString path_;
    const QStringList statements_;
    std::atomic<bool> stop_{false};
    std::atomic<double> longest_{0};
    std::atomic<int> failures_{0};
    std::thread thread_;
};

}  // namespace bench
