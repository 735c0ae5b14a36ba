/*
 * Runs one console statement on a worker thread and hands its outcome back through the receiver's
 * event loop. start launches work, which opens its own Database and publishes its connection under
 * the mutex so stop can interrupt it. work then either reads every row of a SELECT or executes the
 * statement, and turns a cancel caused by stop into the stopped message. The mutex guards
 * connection_, stopped_ and running_, which both threads touch.
 */
#include "platform/db/console_run.h"

#include <QMetaObject>
#include <QObject>

#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace db {

namespace {

const QString kStoppedText =
    QStringLiteral("The SQL command was stopped before its end; nothing of it was kept.");

}  // namespace

// stop interrupts a running statement so that the join below does not wait for it to finish.
ConsoleRun::~ConsoleRun() {
    stop();
    wait();
}

void ConsoleRun::start(const QString& path, const QString& statement, bool select,
                       QObject* receiver, std::function<void(const ConsoleOutcome&)> done) {
    // A previous run's thread must be joined first, because assigning to a thread that is still
    // joinable ends the program.
    wait();
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
        running_ = true;
    }
    thread_ =
        std::thread(&ConsoleRun::work, this, path, statement, select, receiver, std::move(done));
}

bool ConsoleRun::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void ConsoleRun::stop() {
    std::lock_guard lock(mutex_);
    if (!running_)
        return;
    stopped_ = true;
    if (connection_)
        connection_->interrupt();
}

void ConsoleRun::wait() {
    if (thread_.joinable())
        thread_.join();
}

void ConsoleRun::work(QString path, QString statement, bool select, QObject* receiver,
                      std::function<void(const ConsoleOutcome&)> done) {
    ConsoleOutcome outcome;
    outcome.select = select;
    {
        Database database;
        try {
            database.open(path);
            {
                std::lock_guard lock(mutex_);
                // From here on, stop() interrupts this connection directly instead of only setting
                // stopped_.
                connection_ = &connectionOf(database);
                // A Stop that came while the file was being opened.
                if (stopped_)
                    connection_->interrupt();
            }
            if (select) {
                Recordset rs = database.openConsoleRecordset(statement);
                for (int i = 0; i < rs.fieldCount(); ++i)
                    outcome.columns << rs.fields(i).name();
                for (; !rs.eof(); rs.moveNext()) {
                    QList<vb::Variant> row;
                    row.reserve(rs.fieldCount());
                    for (int i = 0; i < rs.fieldCount(); ++i)
                        row << rs.fields(i).value();
                    outcome.rows << row;
                }
                rs.close();
            } else {
                database.executeConsole(statement);
            }
        } catch (const DbError& error) {
            bool stopped = false;
            {
                std::lock_guard lock(mutex_);
                stopped = stopped_;
            }
            // A cancel that comes while stopped_ is unset, such as one from the busy timeout,
            // keeps its own error.
            outcome.error = stopped && error.number() == kErrCanceled
                                ? std::make_exception_ptr(DbError(kErrCanceled, kStoppedText))
                                : std::current_exception();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        // This lock is released before database leaves scope, so connection_ is null before the
        // connection closes and stop() never reaches a closed one.
        std::lock_guard lock(mutex_);
        connection_ = nullptr;
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared before done is queued, so running() already reads false when done runs.
        running_ = false;
    }
    if (receiver)
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), outcome] { done(outcome); }, Qt::QueuedConnection);
}

}  // namespace db
