/*
 * Tests attaching files to documentation entries: the name rule for copies, linking files that
 * already lie inside the documents folder, and copying all others into a month folder. It also
 * covers numbering when names collide, and failures that must leave no partial file under its
 * name. Further tests check documentation text comparison, type cell text, entry order and
 * deletion, and write refusals. Two tests start a second process running a named test of this
 * binary, passing paths through environment variables; those helper tests skip themselves when the
 * variables are empty. The share tests use SimulatedShare to fail or hold single writes, flushes,
 * syncs and locks under the month folder.
 */
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "booking/documentation_attachments.h"
#include "booking/documentation_entries.h"
#include "booking/documentation_rows.h"
#include "booking_fixture.h"
#include "core/db_connection.h"
#include "core/shell_open.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/vb/clock.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

// The fixture's moment: Wednesday 2 June 2027, 08:00:00.
const QString kStamp = QStringLiteral("20270602080000");

// Creates the parent folders first, so a source can sit in a fresh subfolder. A failed ASSERT here
// only returns from this helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AttachmentFileName, FollowsTheNameRule) {
    const vb::OleDate now = vb::toOleDate(QDateTime(QDate(2027, 6, 2), QTime(8, 0)));
    const struct {
        QString chosen;
        QString expected;
    } cases[] = {
        {"Lab report.pdf", "Lab_report_" + kStamp + ".PDF"},
        {"My Report.final.pdf", "My_Report.final_" + kStamp + ".PDF"},  // the last dot only
        {"Patient's letter.doc", "Patients_letter_" + kStamp + ".DOC"},
        {"\"quoted\".txt", "quoted_" + kStamp + ".TXT"},
        {"README", "README_" + kStamp + "."},
        {"scan\\page 1.png", "scan_page_1_" + kStamp + ".PNG"},  // a Linux name may hold "\"
    };
    // Traced through the cases: blanks and backslashes become underscores, quotes and apostrophes
    // are dropped, the stamp goes in before the last dot, and the extension is upper-cased. A name
    // with no dot still ends in a dot after the stamp.
    for (const auto& c : cases)
        EXPECT_EQ(booking::AttachmentFileName(c.chosen, now), c.expected) << c.chosen.toStdString();
    // The month folder is the year and month of the moment, six digits.
    EXPECT_EQ(booking::AttachmentMonthFolder(now), QStringLiteral("202706"));
}

TEST(AttachmentFileName, ShortensOverLongNamesToFitTheColumnAndTheFileSystem) {
    const vb::OleDate now = vb::toOleDate(QDateTime(QDate(2027, 6, 2), QTime(8, 0)));
    // Three ways to be too long: a long ASCII base, a base of two-byte UTF-8 characters (200
    // characters are 400 bytes), and a long extension after a one-letter base.
    for (const QString& chosen : {QString(400, QLatin1Char('x')) + QStringLiteral(".pdf"),
                                  QString(200, QChar(0x00FC)) + QStringLiteral(".pdf"),
                                  QStringLiteral("a.") + QString(300, QLatin1Char('e'))}) {
        const QString name = booking::AttachmentFileName(chosen, now);
        // Numbering with a four-digit number checks that the shortened name still has room for a
        // wide "_9999" suffix.
        const QString numbered = booking::NumberedFileName(name, 9999);
        // The stored value, month folder and backslash included (seven characters more), must fit
        // 255 characters.
        EXPECT_LE(("202706\\" + numbered).size(), 255);
        // The name alone must fit 255 UTF-8 bytes, which is stricter than the character count for
        // the "ü" case.
        EXPECT_LE(numbered.toUtf8().size(), 255);
        // However the name is shortened, the stamp and the dot after it survive.
        EXPECT_TRUE(name.contains("_" + kStamp + ".")) << name.toStdString();
    }
    // Short enough names keep their extension whole.
    EXPECT_TRUE(booking::AttachmentFileName(QString(400, QLatin1Char('x')) + ".pdf", now)
                    .endsWith(kStamp + ".PDF"));
}

