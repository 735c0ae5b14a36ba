// The boxes that the pages (docs/messages.md, docs/daily-tasks.md) tell a receptionist and an
// administrator to expect, met in the English program by doing what the pages say, each box
// as docs/messages.md quotes it: Accept in the person window asks before it books into the
// selected cell and asks otherwise before it takes another person's appointment; a save
// without an operator where the practice requires one is refused in a box of its own; Delete
// removes a pattern appointment where the option that keeps its time is off; a day's note and
// the alarms that can't be read at a drop say so under their "Error in" line; Terminate ends
// this workstation only with "on this one, too"; a damaged file can't be backed up, and its
// repair keeps the file as it was, names each table it lost records of under its "is
// completed" line, and names the list of what it lost.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <optional>

#include "app/running_program.h"
#include "booking/alarm_check.h"
#include "booking/booking_state.h"
#include "core/admin_lock.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/shutdown_request.h"
#include "core/texts.h"
#include "editor/frm_terminsuche.h"
#include "messages_page_quotes.h"
#include "page_boxes_fixture.h"
#include "page_markup.h"
#include "persons/frm_adressen.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

namespace {

// What is wrong with the way a copy of docs/messages.md (`page`) quotes a box the program
// showed; "" where nothing is. The quoted line that begins with `words` is a line of the box,
// any text standing where the quote writes "…"; the box's first line is quoted on the page, so
// that the reader finds the box by the words it begins with; where the page names a box's title
// before that quote ("A box titled …"), it is the title the box shows.
QString faultOfQuote(const QString& page, const ui::PromptRequest& box, const QString& words) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    const QStringList lines = box.text.split(lineBreaks, Qt::SkipEmptyParts);
    const QList<MessagesPageQuote> quotes = quotesOf(page);
    const bool firstLineQuoted =
        !lines.isEmpty() &&
        std::any_of(quotes.begin(), quotes.end(), [&](const MessagesPageQuote& quote) {
            return shownLinePattern(quote.text).match(oneLine(lines.first())).hasMatch();
        });
    if (!firstLineQuoted)
        return QStringLiteral("quotes not the first line of the box, which shows:\n") + box.text;
    for (const MessagesPageQuote& quote : quotes) {
        if (!quote.text.startsWith(words))
            continue;
        const QRegularExpression quoted = shownLinePattern(quote.text);
        const bool shown = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return quoted.match(oneLine(line)).hasMatch();
        });
        if (!shown)
            return QStringLiteral("%1 quotes \"%2\"; the box shows:\n%3")
                .arg(quote.line)
                .arg(quote.text, box.text);
        if (!quote.title.isEmpty() && quote.title != box.title)
            return QStringLiteral(
                       "%1 quotes \"%2\" under the title \"%3\"; the box's title is \"%4\"")
                .arg(quote.line)
                .arg(quote.text, quote.title, box.title);
        return QString();
    }
    return QStringLiteral("quotes no box that begins \"") + words + QLatin1Char('"');
}

// The box as docs/messages.md quotes it (see faultOfQuote).
void expectAsThePageQuotesIt(const ui::PromptRequest& box, const QString& words) {
    const QString fault = faultOfQuote(pageText(QStringLiteral("docs/messages.md")), box, words);
    EXPECT_TRUE(fault.isEmpty()) << "docs/messages.md " << fault.toStdString();
}

// The message box of those shown whose text is `text`.
const ui::PromptRequest& boxShowing(const PromptScript& prompts, const QString& text) {
    for (const ui::PromptRequest& request : prompts.shown()) {
        if (request.kind == ui::PromptKind::Message && request.text == text)
            return request;
    }
    static const ui::PromptRequest none;
    ADD_FAILURE() << "no box shows " << text.toStdString();
    return none;
}

