// Records that other programs hand to the running program with the hand-over client,
// answered by the calendar window of a real start.
#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "core/db_connection.h"
#include "core/workstation_name.h"
#include "editor/frm_terminsuche.h"
#include "hand_over_fixture.h"
#include "platform/os/local_instance.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "settings/frm_vorgaben.h"
#include "support/file_barrier.h"
#include "support/prompt_script.h"
#include "support/test_process.h"

namespace {

TEST_F(HandOverTest, EachPersonHandedOverAgainIsFoundAgain) {
    prepare(
        QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) "
                       "VALUES ('Roth', 'Max', #01/01/1950#)"));
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* record;
        const char* where;
        const char* firstName;  // as stored
    };
    const Case cases[] = {
        {"NACHNAME=Hahn\r\nVORNAME=Hans\r\nTITEL=Dr.\r\n", "Nachname = 'Hahn'", "Dr. Hans"},
        // The same person without the title: found, the title kept.
        {"NACHNAME=Hahn\r\nVORNAME=Hans\r\n", "Nachname = 'Hahn'", "Dr. Hans"},
        {"NACHNAME=Lehmann\r\nGEBURTSDATUM=02.03.1961\r\n", "Nachname = 'Lehmann'", ""},
        {"NACHNAME=Roth\r\nGEBURTSDATUM=01.01.1950\r\n", "Nachname = 'Roth'", "Max"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            const Answer answer = send(c.record);
            EXPECT_EQ(answer.text, QStringLiteral("OK")) << c.record;
            EXPECT_EQ(answer.exitCode, 0) << c.record;
        }
        EXPECT_EQ(persons(QString::fromUtf8(c.where)), 1) << c.record;
        EXPECT_EQ(vb::Nz(value(QStringLiteral("SELECT Vorname FROM Patienten WHERE ") +
                                   QString::fromUtf8(c.where),
                               "Vorname"),
                         QString())
                      .toString(),
                  QString::fromUtf8(c.firstName));
    }
    EXPECT_TRUE(editor::frmTerminsuche().isVisible());  // each opened its appointment
}

TEST_F(HandOverTest, ARecordThatCantBeReadWhollyIsRefusedAndOpensNothing) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    QByteArray noSurname;
    for (int i = 0; i < 101; ++i)
        noSurname += "X" + QByteArray::number(i) + "=1\r\n";
    noSurname += "NACHNAME=Late\r\n";
    struct Case {
        QByteArray record;
        const char* reason;
    };
    const Case cases[] = {
        {QByteArray("NACHNAME=Nul\0l\r\nVORNAME=Ida\r\n",
                    sizeof("NACHNAME=Nul\0l\r\nVORNAME=Ida\r\n") - 1),
         "NUL"},
        {noSurname, "no NACHNAME"},
        // Texts that are no KEY=value lines, in any of the line ends: never a person's name.
        {"Lindqvist Per 0123 999\nNACHNAME=Lindqvist\n", "line 1 is not KEY=value"},
        {"Lindqvist;Per;0123 999", "line 1 is not KEY=value"},
        {"\r\n\nNACHNAME Lindqvist\r\nVORNAME=Per\r\n", "line 3 is not KEY=value"},
        // A value broken over two lines would be stored cut.
        {"NACHNAME=Kr\rause\r\nVORNAME=Eva\r\n", "line 2 is not KEY=value"},
        {"NACHNAME=Krause\nVORNAME=Eva\nMaria\n", "line 3 is not KEY=value"},
        {"\n \r\n", "empty record"},
        // Records of two bytes a character without their byte-order mark, and behind the mark
        // of UTF-16 cut short by a byte.
        {utf16("NACHNAME=Wide\r\n", QSysInfo::LittleEndian, false), "UTF-16 (little-endian)"},
        {utf16("NACHNAME=Wide\r\n", QSysInfo::BigEndian, false), "UTF-16 (big-endian)"},
        {utf16("NACHNAME=Wide\r\n", QSysInfo::BigEndian, true) + "X",
         "byte-order mark of UTF-16 (big-endian), but is not UTF-16 throughout"},
        // Several KEY=value in one line, as on the command line: a surname is no such list.
        {"NACHNAME=Semi;VORNAME=Ana\r\n", "one KEY=value a line"},
    };
    for (const Case& c : cases) {
        const Answer answer = send(c.record);
        EXPECT_EQ(answer.exitCode, 4) << c.reason;
        EXPECT_TRUE(answer.text.startsWith(QStringLiteral("REFUSED"))) << c.reason;
        EXPECT_TRUE(answer.text.contains(QString::fromUtf8(c.reason))) << answer.text.toStdString();
    }
    EXPECT_EQ(persons(QStringLiteral("Nachname LIKE 'Nul*' OR Nachname = 'Late' OR Nachname LIKE "
                                     "'L*' OR Nachname LIKE 'Kr*' OR Nachname LIKE '*Wide*' OR "
                                     "Nachname LIKE 'Semi*'")),
              0);
    EXPECT_FALSE(editor::frmTerminsucheLoaded() && editor::frmTerminsuche().isVisible());
}