TEST(AttachmentFileName, NumbersGoBeforeTheExtension) {
    // Number 1 leaves the name as it is. From 2 on, "_n" goes before the last dot, and an empty
    // extension keeps its trailing dot.
    EXPECT_EQ(booking::NumberedFileName("a_1.PDF", 1), "a_1.PDF");
    EXPECT_EQ(booking::NumberedFileName("a_1.PDF", 2), "a_1_2.PDF");
    EXPECT_EQ(booking::NumberedFileName("a.b_1.PDF", 3), "a.b_1_3.PDF");
    EXPECT_EQ(booking::NumberedFileName("README_1.", 2), "README_1_2.");
}

TEST(DocumentationTexts, QuotesAndOuterBlanksAreNoChange) {
    const struct {
        const char* cell;
        const char* typed;
        bool changed;
    } cases[] = {
        {"Knee pain", "Knee pain", false},    {"Knee pain", "\"Knee pain\"", false},
        {"Knee pain", "  Knee pain ", false}, {"Knee pain", "Knee' pain", false},
        {"Knee' pain", "Knee pain", true},  // removing a quote is a change
        {"Knee pain", "Knee  pain", true},    {"", "x", true},
    };
    // The comparison is not symmetric: a quote added in the typed text is no change, but a quote
    // in the cell that the typed text lacks is one. Outer blanks are ignored, while a doubled
    // inner blank counts.
    for (const auto& c : cases)
        EXPECT_EQ(booking::DocumentationTextChanged(c.cell, c.typed), c.changed)
            << c.cell << " / " << c.typed;
}

TEST(DocumentationTypes, CellTextAndNames) {
    // The cell text pads the number with leading blanks, and reading a cell back ignores them. An
    // empty cell reads as type 0.
    EXPECT_EQ(booking::DocumentationTypeCellText(2), QStringLiteral("          2"));
    EXPECT_EQ(booking::DocumentationTypeOfCell(QStringLiteral("          12")), 12);
    EXPECT_EQ(booking::DocumentationTypeOfCell(QString()), 0);
    // A one-letter base name is not shown as an attachment while a two-letter one is; the test
    // pins exactly this boundary.
    EXPECT_FALSE(booking::ShowsAttachment(QStringLiteral("a.pdf")));
    EXPECT_TRUE(booking::ShowsAttachment(QStringLiteral("ab.pdf")));
}

// A documents folder in a temporary place, and files outside it.
class AttachmentTest : public BookingFixture {
  protected:
    // Points core::gDocumentsFolder at a fresh folder so that ResolveDocumentPath resolves stored
    // values there. The trailing slash lets the tests join paths by plain concatenation.
    void SetUp() override {
        BookingFixture::SetUp();
        documents = root.path() + "/db/Documents/";
        QDir().mkpath(documents);
        core::gDocumentsFolder = documents;
    }
    void TearDown() override {
        // Clears the global so that later tests do not resolve into this test's deleted temporary
        // folder.
        core::gDocumentsFolder.clear();
        BookingFixture::TearDown();
    }
    QString documents;
    QTemporaryDir root;
};

