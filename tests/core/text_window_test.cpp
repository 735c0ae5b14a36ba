/*
 * Tests the window that ShowTextInNotepad opens for a text. The text is shown read only, the copy
 * button puts it on the clipboard, the save button writes it through a save dialog and reports
 * failures, and the close button deletes the window. Line breaks come out as LF in the editor and
 * the clipboard, and as CRLF again in the saved file.
 */
#include "core/text_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/texts.h"
#include "support/prompt_script.h"

namespace {

class TextWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        window_ = core::ShowTextInNotepad(QStringLiteral("Removed duplicates:\r\n17\r\n18"));
    }
    void TearDown() override {
        // The QPointer becomes null if the window has already deleted itself, and deleting a null
        // pointer does nothing.
        delete window_.data();
        // The language is global, so it is reset for the following tests.
        core::setTextLanguage(QString());
    }

    QPushButton* button(const char* name) const {
        // Buttons are found by their object names, not by their captions.
        return window_->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    QPointer<core::TextWindow> window_;
};

TEST_F(TextWindowTest, ShowsTheTextReadOnlyAndCopiesIt) {
    ASSERT_TRUE(window_);
    EXPECT_TRUE(window_->isVisible());
    auto* text = window_->findChild<QPlainTextEdit*>(QStringLiteral("tbText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // The CRLF breaks of the input are shown as LF in the editor.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Removed duplicates:\n17\n18"));
    EXPECT_EQ(button("btnCopy")->text(), QStringLiteral("Copy"));

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(button("btnCopy"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Removed duplicates:\n17\n18"));
}

TEST_F(TextWindowTest, SavesWithLineBreaksOfTheTextAndReportsFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("duplicates.txt"));
    PromptScript prompts;
    // The three save clicks below are answered in order: a valid path, a cancelled dialog (empty
    // path), and a path inside a folder that doesn't exist, which must lead to an error box.
    prompts.expectSaveFile("Save", target)
        .expectSaveFile("Save", QString())
        .expectSaveFile("Save", dir.filePath(QStringLiteral("no/folder/x.txt")))
        .expectMessage("Error while saving the file", ui::vbOK);

    QTest::mouseClick(button("btnSave"), Qt::LeftButton);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is written with CRLF breaks, not with the editor's LF.
    EXPECT_EQ(file.readAll(), QByteArray("Removed duplicates:\r\n17\r\n18"));

    QTest::mouseClick(button("btnSave"), Qt::LeftButton);  // cancelled: nothing happens
    QTest::mouseClick(button("btnSave"), Qt::LeftButton);
    EXPECT_EQ(prompts.shown().back().icon, ui::vbExclamation);
}

TEST_F(TextWindowTest, CloseDeletesTheWindow) {
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    // The close button deletes the window deferred, so posted delete events are processed before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
}

}  // namespace