// Programs end their lines with LF alone (every tool on this system does), with CR LF or with
// CR alone: each is a line end, mixed too, and blank lines are passed over.
TEST_F(HandOverTest, EachLineEndEndsALine) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* firstName;
        const char* record;
    };
    const Case cases[] = {
        {"Lf", "NACHNAME=Lindqvist\nVORNAME=Lf\nTELEFON=0123 999\n"},
        {"CrLf", "NACHNAME=Lindqvist\r\nVORNAME=CrLf\r\nTELEFON=0123 999\r\n"},
        {"Cr", "NACHNAME=Lindqvist\rVORNAME=Cr\rTELEFON=0123 999\r"},
        {"Mixed", "\nNACHNAME=Lindqvist\n\r\r\nVORNAME=Mixed\r \nTELEFON=0123 999"},
    };
    for (const Case& c : cases) {
        const Answer answer = send(c.record);
        EXPECT_EQ(answer.text, QStringLiteral("OK")) << c.firstName;
        EXPECT_EQ(answer.exitCode, 0) << c.firstName;
        const QString where =
            QStringLiteral("Nachname = 'Lindqvist' AND Vorname = '%1'").arg(c.firstName);
        EXPECT_EQ(persons(where), 1) << c.firstName;
        EXPECT_EQ(value(QStringLiteral("SELECT Telefon FROM Patienten WHERE ") + where, "Telefon")
                      .toString(),
                  QStringLiteral("0123 999"))
            << c.firstName;
    }
    EXPECT_EQ(persons(QStringLiteral("Nachname LIKE '*=*'")), 0);
}

// A record is stored as its sender wrote it: in UTF-8, with or without a byte-order mark, in
// UTF-16 with its byte-order mark, or in the code page of a Windows or DOS program; the letters of
// a UTF-8 record are never taken for DOS bytes. A ";" that starts no KEY=value is part of the
// value. The same person handed over in either encoding is one person.
TEST_F(HandOverTest, EachRecordIsStoredAsItsSenderWroteIt) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* name;
        QByteArray record;
        const char* where;  // the person, once
        const char* street;
        const char* town;
    };
    const Case cases[] = {
        {"Windows-1252",
         "NACHNAME=M\xfcller\r\nVORNAME=J\xfcrgen\r\nSTRASSE=Gro\xdfmarkt 1\r\nORT=K\xf6ln\r\n",
         "Nachname = 'Müller' AND Vorname = 'Jürgen'", "Großmarkt 1", "Köln"},
        {"UTF-8, the same person",
         "NACHNAME=Müller\r\nVORNAME=Jürgen\r\nSTRASSE=Calle Málaga 2\r\nORT=Málaga\r\n",
         "Nachname = 'Müller'", "Calle Málaga 2", "Málaga"},
        {"DOS code page",
         "NACHNAME=Weber\r\nSTRASSE=Gr\x81ner Weg 3\r\nORT=M\x81nchen-Gro\xe1hadern\r\n",
         "Nachname = 'Weber'", "Grüner Weg 3", "München-Großhadern"},
        {"UTF-8 with a byte-order mark",
         "\xef\xbb\xbfNACHNAME=Ødegård\r\nVORNAME=Åse\r\nORT=Tromsø\r\n",
         "Nachname = 'Ødegård' AND Vorname = 'Åse'", " ", "Tromsø"},
        {"ASCII with a byte-order mark", "\xef\xbb\xbfNACHNAME=Berg\r\nORT=Bonn\r\n",
         "Nachname = 'Berg'", " ", "Bonn"},
        {"a ';' that starts no KEY=value",
         "NACHNAME=Semi;colon\r\nSTRASSE=Weg 1; Hinterhaus\r\nORT=Ort;PLZ\r\n",
         "Nachname = 'Semi;colon'", "Weg 1; Hinterhaus", "Ort;PLZ"},
        // "Unicode" text as Windows programs write it.
        {"UTF-16 with its byte-order mark",
         utf16("NACHNAME=Çelik\r\nVORNAME=Zoë\r\nSTRASSE=Grüner Weg 2\r\nORT=Köln\r\n",
               QSysInfo::LittleEndian, true),
         "Nachname = 'Çelik' AND Vorname = 'Zoë'", "Grüner Weg 2", "Köln"},
        {"UTF-16 big-endian with its byte-order mark",
         utf16("NACHNAME=Şahin\r\nORT=İzmir\r\n", QSysInfo::BigEndian, true), "Nachname = 'Şahin'",
         " ", "İzmir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send(c.record);
        EXPECT_EQ(answer.text, QStringLiteral("OK"));
        EXPECT_EQ(answer.exitCode, 0);
        const QString where = QString::fromUtf8(c.where);
        EXPECT_EQ(persons(where), 1);
        const QString read = QStringLiteral("SELECT Strasse, Ort FROM Patienten WHERE ") + where;
        EXPECT_EQ(value(read, "Strasse").toString(), QString::fromUtf8(c.street));
        EXPECT_EQ(value(read, "Ort").toString(), QString::fromUtf8(c.town));
    }
}