// Accept in the person window with a cell of the day plan selected, as daily-tasks.md tells:
// an empty cell or a placeholder asks "Do you want to book the selected appointment for …?",
// and OK books the person there, Cancel nothing; another person's appointment asks whether to
// change its person instead, Cancel (Enter) leaving it and OK changing it.
TEST_F(PageBoxes, AcceptAsksBeforeItBooksIntoTheSelectedCell) {
    enum Cell { Empty, Placeholder, Others };
    struct Case {
        const char* what;
        Cell cell;
        int answer;
    };
    const Case cases[] = {
        {"an empty cell, OK", Empty, ui::vbOK},
        {"an empty cell, Cancel", Empty, ui::vbCancel},
        {"a placeholder, OK", Placeholder, ui::vbOK},
        {"a placeholder, Cancel", Placeholder, ui::vbCancel},
        {"another person's appointment, OK", Others, ui::vbOK},
        {"another person's appointment, Cancel", Others, ui::vbCancel},
    };
    start();
    const qint32 roth = addPerson(QStringLiteral("Roth"), QStringLiteral("Max"));
    const qint32 brandt = addPerson(QStringLiteral("Brandt"), QStringLiteral("Helga"));
    std::optional<ui::PromptRequest> bookBox;
    std::optional<ui::PromptRequest> changeBox;
    int hour = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++hour;
        if (c.cell != Empty)
            addAppointment(hour, c.cell == Others ? roth : 0);
        pressKey(Qt::Key_F5);
        clickCell(hour);
        persons::FrmAdressen& person = findPerson(QStringLiteral("Brandt"));
        ASSERT_EQ(person.CurrentAdrId, brandt);
        PromptScript prompts;
        prompts.expectMessage(
            c.cell == Others
                ? PromptScript::exactly(
                      "ATTENTION : Do you want to change the Clients for this appointment to " +
                      core::GetPatName(brandt) + " instead?")
                : PromptScript::exactly("Do you want to book the selected appointment for " +
                                        core::GetPatName(brandt) + "?"),
            c.answer);
        QTest::mouseClick(person.btnPassData[0], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), 1u);
        const ui::PromptRequest& box = prompts.shown().front();
        EXPECT_EQ(box.title, c.cell == Others ? "ATTENTION : Change Client?" : "Save appointment");
        expectAsThePageQuotesIt(box, c.cell == Others
                                         ? QStringLiteral("ATTENTION : ")
                                         : QStringLiteral("Do you want to book the selected"));
        if (c.cell == Others) {
            EXPECT_EQ(box.defaultButton, ui::vbCancel);
            changeBox = box;
        } else {
            bookBox = box;
        }

        const qint32 before = c.cell == Empty ? -2 : c.cell == Others ? roth : 0;
        const QList<qint32> expected = c.answer == ui::vbOK ? QList<qint32>{brandt}
                                       : before == -2       ? QList<qint32>{}
                                                            : QList<qint32>{before};
        EXPECT_EQ(personsAt(hour), expected);
    }

    // A broken copy of the page with the two quotes swapped: each stands under the other box's
    // title.
    ASSERT_TRUE(bookBox && changeBox);
    const QString page = pageText(QStringLiteral("docs/messages.md"));
    QStringList lines = page.split(u'\n');
    int book = 0;
    int change = 0;
    for (const MessagesPageQuote& quote : quotesOf(page)) {
        if (quote.text.startsWith(QLatin1String("Do you want to book the selected")))
            book = quote.line;
        if (quote.text.startsWith(QLatin1String("ATTENTION : ")))
            change = quote.line;
    }
    ASSERT_TRUE(book > 0 && change > 0);
    lines.swapItemsAt(book - 1, change - 1);
    const QString swapped = lines.join(u'\n');
    EXPECT_FALSE(faultOfQuote(swapped, *bookBox, QStringLiteral("Do you want to book the selected"))
                     .isEmpty());
    EXPECT_FALSE(faultOfQuote(swapped, *changeBox, QStringLiteral("ATTENTION : ")).isEmpty());
}

// The operator box of messages.md: where the practice requires an operator, a save without
// one is refused in the box titled "Please select operator" and saves nothing; with the
// operator chosen beside Operator, Save books.
TEST_F(PageBoxes, ASaveWithoutTheOperatorThePracticeRequiresIsRefusedInItsBox) {
    start();
    core::gBearbeiterSubscriptionRequired = true;
    editor::FrmTerminsuche& appointment = openCell(9);
    ASSERT_TRUE(appointment.isVisible());
    {
        PromptScript prompts;
        prompts.expectMessage("create the new entry", ui::vbOK);
        appointment.tbPatient->setFocus();
        QTest::keyClicks(appointment.tbPatient, QStringLiteral("Zander, Ida"));
        QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
    }
    ASSERT_LE(booking::gLastBearbeiterId, 0) << "a new appointment starts without an operator";
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(
            "The appointment was still not booked beacause your sysadmin wants you to register "
            "as the operator."));
        QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), 1u);
        EXPECT_EQ(prompts.shown().front().title, "Please select operator");
        expectAsThePageQuotesIt(prompts.shown().front(),
                                QStringLiteral("The appointment was still not booked"));
    }
    EXPECT_TRUE(personsAt(9).isEmpty());
    EXPECT_TRUE(appointment.isVisible()) << "the window keeps what was typed";

    ASSERT_GT(appointment.listBearbeiter->count(), 0);
    appointment.listBearbeiter->setFocus();
    QTest::keyClick(appointment.listBearbeiter, Qt::Key_Down);
    ASSERT_GT(booking::gLastBearbeiterId, 0);
    PromptScript prompts;
    QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(personsAt(9).size(), 1);
}

