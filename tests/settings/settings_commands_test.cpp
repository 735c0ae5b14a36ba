// The small commands of the settings window: what they put into its controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "editor/control_colors.h"
#include "platform/os/sound.h"
#include "refdata/colors.h"
#include "settings/settings_window_fixture.h"
#include "support/prompt_script.h"

namespace {

// A colour mixer that gives a fixed answer.
class FixedMixer : public refdata::ColorMixer {
  public:
    // Ignores whatever value it is given and always returns answer_; showModal shows nothing, so a
    // click on a colour label opens no dialog.
    explicit FixedMixer(qint32 answer) : answer_(answer) {}
    void setValue(qint32) override {}
    qint32 value() const override { return answer_; }
    void showModal() override {}

  private:
    qint32 answer_;
};

class SettingsCommandsTest : public FrmVorgabenTest {
  protected:
    // Both factories are reset before the base teardown so the next test gets the real mixer and
    // sound output again.
    void TearDown() override {
        refdata::setColorMixerFactory(nullptr);
        os::setSoundOutput(nullptr);
        FrmVorgabenTest::TearDown();
    }
    // Opens the database before the window; the last test opens the window without one.
    settings::FrmVorgaben& open() {
        openDatabase();
        settings::ShowSettingsWindow();
        return settings::frmVorgaben();
    }
};

TEST_F(SettingsCommandsTest, AColourIsTakenUnlessCancelledOrBlack) {
    settings::FrmVorgaben& w = open();
    editor::setBackColor(w.lbNormalTerminColor, 0x112233);
    // Both answers leave the colour at 0x112233, the first as a cancelled dialog and the second as
    // black.
    for (qint32 answer : {-1, 0}) {
        refdata::setColorMixerFactory([answer] { return std::make_unique<FixedMixer>(answer); });
        QTest::mouseClick(w.lbNormalTerminColor, Qt::LeftButton);
        EXPECT_EQ(editor::backColor(w.lbNormalTerminColor), 0x112233) << answer;
    }
    // A real colour is taken: the other label changes to 0x445566.
    refdata::setColorMixerFactory([] { return std::make_unique<FixedMixer>(0x445566); });
    QTest::mouseClick(w.lbTableFixedRowColBackColor, Qt::LeftButton);
    EXPECT_EQ(editor::backColor(w.lbTableFixedRowColBackColor), 0x445566);
}

TEST_F(SettingsCommandsTest, TheSoundFileChoiceCompletesABareNameAndTakesTheChosenFile) {
    settings::FrmVorgaben& w = open();
    w.tbAlarmSoundFile->setText("bell.wav");
    {
        PromptScript prompts;
        // The dialog is offered the bare name completed with folder_, and cancelling it still
        // leaves that completed name in the box.
        prompts.expectOpenFile("Select file to execute", QString());  // cancelled
        w.cmdSearchAlarmSoundPath_Click();
        EXPECT_EQ(prompts.shown().at(0).fileName, folder_ + "bell.wav");
        EXPECT_EQ(prompts.shown().at(0).filter, "WAV|*.wav");
    }
    EXPECT_EQ(w.tbAlarmSoundFile->text(), folder_ + "bell.wav");
    PromptScript prompts;
    // A chosen file replaces the box's text whole.
    prompts.expectOpenFile("Select file to execute", "/srv/gong.wav");
    w.cmdSearchAlarmSoundPath_Click();
    EXPECT_EQ(w.tbAlarmSoundFile->text(), "/srv/gong.wav");
}

TEST_F(SettingsCommandsTest, TheSoundTestPlaysOnTheLeftButtonAndStopsOnTheRight) {
    settings::FrmVorgaben& w = open();
    QList<os::SoundAction> actions;
    // Records each action it is asked for and reports success.
    os::setSoundOutput([&actions](os::SoundAction action, const QString&) {
        actions << action;
        return true;
    });
    const QString file = folder_ + "bell.wav";
    // The file is created empty so the box names a file that exists.
    QFile(file).open(QIODevice::WriteOnly);
    w.tbAlarmSoundFile->setText(file);
    // The left press plays and the right press stops; the release and the left press on an empty
    // box add nothing, which leaves exactly two actions.
    QTest::mousePress(w.cmdPlayAlarmSound, Qt::LeftButton);
    QTest::mouseRelease(w.cmdPlayAlarmSound, Qt::LeftButton);
    QTest::mousePress(w.cmdPlayAlarmSound, Qt::RightButton);
    w.tbAlarmSoundFile->clear();
    QTest::mousePress(w.cmdPlayAlarmSound, Qt::LeftButton);  // an empty box does nothing
    EXPECT_EQ(actions, (QList<os::SoundAction>{os::SoundAction::PlayFile, os::SoundAction::Stop}));
}

TEST_F(SettingsCommandsTest, TheFontStepButtonsMoveTheSizeWithinItsRange) {
    settings::FrmVorgaben& w = open();
    w.tbFontSize->setText("13");
    // From 13, three steps up give 14, not 16: the size stops at its upper bound, and one step
    // down from there gives 13.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w.btnFontSizeStep[0], Qt::LeftButton);
    EXPECT_EQ(w.tbFontSize->text(), "14");
    QTest::mouseClick(w.btnFontSizeStep[1], Qt::LeftButton);
    EXPECT_EQ(w.tbFontSize->text(), "13");
    // The box cannot be typed into, so the step buttons are its only way to change.
    EXPECT_TRUE(w.tbFontSize->isReadOnly());
}

TEST_F(SettingsCommandsTest, WithoutADatabaseTheCommandsThatNeedItAreOff) {
    // No database is opened: the commands that need one are off, but the database path can still
    // be searched for.
    settings::ShowSettingsWindow();
    settings::FrmVorgaben& w = settings::frmVorgaben();
    for (QWidget* command : std::initializer_list<QWidget*>{
             w.cmdSQL, w.btnStations, w.btnTextbausteine, w.btnWeekdays, w.btnShowMusterWoche})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    EXPECT_TRUE(w.btnShutdown->isHidden());
    EXPECT_TRUE(w.chkCheckForOnlineComputer->isHidden());
    EXPECT_TRUE(w.btnSearchDB_Path->isEnabled());
}

}  // namespace