// Every value the record reads is decoded in the one encoding of the record: UTF-8 where its
// values are UTF-8, else the code page, Windows-1252 or DOS 850, whose reading makes letters
// where letters stand; a note under a key the record does not read decides nothing. A
// record that neither code page reads as letters, or whose value would hold a control
// character, is refused with its line named; nothing of a refused record is stored.
TEST_F(HandOverTest, EveryValueIsReadInTheOneEncodingOfItsRecord) {
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* name;
        QByteArray record;
        const char* refused;  // a part of the refusal; nullptr: stored
        int added;            // persons added by a stored record: 0 when it found one
        // As stored; the person is found by surname and first name.
        const char* surname;
        const char* firstName;
        const char* street;
        const char* town;
        const char* phone;
        int patId;
    };
    const Case cases[] = {
        {"DOS 850",
         "NACHNAME=M\x81ller\r\nVORNAME=J\x81rgen\r\nSTRASSE=Gr\x81ner Weg 5\r\n"
         "ORT=M\x81nchen\r\n",
         nullptr, 1, "Müller", "Jürgen", "Grüner Weg 5", "München", "", 0},
        {"the same person in UTF-8", "NACHNAME=Müller\nVORNAME=Jürgen\n", nullptr, 0, "Müller",
         "Jürgen", "Grüner Weg 5", "München", "", 0},
        {"DOS 850 without first name",
         "NACHNAME=K\x94hler\r\nSTRASSE=Domplatz 1\r\nORT=K\x94ln\r\n", nullptr, 1, "Köhler", "",
         "Domplatz 1", "Köln", "", 0},
        {"DOS 850 ß after a vowel",
         "NACHNAME=Wei\xe1\r\nSTRASSE=Hauptstra\xe1"
         "e 7\r\nORT=Gie\xe1"
         "en\r\n",
         nullptr, 1, "Weiß", "", "Hauptstraße 7", "Gießen", "", 0},
        {"DOS 850 from Spain", "NACHNAME=Garc\xa1\x61\r\nVORNAME=Jos\x82\r\nORT=M\xa0laga\r\n",
         nullptr, 1, "García", "José", " ", "Málaga", "", 0},
        {"Windows-1252 from Germany",
         "NACHNAME=M\xfcller\r\nVORNAME=Hans\r\nSTRASSE=Hauptstra\xdf"
         "e 1\r\nORT=M\xfcnchen\r\n",
         nullptr, 1, "Müller", "Hans", "Hauptstraße 1", "München", "", 0},
        {"Windows-1252 with a note",
         "NACHNAME=Sch\xe4"
         "fer\r\nORT=K\xf6ln\r\nBEMERKUNG=Praxis \x84"
         "Am Markt\x93"
         "\r\n",
         nullptr, 1, "Schäfer", "", " ", "Köln", "", 0},
        {"Windows-1252 from Spain",
         "NACHNAME=Garc\xed"
         "a\r\nVORNAME=Jos\xe9\r\nORT=M\xe1laga\r\n",
         nullptr, 0, "García", "José", " ", "Málaga", "", 0},
        {"Windows-1252, Málaga in the street",
         "NACHNAME=G\xf3mez\r\nVORNAME=Ana\r\nSTRASSE=Calle M\xe1laga 5\r\nORT=M\xe1laga\r\n",
         nullptr, 1, "Gómez", "Ana", "Calle Málaga 5", "Málaga", "", 0},
        {"Windows-1252 quotation marks", "NACHNAME=Ruiz\r\nSTRASSE=Calle \x84Sol\x93 3\r\n",
         nullptr, 1, "Ruiz", "", "Calle „Sol“ 3", "", "", 0},
        {"Windows-1252 from France",
         "NACHNAME=Lef\xe8vre\r\nVORNAME=H\xe9l\xe8ne\r\nSTRASSE=Rue de l\x92\xc9glise 2\r\n"
         "ORT=Besan\xe7on\r\n",
         nullptr, 1, "Lefèvre", "Hélène", "Rue de l’Église 2", "Besançon", "", 0},
        {"Windows-1252 š", "NACHNAME=Nov\xe1k\r\nORT=Ko\x9aice\r\n", nullptr, 1, "Novák", "", " ",
         "Košice", "", 0},
        {"UTF-8 names beside a Windows-1252 note",
         "\xef\xbb\xbfNACHNAME=Brandt\r\nVORNAME=J\xc3\xb6rg\r\nNOTIZ=R\xfc"
         "ckruf\r\n",
         nullptr, 1, "Brandt", "Jörg", " ", "", "", 0},
        {"a note that holds ; Telefon=",
         "NACHNAME=Meier\r\nNOTIZ=Rückruf; Telefon=0221 1234\r\n"
         "BEMERKUNG=Rückruf; Telefon = 0711 555\r\n",
         nullptr, 1, "Meier", "", " ", "", "", 0},
        {"a ; and a key not as the command line writes it",
         "NACHNAME=Semi ; vorname = Ana\r\nSTRASSE=Hof 3; Telefon = 0711\r\n"
         "TELEFON=0221 1; ort = K\xc3\xb6ln\r\n",
         nullptr, 1, "Semi ; vorname = Ana", "", "Hof 3; Telefon = 0711", "", "0221 1; ort = Köln",
         0},
        {"a sex code beyond any range", "NACHNAME=Exponent\r\nGESCHLECHT=1E999\r\n", nullptr, 1,
         "Exponent", "", " ", "", "", 0},
        {"an ID beyond any range", "ID=15D938\r\nNACHNAME=Exponent\r\n",
         "line 1 holds the ID \"15D938\"", 0, "", "", "", "", "", 0},
        {"Windows-1250 in a Slovak town",
         "NACHNAME=\x8a\x9d"
         "astn\xe1\r\nVORNAME=Eva\r\nORT=Ko\x9aice\r\n",
         nullptr, 1, "Šťastná", "Eva", " ", "Košice", "", 0},
        {"Windows-1250 without a word of its language", "NACHNAME=Dvo\xf8\xe1k\r\nVORNAME=Petr\r\n",
         "line 1 reads as the letters of a name in neither Windows-1252 nor DOS code page 850", 0,
         "", "", "", "", "", 0},
        {"a C1 control character in a name", "NACHNAME=Kontroll\r\nVORNAME=Ja\xc2\x9dn\r\n",
         "line 2 holds a control character (U+009D)", 0, "", "", "", "", "", 0},
        {"a C0 control character in a name", "NACHNAME=Kontroll\r\n\r\nVORNAME=Ja\x01n\r\n",
         "line 3 holds a control character (U+0001)", 0, "", "", "", "", "", 0},
        {"the command line's form", "NACHNAME=Semi;VORNAME=Ana\r\n", "one KEY=value a line", 0, "",
         "", "", "", "", 0},
        {"UTF-16 of odd length", utf16("NACHNAME=Wide\r\n", QSysInfo::LittleEndian, false) + "X",
         "UTF-16 (little-endian)", 0, "", "", "", "", "", 0},
        {"UTF-16 with a Greek surname",
         utf16("NACHNAME=Παπαδοπούλου-Καραμανλή\r\n", QSysInfo::LittleEndian, false),
         "UTF-16 (little-endian)", 0, "", "", "", "", "", 0},
        {"two byte-order marks", "\xef\xbb\xbf\xef\xbb\xbfID=4711\r\nNACHNAME=Zweimal\r\n",
         "line 1 holds a byte-order mark after the first", 0, "", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = persons(QStringLiteral("1=1"));
        const Answer answer = send(c.record);
        if (c.refused) {
            EXPECT_EQ(answer.exitCode, 4);
            EXPECT_TRUE(answer.text.startsWith(QStringLiteral("REFUSED ")) &&
                        answer.text.contains(QString::fromUtf8(c.refused)))
                << answer.text.toStdString();
            EXPECT_EQ(persons(QStringLiteral("1=1")), before);
            continue;
        }
        EXPECT_EQ(answer.text, QStringLiteral("OK"));
        EXPECT_EQ(persons(QStringLiteral("1=1")), before + c.added);
        db::Database database;
        database.open(database_);
        const db::Recordset row = database.openRecordset(
            QStringLiteral("SELECT * FROM Patienten WHERE Nachname = ? AND Nz(Vorname, '') = ?"),
            db::RecordsetType::Snapshot,
            {QString::fromUtf8(c.surname), QString::fromUtf8(c.firstName)});
        if (row.eof()) {
            ADD_FAILURE() << "no person " << c.surname << ", " << c.firstName;
            continue;
        }
        const auto text = [&row](const char* column) {
            return vb::Nz(row.value(QLatin1String(column)), QString()).toString();
        };
        EXPECT_EQ(text("Strasse"), QString::fromUtf8(c.street));
        EXPECT_EQ(text("Ort"), QString::fromUtf8(c.town));
        EXPECT_EQ(text("Telefon"), QString::fromUtf8(c.phone));
        EXPECT_EQ(vb::Nz(row.value(QStringLiteral("PatId")), 0).toDouble(), c.patId);
    }
    EXPECT_EQ(persons(QStringLiteral("Nachname LIKE '*Zweimal*' OR PatId = 4711")), 0);
}

