#pragma once

#include <QWidget>

#include "platform/db/console_run.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace core {

// The console in which an administrator runs one SQL statement on the shared database. A
// SELECT shows its rows as tab-separated lines under a line of column names; any other
// statement is executed. Every statement runs through the Jet translation under the
// console's rules: no attaching of other files, no changes to the connection's settings,
// no extensions, one statement at a time. The statement runs on a connection and thread
// of its own (see db::ConsoleRun), so that the window stays responsive and Stop ends a
// long one. Its texts are English in every edition.
class FrmSQL : public QWidget {
    Q_OBJECT

  public:
    explicit FrmSQL(QWidget* parent = nullptr);

    QLabel* Label1;
    QPlainTextEdit* txtSQL;     // the statement typed
    QPlainTextEdit* txtResult;  // the result lines, read-only
    QLabel* Label2;             // the warning
    QPushButton* cmdExecute;
    QPushButton* cmdStop;  // enabled while a statement runs
    QPushButton* cmdCancel;

    // Starts the typed statement after the user confirmed it; a statement shorter than five
    // characters does nothing. The result lines and the closing box follow when it ends.
    void cmdExecute_Click();
    // Ends the running statement; its box tells that it was stopped.
    void cmdStop_Click();
    // Closes and destroys the window, ending a statement still running.
    void cmdCancel_Click();

    // True while a statement runs.
    bool running() const { return run_.running() || waiting_; }

    // The result as the console keeps it: each line ends in CR LF.
    QString resultText() const { return result_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void addResultLine(QString line);
    void showResult();
    void finish(const db::ConsoleOutcome& outcome);
    void showOutcome(const std::exception_ptr& error);

    QString result_;
    db::ConsoleRun run_;
    bool waiting_ = false;  // started, its outcome not yet shown
    bool closed_ = false;
};

// Opens a new console, registered as a form, without making it modal.
FrmSQL* ShowSqlConsole();

}  // namespace core