// A number typed into the Client field that no person has, as messages.md quotes its box under
// its title: the number stays in the field, and Save shows the box again and books nothing.
TEST_F(PageBoxes, AClientNumberThatNamesNobodyIsToldInItsBoxAndSaveBooksNothing) {
    start();
    editor::FrmTerminsuche& appointment = openCell(10);
    ASSERT_TRUE(appointment.isVisible());
    {
        PromptScript prompts;
        prompts.expectMessage("found for the number");
        appointment.tbPatient->setFocus();
        QTest::keyClicks(appointment.tbPatient, QStringLiteral("987654"));
        QTest::keyClick(appointment.tbPatient, Qt::Key_Return);
        ASSERT_EQ(prompts.shown().size(), 1u);
        expectAsThePageQuotesIt(prompts.shown().front(),
                                QStringLiteral("No \u2026 found for the number"));
    }
    EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("987654"));
    {
        PromptScript prompts;
        prompts.expectMessage("found for the number");
        QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), 1u);
        expectAsThePageQuotesIt(prompts.shown().front(),
                                QStringLiteral("No \u2026 found for the number"));
    }
    EXPECT_TRUE(personsAt(10).isEmpty());
    EXPECT_TRUE(appointment.isVisible()) << "the window keeps what was typed";
}

// Delete on a pattern appointment, as daily-tasks.md tells: Program preferences of a new
// practice shows the option that keeps its time ticked, and Delete then keeps the time as a
// placeholder and says so; without it, Delete removes the appointment after its question.
TEST_F(PageBoxes, DeleteKeepsAPatternAppointmentsTimeOnlyWhileItsOptionIsTicked) {
    start();
    {
        PromptScript prompts;
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        settings::FrmVorgaben& preferences = settings::frmVorgaben();
        EXPECT_TRUE(preferences.chkDeleteBasicCustomer->isChecked());
        EXPECT_EQ(preferences.chkDeleteBasicCustomer->text(),
                  "When a basic design appointment is deleted, keep the slot and remove only the "
                  "Client");
        preferences.close();
    }
    EXPECT_TRUE(core::gDeleteBasicCustomer);
    const qint32 roth = addPerson(QStringLiteral("Roth"), QStringLiteral("Max"));
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "ticked" : "not ticked");
        core::gDeleteBasicCustomer = keep;
        const int hour = keep ? 9 : 10;
        addAppointment(hour, roth);
        core::gDB.execute(QStringLiteral("UPDATE Termine SET Basic = -1"));
        pressKey(Qt::Key_F5);
        clickCell(hour);
        PromptScript prompts;
        prompts.expectMessage("Do you really want to delete this appointment?", ui::vbOK);
        if (keep)
            prompts.expectMessage(PromptScript::exactly(
                "This \"basic pattern\" appointment is now available again."));
        QTest::keyClick(calendarWindow().MSFlexGrid1, Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_EQ(personsAt(hour), keep ? QList<qint32>{-1} : QList<qint32>{});
        if (keep) {
            ASSERT_EQ(prompts.messages().size(), 2);
            expectAsThePageQuotesIt(boxShowing(prompts, prompts.messages().last()),
                                    QStringLiteral("This \"basic pattern\""));
        }
    }
}