// An ID is a whole number written as one: two records whose IDs share the number of a part
// ("4711/1", "4711/2") are refused, so no person is written over by another; the code page that
// the practice sets in vesk.ini decides bytes that happen to be UTF-8 (a Windows-1250 "RÓŻYCKI"),
// and a record it does not read as names is refused naming the line and the setting. Nothing of
// a refused record is stored.
TEST_F(HandOverTest, TheIdAndTheSetCodePageDecideWhatIsStored) {
    writeSettings("DBname=vesk.mdb\r\nHandOverCodePage=1250\r\n");
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* name;
        QByteArray record;
        const char* answer;  // the whole answer
    };
    const Case cases[] = {
        {"an ID with a slash", "ID=4711/1\r\nNACHNAME=Meier\r\nVORNAME=Hans\r\n",
         "REFUSED line 1 holds the ID \"4711/1\", which is no whole number: write the number "
         "alone, in digits"},
        {"the same number with another part",
         "ID=4711/2\r\nNACHNAME=Schulz\r\nVORNAME=Eva\r\nORT=Bonn\r\n",
         "REFUSED line 1 holds the ID \"4711/2\", which is no whole number: write the number "
         "alone, in digits"},
        {"an ID with a letter", "NACHNAME=Roth\r\nID=815A\r\n",
         "REFUSED line 2 holds the ID \"815A\", which is no whole number: write the number "
         "alone, in digits"},
        {"Windows-1250 bytes that are UTF-8", "ID=4711\r\nNACHNAME=R\xd3\xafYCKI\r\n", "OK"},
        {"Windows-1250", "ID=4712\r\nNACHNAME=Kowalski\r\nVORNAME=\xa3ukasz\r\n", "OK"},
        {"UTF-8 that reads as names",
         "ID=4713\r\nNACHNAME=\xc5\x9e"
         "ahin\r\n",
         "OK"},
        {"DOS under the setting", "ID=4714\r\nNACHNAME=Gr\x84\xe1le\r\n",
         "REFUSED line 2 does not read as the letters of a name in Windows-1250, which "
         "HandOverCodePage=1250 in vesk.ini names: set the code page its sending program writes, "
         "or name it in a line ZEICHENSATZ= of the record"},
        {"a birth year ahead", "ID=4715\r\nNACHNAME=Lang\r\nGEBURTSDATUM=01.01.2100\r\n",
         "REFUSED line 3 holds the birth date \"01.01.2100\", which lies after today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = send(c.record);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.answer));
        EXPECT_EQ(answer.exitCode, answer.text == QLatin1String("OK") ? 0 : 4);
    }
    // One person each for the three stored, with the letters their sender wrote.
    EXPECT_EQ(persons(QStringLiteral("1=1")), 3);
    EXPECT_EQ(persons(QStringLiteral("PatId = 4711 AND Nachname = 'RÓŻYCKI'")), 1);
    EXPECT_EQ(persons(QStringLiteral("PatId = 4712 AND Vorname = 'Łukasz'")), 1);
    EXPECT_EQ(persons(QStringLiteral("PatId = 4713 AND Nachname = 'Şahin'")), 1);
}

