// The data-care tab of the settings window driven through its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <functional>
#include <memory>
#include <utility>

#include "core/db_connection.h"
#include "core/station_registration.h"
#include "core/workstation_name.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "settings/database_care.h"
#include "settings/running_workstation.h"
#include "settings/settings_window_fixture.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

namespace {

class DataCareWindowTest : public FrmVorgabenTest {
  protected:
    void TearDown() override {
        core::gStationName.clear();
        FrmVorgabenTest::TearDown();
    }
    settings::FrmVorgaben& open() {
        openDatabase();
        core::gStationName = QStringLiteral("HERE");
        for (const char* name : {"HERE", "OTHER", "GONE"})
            core::gDB.execute(
                "INSERT INTO Stations (MachineName, LoginDate) VALUES (?, ?)",
                {QString(name),
                 QString(name) == "GONE" ? vb::Variant::null() : vb::Variant::fromDate(45000.5)});
        settings::ShowSettingsWindow();
        return settings::frmVorgaben();
    }
    // The window opened anew in the interface language given.
    settings::FrmVorgaben& reopenIn(const char* language) {
        settings::resetSettingsWindow();
        ui::resetFormRegistry();
        core::setTextLanguage(QString::fromLatin1(language));
        core::InitGlobalTexts();
        settings::ShowSettingsWindow();
        return settings::frmVorgaben();
    }
};

// The columns of a label's parent in which the label paints dark ink (its text).
std::vector<int> inkColumns(QLabel* label) {
    const QImage image = label->grab().toImage();
    std::vector<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                columns.push_back(label->x() + x);
                break;
            }
        }
    }
    return columns;
}

// The widest run of columns without ink between a caption's first and last ink: the
// blanks of its gap. Its first and last column.
std::pair<int, int> widestGap(const std::vector<int>& ink) {
    std::pair<int, int> gap{0, -1};
    for (size_t i = 1; i < ink.size(); ++i) {
        if (ink[i] - ink[i - 1] - 1 > gap.second - gap.first + 1)
            gap = {ink[i - 1] + 1, ink[i] - 1};
    }
    return gap;
}

// The counts of past appointments and of persons lie over the blanks of their captions
// (texts 1735 and 1734), clear of the words around them, in each language.
TEST_F(DataCareWindowTest, TheCountsLieOverTheGapsOfTheirCaptions) {
    open();
    for (const char* language : {"EN", "DE", "SP"}) {
        SCOPED_TRACE(language);
        settings::FrmVorgaben& w = reopenIn(language);
        QTabBar* tabs = w.SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        ASSERT_EQ(w.SSTab1->currentWidget(), w.tabDataCare);
        QApplication::processEvents();
        for (const auto& [caption, count] : {std::pair{w.Label1.at(14), w.lbObsoleteTermineCount},
                                             {w.Label1.at(24), w.lbPatCount}}) {
            SCOPED_TRACE(caption->text().toStdString());
            ASSERT_EQ(caption->parentWidget(), count->parentWidget());
            const std::pair<int, int> gap = widestGap(inkColumns(caption));
            const std::vector<int> number = inkColumns(count);
            ASSERT_FALSE(number.empty());
            EXPECT_GT(number.front(), gap.first);
            EXPECT_LT(number.back(), gap.second);
        }
    }
}

