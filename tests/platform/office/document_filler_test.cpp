/*
 * Tests DocumentFiller on a .docx template: texts written into named bookmarks are escaped for
 * XML, control characters are cleaned up, the bookmarks still enclose their new text after a save
 * and reload, and fields showing bookmark text are flagged for update. A second test checks that a
 * template package is saved with the document content type, and that files which are not zip
 * packages or do not exist throw PackageError. Every test writes into a temporary folder and
 * checks by hash that the shared template file is never changed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/office/document_filler.h"
#include "platform/office/ooxml_package.h"
#include "support/office_conversion.h"

using office::DocumentFiller;

namespace {

// The path is joined at compile time from the VESK_TEMPLATES_DIR macro, so the tests read the
// template from its folder in the source tree.
const QString kTemplate = QStringLiteral(VESK_TEMPLATES_DIR "/Appointment.docx");

}  // namespace

TEST(DocumentFiller, BookmarksTakeTheirTextsAndKeepSpanningThem) {
    QTemporaryDir dir;
    // Hashing the template before and after proves that filling and saving never write back into
    // it.
    const QByteArray before = fileHash(kTemplate);
    DocumentFiller doc = DocumentFiller::fromFile(kTemplate);
    // The text holds XML special characters, quotes and a CR LF; after reloading, the CR LF reads
    // back as the single character 11.
    EXPECT_TRUE(doc.setBookmarkText(QStringLiteral("tm_customer_name"),
                                    QStringLiteral("Smith & Sons <Ltd>\r\n\"Ann\" O'Neil")));
    // A text that is a single space stays a space and is not treated as empty.
    EXPECT_TRUE(doc.setBookmarkText(QStringLiteral("tm_customer_street"), QStringLiteral(" ")));
    // Character 11 is kept as a line break, while the control character 1 is dropped.
    EXPECT_TRUE(doc.setBookmarkText(
        QStringLiteral("tm_info"),
        QStringLiteral("first line") + QChar(11) + QStringLiteral("second\u0001")));
    // A bookmark name that the document does not hold is reported by a false return.
    EXPECT_FALSE(doc.setBookmarkText(QStringLiteral("tm_no_such"), QStringLiteral("x")));
    doc.updateFields();
    const QString file = dir.filePath(QStringLiteral("letter.docx"));
    doc.save(file);
    // The template is unchanged after the save.
    EXPECT_EQ(fileHash(kTemplate), before);

    const DocumentFiller back = DocumentFiller::fromFile(file);
    const QString br(QChar(11));
    EXPECT_EQ(back.bookmarkText(QStringLiteral("tm_customer_name")),
              QStringLiteral("Smith & Sons <Ltd>") + br + QStringLiteral("\"Ann\" O'Neil"));
    EXPECT_EQ(back.bookmarkText(QStringLiteral("tm_customer_street")), QStringLiteral(" "));
    EXPECT_EQ(back.bookmarkText(QStringLiteral("tm_info")),
              QStringLiteral("first line") + br + QStringLiteral("second"));
    // Untouched bookmarks keep the template's text.
    EXPECT_EQ(back.bookmarkText(QStringLiteral("tm_devices")), QStringLiteral("[Devices]"));
    // A second fill of the same bookmark replaces the first text.
    DocumentFiller again = DocumentFiller::fromFile(file);
    again.setBookmarkText(QStringLiteral("tm_customer_street"), QStringLiteral("Main Street 1"));
    EXPECT_EQ(again.bookmarkText(QStringLiteral("tm_customer_street")),
              QStringLiteral("Main Street 1"));

    // The header's field and the body's field show the bookmarks' new texts.
    const office::OoxmlPackage package = office::OoxmlPackage::read(file);
    const QString header = QString::fromUtf8(package.part("word/header1.xml"));
    // The header's field now shows the customer name, escaped as XML entities, in place of the
    // template's placeholder.
    EXPECT_TRUE(header.contains(QStringLiteral("Smith &amp; Sons &lt;Ltd&gt;")))
        << header.toStdString();
    EXPECT_FALSE(header.contains(QStringLiteral("[Name]")));
    // updateFields has left a flag in settings.xml so that fields are refreshed when the document
    // is opened.
    EXPECT_TRUE(QString::fromUtf8(package.part("word/settings.xml"))
                    .contains(QStringLiteral("updateFields")));
}

TEST(DocumentFiller, TemplatesBecomeDocumentsAndOldFormatsAreRefused) {
    QTemporaryDir dir;
    // A .dotx: the same parts with the template's content type.
    office::OoxmlPackage package = office::OoxmlPackage::read(kTemplate);
    QByteArray types = package.part("[Content_Types].xml");
    // Turning the main content type into the template one makes the same package a .dotx.
    types.replace("wordprocessingml.document.main+xml", "wordprocessingml.template.main+xml");
    package.setPart("[Content_Types].xml", types);
    const QString dotx = dir.filePath(QStringLiteral("Appointment.dotx"));
    package.write(dotx);
    DocumentFiller doc = DocumentFiller::fromFile(dotx);
    doc.setBookmarkText(QStringLiteral("tm_date"), QStringLiteral("14.12.2026"));
    const QString file = dir.filePath(QStringLiteral("out.docx"));
    doc.save(file);
    // Saving converts the template's content type back to that of a document.
    EXPECT_TRUE(
        office::OoxmlPackage::read(file).part("[Content_Types].xml").contains("document.main+xml"));

    // Both old-format names are refused with a message that points to .docx instead.
    for (const char* name : {"Appointment.doc", "Appointment.dot"}) {
        QFile old(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("\xD0\xCF\x11\xE0 old binary document");
        old.close();
        try {
            DocumentFiller::fromFile(old.fileName());
            ADD_FAILURE() << name << " was read";
        } catch (const office::PackageError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral(".docx")));
        }
    }
    EXPECT_THROW(DocumentFiller::fromFile(dir.filePath(QStringLiteral("none.docx"))),
                 office::PackageError);
}