// The person's appointment selected in the calendar: the hand-over's appointment can't go
// there, and the program says so in a box. The sender has its answer before the box shows;
// once the box is answered the desk goes on and opens the appointment for the person on the
// day.
TEST_F(HandOverTest, TheSenderIsAnsweredBeforeABookedCellAsksTheUser) {
    const vb::OleDate today = vb::Date();
    prepare(
        QStringLiteral("INSERT INTO Patienten (Kennummer, Nachname, Vorname) "
                       "VALUES (50, 'Roth', 'Max')"));
    {
        db::Database database;
        database.open(database_);
        database.execute(
            QStringLiteral("INSERT INTO Termine (Kennummer, Datum_Beginn, Datum_Ende, "
                           "Patient_Id, Resources, Status_Id) VALUES (70, ?, ?, 50, 'D1;', 0)"),
            {vb::Variant::fromDate(today + 10.0 / 24), vb::Variant::fromDate(today + 10.25 / 24)});
    }
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    calendar::FrmTerminliste& w = calendar::frmTerminliste();
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    ui::GridModel& g = w.grid();
    int row = -1;
    int col = -1;
    for (int r = g.fixedRows(); r < g.rows() && row < 0; ++r)
        for (int c = g.fixedCols(); c < g.cols() && row < 0; ++c)
            if (w.TableCells.value(r, c, 0) == 70) {
                row = r;
                col = c;
            }
    ASSERT_GE(row, 0) << "the appointment is not in the day plan";
    g.setTopRow(row);
    QCoreApplication::processEvents();
    QTest::mouseClick(
        w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint(g.colPosPx(col) + g.colWidthPx(col) / 2, g.rowPosPx(row) + g.rowHeightPx(row) / 2));
    ASSERT_EQ(g.row(), row);
    ASSERT_EQ(g.col(), col);

    QProcess client;
    Answer beforeTheBox;
    bool clientDoneBeforeTheBox = false;
    Answer whileTheBoxWaits;
    prompts.expectMessage("Overbooking an existing", ui::vbOK).whenShown([&] {
        // The box waits for the user: the sender must have its answer by now. Waiting for
        // its end here holds the box; without the answer the client ends by its own timeout.
        clientDoneBeforeTheBox = client.waitForFinished(60000);
        beforeTheBox = {client.exitCode(),
                        QString::fromUtf8(client.readAllStandardOutput()).trimmed()};
        // Another record while the box waits, its events running as a box's do, is not
        // taken yet.
        whileTheBoxWaits = send("NACHNAME=Second\r\n");
    });
    runToTheEnd(client, QStringLiteral(VESK_HANDOVER_PROGRAM),
                {QStringLiteral("--key"), app::instanceKey()},
                "NACHNAME=Lindqvist\r\nVORNAME=Per\r\nTELEFON=0123 999\r\n");
    EXPECT_EQ(prompts.pending(), 0u);
    EXPECT_TRUE(clientDoneBeforeTheBox);
    EXPECT_EQ(beforeTheBox.text, QStringLiteral("OK"));
    EXPECT_EQ(beforeTheBox.exitCode, 0);
    EXPECT_EQ(whileTheBoxWaits.text, QStringLiteral("BUSY"));
    EXPECT_EQ(persons(QStringLiteral("Nachname = 'Second'")), 0);

    // The desk went on: the person is stored once, the appointment window shows it.
    const QString where = QStringLiteral("Nachname = 'Lindqvist' AND Vorname = 'Per'");
    ASSERT_EQ(persons(where), 1);
    const qint32 stored = vb::CLng(
        value(QStringLiteral("SELECT Kennummer FROM Patienten WHERE ") + where, "Kennummer"));
    ASSERT_TRUE(editor::frmTerminsucheLoaded() && editor::frmTerminsuche().isVisible());
    EXPECT_EQ(editor::frmTerminsuche().TerminPatId, stored);
    EXPECT_EQ(w.btnDataExchangeDummy->text(), QStringLiteral("Ready for command"));
}

