#include "core/sql_console.h"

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
#include "platform/db/recordset.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"

namespace core {

namespace {

const QString kNewLine = QStringLiteral("\r\n");

QPlainTextEdit* scrollingTextBox(QWidget* parent, const char* name) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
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
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2, 1);
    buttons->addWidget(cmdExecute);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtSQL, 1);
    layout->addWidget(txtResult, 2);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(cmdExecute, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { cmdExecute_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void FrmSQL::addResultLine(QString line) {
    if (line.isEmpty())
        return;
    line.chop(1);  // the tab after the last column
    result_ += line + kNewLine;
}

void FrmSQL::showResult() {
    // Shown once the rows are read: the whole text set again for every row would make a
    // long result take quadratic time.
    txtResult->setPlainText(QString(result_).replace(kNewLine, QStringLiteral("\n")));
}

void FrmSQL::cmdExecute_Click() {
    result_.clear();
    txtResult->clear();
    const QString typed = txtSQL->toPlainText();
    const QString statement = typed.trimmed();
    if (statement.size() < 5)
        return;
    if (ui::MsgBox(QStringLiteral("Do you really want to execute the SQL command?") + kNewLine +
                       kNewLine + QStringLiteral("THIS IS IRREVERSIBLE !"),
                   ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbOK)
        return;
    gDB_Open_Temp();
    bool failed = false;
    QString failure;
    try {
        if (statement.left(6).toUpper() == QLatin1String("SELECT")) {
            db::Recordset rs = gDB.openConsoleRecordset(typed);
            QString names;
            for (int i = 0; i < rs.fieldCount(); ++i)
                names += rs.fields(i).name() + QLatin1Char('\t');
            addResultLine(names);
            for (; !rs.eof(); rs.moveNext()) {
                QString values;
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    const vb::Variant value = rs.fields(i).value();
                    values += (value.isNull() || value.isEmpty() ? QString() : value.toString()) +
                              QLatin1Char('\t');
                }
                addResultLine(values);
            }
            rs.close();
        } else {
            gDB.executeConsole(typed);
        }
    } catch (const std::exception&) {
        failed = true;
        failure = ui::errorDetails(std::current_exception()).text;
    }
    showResult();
    if (failed) {
        ui::MsgBox(QStringLiteral("Error while executing your SQL command") + kNewLine + kNewLine +
                       failure,
                   ui::vbCritical);
    } else {
        ui::MsgBox(QStringLiteral("Your SQL command was executed."), ui::vbInformation);
    }
}

void FrmSQL::cmdCancel_Click() {
    close();
}

FrmSQL* ShowSqlConsole() {
    auto* console = new FrmSQL;
    ui::registerForm(console);
    ShowFormRestored(console);
    return console;
}

}  // namespace core
