/*
 * Tests the plain-text form of a grid for the clipboard and the copy command that uses it.
 * TableTexts serves rows and column widths through the core::GridTexts interface.
 * GridClipboardText writes the title, then the fixed rows and the data rows. CopyGridToClipboard
 * puts that text on the system clipboard and confirms with a box.
 */
#include "core/grid_clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <vector>

#include "support/prompt_script.h"

namespace {

// A grid given as rows of texts, with column widths (0: hidden).
class TableTexts : public core::GridTexts {
  public:
    TableTexts(std::vector<QStringList> rows, QList<int> widths, int fixedRows)
        : rows_(std::move(rows)), widths_(std::move(widths)), fixedRows_(fixedRows) {}
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int columnCount() const override { return static_cast<int>(widths_.size()); }
    int fixedRowCount() const override { return fixedRows_; }
    // A width of 0 marks a hidden column.
    bool columnVisible(int column) const override { return widths_.at(column) > 0; }
    QString cellText(int row, int column) const override { return rows_.at(row).at(column); }

  private:
    std::vector<QStringList> rows_;
    QList<int> widths_;
    int fixedRows_;
};

TEST(GridClipboardText, HeaderRowsDataRowsAndHiddenColumns) {
    // Traced for "Persons": the title line and a blank line come first. Then comes the header row,
    // each cell padded with six spaces and followed by a tab, and a blank line after the fixed
    // rows. Data cells are written unpadded, each followed by a tab, with CRLF ending each row.
    const TableTexts small({{"A", "B"}, {"1", "2"}}, {800, 800}, 1);
    EXPECT_EQ(core::GridClipboardText(small, QStringLiteral("Persons"), false),
              QStringLiteral("Persons\r\n\r\n"
                             "A      \tB      \t\r\n\r\n"
                             "1\t2\t\r\n"));

    // Column Id has width 0, so it is left out unless the last argument is true. The CRLF inside
    // the note becomes " / ", so each grid row stays on one line.
    const TableTexts hidden({{"Id", "Name", "Note"}, {"7", "Meier", "Line 1\r\nLine 2"}},
                            {0, 1200, 900}, 1);
    EXPECT_EQ(
        core::GridClipboardText(hidden, QStringLiteral("T"), false),
        QStringLiteral("T\r\n\r\nName      \tNote      \t\r\n\r\nMeier\tLine 1 / Line 2\t\r\n"));
    EXPECT_EQ(core::GridClipboardText(hidden, QStringLiteral("T"), true),
              QStringLiteral("T\r\n\r\nId      \tName      \tNote      \t\r\n\r\n"
                             "7\tMeier\tLine 1 / Line 2\t\r\n"));

    // With no fixed rows and an empty title, the text still starts with two CRLFs and has no
    // header section.
    const TableTexts noHeader({{"x"}}, {100}, 0);
    EXPECT_EQ(core::GridClipboardText(noHeader, QString(), false),
              QStringLiteral("\r\n\r\nx\t\r\n"));
}

TEST(CopyGridToClipboard, PutsTheTextOnTheClipboardAndConfirms) {
    const TableTexts grid({{"A"}, {"1"}}, {500}, 1);
    // Set beforehand, so the check shows that the copy replaced the clipboard contents.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("The list content is now in your clipboard."),
                          ui::vbOK);
    core::CopyGridToClipboard(grid, QStringLiteral("List"), false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("List\r\n\r\nA      \t\r\n\r\n1\t\r\n"));
    EXPECT_EQ(prompts.shown().at(0).buttons, ui::vbOKOnly);
}

}  // namespace