// A hand-over that the database fails is refused, and the sender hears so before the box
// that tells the user about the failure: the program opens the database for the hand-over
// (this workstation keeps it closed between operations) and the file is not there; or the
// person's row can't be written (a unique index of the practice keeps a phone number to one
// person, and another person has it). Nothing is stored, no appointment opens, and the desk
// is ready for the next record once the box is answered.
TEST_F(HandOverTest, AHandOverTheDatabaseFailsIsRefusedBeforeItsBox) {
    prepare(QStringLiteral("CREATE UNIQUE INDEX PhoneOnce ON Patienten (Telefon)"));
    prepare(
        QStringLiteral("INSERT INTO Patienten (Nachname, Vorname, Telefon) "
                       "VALUES ('Roth', 'Max', '0123 999')"));
    {
        db::Database database;
        database.open(database_);
        database.execute(QStringLiteral("INSERT INTO Stations (MachineName, Name, DB_keep_closed) "
                                        "VALUES (?, 'Desk', -1)"),
                         {core::GetMachineName().left(50)});
    }
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    calendar::FrmTerminliste& w = calendar::frmTerminliste();
    // The refresh timer's tick would open the database on its own.
    w.Timer3->stop();
    ASSERT_FALSE(core::gDB.isOpen());

    const QByteArray record = "NACHNAME=Lindqvist\r\nVORNAME=Per\r\nTELEFON=0123 999\r\n";
    struct Case {
        const char* name;
        const char* box;  // a part of the box's text
    };
    const Case cases[] = {{"the file is gone", "could not be opened"},
                          {"the row can't be written", "duplicate"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString away = database_ + QStringLiteral(".away");
        const bool fileGone = &c == &cases[0];
        if (fileGone) {
            ASSERT_TRUE(QFile::rename(database_, away));
        }
        QProcess client;
        bool clientDoneBeforeTheBox = false;
        Answer beforeTheBox;
        prompts.expectMessage(c.box, ui::vbOK).whenShown([&] {
            // The box waits for the user: the sender must have its answer by now. Without it,
            // the client ends by its own timeout.
            clientDoneBeforeTheBox = client.waitForFinished(60000);
            beforeTheBox = {client.exitCode(),
                            QString::fromUtf8(client.readAllStandardOutput()).trimmed()};
        });
        runToTheEnd(client, QStringLiteral(VESK_HANDOVER_PROGRAM),
                    {QStringLiteral("--key"), app::instanceKey()}, record);
        if (fileGone) {
            ASSERT_TRUE(QFile::rename(away, database_));
        }
        ASSERT_EQ(prompts.pending(), 0u);
        EXPECT_TRUE(clientDoneBeforeTheBox);
        EXPECT_EQ(beforeTheBox.exitCode, 4);
        EXPECT_TRUE(beforeTheBox.text.startsWith(QStringLiteral("REFUSED ")))
            << beforeTheBox.text.toStdString();
        EXPECT_GT(beforeTheBox.text.size(), QStringLiteral("REFUSED ").size());
        EXPECT_EQ(persons(QStringLiteral("Nachname = 'Lindqvist'")), 0);
        EXPECT_FALSE(editor::frmTerminsucheLoaded() && editor::frmTerminsuche().isVisible());
        EXPECT_EQ(w.btnDataExchangeDummy->text(), QStringLiteral("Ready for command"));
    }
    EXPECT_EQ(prompts.shown().size(), 2u);
}

// Answers every prompt with its default button and keeps its text.
class DefaultAnswers : public ui::PromptBackend {
  public:
    DefaultAnswers() : previous_(ui::promptBackend()) { ui::setPromptBackend(this); }
    ~DefaultAnswers() override { ui::setPromptBackend(previous_); }
    DefaultAnswers(const DefaultAnswers&) = delete;
    DefaultAnswers& operator=(const DefaultAnswers&) = delete;
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        shown << request.text;
        return ui::PromptAnswer{request.defaultButton, {}, false};
    }
    QStringList shown;

  private:
    ui::PromptBackend* previous_;
};