// At a drop of the network folder, the box of a day's note that can't be read and that of
// the alarm check name where they read on their first line, and say under it that the
// database can't be reached, as every workstation shows it then (messages.md, "Error in").
TEST_F(PageBoxes, TheLinesUnderErrorInSayThatTheNetworkFolderDropped) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    start();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    workOnTheShare(share);
    // Each box as the page quotes its first line, and the network folder's box under it.
    const auto expectAsQuoted = [](const PromptScript& prompts, const QString& first) {
        const QStringList shown = prompts.messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().startsWith(first + QStringLiteral("\n")) ||
                    shown.first().startsWith(first + QStringLiteral("\r\n")))
            << shown.first().toStdString();
        expectAsThePageQuotesIt(prompts.shown().front(), first);
        expectAsThePageQuotesIt(prompts.shown().front(),
                                QStringLiteral("The database file '\u2026' can't be reached"));
    };
    {
        PromptScript prompts;
        prompts.expectMessage("Error in GetTagesnotiz :");
        share.fail(SimulatedShare::Fail::Eio);
        pressKey(Qt::Key_F5);
        QApplication::processEvents();
        expectAsQuoted(prompts, QStringLiteral("Error in GetTagesnotiz :"));
    }
    {
        PromptScript prompts;
        prompts.expectMessage("Error in CheckAlarmTermine :");
        booking::CheckAlarmTermine();
        expectAsQuoted(prompts, QStringLiteral("Error in CheckAlarmTermine :"));
    }
    share.fail(SimulatedShare::Fail::Off);
    core::gDB.close();
}

// Save in the appointment window at a drop of the network folder, as messages.md tells it: the
// box begins with its own line (the time could not be checked) and has the failed check's
// words with the network folder's text under it; nothing is saved, and the window keeps what
// was typed.
TEST_F(PageBoxes, ASaveAtADropBeginsWithItsOwnLineAndHasTheNetworksUnderIt) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    start();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    workOnTheShare(share);
    editor::FrmTerminsuche& appointment = openCell(9);
    ASSERT_TRUE(appointment.isVisible());
    {
        PromptScript prompts;
        prompts.expectMessage("Nothing was saved");
        share.fail(SimulatedShare::Fail::Eio);
        QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(prompts.shown().size(), 1u);
        expectAsThePageQuotesIt(prompts.shown().front(),
                                QStringLiteral("Nothing was saved, since"));
        expectAsThePageQuotesIt(prompts.shown().front(),
                                QStringLiteral("The collision check could not be run"));
        EXPECT_TRUE(prompts.shown().front().text.contains(
            core::LoadText(4340, {QStringLiteral("%s"), share.path(QStringLiteral("vesk.mdb"))})))
            << prompts.shown().front().text.toStdString();
    }
    EXPECT_TRUE(appointment.isVisible()) << "the window keeps what was typed";
    share.fail(SimulatedShare::Fail::Off);
    EXPECT_TRUE(personsAt(9).isEmpty());
    appointment.hide();
    core::gDB.close();
}

// A wrong administrator password, as messages.md quotes its box under its title.
TEST_F(PageBoxes, AWrongPasswordIsRefusedInTheBoxThePageQuotes) {
    start();
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Berg2026"));
    PromptScript prompts;
    prompts.expectPassword("", QStringLiteral("Berg2025"))
        .expectMessage("You only have limited access");
    calendarWindow().menuPreferences->trigger();
    QApplication::processEvents();
    ASSERT_EQ(prompts.shown().size(), 2u);
    expectAsThePageQuotesIt(prompts.shown().back(), QStringLiteral("You only have limited access"));
    expectAsThePageQuotesIt(prompts.shown().back(), QStringLiteral("because you couldn't"));
    EXPECT_FALSE(settings::frmVorgabenLoaded() && settings::frmVorgaben().isVisible());
}