// The file dialogs of the database file, its choice on the General tab and the backup's
// target on the Data care tab, offer the file as the program's database, in each language.
TEST_F(DataCareWindowTest, TheDatabaseFileDialogsOfferTheProgramsDatabase) {
    open();
    const std::pair<const char*, const char*> cases[] = {
        {"EN", "Vesk database (*.mdb)|*.mdb"},
        {"DE", "Vesk-Datenbank (*.mdb)|*.mdb"},
        {"SP", "Base de datos de Vesk (*.mdb)|*.mdb"},
    };
    for (const auto& [language, filter] : cases) {
        SCOPED_TRACE(language);
        settings::FrmVorgaben& w = reopenIn(language);
        PromptScript prompts;
        prompts.expectOpenFile(core::LoadText(1756), QString());
        QTest::mouseClick(w.btnSearchDB_Path, Qt::LeftButton);
        QTabBar* tabs = w.SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        ASSERT_EQ(w.SSTab1->currentWidget(), w.tabDataCare);
        prompts.expectMessage(core::LoadText(1815).section(QStringLiteral("%s"), 0, 0), ui::vbOK);
        prompts.expectSaveFile(core::LoadText(1816), QString());
        QTest::mouseClick(w.btnDoBackup, Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 3U);
        EXPECT_EQ(prompts.shown().at(0).filter, QString::fromUtf8(filter));
        EXPECT_EQ(prompts.shown().at(2).filter, QString::fromUtf8(filter));
    }
}

TEST_F(DataCareWindowTest, TheMonitorReadsTheLoggedInWorkstationsOnEveryTick) {
    settings::FrmVorgaben& w = open();
    w.chkCheckForOnlineComputer->click();
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.lbOnlineComputers->text(), "1. try : still online :[this workstation], OTHER, ");
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName = 'OTHER'");
    w.Timer1_Timer();
    EXPECT_EQ(w.lbOnlineComputers->text(), "2. try : still online :[this workstation], ");
    w.chkCheckForOnlineComputer->click();
    EXPECT_FALSE(w.Timer1->isActive());
    w.chkCheckForOnlineComputer->click();  // the counter goes on
    EXPECT_TRUE(w.lbOnlineComputers->text().startsWith("3. "));
}

TEST_F(DataCareWindowTest, CompactingIsRefusedWhileAnotherWorkstationIsLoggedIn) {
    settings::FrmVorgaben& w = open();
    w.chkCheckForOnlineComputer->click();
    const QString before = w.lbLastDefragDate->text();
    PromptScript prompts;
    prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
    prompts.expectMessage("The workstation \"OTHER\" is logged in", ui::vbNo);
    prompts.expectMessage("while other workstations are logged in: OTHER");
    w.btnDefragMDB->click();
    EXPECT_FALSE(w.chkCheckForOnlineComputer->isChecked());  // switched off first
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.lbLastDefragDate->text(), before);
}

// The pages of a table in the file, from its first leaf to its last ("/" the root).
QList<qint64> pagesOf(const char* table, const char* type) {
    db::Statement pages(db::connectionOf(core::gDB),
                        "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY path");
    pages.bind(1, db::SqlValue::fromText(QLatin1String(table)));
    pages.bind(2, db::SqlValue::fromText(QLatin1String(type)));
    QList<qint64> found;
    while (pages.step())
        found << pages.column(0).integer;
    return found;
}

qint64 offsetOf(qint64 page) {
    return (page - 1) * db::Database::kPageSize;
}