// Runs a function once, when the watched window is shown.
class OnceShown : public QObject {
  public:
    OnceShown(QWidget* watched, std::function<void()> run) : run_(std::move(run)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Show && run_) {
            const std::function<void()> run = std::move(run_);
            run_ = nullptr;
            run();
        }
        return false;
    }

  private:
    std::function<void()> run_;
};

// Another program hands a person over while a click that closes the calendar window would
// wait among the events: a repair in the settings window's data care, or a reload of the
// reference data from the calendar's own menu. The click is put among the events as the
// hand-over button is pressed, so that the handler's first look at the events meets it, or
// as the appointment window opens for the person, so that the import's look does. A record
// not taken yet is answered "BUSY" (with the settings window open before the button is
// pressed), one whose person is stored "OK"; the same record sent again once the program is
// ready is taken, its person stored once.
TEST_F(HandOverTest, AHandOverWaitsWhileItsWindowCanBeClosedUnderIt) {
    DefaultAnswers prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    struct Case {
        const char* name;  // also the first name handed over
        bool dataCare;     // else the reload
        bool opening;      // the click comes as the appointment window opens
    };
    const Case cases[] = {
        {"Opening", false, true}, {"Repair", true, false}, {"Reload", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray record = QByteArray("NACHNAME=Wartend\r\nVORNAME=") + c.name + "\r\n";
        const QString stored =
            QStringLiteral("Nachname = 'Wartend' AND Vorname = '%1'").arg(c.name);
        if (c.dataCare)
            settings::ShowSettingsWindow(settings::kTabDataCare);
        calendar::FrmTerminliste* window = &calendar::frmTerminliste();
        const QPointer<calendar::FrmTerminliste> before(window);
        const auto click = [&] {
            if (!c.dataCare) {
                window->menuReloadRessources->trigger();
                return;
            }
            QPushButton* repair = settings::frmVorgaben().btnRepairMDB;
            const QPoint middle = repair->rect().center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    repair, new QMouseEvent(
                                type, middle, repair->mapToGlobal(middle), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        };
        std::unique_ptr<OnceShown> opening;
        QMetaObject::Connection pressed;
        if (c.opening) {
            editor::frmTerminsuche().close();  // the user closed it; the hand-over opens it
            opening = std::make_unique<OnceShown>(&editor::frmTerminsuche(), click);
        } else {
            pressed = QObject::connect(window->btnDataExchangeDummy, &QAbstractButton::pressed,
                                       window, click);
        }
        // As the appointment window opens the person is stored and the sender was told
        // so; before that nothing was taken, and the record is handed over again.
        EXPECT_EQ(send(record).text, c.opening ? QStringLiteral("OK") : QStringLiteral("BUSY"));
        QObject::disconnect(pressed);
        opening.reset();
        // The person stored before the appointment window closed is found again below.
        EXPECT_EQ(persons(stored), c.opening ? 1 : 0);
        EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join('|').toStdString();
        // The reload closed the window while it handled the record and opened a new one;
        // data care did not start.
        EXPECT_EQ(before.isNull(), !c.dataCare);
        ASSERT_TRUE(calendar::frmTerminlisteLoaded());
        if (c.dataCare)
            QTest::mouseClick(settings::frmVorgaben().btnClose, Qt::LeftButton);
        EXPECT_EQ(send(record).text, QStringLiteral("OK"));
        EXPECT_EQ(persons(stored), 1);
    }
}

// Two other programs hand persons over while the program starts.
constexpr const char* kKeyVariable = "VESK_HAND_OVER_KEY";
constexpr const char* kSyncVariable = "VESK_HAND_OVER_SYNC";
constexpr const char* kClientVariable = "VESK_HAND_OVER_CLIENT";
constexpr int kRecordsEach = 3;

QByteArray startRecord(const QString& client, int i) {
    return QStringLiteral("NACHNAME=Start\r\nVORNAME=%1%2\r\n").arg(client).arg(i).toUtf8();
}

// One client: from the word go it hands its records over one after the other, each again
// while nobody listens yet or the program answers BUSY, until the program took it.
TEST(HandOverClientProcess, HandsItsRecordsOver) {
    const QString key = qEnvironmentVariable(kKeyVariable);
    if (key.isEmpty())
        GTEST_SKIP() << "runs as a client of the test below";
    const QString sync = qEnvironmentVariable(kSyncVariable);
    const QString client = qEnvironmentVariable(kClientVariable);
    touch(sync + QStringLiteral("/ready-") + client);
    waitFor(sync + QStringLiteral("/go"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRecordsEach; ++i) {
        os::RecordAnswer answer;
        while (answer.text != QStringLiteral("OK") && timer.elapsed() < 120000) {
            answer = os::LocalInstance::sendRecordBytes(key, startRecord(client, i));
            ASSERT_NE(answer.status, os::RecordAnswer::Status::NoAnswer);
            ASSERT_TRUE(answer.status == os::RecordAnswer::Status::NotRunning ||
                        answer.text == QStringLiteral("OK") ||
                        answer.text == QStringLiteral("BUSY"))
                << answer.text.toStdString();
            if (answer.text != QStringLiteral("OK"))
                QThread::msleep(5);  // the next try
        }
        EXPECT_EQ(answer.text, QStringLiteral("OK")) << client.toStdString() << i;
    }
}

TEST_F(HandOverTest, TwoClientsHandOverDuringTheStart) {
    QTemporaryDir sync;
    const QStringList clients = {QStringLiteral("A"), QStringLiteral("B")};
    std::vector<std::unique_ptr<TestProcess>> processes;
    for (const QString& client : clients) {
        auto process = std::make_unique<TestProcess>(
            QStringLiteral("HandOverClientProcess.HandsItsRecordsOver"));
        process->setVariable(kKeyVariable, app::instanceKey());
        process->setVariable(kSyncVariable, sync.path());
        process->setVariable(kClientVariable, client);
        ASSERT_TRUE(process->start());
        processes.push_back(std::move(process));
    }
    for (const QString& client : clients)
        waitFor(sync.path() + QStringLiteral("/ready-") + client);
    touch(sync.path() + QStringLiteral("/go"));
    PromptScript prompts;
    app::Main();
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    // The clients' records are answered by this process's events: they run until the
    // clients are done.
    for (auto& process : processes) {
        while (process->running()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process->process().waitForFinished(20);
        }
        EXPECT_TRUE(process->passes());
    }
    for (const QString& client : clients) {
        for (int i = 0; i < kRecordsEach; ++i)
            EXPECT_EQ(
                persons(
                    QStringLiteral("Nachname = 'Start' AND Vorname = '%1%2'").arg(client).arg(i)),
                1);
    }
}

}  // namespace