TEST_F(AttachmentTest, LinksFilesInsideTheDocumentsFolderAndCopiesOthers) {
    writeFile(documents + "root.pdf", "r");
    writeFile(documents + "202601/old scan.pdf", "o");
    writeFile(root.path() + "/outside/Lab report.pdf", "outside");
    QDir().mkpath(root.path() + "/outside/sub");
    // A symbolic link inside the documents folder whose target lies outside it; its canonical path
    // is the outside file.
    QFile::link(root.path() + "/outside/Lab report.pdf", documents + "link.pdf");
    using Kind = booking::AttachmentResult::Kind;
    const struct {
        QString chosen;
        Kind kind;
        QString value;
    } cases[] = {
        {documents + "root.pdf", Kind::Linked, "root.pdf"},
        {documents + "202601/old scan.pdf", Kind::Linked, "202601\\old scan.pdf"},
        // The same file reached through another spelling of the path.
        {root.path() + "/db/Documents/../Documents/202601/old scan.pdf", Kind::Linked,
         "202601\\old scan.pdf"},
        {root.path() + "/outside/sub/../Lab report.pdf", Kind::Copied,
         "202706\\Lab_report_" + kStamp + ".PDF"},
        // A link in the folder to a file outside it is copied, not linked.
        {documents + "link.pdf", Kind::Copied, "202706\\link_" + kStamp + ".PDF"},
        {root.path() + "/outside/missing.pdf", Kind::Nothing, ""},
        {root.path() + "/outside/*.*", Kind::Folder, root.path() + "/outside/"},
    };
    // vb::Now() gives the fixture's moment, so copies carry kStamp and land in "202706". Linked
    // values are relative to the documents folder with backslashes. A missing file gives Nothing
    // with an empty value, and a "*.*" pattern gives Folder with the folder's path.
    for (const auto& c : cases) {
        const booking::AttachmentResult result =
            booking::AttachFile(c.chosen, documents, vb::Now());
        EXPECT_EQ(result.kind, c.kind) << c.chosen.toStdString();
        EXPECT_EQ(result.value, c.value) << c.chosen.toStdString();
    }
    // The copy made from the outside file holds that file's bytes.
    EXPECT_EQ(readFile(documents + "202706/Lab_report_" + kStamp + ".PDF"), "outside");
    // A value points where OpenDocument looks.
    EXPECT_EQ(core::ResolveDocumentPath("202706\\link_" + kStamp + ".PDF"),
              QFileInfo(documents + "202706/link_" + kStamp + ".PDF").canonicalFilePath());
}

