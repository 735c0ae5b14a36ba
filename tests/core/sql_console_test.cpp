/*
 * Tests for the SQL console window core::FrmSQL, which runs one typed statement against gDB after
 * a confirmation and shows the result as text. The fixture creates a fresh database in a temporary
 * folder, opens it as gDB, fills Patienten with two persons, one of them without a first name, and
 * builds a console. The statement runs while the window keeps handling events, so run() clicks
 * Start and then pumps events until running() turns false. console_ is a QPointer, so tests that
 * close the window can see that it was destroyed.
 */
#include "core/sql_console.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/db_connection.h"
#include "core/query_helpers.h"
#include "platform/db/database.h"
#include "platform/ui/form_registry.h"
#include "support/prompt_script.h"

namespace {

// kQuestion is asked before running, kDone follows success, and kFailed follows any error,
// including a read that was stopped.
const char* const kQuestion = "Do you really want to execute the SQL command?";
const char* const kDone = "Your SQL command was executed.";
const char* const kFailed = "Error while executing your SQL command";

// A console over gDB with two persons.
class SqlConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The connection state is reset both here and in TearDown, so no open database carries
        // over between tests.
        core::ResetDbConnectionState();
        const QString path = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path);
        ASSERT_TRUE(core::gDB_Open(path, true));
        core::gDB.execute(
            "CREATE TABLE Patienten (Kennummer COUNTER, Nachname TEXT(30), Vorname TEXT(30), "
            "Geburtsdatum DATETIME)");
        core::gDB.execute(
            "INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) VALUES "
            "('Meyer', 'Anna', #03/15/1980#)");
        core::gDB.execute(
            "INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) VALUES "
            "('Adler', Null, #12/31/2001#)");
        // The console has no parent. It is deleted in TearDown, unless cancelling has already
        // destroyed it.
        console_ = new core::FrmSQL;
    }
    void TearDown() override {
        // data() is null once the window has destroyed itself, and deleting a null pointer does
        // nothing.
        delete console_.data();
        ui::resetFormRegistry();
        core::ResetDbConnectionState();
    }

    // Types a statement, presses Start and waits for its end.
    void run(const QString& sql) {
        console_->txtSQL->setPlainText(sql);
        console_->cmdExecute->click();
        waitForTheEnd();
    }
    void waitForTheEnd() {
        QElapsedTimer waited;
        waited.start();
        // Events are processed in slices of 20 ms so the end of the statement can be delivered.
        // After 60 s the ASSERT fails instead of waiting forever.
        while (console_->running() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(console_->running());
    }

    QTemporaryDir folder_;
    QPointer<core::FrmSQL> console_;
};

TEST_F(SqlConsoleTest, RunsStatementsAfterTheQuestion) {
    const QString attached = folder_.filePath("copy.db");
    struct Case {
        QString sql;
        int answer;       // to the question; 0: no question at all
        const char* box;  // the box after running, nullptr for none
        QString result;   // the result text, lines ending in CR LF
        int persons;      // rows of Patienten afterwards
    };
    const Case cases[] = {
        {"SELE", 0, nullptr, "", 2},
        {"  \n del \n", 0, nullptr, "", 2},
        {"  select Nachname & ', ' & Vorname AS Name, Kennummer FROM Patienten "
         "WHERE Geburtsdatum < #1/1/2000# OR Vorname Is Null ORDER BY Nachname",
         ui::vbOK, kDone, "Name\tKennummer\r\nAdler, \t2\r\nMeyer, Anna\t1\r\n", 2},
        {"SELECT Vorname FROM Patienten WHERE Nachname = 'Adler'", ui::vbOK, kDone, "Vorname\r\n",
         2},
        {"SELECT * FROM Patienten WHERE Geburtsdatum > #1/1/2030#", ui::vbOK, kDone,
         "Kennummer\tNachname\tVorname\tGeburtsdatum\r\n", 2},
        {"SELECT Nachname FROM Patienten WHERE", ui::vbOK, kFailed, "", 2},
        {"DELETE * FROM Patienten", ui::vbCancel, nullptr, "", 2},
        {"ATTACH DATABASE '" + attached + "' AS x", ui::vbOK, kFailed, "", 2},
        {"DELETE FROM Patienten; DROP TABLE Patienten", ui::vbOK, kFailed, "", 2},
        {"SELECT * FROM Patienten; DELETE FROM Patienten", ui::vbOK, kFailed, "", 2},
        {"PRAGMA journal_mode = WAL", ui::vbOK, kFailed, "", 2},
        {"UPDATE Patienten SET Vorname = 'Eva' WHERE Vorname Is Null", ui::vbOK, kDone, "", 2},
        {"DELETE * FROM Patienten WHERE Geburtsdatum > #12/30/2001 23:00#", ui::vbOK, kDone, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        PromptScript prompts;
        if (c.answer)
            prompts.expectMessage(kQuestion, c.answer);
        if (c.box)
            prompts.expectMessage(c.box);
        run(c.sql);
        // resultText keeps CR LF, while the text box holds the same lines with plain LF.
        EXPECT_EQ(console_->resultText(), c.result);
        EXPECT_EQ(console_->txtResult->toPlainText(), QString(c.result).replace("\r\n", "\n"));
        // Counting through gDB after every case shows that rejected or cancelled statements
        // changed no rows.
        EXPECT_EQ(core::CountRecords("Patienten"), c.persons);
        if (c.answer) {
            const ui::PromptRequest& question = prompts.shown().at(0);
            EXPECT_EQ(question.icon, ui::vbQuestion);
            EXPECT_EQ(question.defaultButton, ui::vbCancel);
            EXPECT_TRUE(question.text.contains("THIS IS IRREVERSIBLE !"));
        }
        // box points at one of the constants, so comparing the pointers picks the failing cases.
        if (c.box == kFailed) {
            EXPECT_EQ(prompts.shown().back().icon, ui::vbCritical);
        }
    }
    // The rejected ATTACH must not have created its file.
    EXPECT_FALSE(QFile::exists(attached));
    // Zero rows, because the final delete removed the row that the update had changed.
    EXPECT_EQ(core::CountRecords("Patienten", "Vorname = 'Eva'"), 0);  // Adler was deleted
    EXPECT_EQ(core::CountRecords("Patienten", "Nachname = 'Meyer'"), 1);
}

// A maximum over the date column must render like the plain column. Without an alias the header
// differs, so only the lines after the header, taken with section, are compared. A maximum over no
// matching rows yields the header alone.
TEST_F(SqlConsoleTest, AnAggregateOfADateColumnShowsADate) {
    const auto result = [this](const QString& sql) {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK).expectMessage(kDone);
        run(sql);
        return console_->resultText();
    };
    const QString plain =
        result("SELECT Geburtsdatum AS Latest FROM Patienten WHERE Nachname = 'Adler'");
    // This checks that the plain column shows the stored year; the comparisons that follow rely on
    // that.
    ASSERT_TRUE(plain.contains("2001")) << plain.toStdString();
    EXPECT_EQ(result("SELECT Max(Geburtsdatum) AS Latest FROM Patienten"), plain);
    EXPECT_EQ(result("SELECT Max(Geburtsdatum) FROM Patienten").section("\r\n", 1),
              plain.section("\r\n", 1));
    EXPECT_EQ(result("SELECT Max(p.Geburtsdatum) FROM Patienten AS p").section("\r\n", 1),
              plain.section("\r\n", 1));
    EXPECT_EQ(result("SELECT Max(Geburtsdatum) AS Latest FROM Patienten WHERE Nachname = 'X'"),
              "Latest\r\n");
}

