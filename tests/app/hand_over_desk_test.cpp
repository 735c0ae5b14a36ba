// The desk: records whose letters read as different persons in two code pages, handed over with
// the hand-over client to a real start, put before the desk and stored as the desk chooses,
// driven by clicks offscreen; the code page the desk keeps in the settings file; every refusal
// of the run kept at the desk, also through a repair that sets the calendar up anew; and, under a
// real window manager, the desk's place beside the calendar and the calendar's close box while
// the desk is open.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLocalSocket>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <optional>

#include "calendar/frm_terminliste.h"
#include "core/admin_lock.h"
#include "core/program_preferences.h"
#include "core/settings_file.h"
#include "editor/frm_terminsuche.h"
#include "hand_over_fixture.h"
#include "managed_frames.h"
#include "platform/os/local_instance.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"
#include "support/x_server_input.h"
#include "window_manager_process.h"

namespace {

// The desk's box, where it is shown.
QDialog* theDesk() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("HandOverDesk") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    }
    return nullptr;
}

// What the desk holds, the newest first; nothing where it is not shown.
QList<QWidget*> entries(QDialog* desk) {
    QList<QWidget*> shown;
    if (desk == nullptr)
        return shown;
    const QLayout* list = desk->findChild<QScrollArea*>()->widget()->layout();
    for (int i = 0; i < list->count(); ++i) {
        if (QWidget* entry = list->itemAt(i)->widget())
            shown << entry;
    }
    return shown;
}

QList<QWidget*> questions(QDialog* desk) {
    QList<QWidget*> asked;
    for (QWidget* entry : entries(desk)) {
        if (entry->objectName() == QLatin1String("question"))
            asked << entry;
    }
    return asked;
}

QStringList refusals(QDialog* desk) {
    QStringList told;
    for (QWidget* entry : entries(desk)) {
        if (entry->objectName() == QLatin1String("refusal"))
            told << qobject_cast<QLabel*>(entry)->text();
    }
    return told;
}

// The readings a question shows side by side, each "code page: surname|first name|street|town".
QStringList readings(QWidget* question) {
    const auto* grid = question->findChild<QGridLayout*>();
    QStringList shown;
    for (int row = 1; row < grid->rowCount(); ++row) {
        QStringList fields;
        for (int column = 1; column < grid->columnCount(); ++column)
            fields << qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget())->text();
        const auto* page = qobject_cast<QRadioButton*>(grid->itemAtPosition(row, 0)->widget());
        shown << page->text() + QStringLiteral(": ") + fields.join(QLatin1Char('|'));
    }
    return shown;
}

// A click on a button, on its indicator where it has one, as the user gives it.
void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    const bool indicator = qobject_cast<QRadioButton*>(button) != nullptr ||
                           qobject_cast<QCheckBox*>(button) != nullptr;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                      indicator ? QPoint(6, button->height() / 2) : button->rect().center());
}

template <typename Button>
Button* button(QWidget* question, const QString& name) {
    return question->findChild<Button*>(name);
}

// Chooses the reading of a question, ticking the offer to keep its code page where asked.
void choose(QWidget* question, int reading, bool keep) {
    click(button<QRadioButton>(question, QStringLiteral("reading%1").arg(reading)));
    if (keep)
        click(button<QCheckBox>(question, QStringLiteral("keep")));
    click(button<QPushButton>(question, QStringLiteral("take")));
    QApplication::processEvents();
}