// Terminate on the Data care tab, as the pages tell it before a compaction, a repair and a
// restore: it asks, writes the request that ends the other workstations, and ends this one
// too only where "on this one, too" is ticked.
TEST_F(PageBoxes, TerminateEndsThisWorkstationOnlyWithOnThisOneTooTicked) {
    start();
    for (const bool thisOneToo : {false, true}) {
        SCOPED_TRACE(thisOneToo ? "on this one, too" : "the others only");
        settings::FrmVorgaben& preferences = openDataCare();
        ASSERT_EQ(preferences.chkShutdownAll_includingThisOne->text(), "on this one, too");
        QCheckBox* thisOne = preferences.chkShutdownAll_includingThisOne;
        if (thisOne->isChecked() != thisOneToo) {
            thisOne->setFocus();
            QTest::keyClick(thisOne, Qt::Key_Space);
        }
        ASSERT_EQ(thisOne->isChecked(), thisOneToo);
        PromptScript prompts;
        prompts.expectMessage("on all workstations automatically?", ui::vbOK);
        QTest::mouseClick(preferences.btnShutdown, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(ends_, thisOneToo ? 1 : 0);
        if (!thisOneToo) {
            ASSERT_TRUE(core::gDB_Open_Temp());
            EXPECT_TRUE(core::ReadShutdownRequest(core::gDB).pending);
            preferences.close();
        }
    }
}

// A file damaged among its appointments, as messages.md takes the administrator through it:
// "backup now" can't copy it and says so under "The backup to … failed", with what the repair
// keeps; "repair now" keeps the file as it was as vesk.mdb.damaged, begins its box with "is
// completed", names under it the table that lost records, with the records saved and lost, and
// the list of what it lost beside the kept copy.
TEST_F(PageBoxes, ADamagedFileIsNotBackedUpAndItsRepairNamesWhatItLostUnderItsHeading) {
    start();
    {
        db::Transaction transaction(core::gDB);
        for (int i = 0; i < 1500; ++i) {
            const vb::OleDate begin = vb::toOleDate(kShownDay) + 30 + i / 40 + (i % 40) / 96.0;
            core::gDB.execute(
                QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                               "Resources, Status_Id, Info) VALUES (?, ?, 0, ?, 1, ?)"),
                {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + 0.01), firstResource(),
                 QStringLiteral("Booking %1 ").arg(i) + QString(150, u'a')});
        }
        transaction.commit();
    }
    // Random bytes over a leaf page of the appointments in the middle of the table.
    qint64 offset = 0;
    {
        db::Statement pages(db::connectionOf(core::gDB),
                            QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'Termine' AND "
                                           "pagetype = 'leaf' ORDER BY path"));
        QList<qint64> leaves;
        while (pages.step())
            leaves << pages.column(0).integer;
        ASSERT_GT(leaves.size(), 5);
        offset = (leaves.at(leaves.size() / 2) - 1) * db::Database::kPageSize;
    }
    const QString path = core::gDBPath;
    core::gDB.close();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray garbage(db::Database::kPageSize, Qt::Uninitialized);
        QRandomGenerator random(87);
        for (char& byte : garbage)
            byte = static_cast<char>(random.bounded(256));
        file.seek(offset);
        file.write(garbage);
    }
    ASSERT_TRUE(core::gDB_Open(path, true));

    const QString backup = dir_.filePath(QStringLiteral("backup.mdb"));
    {
        PromptScript prompts;
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        prompts.expectMessage("Do you want to back up the database", ui::vbOK)
            .expectSaveFile("", backup)
            .expectMessage("The backup to \"" + backup + "\" failed");
        QTest::mouseClick(settings::frmVorgaben().btnDoBackup, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(prompts.messages().size(), 2);
        expectAsThePageQuotesIt(boxShowing(prompts, prompts.messages().last()),
                                QStringLiteral("The database \"\u2026\" is damaged"));
    }
    EXPECT_FALSE(QFile::exists(backup));

    PromptScript prompts;
    calendarWindow().menuPreferences->trigger();
    QApplication::processEvents();
    prompts.expectMessage("Do you want to repair the database", ui::vbOK)
        .expectMessage("The repair of the database \"" + path + "\" is completed.");
    QTest::mouseClick(settings::frmVorgaben().btnRepairMDB, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(prompts.messages().size(), 2);
    const QString report = prompts.messages().last();
    EXPECT_TRUE(QFile::exists(path + ".damaged"));
    EXPECT_TRUE(report.contains("The file as it was before the repair is kept as \"" + path +
                                ".damaged\"."));
    static const QRegularExpression lost(
        QStringLiteral("Table \"Termine\": [0-9,]+ records saved, [1-9][0-9,]* records lost\\."));
    EXPECT_TRUE(lost.match(report).hasMatch());
    // The list of what it lost lies beside the kept copy, named after it.
    const QString list = path + QStringLiteral(".damaged - lost records.txt");
    EXPECT_TRUE(QFile::exists(list));
    EXPECT_TRUE(report.contains("in \"" + list + "\", a text file")) << report.toStdString();
    for (const char* words :
         {"The repair of the database \"\u2026\" is completed", "Where the file was damaged",
          "Table \"\u2026\": \u2026 records saved, ", "What the repair could not keep is listed"})
        expectAsThePageQuotesIt(boxShowing(prompts, report), QString::fromUtf8(words));
}

}  // namespace