TEST_F(AttachmentTest, SameNameInTheSameSecondGetsNumbersInsteadOfOverwriting) {
    QStringList values;
    for (int i = 1; i <= 3; ++i) {
        const QString source = root.path() + QStringLiteral("/from%1/Lab report.pdf").arg(i);
        // Each source lies in its own folder under one name, so every copy asks for the same
        // target name in the same second.
        writeFile(source, QByteArray::number(i));
        values << booking::AttachFile(source, documents, vb::Now()).value;
    }
    // The first copy takes the plain name; later ones get "_2" and "_3" before the extension,
    // never "_1".
    EXPECT_EQ(values, QStringList({"202706\\Lab_report_" + kStamp + ".PDF",
                                   "202706\\Lab_report_" + kStamp + "_2.PDF",
                                   "202706\\Lab_report_" + kStamp + "_3.PDF"}));
    // Each value resolves to its own bytes, so no copy overwrote another.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(readFile(core::ResolveDocumentPath(values[i - 1])), QByteArray::number(i));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(documents + "202706").entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(AttachmentTest, ACopyThatCannotBeWrittenAttachesNothing) {
    // A plain file named like the month folder keeps the folder from being created, so the copy
    // cannot be written.
    writeFile(documents + "202706", "a file where the month folder belongs");
    writeFile(root.path() + "/scan.png", "png");
    const booking::AttachmentResult result =
        booking::AttachFile(root.path() + "/scan.png", documents, vb::Now());
    // A failed copy has no value but still reports newName, the name it would have taken, and a
    // message.
    EXPECT_EQ(result.kind, booking::AttachmentResult::Kind::CopyFailed);
    EXPECT_EQ(result.value, QString());
    EXPECT_EQ(result.newName, "scan_" + kStamp + ".PNG");
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST_F(AttachmentTest, EntriesAreReadInTheirWindowsOrderAndDeleted) {
    using booking::DocumentationEntry;
    // Returns the id that SaveDocumentationEntry gives the saved entry.
    const auto save = [](qint32 appointment, qint32 person, vb::OleDate date, const char* text) {
        DocumentationEntry entry;
        entry.appointmentId = appointment;
        entry.customerId = person;
        entry.date = date;
        entry.text = text;
        return booking::SaveDocumentationEntry(entry);
    };
    const qint32 late = save(5, 9, at("10:00", 3), "late");
    const qint32 early = save(6, 9, at("09:00"), "early");
    // An entry with appointment 0 and date 0, belonging only to the person.
    const qint32 undated = save(0, 9, 0, "undated");
    save(5, 8, at("10:00", 3), "other person");
    const auto texts = [this](booking::DocumentationScope scope, qint32 id) {
        QStringList list;
        for (const DocumentationEntry& entry :
             booking::ReadDocumentationEntries(database(), scope, id))
            list << entry.text;
        return list;
    };
    // For a person, the undated entry comes first, then entries by date; person 8's entry is left
    // out.
    EXPECT_EQ(texts(booking::DocumentationScope::Person, 9),
              QStringList({"undated", "early", "late"}));
    // For an appointment, entries of every person come in; with equal dates the one saved first
    // comes first.
    EXPECT_EQ(texts(booking::DocumentationScope::Appointment, 5),
              QStringList({"late", "other person"}));
    booking::DeleteDocumentationEntry(database(), late);
    EXPECT_EQ(texts(booking::DocumentationScope::Person, 9), QStringList({"undated", "early"}));
    // Ids are positive and grow in the order the entries were saved.
    EXPECT_GT(early, 0);
    EXPECT_GT(undated, early);
}

TEST_F(AttachmentTest, WritesAreRefusedOnAReadOnlyStationAndBeforeTheRecordIsSaved) {
    using booking::DocumentationScope;
    // An empty string means the write is allowed; an id of -1 means the record is not saved yet.
    EXPECT_EQ(booking::DocumentationWriteRefusal(DocumentationScope::Appointment, 5), QString());
    EXPECT_EQ(booking::DocumentationWriteRefusal(DocumentationScope::Appointment, -1),
              "Please save the appointment first.");
    EXPECT_EQ(booking::DocumentationWriteRefusal(DocumentationScope::Person, -1),
              "Please save the new customer first.");
    // The read-only flag refuses writes even for a saved record.
    core::gReadOnly = true;
    EXPECT_EQ(booking::DocumentationWriteRefusal(DocumentationScope::Person, 5),
              "This station is read only.");
    // Restores the station options so that gReadOnly does not leak into later tests.
    core::resetStationOptions();
}

// --- Two workstations attaching files of one name in the same second --------------------

constexpr const char* kAttachDatabase = "VESK_ATTACH_DATABASE";
constexpr const char* kAttachDocuments = "VESK_ATTACH_DOCUMENTS";
constexpr const char* kAttachName = "VESK_ATTACH_NAME";
// A hundred attachments per process give the two processes many chances to want the same name in
// one second.
constexpr int kAttachments = 100;

// Attaches kAttachments files named "Lab report.pdf", each with bytes of its own, and
// saves an entry for each whose text is those bytes.
void attachAll(const QString& documents, const QString& name, const QString& sources) {
    for (int i = 0; i < kAttachments; ++i) {
        // The name prefix and the index make every file's bytes unique across both processes.
        const QByteArray bytes = (name + QStringLiteral("-%1").arg(i)).toUtf8();
        const QString source = sources + QStringLiteral("/%1/Lab report.pdf").arg(i);
        writeFile(source, bytes);
        const booking::AttachmentResult result = booking::AttachFile(source, documents, vb::Now());
        // An ASSERT here returns from attachAll at the first failure, so no entry is saved for a
        // failed copy.
        ASSERT_EQ(result.kind, booking::AttachmentResult::Kind::Copied)
            << result.errorText.toStdString();
        booking::DocumentationEntry entry;
        entry.appointmentId = 1;
        entry.customerId = 1;
        // The entry text equals the file bytes, so the main test can match each stored file with
        // its entry.
        entry.text = QString::fromUtf8(bytes);
        entry.fileName = result.value;
        ASSERT_GT(booking::SaveDocumentationEntry(entry), 0);
    }
}

// Runs only as the second workstation of the test below.
TEST(AttachmentWorkstationProcess, AttachesItsFiles) {
    const QString path = qEnvironmentVariable(kAttachDatabase);
    // With no database path set, this run is the normal test run, so the helper does nothing.
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of AttachmentTest.TwoWorkstations...";
    // Fixes the clock at the main process's moment, so both processes use the same stamp and month
    // folder.
    vb::setClock([] { return QDateTime(QDate(2027, 6, 2), QTime(8, 0)); });
    ASSERT_TRUE(core::gDB_Open(path, true));
    QTemporaryDir sources;
    attachAll(qEnvironmentVariable(kAttachDocuments), qEnvironmentVariable(kAttachName),
              sources.path());
    // Drops the connection and the fixed clock before the process ends.
    core::ResetDbConnectionState();
    vb::resetClock();
}

TEST_F(AttachmentTest, TwoWorkstationsAttachingOneNameInOneSecondKeepEveryFile) {
    TestProcess second(QStringLiteral("AttachmentWorkstationProcess.AttachesItsFiles"));
    second.setVariable(kAttachDatabase, path());
    second.setVariable(kAttachDocuments, documents);
    second.setVariable(kAttachName, QStringLiteral("B"));
    // The second process is started before this one attaches, so their copies overlap in time.
    ASSERT_TRUE(second.start());
    attachAll(documents, "A", root.path() + "/sources");
    // The second process's result is checked only after this process has done all of its own
    // attachments.
    ASSERT_TRUE(second.passes());

    const std::vector<booking::DocumentationEntry> entries =
        booking::ReadDocumentationEntries(database(), booking::DocumentationScope::Appointment, 1);
    // Both processes saved their entries into the one database under appointment 1.
    ASSERT_EQ(entries.size(), 2u * kAttachments);
    QSet<QString> names;
    for (const booking::DocumentationEntry& entry : entries) {
        names.insert(entry.fileName);
        EXPECT_EQ(QString::fromUtf8(readFile(core::ResolveDocumentPath(entry.fileName))),
                  entry.text)
            << entry.fileName.toStdString();
    }
    // All 200 file names are distinct, so no two entries share a file.
    EXPECT_EQ(names.size(), 2 * kAttachments);
    // The month folder holds exactly the 200 copies, with no temporary left behind.
    EXPECT_EQ(QDir(documents + "202706").entryList(QDir::Files | QDir::Hidden).size(),
              2 * kAttachments);
}

// --- Attaching onto a documents folder on a network share that drops ----------------------

// The moment of the copies below, and the month folder it gives.
vb::OleDate shareMoment() {
    return vb::toOleDate(QDateTime(QDate(2027, 6, 2), QTime(8, 0)));
}
const QString kShareMonth = QStringLiteral("202706");

// Bytes of a file larger than one write of the share, each time the same.
QByteArray bigFileBytes() {
    // A fixed seed makes the bytes the same on every call and in every process, so the watching
    // process can compare contents with its own copy.
    QByteArray bytes(3 * 1024 * 1024 + 517, Qt::Uninitialized);
    QRandomGenerator generator(59);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.generate() & 0xff);
    return bytes;
}

