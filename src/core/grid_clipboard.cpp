/*
 * Builds a tab-separated text of a grid's cells and reads the grid only through the GridTexts
 * interface. GridModelTexts adapts a ui::GridModel to that interface, so the same text building
 * works for any source of cells. CopyGridToClipboard replaces the clipboard content with this text
 * and confirms it with a box.
 */
#include "core/grid_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "core/text_utils.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"

namespace core {

int GridModelTexts::rowCount() const {
    return grid_.rows();
}

int GridModelTexts::columnCount() const {
    return grid_.cols();
}

int GridModelTexts::fixedRowCount() const {
    return grid_.fixedRows();
}

bool GridModelTexts::columnVisible(int column) const {
    // Any nonzero width, the default -1 included, counts as visible.
    return grid_.colWidth(column) != 0;  // -1 is the default width
}

QString GridModelTexts::cellText(int row, int column) const {
    return grid_.textMatrix(row, column);
}

QString GridClipboardText(const GridTexts& grid, const QString& title, bool allColumns) {
    const QString lineBreak = QStringLiteral("\r\n");
    const QString headerGap = QStringLiteral("      ");
    QString text = title + lineBreak + lineBreak;
    for (int row = 0; row < grid.rowCount(); ++row) {
        // Example: with one fixed row and the columns "A" and "B", the header line reads "A" plus
        // six blanks, a tab, "B" plus six blanks and a tab, followed by two line breaks; each data
        // row gets one line break.
        const bool fixed = row < grid.fixedRowCount();
        for (int column = 0; column < grid.columnCount(); ++column) {
            if (!allColumns && !grid.columnVisible(column)) {
                continue;
            }
            // Line breaks inside a cell would split its row, so they are replaced first.
            text += ReplaceLineBreaks(grid.cellText(row, column));
            if (fixed) {
                text += headerGap;
            }
            text += QLatin1Char('\t');
        }
        if (fixed) {
            text += lineBreak;
        }
        text += lineBreak;
    }
    return text;
}

void CopyGridToClipboard(const GridTexts& grid, const QString& title, bool allColumns) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(GridClipboardText(grid, title, allColumns));
    ui::MsgBox(QStringLiteral("The list content is now in your clipboard."), ui::vbInformation);
}

}  // namespace core