TEST_F(SqlConsoleTest, StopEndsALongReadAndTheConsoleGoesOn) {
    core::gDB.execute("CREATE TABLE Zahlen (Zahl LONG)");
    core::gDB.execute("INSERT INTO Zahlen (Zahl) VALUES (1)");
    for (int i = 0; i < 10; ++i)
        core::gDB.execute("INSERT INTO Zahlen (Zahl) SELECT Zahl FROM Zahlen");
    // Long enough that the read would run for minutes, were it not stopped.
    const int timeout = db::Database::busyTimeout();
    db::Database::setBusyTimeout(600000);
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK).expectMessage(kFailed);
        console_->txtSQL->setPlainText(
            "SELECT Count(*) FROM Zahlen AS a, Zahlen AS b, Zahlen AS c, Zahlen AS d");
        console_->cmdExecute->click();
        // Right after the click the read is still running, and Start is disabled so no second
        // statement can begin.
        EXPECT_TRUE(console_->running());
        EXPECT_FALSE(console_->cmdExecute->isEnabled());
        // The window answers while the read runs; the program's own connection too.
        EXPECT_EQ(core::CountRecords("Patienten"), 2);
        // Stopping ends the read with the failure box whose text mentions "stopped". It leaves no
        // result, enables Start again and disables Stop.
        console_->cmdStop->click();
        waitForTheEnd();
        EXPECT_TRUE(prompts.messages().back().contains("stopped"))
            << prompts.messages().back().toStdString();
        EXPECT_EQ(console_->resultText(), "");
        EXPECT_TRUE(console_->cmdExecute->isEnabled());
        EXPECT_FALSE(console_->cmdStop->isEnabled());
    }
    // The usual busy timeout comes back before the next statement, which shows that the console
    // still works after a stop.
    db::Database::setBusyTimeout(timeout);
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK).expectMessage(kDone);
        run("SELECT Count(*) AS n FROM Zahlen");
        EXPECT_EQ(console_->resultText(), "n\r\n1024\r\n");
    }
    // Closing the window during a read ends it as well.
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK);
        db::Database::setBusyTimeout(600000);
        console_->txtSQL->setPlainText(
            "SELECT Count(*) FROM Zahlen AS a, Zahlen AS b, Zahlen AS c, Zahlen AS d");
        console_->cmdExecute->click();
        // Cancel during a read schedules the window's deletion. Sending the posted DeferredDelete
        // events carries that deletion out now, so the QPointer turns null.
        console_->cmdCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(console_.isNull());
        db::Database::setBusyTimeout(timeout);
    }
    // The program saves at once afterwards: no read lock was left behind.
    core::gDB.execute("INSERT INTO Zahlen (Zahl) VALUES (2)");
}

// Cancel on a shown window destroys it through the same deferred deletion.
TEST_F(SqlConsoleTest, CancelClosesAndDestroysTheWindow) {
    console_->show();
    console_->cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(console_.isNull());
}

TEST_F(SqlConsoleTest, OpensWithFixedEnglishTexts) {
    // ShowSqlConsole makes a window of its own, apart from console_, registered as "frmSQL".
    // unloadAllForms removes it again at the end.
    core::FrmSQL* shown = core::ShowSqlConsole();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), "SQL Editor");
    EXPECT_EQ(shown->cmdExecute->text(), "Start");
    EXPECT_TRUE(shown->txtResult->isReadOnly());
    EXPECT_EQ(ui::findForm("frmSQL"), shown);
    ui::unloadAllForms();
}

}  // namespace