// The files of folder that a user sees: those whose name does not begin with ".".
QStringList seenFiles(const QString& folder) {
    // Without QDir::Hidden, dot-files such as a work file in progress are left out.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// True when every file a user sees in folder is empty or holds the whole of bytes.
::testing::AssertionResult noPartialFile(const QString& folder, const QByteArray& bytes) {
    for (const QString& name : seenFiles(folder)) {
        const QByteArray content = readFile(folder + QLatin1Char('/') + name);
        // An empty file passes; only a non-empty file with other bytes counts as a partial copy.
        if (!content.isEmpty() && content != bytes)
            return ::testing::AssertionFailure()
                   << name.toStdString() << " holds " << content.size() << " of " << bytes.size()
                   << " bytes";
    }
    return ::testing::AssertionSuccess();
}

constexpr const char* kShareDocuments = "VESK_ATTACH_SHARE_DOCUMENTS";
constexpr const char* kShareSource = "VESK_ATTACH_SHARE_SOURCE";

// Runs only as the workstation whose copy the test below watches.
TEST(AttachmentShareProcess, AttachesTheBigFile) {
    const QString documents = qEnvironmentVariable(kShareDocuments);
    // With no documents path set, this run is the normal test run, so the helper does nothing.
    if (documents.isEmpty())
        GTEST_SKIP() << "runs as the second process of AttachmentOnShareTest.AnotherWorkstation...";
    const booking::AttachmentResult result =
        booking::AttachFile(qEnvironmentVariable(kShareSource), documents, shareMoment());
    // Reported through the process's result, which the watching test checks with passes().
    EXPECT_EQ(result.kind, booking::AttachmentResult::Kind::Copied)
        << result.errorText.toStdString();
}

// A documents folder on a simulated share, and a file outside it to attach.
class AttachmentOnShareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips the whole fixture where a simulated share cannot be set up, giving the reason.
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share->mounted());
        // English texts make the "network folder" check of the message meaningful; TearDown resets
        // the language.
        core::setTextLanguage(QStringLiteral("EN"));
        documents = share->path(QStringLiteral("db/Documents/"));
        ASSERT_TRUE(QDir().mkpath(documents));
        month = documents + kShareMonth;
        // The source lies in a local temporary folder, not on the share.
        source = sources.filePath(QStringLiteral("Lab report.pdf"));
        bytes = bigFileBytes();
        writeFile(source, bytes);
    }
    void TearDown() override { core::setTextLanguage(QString()); }

    booking::AttachmentResult attach() {
        return booking::AttachFile(source, documents, shareMoment());
    }

    std::unique_ptr<SimulatedShare> share;
    QTemporaryDir sources;
    QString documents;
    QString month;
    QString source;
    QByteArray bytes;
};