class HandOverDesk : public HandOverTest {
  protected:
    // The person stored with the telephone number given: "surname|first name|street|town".
    QString storedWith(const QString& telephone) {
        QStringList fields;
        for (const char* column : {"Nachname", "Vorname", "Strasse", "Ort"})
            fields << vb::Nz(value(QStringLiteral("SELECT %1 FROM Patienten WHERE Telefon = '%2'")
                                       .arg(QLatin1String(column), telephone),
                                   column),
                             QString())
                          .toString()
                          .trimmed();
        return fields.join(QLatin1Char('|'));
    }
    qint32 kennummerWith(const QString& telephone) {
        return vb::CLng(value(
            QStringLiteral("SELECT Kennummer FROM Patienten WHERE Telefon = '%1'").arg(telephone),
            "Kennummer"));
    }
    QByteArray settings() {
        QFile file(folder_ + QStringLiteral("vesk.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The record as the desk's question, once the sender has its answer.
    QWidget* askedFor(const QByteArray& record) {
        const Answer answer = send(record);
        EXPECT_EQ(answer.exitCode, 4);
        EXPECT_TRUE(
            answer.text.startsWith(QStringLiteral("REFUSED line ")) &&
            answer.text.contains(QStringLiteral("the desk is asked which reading is right")))
            << answer.text.toStdString();
        QApplication::processEvents();
        QDialog* desk = theDesk();
        if (desk == nullptr) {
            ADD_FAILURE() << "no desk";
            return nullptr;
        }
        const QList<QWidget*> asked = questions(desk);
        return asked.isEmpty() ? nullptr : asked.front();
    }
};

// DOS programs that write capitals, and a Windows-1252 program with a Polish surname and a
// German first name: the readings side by side, the sender's among them, the code pages in
// words a practice knows, the Western ones first (Windows before DOS), one choice where two code
// pages read alike (Windows-1250 reads "Bärbel" as Windows-1252 does). Each reading, chosen by
// clicks, is stored as it was shown and its appointment opens as a hand-over's opens; the settings
// file stays as it is. A record sent again while its question is open joins it; "None of them"
// stores nothing.
TEST_F(HandOverDesk, ARecordReadAsTwoPersonsIsStoredAsTheDeskChooses) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    const QByteArray before = settings();
    struct Case {
        const char* name;
        const char* record;  // its TELEFON line follows
        QStringList readings;
    };
    const Case cases[] = {
        {"DOS SCHÄFER",
         "NACHNAME=SCH\x8e"
         "FER\r\nVORNAME=URSULA\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\n",
         {QStringLiteral("Windows (Western Europe): SCHŽFER|URSULA|Hauptstr. 5|Berlin"),
          QStringLiteral("DOS (Western Europe): SCHÄFER|URSULA|Hauptstr. 5|Berlin")}},
        {"DOS KRÄMER",
         "NACHNAME=KR\x8eMER\r\nVORNAME=ANDREA\r\nSTRASSE=Ringstr. 1\r\nORT=Essen\r\n",
         {QStringLiteral("Windows (Western Europe): KRŽMER|ANDREA|Ringstr. 1|Essen"),
          QStringLiteral("DOS (Western Europe): KRÄMER|ANDREA|Ringstr. 1|Essen")}},
        {"DOS JÄGER",
         "NACHNAME=J\x8eGER\r\nVORNAME=FRANK\r\nSTRASSE=Am Markt 2\r\nORT=Trier\r\n",
         {QStringLiteral("Windows (Western Europe): JŽGER|FRANK|Am Markt 2|Trier"),
          QStringLiteral("DOS (Western Europe): JÄGER|FRANK|Am Markt 2|Trier")}},
        {"Windows-1252 Kowalski",
         "NACHNAME=Kowalski\r\nVORNAME=B\xe4rbel\r\nSTRASSE=Hauptstr. 5\r\nORT=Bochum\r\n",
         {QStringLiteral("Windows (Western Europe): Kowalski|Bärbel|Hauptstr. 5|Bochum"),
          QStringLiteral("DOS (Western Europe): Kowalski|Bõrbel|Hauptstr. 5|Bochum"),
          QStringLiteral("DOS (Central Europe): Kowalski|Bńrbel|Hauptstr. 5|Bochum")}},
    };
    int sent = 0;
    for (const Case& c : cases) {
        for (qsizetype chosen = 0; chosen < c.readings.size(); ++chosen) {
            SCOPED_TRACE(testing::Message() << c.name << ", reading " << chosen);
            const QString telephone = QStringLiteral("0%1").arg(++sent);
            const QByteArray record =
                QByteArray(c.record) + "TELEFON=" + telephone.toLatin1() + "\r\n";
            QWidget* question = askedFor(record);
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(readings(question), c.readings);
            EXPECT_EQ(storedWith(telephone), QStringLiteral("|||"));  // nothing stored yet
            EXPECT_FALSE(button<QPushButton>(question, QStringLiteral("take"))->isEnabled());
            EXPECT_FALSE(button<QCheckBox>(question, QStringLiteral("keep"))->isChecked());
            if (chosen == 0) {  // sent again while the question is open: it joins it
                EXPECT_EQ(askedFor(record), question);
                EXPECT_EQ(questions(theDesk()).size(), 1);
            }
            choose(question, static_cast<int>(chosen), false);
            const QString shown = c.readings[chosen].mid(c.readings[chosen].indexOf(u':') + 2);
            EXPECT_EQ(storedWith(telephone), shown);
            EXPECT_TRUE(editor::frmTerminsuche().isVisible());
            EXPECT_EQ(editor::frmTerminsuche().TerminPatId, kennummerWith(telephone));
            EXPECT_EQ(theDesk(), nullptr);  // answered: the desk holds nothing more
        }
    }
    EXPECT_EQ(settings(), before);
    EXPECT_TRUE(core::gHandOverCodePage.isEmpty());
    // None of them: nothing is stored.
    QWidget* question = askedFor(
        "NACHNAME=J\x8eGER\r\nVORNAME=FRANK\r\nSTRASSE=Am Markt 2\r\nORT=Trier\r\nTELEFON=099\r\n");
    ASSERT_NE(question, nullptr);
    click(button<QPushButton>(question, QStringLiteral("none")));
    QApplication::processEvents();
    EXPECT_EQ(theDesk(), nullptr);
    EXPECT_EQ(storedWith(QStringLiteral("099")), QStringLiteral("|||"));
}

// Ticked, the offer keeps the code page of the reading chosen in the settings file that the
// program read, behind the administrator password: a wrong password keeps and stores nothing and
// leaves the question open; a file that can't be written is told with the line to add, and the
// reading is stored all the same; else the line HandOverCodePage= is written as the settings
// file's rules write it, every other byte staying, this program reads in it at once, and the
// sender's next record, which read two ways before, is stored without a question.
TEST_F(HandOverDesk, TheDeskKeepsTheCodePageOfTheReadingItChose) {
    const QByteArray practice =
        "; Praxis Dr. Berg\nDBname=vesk.mdb\nHandOverCodePage=\nChangeLog=0\n";
    writeSettings(practice);
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Geheim"));
    QWidget* question = askedFor(
        "NACHNAME=Kowalski\r\nVORNAME=B\xe4rbel\r\nSTRASSE=Hauptstr. 5\r\nORT=Bochum\r\n"
        "TELEFON=01\r\n");
    ASSERT_NE(question, nullptr);
    const QString offer = button<QCheckBox>(question, QStringLiteral("keep"))->text();
    EXPECT_TRUE(offer.contains(folder_ + QStringLiteral("vesk.ini"))) << offer.toStdString();
    EXPECT_TRUE(offer.contains(QStringLiteral("which serves every workstation")));
    EXPECT_TRUE(
        offer.contains(QStringLiteral("reads in it at once, the others from their next "
                                      "start")));

    prompts.expectPassword("admin password", QStringLiteral("falsch"))
        .expectMessage("limited access");
    choose(question, 0, true);
    ASSERT_EQ(questions(theDesk()), QList<QWidget*>{question});  // the question stays
    EXPECT_EQ(storedWith(QStringLiteral("01")), QStringLiteral("|||"));
    EXPECT_EQ(settings(), practice);

    // The file can't be written (a folder has its name now): the line to add is told.
    ASSERT_TRUE(QFile::remove(folder_ + QStringLiteral("vesk.ini")));
    ASSERT_TRUE(QDir(folder_).mkdir(QStringLiteral("vesk.ini")));
    prompts.expectPassword("admin password", QStringLiteral("Geheim"));
    click(button<QPushButton>(question, QStringLiteral("take")));  // the choice and tick stay
    QApplication::processEvents();
    EXPECT_EQ(storedWith(QStringLiteral("01")),
              QStringLiteral("Kowalski|Bärbel|Hauptstr. 5|Bochum"));
    ASSERT_NE(theDesk(), nullptr);
    const QStringList told = refusals(theDesk());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("The line HandOverCodePage=1252 could not "
                                                       "be written to ") +
                                        folder_ + QStringLiteral("vesk.ini")))
        << told.front().toStdString();
    EXPECT_TRUE(core::gHandOverCodePage.isEmpty());
    ASSERT_TRUE(QDir(folder_).rmdir(QStringLiteral("vesk.ini")));
    writeSettings(practice);