// Another workstation whose program runs keeps repair and compaction refused, named, without a
// question; the monitor lists it. Killed (a computer switched off), it is no longer listed, and
// the next repair runs and names it as ended without logging out, its login cleared.
TEST_F(DataCareWindowTest, ARunningWorkstationRefusesDataCareAndOneKilledIsToldAsEnded) {
    openDatabase();
    core::gStationName = QStringLiteral("HERE");
    core::gStationId = core::GetStationPreferences(core::gStationName);
    RunningWorkstation other(database_, QStringLiteral("OTHER"));
    ASSERT_TRUE(other.loggedIn());
    settings::ShowSettingsWindow();
    settings::FrmVorgaben& w = settings::frmVorgaben();
    w.chkCheckForOnlineComputer->click();
    EXPECT_EQ(w.lbOnlineComputers->text(), "1. try : still online :[this workstation], OTHER, ");
    const std::pair<QPushButton*, int> commands[] = {{w.btnRepairMDB, 536}, {w.btnDefragMDB, 535}};
    for (const auto& [button, question] : commands) {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(question, {QStringLiteral("%s"), database_}),
                              ui::vbOK);
        // A workstation that holds its lock may be one switched off, whose lock its file
        // server keeps a few minutes more: the box says so.
        prompts.expectMessage(
            PromptScript::exactly(core::LoadText(1860, {QStringLiteral("%s1"), database_,
                                                        QStringLiteral("%s2"), "OTHER"}) +
                                  "\r\n\r\n" + core::LoadText(4421)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_TRUE(other.kill());
    w.chkCheckForOnlineComputer->click();  // the commands switched it off
    EXPECT_EQ(w.lbOnlineComputers->text(), "2. try : still online :[this workstation], ");
    const QString before = w.lbLastRepairDate->text();
    {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), database_}), ui::vbOK);
        prompts.expectMessage(PromptScript::exactly(
            core::LoadText(531, {QStringLiteral("%s"), database_}) + "\r\n\r\n" +
            core::LoadText(4362, {QStringLiteral("%s"), "OTHER"})));
        QTest::mouseClick(w.btnRepairMDB, Qt::LeftButton);
    }
    EXPECT_NE(w.lbLastRepairDate->text(), before);
    ASSERT_TRUE(core::gDBIsOpen);
    EXPECT_TRUE(core::gDB
                    .openRecordset("SELECT LoginDate FROM Stations WHERE MachineName = 'OTHER'",
                                   db::RecordsetType::Snapshot)
                    .value("LoginDate")
                    .isNull());
}

// Where damage keeps the logins from being read, the repair asks whether every other workstation
// has ended, saying that the file is damaged there: No ends it with nothing more told and
// nothing changed; Yes lets it run.
TEST_F(DataCareWindowTest, DamagedLoginsAreConfirmedBeforeTheRepairRuns) {
    openDatabase();
    core::gStationName = QStringLiteral("HERE");
    const QList<qint64> stations = pagesOf("Stations", "leaf");
    ASSERT_EQ(stations.size(), 1);
    settings::FrmVorgaben& w = reopenIn("SP");
    {
        QFile file(database_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offsetOf(stations.at(0)));
        file.write(QByteArray(db::Database::kPageSize, '\x5A'));
    }
    const QString question = core::LoadText(
        4364, {QStringLiteral("%s1"), database_, QStringLiteral("%s2"), core::LoadText(4366)});
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), database_}), ui::vbOK);
        prompts.expectMessage(PromptScript::exactly(question), answer);
        if (answer == ui::vbYes)
            prompts.expectMessage(core::LoadText(531, {QStringLiteral("%s"), database_}));
        QTest::mouseClick(w.btnRepairMDB, Qt::LeftButton);
        EXPECT_EQ(QFile::exists(database_ + QStringLiteral(".damaged")), answer == ui::vbYes);
    }
}

// A compaction that finds the file damaged tells it with text 530 alone, in the user's language
// under a title in the user's language: never with the database engine's English words.
TEST_F(DataCareWindowTest, ACompactionOfADamagedFileIsToldInTheUsersLanguage) {
    openDatabase();
    core::gStationName = QStringLiteral("HERE");
    for (int i = 1; i <= 40; ++i)
        core::gDB.execute("INSERT INTO Memos (Kennummer, Notizen) VALUES (?, ?)",
                          {i, QString(1000, QLatin1Char('m'))});
    const QList<qint64> leaves = pagesOf("Memos", "leaf");
    ASSERT_GT(leaves.size(), 2);
    core::gDB_Release();
    {
        QFile file(database_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offsetOf(leaves.at(1)));
        file.write(QByteArray(db::Database::kPageSize, '\x5A'));
    }
    for (const char* language : {"DE", "SP"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(core::gDB_Open(database_, true));
        settings::FrmVorgaben& w = reopenIn(language);
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(535, {QStringLiteral("%s"), database_}), ui::vbOK);
        prompts.expectMessage(
            PromptScript::exactly(core::LoadText(530, {QStringLiteral("%s"), database_})));
        QTest::mouseClick(w.btnDefragMDB, Qt::LeftButton);
        ASSERT_EQ(prompts.shown().size(), 2U);
        EXPECT_EQ(prompts.shown().back().title,
                  core::LoadText(4360, {QStringLiteral("%s"), QStringLiteral("3343")}));
        EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(database_)));
    }
}

