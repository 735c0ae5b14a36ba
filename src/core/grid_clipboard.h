#pragma once

#include <QString>

namespace ui {
class GridModel;
}

// Copying the text of a grid to the clipboard as tab-separated lines.
namespace core {

// What the copy reads of a grid: its size, its fixed (header) rows, which columns are
// visible (width above 0) and the text of each cell.
class GridTexts {
  public:
    virtual ~GridTexts() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual int fixedRowCount() const = 0;
    virtual bool columnVisible(int column) const = 0;
    virtual QString cellText(int row, int column) const = 0;
};

// The texts of a grid model as the copy reads them.
class GridModelTexts : public GridTexts {
  public:
    explicit GridModelTexts(const ui::GridModel& grid) : grid_(grid) {}
    int rowCount() const override;
    int columnCount() const override;
    int fixedRowCount() const override;
    bool columnVisible(int column) const override;
    QString cellText(int row, int column) const override;

  private:
    const ui::GridModel& grid_;
};

// The clipboard text: title and an empty line, then one line per row of the cells of
// the visible columns (every column with allColumns), each followed by a tab and with
// its line breaks turned into " / "; a header cell gets six blanks before its tab and a
// header row an empty line after it. Lines end in carriage return and line feed.
QString GridClipboardText(const GridTexts& grid, const QString& title, bool allColumns);

// Puts GridClipboardText on the clipboard and confirms it with the information box
// "The list content is now in your clipboard.".
void CopyGridToClipboard(const GridTexts& grid, const QString& title, bool allColumns);

}  // namespace core