    // Kept (the password was given in this run): one line changes.
    question = askedFor(
        "NACHNAME=SCH\x8e"
        "FER\r\nVORNAME=URSULA\r\nTELEFON=02\r\n");
    ASSERT_NE(question, nullptr);
    choose(question, 1, true);
    EXPECT_EQ(storedWith(QStringLiteral("02")), QStringLiteral("SCHÄFER|URSULA||"));
    EXPECT_EQ(settings(),
              "; Praxis Dr. Berg\nDBname=vesk.mdb\nHandOverCodePage=850\nChangeLog=0\n");
    EXPECT_EQ(core::gHandOverCodePage, QStringLiteral("850"));
    EXPECT_EQ(send("NACHNAME=KR\x8eMER\r\nVORNAME=ANDREA\r\nTELEFON=03\r\n").text,
              QStringLiteral("OK"));
    EXPECT_EQ(storedWith(QStringLiteral("03")), QStringLiteral("KRÄMER|ANDREA||"));
    EXPECT_EQ(questions(theDesk()).size(), 0);
}

// Every refusal of the run stays at the desk until its box is closed, the newest first, in the
// user's language: a record that no code page tried reads as names, one whose ID is no program
// number, and records refused before they are read (larger than the records taken, UTF-32). The
// box blocks nothing: the next hand-over is taken while it is open. Closed, it lets go of all;
// the next refusal opens it anew.
TEST_F(HandOverDesk, EveryRefusalOfTheRunIsKeptTheNewestFirst) {
    core::setTextLanguage(QStringLiteral("DE"));
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    const Answer yilmaz = send(
        "NACHNAME=Y\xfdlmaz\r\nVORNAME=Ay\xfe"
        "e\r\n");
    EXPECT_EQ(yilmaz.exitCode, 4);
    EXPECT_EQ(
        yilmaz.text,
        QStringLiteral("REFUSED line 1 reads as the letters of a name in neither Windows-1252 "
                       "nor DOS code page 850: name the encoding in a line ZEICHENSATZ= of "
                       "the record or set HandOverCodePage= in vesk.ini"));
    QApplication::processEvents();
    QDialog* desk = theDesk();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->windowModality(), Qt::NonModal);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_FALSE(ui::gModalPromptOpen);
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("Übergaben anderer Programme"));
    QStringList expected = {QStringLiteral(
        "Ein anderes Programm hat „Y?lmaz, Ay?e“ übergeben, nicht übernommen: die Buchstaben "
        "ergeben in keinem der Zeichensätze Windows (Westeuropa), DOS (Westeuropa) Namen.")};
    EXPECT_EQ(refusals(desk), expected);

    // The calendar goes on: the next hand-over is taken while the box is open.
    EXPECT_EQ(send("NACHNAME=Meier\r\nVORNAME=Hans\r\n").text, QStringLiteral("OK"));
    EXPECT_EQ(persons(QStringLiteral("Nachname = 'Meier'")), 1);
    for (int i = 1; i <= 6; ++i) {
        const Answer negative =
            send(QStringLiteral("ID=-%1\r\nNACHNAME=Lang\r\nVORNAME=Uwe\r\n").arg(i).toLatin1());
        EXPECT_EQ(negative.text, QStringLiteral("REFUSED line 1 holds the ID \"-%1\", which is no "
                                                "positive whole number: write the number alone, in "
                                                "digits")
                                     .arg(i));
        expected.prepend(QStringLiteral("Ein anderes Programm hat „Lang, Uwe“ übergeben, nicht "
                                        "übernommen: die Nummer „-%1“ ist keine ganze Zahl von 1 "
                                        "bis 2147483647.")
                             .arg(i));
    }
    // Refused before they are read: a length beyond the records taken, sent straight to the
    // socket as a program without the client sends it, and UTF-32.
    QLocalSocket socket;
    socket.connectToServer(os::LocalInstance::socketName(app::instanceKey()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("RECORD 2000000\n");
    QByteArray answer;
    while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(20);
        answer += socket.readAll();
    }
    EXPECT_EQ(answer, "TOO LARGE\n");
    expected.prepend(
        QStringLiteral("Ein anderes Programm hat einen Datensatz übergeben, der nicht "
                       "übernommen wurde: der Datensatz kann so nicht gelesen werden "
                       "(the record is larger than 1048576 bytes)."));
    EXPECT_EQ(send(QByteArray::fromHex("fffe00004e0000003d00000031000000")).exitCode, 4);
    expected.prepend(
        QStringLiteral("Ein anderes Programm hat einen Datensatz übergeben, der nicht "
                       "übernommen wurde: der Datensatz kann so nicht gelesen werden "
                       "(the record is UTF-32 (little-endian): write it in UTF-8, "
                       "Windows-1252, or UTF-16 with its byte-order mark)."));
    QApplication::processEvents();
    ASSERT_EQ(theDesk(), desk);
    EXPECT_EQ(refusals(desk), expected);

    // Closed, the box lets go of what it held.
    click(desk->findChild<QPushButton*>(QStringLiteral("close")));
    QApplication::processEvents();
    EXPECT_EQ(theDesk(), nullptr);
    send("ID=-7\r\nNACHNAME=Lang\r\nVORNAME=Uwe\r\n");
    QApplication::processEvents();
    ASSERT_NE(theDesk(), nullptr);
    EXPECT_EQ(refusals(theDesk()).size(), 1);
    EXPECT_EQ(persons(QStringLiteral("Nachname IN ('Lang', 'Yılmaz', 'Yýlmaz')")), 0);
}