// The settings window of a program whose database lies on the simulated share.
class DataCareWindowOnAShare : public DataCareWindowTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        DataCareWindowTest::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        database_ = share_->path(QStringLiteral("vesk.mdb"));
        db::Database::create(database_);
        openDatabase();
        core::gStationName = QStringLiteral("HERE");
        // An open that the share fails is tried again at once, not after the pauses of a start.
        core::setOpenRetryPause([] {});
    }
    // The window opened on its data care tab.
    settings::FrmVorgaben& openDataCare() {
        settings::ShowSettingsWindow();
        settings::FrmVorgaben& w = settings::frmVorgaben();
        QTabBar* tabs = w.SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        EXPECT_EQ(w.SSTab1->currentWidget(), w.tabDataCare);
        return w;
    }
    std::unique_ptr<SimulatedShare> share_;
};

// A backup through the data care tab during which the share drops at one of its calls, each in
// turn, and is back while the box that tells how the backup ended is read: that one box is told,
// a failure as the network folder out of reach, and closing the window with Cancel shows the
// calendar in the start view again, with the database open; the program is not ended.
TEST_F(DataCareWindowOnAShare, ABackupThatMetADropLeavesTheProgramWithItsWindows) {
    const QString target = share_->path(QStringLiteral("vesk_Backup.MDB"));
    const auto failedFor = [&](const QString& why) {
        return core::LoadText(1862, {QStringLiteral("%s1"), target, QStringLiteral("%s2"), why});
    };
    const QStringList failures = {
        failedFor(core::LoadText(4020, {QStringLiteral("%s"), database_})),
        failedFor(core::LoadText(4300, {QStringLiteral("%s"), QFileInfo(target).absolutePath()}))};
    const QString done = core::LoadText(1817, {QStringLiteral("%s"), target});
    int dropped = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "the share dropped at call " << nth);
        settings::FrmVorgaben& w = openDataCare();
        const int startViews = startViews_;
        bool failed = false;
        {
            PromptScript prompts;
            prompts.expectMessage(core::LoadText(1815).section(QStringLiteral("%s"), 0, 0),
                                  ui::vbOK);
            prompts.expectSaveFile(core::LoadText(1816), target);
            prompts.expectMessage(QString()).whenShown(
                [this] { share_->fail(SimulatedShare::Fail::Off); });
            const int rule = share_->failCall(SimulatedShare::Call::Any, QStringLiteral("*/"), nth,
                                              1, SimulatedShare::Then::ShareDrops);
            QTest::mouseClick(w.btnDoBackup, Qt::LeftButton);
            failed = share_->callsFailed(rule) > 0;
            share_->fail(SimulatedShare::Fail::Off);
            share_->clearCallRules();
            ASSERT_EQ(prompts.messages().size(), 2U);
            const QString told = prompts.messages().at(1);
            EXPECT_TRUE(failures.contains(told) || told.startsWith(done)) << told.toStdString();
        }
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        EXPECT_EQ(ends_, 0);
        EXPECT_EQ(starts_, 0);
        EXPECT_EQ(startViews_, startViews + 1);
        ASSERT_TRUE(core::gDBIsOpen);
        QFile::remove(share_->backingPath(QStringLiteral("vesk_Backup.MDB")));
        if (!failed)
            break;
        ++dropped;
        ASSERT_LT(nth, 2000);
    }
    EXPECT_GT(dropped, 10);
}

