/*
 * Tests the export of one appointment to a Word letter: a shipped .docx template is copied, its
 * bookmarks are filled with the values, and the copy is handed to the URL opener, which the
 * fixtures record instead of opening. The first three tests call ExportTerminToWord directly under
 * ExportTest's fixed clock and German locale. The LetterButtonTest ones drive the appointment
 * window's button over a program folder holding both a .doc of plain bytes and the shipped .docx.
 * Filled letters are read back by bookmark through DocumentFiller and, where LibreOffice is
 * installed, as converted plain text.
 */
#include "output/word_export.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "output/export_fixture.h"
#include "platform/office/document_filler.h"
#include "platform/office/ooxml_package.h"
#include "support/office_conversion.h"
#include "window_fixture.h"

namespace {

// The values reach the edge cases: markup characters and quotes, a CRLF line break in the name and
// the note, an empty street, and a phone number with runs of spaces.
output::TerminWordValues appointment() {
    output::TerminWordValues v;
    v.CustomerName = QStringLiteral("Smith & Sons <Ltd>\r\nSmith, \"Ann\"");
    v.Street = QString();
    v.City = QStringLiteral("10115 Berlin");
    v.Phone = QStringLiteral("030 123   0170 456");
    v.Date = QStringLiteral("14.12.2026");
    v.Time = QStringLiteral("09:00 - 09:30");
    v.Executives = QStringLiteral("Dr. Adler, Dr. Berg");
    v.Rooms = QStringLiteral("Room 1");
    v.Assistants = QStringLiteral("Nurse Kim");
    v.Devices = QStringLiteral("Ultrasound");
    v.Treatments = QStringLiteral("Check-up");
    v.Type = QStringLiteral("First visit");
    v.Info = QStringLiteral("Bring the X-ray\r\nfasting");
    v.Editor = QStringLiteral("Reception");
    return v;
}

}  // namespace

TEST_F(ExportTest, LetterCarriesTheFifteenValuesInACopyOfTheTemplate) {
    const QString templ =
        programFile(QStringLiteral("Appointment.docx"), QStringLiteral("Appointment.docx"));
    // The template is the only file in the program folder, so FindWordTemplate must return exactly
    // that file.
    EXPECT_EQ(output::FindWordTemplate(dir.filePath(QStringLiteral("program"))), templ);
    // Comparing the hash before and after shows that the letter is filled in a copy and the
    // template file itself is left unchanged.
    const QByteArray before = fileHash(templ);
    output::ExportTerminToWord(templ, appointment());
    EXPECT_EQ(fileHash(templ), before);
    EXPECT_FALSE(output::gWordDocOpen);
    ASSERT_EQ(opened.size(), 1);
    // The file name comes from the fixture's clock, not from the appointment: 2026-12-14 09:30
    // gives "Appointment 2026-12-14 09-30-00.docx" in the documents export folder.
    EXPECT_TRUE(
        opened[0].endsWith(QStringLiteral("/documents/Appointment 2026-12-14 09-30-00.docx")));

    const office::DocumentFiller letter = office::DocumentFiller::fromFile(opened[0]);
    // Character 11 is the line break Word keeps inside text; each CRLF of a value is expected to
    // turn into one.
    const QString br(QChar(11));
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_customer_name")),
              QStringLiteral("Smith & Sons <Ltd>") + br + QStringLiteral("Smith, \"Ann\""));
    // An empty value is written as a single space.
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_customer_street")), QStringLiteral(" "));
    // 14.12.2026 falls on a Monday, and the weekday is written in German because the fixture sets
    // the German locale while the texts are English.
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_day")), QStringLiteral("Montag"));
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_info")),
              QStringLiteral("Bring the X-ray") + br + QStringLiteral("fasting"));

    // Without LibreOffice, the bookmark checks above stand alone; with it, the letter converted to
    // text must show every value beside its template label.
    if (sofficeProgram().isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed: the file was not opened by it";
    }
    const QString text = convertWithOffice(opened[0], QStringLiteral("txt"));
    for (const char* expected :
         {"Smith & Sons <Ltd>", "Smith, \"Ann\"", "10115 Berlin", "Phone: 030 123   0170 456",
          "Day: Montag, 14.12.2026, 09:00 - 09:30", "With: Dr. Adler, Dr. Berg", "Room: Room 1",
          "Assisted by: Nurse Kim", "Devices: Ultrasound", "Services: Check-up",
          "Kind: First visit", "Note: Bring the X-ray", "fasting", "Booked by Reception",
          "Please keep the date: 14.12.2026"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << text.toStdString();
    }
}

