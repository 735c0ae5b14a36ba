#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace core {

// The console in which an administrator runs one SQL statement on the shared database. A
// SELECT shows its rows as tab-separated lines under a line of column names; any other
// statement is executed. Every statement runs through the Jet translation under the
// console's rules: no attaching of other files, no changes to the connection's settings,
// no extensions, one statement at a time. Its texts are English in every edition.
class FrmSQL : public QWidget {
    Q_OBJECT

  public:
    explicit FrmSQL(QWidget* parent = nullptr);

    QLabel* Label1;
    QPlainTextEdit* txtSQL;     // the statement typed
    QPlainTextEdit* txtResult;  // the result lines, read-only
    QLabel* Label2;             // the warning
    QPushButton* cmdExecute;
    QPushButton* cmdCancel;

    // Runs the typed statement after the user confirmed it; a statement shorter than five
    // characters does nothing.
    void cmdExecute_Click();
    // Closes and destroys the window.
    void cmdCancel_Click();

    // The result as the console keeps it: each line ends in CR LF.
    QString resultText() const { return result_; }

  private:
    void addResultLine(QString line);
    void showResult();

    QString result_;
};

// Opens a new console, registered as a form, without making it modal.
FrmSQL* ShowSqlConsole();

}  // namespace core