// A repair from the data care tab of the settings window closes every window, the calendar and
// its desk with it, and sets the calendar up anew as the settings window closes: the desk opens
// again over the new calendar with the question and the refusal it held and a refusal told while
// no calendar was open, the newest first, and the reading chosen there is stored as shown.
TEST_F(HandOverDesk, WhatTheDeskHoldsOpensAgainWithTheCalendarARepairSetsUpAnew) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    QWidget* question = askedFor(
        "NACHNAME=SCH\x8e"
        "FER\r\nVORNAME=URSULA\r\nSTRASSE=Hauptstr. 5\r\nORT=Berlin\r\nTELEFON=01\r\n");
    ASSERT_NE(question, nullptr);
    const QStringList asked = readings(question);
    send("ID=-1\r\nNACHNAME=Lang\r\nVORNAME=Uwe\r\n");
    QApplication::processEvents();
    QStringList told = refusals(theDesk());
    ASSERT_EQ(told.size(), 1);

    calendar::frmTerminliste().menuPreferences->trigger();
    QApplication::processEvents();
    settings::FrmVorgaben& settingsWindow = settings::frmVorgaben();
    QTabBar* tabs = settingsWindow.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(settings::kTabDataCare).center());
    ASSERT_EQ(settingsWindow.SSTab1->currentWidget(), settingsWindow.tabDataCare);
    prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), database_}), ui::vbOK)
        .expectMessage(core::LoadText(531, {QStringLiteral("%s"), database_}));
    QTest::mouseClick(settingsWindow.btnRepairMDB, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(calendar::frmTerminlisteLoaded());
    EXPECT_EQ(theDesk(), nullptr);
    // Refused before it is read while no calendar is open: it waits for the desk too.
    EXPECT_EQ(send(QByteArray::fromHex("fffe00004e0000003d00000031000000")).exitCode, 4);
    QTest::mouseClick(settingsWindow.btnClose, Qt::LeftButton);
    QApplication::processEvents();

    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    QDialog* desk = theDesk();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->parentWidget(), &calendar::frmTerminliste());
    const QList<QWidget*> held = entries(desk);
    ASSERT_EQ(held.size(), 3);
    EXPECT_EQ(held[0]->objectName(), QStringLiteral("refusal"));
    EXPECT_EQ(held[1]->objectName(), QStringLiteral("refusal"));
    told.prepend(refusals(desk).value(0));
    EXPECT_TRUE(told.front().contains(QStringLiteral("UTF-32"))) << told.front().toStdString();
    EXPECT_EQ(refusals(desk), told);
    ASSERT_EQ(questions(desk).size(), 1);
    question = questions(desk).front();
    EXPECT_EQ(readings(question), asked);
    choose(question, 1, false);
    EXPECT_EQ(storedWith(QStringLiteral("01")),
              QStringLiteral("SCHÄFER|URSULA|Hauptstr. 5|Berlin"));
    EXPECT_TRUE(editor::frmTerminsuche().isVisible());
    EXPECT_EQ(refusals(theDesk()), told);  // until the box is closed
}