TEST_F(ExportTest, LetterDayOnlyForAValidDateAndMissingBookmarksSkipped) {
    const QString templ =
        programFile(QStringLiteral("Appointment.docx"), QStringLiteral("Appointment.docx"));
    // A template without tm_devices.
    {
        // Renaming the bookmark in word/document.xml gives a template with no tm_devices, written
        // back over the copy in place.
        office::OoxmlPackage package = office::OoxmlPackage::read(templ);
        QByteArray body = package.part("word/document.xml");
        body.replace("w:name=\"tm_devices\"", "w:name=\"devices\"");
        package.setPart("word/document.xml", body);
        package.write(templ);
    }
    PromptScript prompts;  // no message
    output::TerminWordValues values = appointment();
    values.Date = QStringLiteral("someday");
    output::ExportTerminToWord(templ, values);
    ASSERT_EQ(opened.size(), 1);
    const office::DocumentFiller letter = office::DocumentFiller::fromFile(opened[0]);
    // A date that does not parse is still written as given, but no weekday can be derived from it,
    // so tm_day keeps the template's placeholder.
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_date")), QStringLiteral("someday"));
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_day")), QStringLiteral("[Weekday]"));
    // The renamed bookmark is left with its placeholder, and the export still fills the rest
    // without a message, as tm_rooms shows.
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("devices")), QStringLiteral("[Devices]"));
    EXPECT_EQ(letter.bookmarkText(QStringLiteral("tm_rooms")), QStringLiteral("Room 1"));
}

TEST_F(ExportTest, LetterTemplatesThatCannotBeFilledAreReported) {
    PromptScript prompts;
    output::ExportTerminToWord(QString(), appointment());  // no template: nothing at all

    const QString missing = dir.filePath(QStringLiteral("program/Appointment.docx"));
    // The message puts the full path between CRLF line breaks.
    prompts.expectMessage(
        PromptScript::exactly(QStringLiteral("Das Word-Dokument\r\n") + missing +
                              QStringLiteral("\r\nkonnte nicht gefunden werden.")));
    output::ExportTerminToWord(missing, appointment());

    // The shipped .docx content is copied under a .doc name; with no Appointment.docx in the
    // folder, FindWordTemplate falls back to this file.
    const QString old =
        programFile(QStringLiteral("Appointment.docx"), QStringLiteral("Appointment old.doc"));
    EXPECT_EQ(output::FindWordTemplate(dir.filePath(QStringLiteral("program"))), old);
    prompts.expectMessage("konnte nicht geöffnet werden.");
    output::ExportTerminToWord(old, appointment());
    // There are two boxes in all, one for the missing file and one for the .doc; the empty path
    // added none.
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_EQ(prompts.shown()[1].title, QStringLiteral("Fehler beim Öffnen des Word-Dokuments"));
    EXPECT_TRUE(prompts.shown()[1].text.contains(QStringLiteral(".docx")));
    // Neither failure hands a file to the opener or leaves the Word document flagged as open.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(output::gWordDocOpen);
}