// Where the share is still down once that box has been read, Cancel runs the start again, which
// opens the database with its own messages and shows the start view, instead of ending the
// program.
TEST_F(DataCareWindowOnAShare, CancelAfterABackupWhoseDropLastsRunsTheStartAgain) {
    settings::FrmVorgaben& w = openDataCare();
    {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(1815).section(QStringLiteral("%s"), 0, 0), ui::vbOK);
        prompts.expectSaveFile(core::LoadText(1816), share_->path(QStringLiteral("x.MDB")))
            .whenShown([this] { share_->fail(SimulatedShare::Fail::Eio); });
        prompts.expectMessage(PromptScript::exactly(core::LoadText(
            1862,
            {QStringLiteral("%s1"), share_->path(QStringLiteral("x.MDB")), QStringLiteral("%s2"),
             core::LoadText(4020, {QStringLiteral("%s"), database_})})));
        QTest::mouseClick(w.btnDoBackup, Qt::LeftButton);
    }
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    share_->fail(SimulatedShare::Fail::Off);
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(starts_, 1);
}

// Where the share passes no lock of the logins on, the repair asks for each workstation logged
// in by name whether it has ended, also once its program has: a No keeps the repair refused,
// naming the workstations not confirmed; Yes for each lets it run, and its box names them as
// ended. So for a mark that no login's lock ever backed.
TEST_F(DataCareWindowOnAShare, WhereLocksCantBeTestedTheRepairAsksForEachWorkstation) {
    share_->failCallWith(ENOLCK, SimulatedShare::Call::Lock, QStringLiteral("vesk.mdb-logins"), 1,
                         1 << 30);
    core::gStationId = core::GetStationPreferences(core::gStationName);
    RunningWorkstation other(database_, QStringLiteral("OTHER"));
    ASSERT_TRUE(other.loggedIn());
    core::gDB.execute("INSERT INTO Stations (MachineName, LoginDate) VALUES ('GONE', Now())");
    settings::FrmVorgaben& w = openDataCare();
    const auto question = [](const char* station) {
        return PromptScript::exactly(core::LoadText(4363, {QStringLiteral("%s"), station}));
    };
    const auto refused = [this](const char* stations) {
        return PromptScript::exactly(core::LoadText(
            1860, {QStringLiteral("%s1"), database_, QStringLiteral("%s2"), stations}));
    };
    const auto repair = [&](const std::function<void(PromptScript&)>& answers) {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), database_}), ui::vbOK);
        answers(prompts);
        QTest::mouseClick(w.btnRepairMDB, Qt::LeftButton);
        EXPECT_EQ(prompts.shown().at(1).title, core::LoadText(532));
    };
    repair([&](PromptScript& prompts) {
        prompts.expectMessage(question("OTHER"), ui::vbNo);
        prompts.expectMessage(refused("OTHER, GONE"));
    });
    ASSERT_TRUE(other.kill());
    repair([&](PromptScript& prompts) {
        prompts.expectMessage(question("OTHER"), ui::vbYes);
        prompts.expectMessage(question("GONE"), ui::vbNo);
        prompts.expectMessage(refused("GONE"));
    });
    repair([&](PromptScript& prompts) {
        prompts.expectMessage(question("OTHER"), ui::vbYes);
        prompts.expectMessage(question("GONE"), ui::vbYes);
        prompts.expectMessage(PromptScript::exactly(
            core::LoadText(531, {QStringLiteral("%s"), database_}) + "\r\n\r\n" +
            core::LoadText(4362, {QStringLiteral("%s"), "OTHER, GONE"})));
    });
    EXPECT_TRUE(core::gDBIsOpen);
}