constexpr const char* kDeskDisplay = "VESK_TEST_HAND_OVER_DESK_DISPLAY";

TEST(HandOverDeskUnderWindowManager, OpensBesideTheCalendarAndLetsItClose) {
    RunOnWindowManagerDisplay(QStringLiteral("HandOverDeskProcess.*"), kDeskDisplay, 120000);
}

// Under a real window manager (openbox on a virtual X server of 1024x768, where the calendar
// fills the screen): the desk opens where it covers no part of the calendar's menu bar, and the
// calendar's close box, as the window manager sends it, ends the program while the desk is open.
class HandOverDeskProcess : public HandOverDesk {
  protected:
    void SetUp() override {
        if (qEnvironmentVariable(kDeskDisplay).isEmpty())
            GTEST_SKIP() << "runs on the display of HandOverDeskUnderWindowManager.*";
        HandOverDesk::SetUp();
    }
};

TEST_F(HandOverDeskProcess, OpensBesideTheCalendarAndLetsItClose) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    calendar::FrmTerminliste& calendar = calendar::frmTerminliste();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    XServerInput input;
    ASSERT_TRUE(input.ready()) << input.why().toStdString();
    send("ID=-4711\r\nNACHNAME=Lang\r\nVORNAME=Uwe\r\n");
    ASSERT_TRUE(QTest::qWaitFor([] { return theDesk() != nullptr; }, 5000));
    QDialog* desk = theDesk();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desk));
    managed_frames::syncWithWindowManager();
    const QRect deskFrame = managed_frames::managedFrame(desk);
    const QMenuBar* menu = calendar.menuBar();
    const QRect menuBar(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    ASSERT_FALSE(deskFrame.isEmpty());
    EXPECT_FALSE(deskFrame.intersects(menuBar))
        << "desk " << deskFrame.x() << "," << deskFrame.y() << " " << deskFrame.width() << "x"
        << deskFrame.height() << ", menu bar to " << menuBar.bottom();
    EXPECT_TRUE(desk->screen()->availableGeometry().contains(deskFrame));

    ASSERT_EQ(ends_, 0);
    input.closeWindow(static_cast<std::uint32_t>(calendar.windowHandle()->winId()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return ends_ > 0; }, 5000))
        << "the calendar's close box did nothing while the desk was open";
}

}  // namespace