// The appointment window's letter button over a program folder where an old
// Appointment.doc sorts before the shipped Appointment.docx.
class LetterButtonTest : public EditorWindowTest {
  protected:
    // Builds the program folder before the base SetUp runs: the shipped .docx sits beside an
    // Appointment.doc that holds only plain bytes. gAppPath, which keeps its trailing slash, then
    // points the window at that folder, exports go to a documents folder, and openings are
    // recorded.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("program/"));
        QDir().mkpath(program);
        QFile::copy(QStringLiteral(VESK_TEMPLATES_DIR "/Appointment.docx"),
                    program + QStringLiteral("Appointment.docx"));
        QFile old(program + QStringLiteral("Appointment.doc"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an old binary document");
        old.close();
        EditorWindowTest::SetUp();
        core::gAppPath = program;
        output::setExportFolder(dir.filePath(QStringLiteral("documents")));
        previousOpener = os::setUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    // Puts the opener back and clears the export folder, then closes any Word document the button
    // left open, so the next test starts with none.
    void TearDown() override {
        os::setUrlOpener(previousOpener);
        output::setExportFolder(QString());
        output::WordCtrl::CloseWordDocument();
        EditorWindowTest::TearDown();
    }

    // Holds the program/ and documents/ folders; it is removed together with the fixture.
    QTemporaryDir dir;
    // Local paths of the files passed to the opener, in the order they were passed.
    QStringList opened;
    // The opener that was in place before SetUp; TearDown restores it.
    os::UrlOpener previousOpener;
};

// The .doc sorts first but cannot be filled. One opened .docx and no message show that the button
// passed over it to the shipped template.
TEST_F(LetterButtonTest, TheButtonFillsTheTemplateItCanFill) {
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(-1, 0);
    ASSERT_TRUE(w.cmdExport_to_Word->isVisible());
    PromptScript prompts;  // no message
    QTest::mouseClick(w.cmdExport_to_Word, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".docx"))) << opened[0].toStdString();
}

// The letter carries what the window shows: the person, the first day and the times, the
// ticked resources by kind, the ticked services, the type, the note with its lines and the
// operator.
TEST_F(LetterButtonTest, TheLetterCarriesWhatTheWindowShows) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin(QStringLiteral("10:00"), QStringLiteral("10:15"), QStringLiteral("11.03.2026"),
                   QString(), 1, -1, 0, 0);
    w.AddMainAdress(7, 0);
    // A box is clicked on its indicator.
    for (QCheckBox* box : {w.chkDocRoom(3), w.chkUntersuchungen(3)})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    w.listTerminType->setCurrentIndex(w.listTerminType->findText(QStringLiteral("Reserve")));
    w.listBearbeiter->setCurrentIndex(w.listBearbeiter->findText(QStringLiteral("Anton")));
    w.tbInfo->setPlainText(QStringLiteral("Bring the X-ray\nfasting"));
    PromptScript prompts;  // no message
    QTest::mouseClick(w.cmdExport_to_Word, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);

    const office::DocumentFiller letter = office::DocumentFiller::fromFile(opened[0]);
    const QString br(QChar(11));
    // Date and time are taken from the window's own fields, so they follow its formatting. The
    // note's plain LF is expected to become character 11, just as CRLF does in the direct export.
    const std::pair<const char*, QString> expected[] = {
        {"tm_customer_name", QStringLiteral("Meier, Anna")},
        {"tm_date", w.tbDatum[0]->text()},
        {"tm_time", w.tbZeit[0]->text() + QStringLiteral(" - ") + w.tbZeit[1]->text()},
        {"tm_executives", QStringLiteral("Dr. Adler")},
        {"tm_rooms", QStringLiteral("Room A")},
        {"tm_treatments", QStringLiteral("Ultrasound")},
        {"tm_type", QStringLiteral("Reserve")},
        {"tm_info", QStringLiteral("Bring the X-ray") + br + QStringLiteral("fasting")},
        {"tm_editor", QStringLiteral("Anton")},
    };
    // Pins the date field to the created day, so the tm_date row cannot pass by matching an empty
    // field.
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("11.03.2026"));
    for (const auto& [bookmark, text] : expected)
        EXPECT_EQ(letter.bookmarkText(QString::fromLatin1(bookmark)), text) << bookmark;
}
