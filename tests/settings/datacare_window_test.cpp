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
#include <memory>
#include <utility>

#include "core/db_connection.h"
#include "core/workstation_name.h"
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

}  // namespace