TEST_F(AttachmentOnShareTest, AFailureAtAnyWriteFlushSyncOrClaimLeavesNoPartOfTheFileUnderItsName) {
    // How many writes a copy makes into the month folder.
    const int counted =
        share->failCall(SimulatedShare::Call::Write, QStringLiteral("*/") + kShareMonth + '/', 0);
    ASSERT_EQ(attach().kind, booking::AttachmentResult::Kind::Copied);
    const int writes = static_cast<int>(share->callsSeen(counted));
    share->clearCallRules();
    // More than one write is needed so that failing a middle write is also tried.
    ASSERT_GT(writes, 1);
    // The files that a user sees after one good copy; no failed copy may change this list.
    QStringList whole = seenFiles(month);

    // A write that fails while the share stays up is written again (the system tells it as
    // a short write); the share that drops fails it for good. A failed flush or sync fails
    // the copy either way.
    using Then = SimulatedShare::Then;
    struct Moment {
        SimulatedShare::Call call;
        int nth;
        Then then;
    };
    // The lock call that claims the work folder fails the copy either way: first, while the
    // month holds no work folder that a failure left (the next copy's sweep claims those).
    QList<Moment> moments = {{SimulatedShare::Call::Lock, 1, Then::ShareStaysUp},
                             {SimulatedShare::Call::Lock, 1, Then::ShareDrops}};
    // Every single write is failed with the share dropping.
    for (int nth = 1; nth <= writes; ++nth)
        moments << Moment{SimulatedShare::Call::Write, nth, Then::ShareDrops};
    // Flush and sync each fail the copy whether the share drops or stays up.
    for (const Then then : {Then::ShareDrops, Then::ShareStaysUp})
        moments << Moment{SimulatedShare::Call::Flush, 1, then}
                << Moment{SimulatedShare::Call::Sync, 1, then};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(::testing::Message()
                     << "call " << int(moment.call) << " #" << moment.nth << ", share "
                     << (moment.then == Then::ShareDrops ? "drops" : "stays"));
        share->failCall(moment.call, QStringLiteral("*/") + kShareMonth + '/', moment.nth, 1,
                        moment.then);
        const booking::AttachmentResult result = attach();
        // Rules are cleared and failure turned off, so the next attempt starts with the share up.
        share->clearCallRules();
        share->fail(SimulatedShare::Fail::Off);
        EXPECT_EQ(result.kind, booking::AttachmentResult::Kind::CopyFailed);
        EXPECT_EQ(result.value, QString());
        // The message names the file and says that the folder can't be reached.
        EXPECT_TRUE(result.errorText.contains(month + '/' + result.newName))
            << result.errorText.toStdString();
        EXPECT_TRUE(result.errorText.contains("network folder")) << result.errorText.toStdString();
        EXPECT_TRUE(noPartialFile(month, bytes));
        EXPECT_EQ(seenFiles(month), whole);
    }
    // The next copy, with the share back, takes a name of its own and removes what the
    // failed ones left.
    const booking::AttachmentResult next = attach();
    // With the share back, one more copy must succeed.
    ASSERT_EQ(next.kind, booking::AttachmentResult::Kind::Copied) << next.errorText.toStdString();
    whole << next.newName;
    whole.sort();
    // Counting hidden entries and folders, the month holds only the good copies, so the failed
    // attempts' leftovers were removed.
    EXPECT_EQ(
        QDir(month).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        whole);
    EXPECT_TRUE(noPartialFile(month, bytes));
}

