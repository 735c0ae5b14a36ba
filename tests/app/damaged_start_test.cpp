// A start that meets damage in the database file, or a part of it that the disk under the
// network folder can't read, offers the repair in one box and writes nothing more to the file.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <optional>

#include "core/db_connection.h"
#include "core/program_state.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "program_start_fixture.h"
#include "settings/frm_vorgaben.h"
#include "support/file_damage.h"
#include "support/simulated_share.h"

namespace {

// Answers every box with Yes or OK, a box of Try again and Quit with Quit, and keeps them.
class AnswerYes : public ui::PromptBackend {
  public:
    AnswerYes() : previous_(ui::promptBackend()) { ui::setPromptBackend(this); }
    ~AnswerYes() override { ui::setPromptBackend(previous_); }
    AnswerYes(const AnswerYes&) = delete;
    AnswerYes& operator=(const AnswerYes&) = delete;
    ui::PromptAnswer show(const ui::PromptRequest& request) override {
        shown.push_back(request);
        const int buttons = request.style & 7;
        const int answer = buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel ? ui::vbYes
                           : buttons == ui::vbRetryCancel                         ? ui::vbCancel
                                                                                  : ui::vbOK;
        return {answer, {}, false};
    }
    std::vector<ui::PromptRequest> shown;

  private:
    ui::PromptBackend* previous_;
};

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first page of the table `table` in the file at `path`.
qint64 firstPageOf(const QString& path, const char* table) {
    db::Database database;
    database.open(path);
    const QList<qint64> pages = pagesOf(database, QLatin1String(table));
    return pages.isEmpty() ? 0 : pages.front();
}

using DamagedStart = ProgramStartTest;

// Each table that the start reads before its window, damaged (its page zeroed, as a disk or a
// power cut leaves it): the step that meets it does not tell it in a box of its own nor go on;
// one box tells the damage, the settings window opens on its data care tab, and the file is
// as it was to the byte.
TEST_F(DamagedStart, DamageInATableTheStartReadsOffersTheRepairAndWritesNothing) {
    const struct {
        const char* table;
        const char* step;
    } cases[] = {
        {"Stations", "the column step of the schema update and the login"},
        {"Patienten", "the column step of the schema update"},
        {"tbl_preferences2", "the preferences"},
        {"GUI_Terms", "the reference data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TearDown();
        SetUp();
        QFile::remove(database_);
        createDatabase();
        writeSettings("DBname=vesk.mdb\r\n");
        prepare(QStringLiteral("INSERT INTO Stations (MachineName) VALUES ('DESK')"));
        const qint64 page = firstPageOf(database_, c.table);
        ASSERT_GT(page, 1);
        zeroPage(database_, page);
        const QByteArray damaged = bytesOf(database_);
        AnswerYes boxes;
        app::Main();
        ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.front().text.toStdString();
        const ui::PromptRequest& box = boxes.shown.front();
        EXPECT_EQ(box.title, QStringLiteral("Database damaged #3343"));
        EXPECT_TRUE(box.text.startsWith(
            core::LoadText(4414, {QStringLiteral("%s"), folder_ + QStringLiteral("vesk.mdb")})));
        EXPECT_EQ(box.style & 7, ui::vbOKOnly);
        EXPECT_EQ(startViews_, 0);
        EXPECT_EQ(ends_, 0);
        EXPECT_FALSE(core::gDBOpenOK);
        EXPECT_FALSE(core::gDBIsOpen);
        ASSERT_TRUE(settings::frmVorgabenLoaded());
        EXPECT_TRUE(settings::frmVorgaben().isVisible());
        EXPECT_EQ(settings::frmVorgaben().SSTab1->currentIndex(), settings::kTabDataCare);
        EXPECT_TRUE(settings::frmVorgaben().btnRepairMDB->isEnabled());
        EXPECT_EQ(bytesOf(database_), damaged);
    }
}

// The road on from there: the repair of the file named in the window, then Save, which runs
// the start again on the repaired file.
TEST_F(DamagedStart, TheRepairOfferedMendsTheFileAndTheStartThatFollowsRuns) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    prepare(QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES ('Berg', 'Ida')"));
    zeroPage(database_, firstPageOf(database_, "Stations"));
    AnswerYes boxes;
    app::Main();
    ASSERT_TRUE(settings::frmVorgabenLoaded());
    settings::frmVorgaben().btnRepairMDB->click();
    settings::frmVorgaben().btnSave->click();
    EXPECT_EQ(startViews_, 1) << boxes.shown.back().text.toStdString();
    EXPECT_TRUE(core::gDBOpenOK);
    EXPECT_GT(core::gStationId, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Vorname FROM Patienten WHERE Nachname = 'Berg'"),
                    QStringLiteral("Vorname"))
                  .toString(),
              QStringLiteral("Ida"));
}

// The page of the workstations that the disk under the network folder can't read, while the
// folder answers every other read: told as the disk at the first start, not as the network, with
// the repair offered; the file unchanged.
TEST_F(DamagedStart, AnUnreadablePageOnTheShareIsToldAsTheDiskWithTheRepairOffered) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    std::optional<SimulatedShare> share(std::in_place);
    ASSERT_TRUE(share->mounted());
    const QString path = share->path(QStringLiteral("vesk.mdb"));
    core::CreateNewDatabase(path, {});
    writeSettings("DBname=" + QFile::encodeName(path) + "\r\n");
    {
        db::Database database;
        database.open(path);
        database.execute(QStringLiteral("INSERT INTO Stations (MachineName) VALUES ('DESK')"));
    }
    const qint64 page = firstPageOf(path, "Stations");
    ASSERT_GT(page, 1);
    const QByteArray before = bytesOf(share->backingPath(QStringLiteral("vesk.mdb")));
    share->failReadsOf(QStringLiteral("vesk.mdb"), quint64(page - 1) * db::Database::kPageSize,
                       db::Database::kPageSize);
    {
        AnswerYes boxes;
        app::Main();
        ASSERT_EQ(boxes.shown.size(), 1u) << boxes.shown.front().text.toStdString();
        EXPECT_EQ(
            boxes.shown.front().title,
            QStringLiteral("Part of the database unreadable #%1").arg(db::kErrUnreadablePart));
        EXPECT_EQ(boxes.shown.front().text, core::LoadText(4416, {QStringLiteral("%s"), path}));
    }
    EXPECT_GT(share->badReads(), 0u);
    EXPECT_EQ(startViews_, 0);
    EXPECT_FALSE(core::gDBOpenOK);
    ASSERT_TRUE(settings::frmVorgabenLoaded());
    EXPECT_EQ(settings::frmVorgaben().SSTab1->currentIndex(), settings::kTabDataCare);
    EXPECT_EQ(bytesOf(share->backingPath(QStringLiteral("vesk.mdb"))), before);
    // The program lets go of the share before it goes.
    app::resetProgram();
    share.reset();
}

}  // namespace
