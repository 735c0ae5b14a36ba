/*
 * The SQL console window: the administrator types one statement, confirms it, and it runs through
 * a db::ConsoleRun while the window stays usable. cmdExecute_Click opens the database if needed,
 * swaps the Start and Stop buttons and starts the run with finish as its completion callback.
 * finish restores the buttons and turns a SELECT's column names and rows into tab-separated lines
 * in result_. showOutcome then displays that text and a box for either success or the error.
 * waiting_ covers the span from the start to the shown outcome, and closed_ keeps an outcome that
 * arrives while or after the window closes from being shown. Closing stops the run and waits for
 * it.
 */
#include "core/sql_console.h"

#include <QCloseEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "core/db_connection.h"
#include "core/window_utils.h"
#include "platform/db/base/db_error.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"

namespace core {

namespace {

// result_ keeps CR LF line ends, as resultText gives them; showResult turns them into "\n" for the
// text box.
const QString kLineBreak = QStringLiteral("\r\n");

QPlainTextEdit* scrollingTextBox(QWidget* parent, const char* name) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // No wrapping, so each result row stays on one line, reached with the permanent scroll bars.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

}  // namespace

FrmSQL::FrmSQL(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSQL"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SQL Editor"));
    Label1 = new QLabel(QStringLiteral("SQL command"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtSQL = scrollingTextBox(this, "txtSQL");
    txtResult = scrollingTextBox(this, "txtResult");
    txtResult->setReadOnly(true);
    // The read-only result box takes the button colour as its background.
    QPalette face = txtResult->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtResult->setPalette(face);
    Label2 = new QLabel(
        QStringLiteral("CAUTION : Use this only if you are an experienced database administrator"),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    cmdExecute = new QPushButton(QStringLiteral("Start"), this);
    cmdExecute->setObjectName(QStringLiteral("cmdExecute"));
    cmdStop = new QPushButton(QStringLiteral("Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2, 1);
    buttons->addWidget(cmdExecute);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtSQL, 1);
    layout->addWidget(txtResult, 2);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(cmdExecute, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { cmdExecute_Click(); }); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void FrmSQL::addResultLine(QString line) {
    // Every field, whether header or value, is followed by a tab, so the last tab is dropped. For
    // example, "a\tb\t" becomes "a\tb", and a single Null column gives "\t", which becomes "" and
    // adds no line.
    line.chop(1);  // the tab after the last column
    // A row of Nulls in a single column gives no line.
    if (line.isEmpty())
        return;
    result_ += line + kLineBreak;
}

void FrmSQL::showResult() {
    // Shown once the rows are read: the whole text set again for every row would make a
    // long result take quadratic time.
    txtResult->setPlainText(QString(result_).replace(kLineBreak, QStringLiteral("\n")));
}

void FrmSQL::cmdExecute_Click() {
    // A click while a statement runs or its outcome is pending is ignored.
    if (running())
        return;
    result_.clear();
    txtResult->clear();
    const QString typed = txtSQL->toPlainText();
    const QString statement = typed.trimmed();
    // Checked after the old result was cleared, so a too-short statement leaves an empty result
    // box and no box.
    if (statement.size() < 5)
        return;
    if (ui::MsgBox(QStringLiteral("Do you really want to execute the SQL command?") + kLineBreak +
                       kLineBreak + QStringLiteral("THIS IS IRREVERSIBLE !"),
                   ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbOK)
        return;
    gDB_Open_Temp();
    // When gDB is still not open after gDB_Open_Temp, a closed-object error is shown and no run
    // starts.
    if (!gDB.isOpen()) {
        showOutcome(std::make_exception_ptr(db::DbError(db::kErrObjectClosed)));
        return;
    }
    waiting_ = true;
    cmdExecute->setEnabled(false);
    cmdStop->setEnabled(true);
    // The run gets the database's name, not the open connection, and the text exactly as typed.
    // SELECT is recognised from the first six characters of the trimmed statement in any letter
    // case, so "  select id from t" shows rows.
    run_.start(gDB.name(), typed, statement.left(6).toUpper() == QLatin1String("SELECT"), this,
               [this](const db::ConsoleOutcome& outcome) { finish(outcome); });
}

void FrmSQL::finish(const db::ConsoleOutcome& outcome) {
    // The buttons are restored before the closed_ test, so they are back in their idle state even
    // when the window is closing.
    waiting_ = false;
    cmdExecute->setEnabled(true);
    cmdStop->setEnabled(false);
    if (closed_)
        return;
    // No lines are added for an error or for a statement other than SELECT; the first line of a
    // SELECT holds the column names.
    if (outcome.select && !outcome.error) {
        QString names;
        for (const QString& name : outcome.columns)
            names += name + QLatin1Char('\t');
        addResultLine(names);
        for (const QList<vb::Variant>& row : outcome.rows) {
            QString values;
            for (const vb::Variant& value : row)
                values += (value.isNull() || value.isEmpty() ? QString() : value.toString()) +
                          QLatin1Char('\t');
            addResultLine(values);
        }
    }
    // Runs for every outcome shown; on an error, result_ is still empty from the start, so only
    // the box carries information.
    ui::guarded([this, &outcome] { showOutcome(outcome.error); });
}

void FrmSQL::showOutcome(const std::exception_ptr& error) {
    showResult();
    if (error) {
        ui::MsgBox(QStringLiteral("Error while executing your SQL command") + kLineBreak +
                       kLineBreak + ui::errorDetails(error).text,
                   ui::vbCritical);
    } else {
        ui::MsgBox(QStringLiteral("Your SQL command was executed."), ui::vbInformation);
    }
}

void FrmSQL::cmdStop_Click() {
    run_.stop();
}

void FrmSQL::cmdCancel_Click() {
    close();
}

void FrmSQL::closeEvent(QCloseEvent* event) {
    // closed_ is set before stopping, so an outcome delivered while waiting only resets the
    // buttons and shows nothing.
    closed_ = true;
    run_.stop();
    // Waiting keeps the run from outliving the window, which WA_DeleteOnClose destroys once it is
    // closed.
    run_.wait();
    QWidget::closeEvent(event);
}

FrmSQL* ShowSqlConsole() {
    // Made without a parent, so it is a top-level window, freed by WA_DeleteOnClose when closed.
    auto* console = new FrmSQL;
    ui::registerForm(console);
    ShowFormRestored(console);
    return console;
}

}  // namespace core
