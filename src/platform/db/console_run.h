#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/vb/variant.h"

class QObject;

namespace db {

class Connection;

// What a statement typed in the SQL console gave: the column names and rows of a SELECT
// (read in order), or the failure.
struct ConsoleOutcome {
    bool select = false;
    QStringList columns;
    QList<QList<vb::Variant>> rows;
    std::exception_ptr error;  // empty when the statement ran to its end
};

// Runs one statement typed in the SQL console on a thread of its own, on a connection of
// its own to the database file, so that the window stays responsive while it runs and its
// Stop can end it. The statement goes through the same translation and console rules as
// Database::executeConsole and openConsoleRecordset, and a read is stopped as there when
// it runs longer than the busy timeout, so that it never keeps other workstations from
// saving past that time.
class ConsoleRun {
  public:
    ConsoleRun() = default;
    ~ConsoleRun();  // stops a statement still running and waits for its end
    ConsoleRun(const ConsoleRun&) = delete;
    ConsoleRun& operator=(const ConsoleRun&) = delete;

    // Starts the statement on the file at `path`. A statement counts as a SELECT as the
    // console decides (`select`). `done` is called with the outcome on the thread of
    // `receiver`, through its event loop; the receiver outlives the run (its owner waits for
    // the run's end before it goes).
    void start(const QString& path, const QString& statement, bool select, QObject* receiver,
               std::function<void(const ConsoleOutcome&)> done);
    bool running() const;
    // Ends the running statement (3059, "stopped"); nothing of it is kept. Does nothing when
    // none runs.
    void stop();
    // Waits until the thread has ended.
    void wait();

  private:
    void work(QString path, QString statement, bool select, QObject* receiver,
              std::function<void(const ConsoleOutcome&)> done);

    std::thread thread_;
    mutable std::mutex mutex_;
    Connection* connection_ = nullptr;  // while the thread has it open
    bool stopped_ = false;
    bool running_ = false;
};

}  // namespace db