// The page of the logins that the disk under the share can't read, every other call answered:
// the compaction is told as the disk (3044) at once, and the repair asks whether every other
// workstation has ended, telling why it can't be seen, and runs once the user says so. In the
// user's language.
TEST_F(DataCareWindowOnAShare, AnUnreadableLoginsPageIsToldAsTheDiskAndTheRepairRunsOnceConfirmed) {
    core::gStationId = core::GetStationPreferences(core::gStationName);
    const QList<qint64> stations = pagesOf("Stations", "leaf");
    ASSERT_EQ(stations.size(), 1);
    settings::FrmVorgaben& w = reopenIn("DE");
    QTabBar* tabs = w.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    share_->failReadsOf(QStringLiteral("vesk.mdb"), offsetOf(stations.at(0)),
                        db::Database::kPageSize);
    const QString disk = core::LoadText(
        4240, {QStringLiteral("%s1"), database_, QStringLiteral("%s2"), core::LoadText(4022)});
    {
        PromptScript prompts;
        prompts.expectMessage(core::LoadText(535, {QStringLiteral("%s"), database_}), ui::vbOK);
        prompts.expectMessage(PromptScript::exactly(disk));
        QTest::mouseClick(w.btnDefragMDB, Qt::LeftButton);
        EXPECT_EQ(prompts.shown().back().title,
                  core::LoadText(4360, {QStringLiteral("%s"), QStringLiteral("3044")}));
    }
    PromptScript prompts;
    prompts.expectMessage(core::LoadText(536, {QStringLiteral("%s"), database_}), ui::vbOK);
    prompts.expectMessage(
        PromptScript::exactly(
            core::LoadText(4364, {QStringLiteral("%s1"), database_, QStringLiteral("%s2"), disk})),
        ui::vbYes);
    prompts.expectMessage(core::LoadText(531, {QStringLiteral("%s"), database_}));
    QTest::mouseClick(w.btnRepairMDB, Qt::LeftButton);
    EXPECT_EQ(prompts.shown().at(1).title, core::LoadText(532));
    EXPECT_TRUE(prompts.shown().back().text.contains(core::LoadText(4022)));
    EXPECT_GT(share_->badReads(), 0u);
}

// The purge of the appointments marked for deletion before a compaction meets a page that the
// disk under the share can't read: the first try already tells the disk (3044), not the network,
// in the user's language, and nothing is compacted.
class DataCarePurgeOnAShare : public DataCareWindowOnAShare,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(DataCarePurgeOnAShare, APurgeOverAPartTheDiskCantReadTellsTheDiskAtItsFirstTry) {
    settings::FrmVorgaben& w = reopenIn(GetParam());
    QTabBar* tabs = w.SSTab1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    // Booked from another computer, so that this one has read none of the pages: the purge is
    // the first to read them here.
    qint64 last = 0;
    {
        SimulatedShare elsewhere(SimulatedShare::OtherClient{}, *share_);
        ASSERT_TRUE(elsewhere.mounted());
        db::Database other;
        other.open(elsewhere.path(QStringLiteral("vesk.mdb")));
        db::Transaction transaction(other);
        for (int i = 0; i < 400; ++i)
            other.execute("INSERT INTO Termine (Info, Anwesend) VALUES (?, ?)",
                          {QString(250, QLatin1Char('a' + i % 26)), i == 399 ? 254 : 0});
        transaction.commit();
        db::Statement leaves(db::connectionOf(other),
                             "SELECT pageno FROM dbstat WHERE name = 'Termine' AND pagetype = "
                             "'leaf' ORDER BY path DESC LIMIT 1");
        ASSERT_TRUE(leaves.step());
        last = leaves.column(0).integer;
    }
    share_->failReadsOf(QStringLiteral("vesk.mdb"), offsetOf(last), db::Database::kPageSize);
    PromptScript prompts;
    prompts.expectMessage(core::LoadText(535, {QStringLiteral("%s"), database_}), ui::vbOK);
    prompts.expectMessage(
        PromptScript::exactly(core::LoadText(4023, {QStringLiteral("%s"), database_}) + "\r\n\r\n" +
                              core::LoadText(4240, {QStringLiteral("%s1"), database_,
                                                    QStringLiteral("%s2"), core::LoadText(4022)})));
    QTest::mouseClick(w.btnDefragMDB, Qt::LeftButton);
    EXPECT_EQ(prompts.shown().back().title,
              core::LoadText(4360, {QStringLiteral("%s"), QStringLiteral("3044")}));
    EXPECT_GT(share_->badReads(), 0u);
    EXPECT_FALSE(QFile::exists(settings::DefragKeptCopyName(database_)));
}

INSTANTIATE_TEST_SUITE_P(Languages, DataCarePurgeOnAShare, ::testing::Values("DE", "SP"));

}  // namespace