TEST_F(AttachmentOnShareTest, AnotherWorkstationNeverSeesAPartOfTheCopyUnderItsName) {
    TestProcess copying(QStringLiteral("AttachmentShareProcess.AttachesTheBigFile"));
    copying.setVariable(kShareDocuments, documents);
    copying.setVariable(kShareSource, source);
    const QString pattern = QStringLiteral("*/") + kShareMonth + '/';
    // Each write of the other workstation's copy waits while this one reads the folder.
    int held = share->holdCall(SimulatedShare::Call::Write, pattern, 1);
    ASSERT_TRUE(copying.start());
    int moments = 0;
    for (;;) {
        // Waits until a write is held or the copying process has ended.
        while (!share->callHeld(held) && copying.running())
            QThread::yieldCurrentThread();
        if (!share->callHeld(held))
            break;
        ++moments;
        // The next write is held before this one is released, so no write slips through unwatched.
        const int next = share->holdCall(SimulatedShare::Call::Write, pattern, 1);
        // While the writer is blocked, no visible file in the month may hold part of the bytes.
        EXPECT_TRUE(noPartialFile(month, bytes)) << "at write " << moments;
        share->releaseCall(held);
        held = next;
    }
    share->clearCallRules();
    EXPECT_TRUE(copying.passes());
    // More than one write was held, so the folder was checked mid-copy.
    EXPECT_GT(moments, 1);
    // In the end, exactly one visible file holds the whole copy.
    ASSERT_EQ(seenFiles(month).size(), 1);
    EXPECT_EQ(readFile(month + '/' + seenFiles(month).at(0)), bytes);
}

TEST_F(AttachmentOnShareTest, ANamingWhoseAnswerWasLostIsAttachedWhereItWasDoneAndToldWhereNot) {
    const QString name = booking::AttachmentFileName(QFileInfo(source).fileName(), shareMoment());
    // Runs the callback once for each way a naming step can lose its answer; done tells whether
    // the naming took place anyway.
    share->forEachFailedNaming(name, [&](bool done) {
        const booking::AttachmentResult result = attach();
        if (done) {
            EXPECT_EQ(result.kind, booking::AttachmentResult::Kind::Copied)
                << result.errorText.toStdString();
            // When the naming took place, the copy is attached under the expected name in the
            // month folder.
            EXPECT_EQ(result.value, kShareMonth + '\\' + name);
            EXPECT_EQ(readFile(month + '/' + name), bytes);
        } else {
            EXPECT_EQ(result.kind, booking::AttachmentResult::Kind::CopyFailed);
            EXPECT_TRUE(result.errorText.contains(month + '/' + name))
                << result.errorText.toStdString();
        }
        // The copy under its name is the only file of the month, or there is none.
        EXPECT_EQ(QDir(month).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  done ? QStringList{name} : QStringList());
        // Removes the copy so that each round starts with an empty month.
        QFile::remove(month + '/' + name);
    });
}

}  // namespace
