#pragma once

#include <QString>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/office/ooxml_package.h"
#include "platform/vb/variant.h"

// A spreadsheet workbook (.xlsx) built in memory and written as a file: a new workbook
// or a copy of a template, whose first (active) sheet receives values, colours, borders,
// alignment, number formats, column widths, bold rows and a page set-up. The template
// itself is only read. Rows and columns are 1-based sheet indexes.
namespace office {

// A cell, range or column outside what a sheet can address.
class SheetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Border line styles as the program's callers number them.
enum BorderLineStyle : int {
    xlContinuous = 1,
    xlDashDot = 4,
    xlDash = -4115,
    xlDot = -4118,
    xlDouble = -4119,
    xlLineStyleNone = -4142,
};

class WorkbookWriter {
  public:
    // A workbook of one empty sheet.
    static WorkbookWriter blank();
    // A copy of the workbook at path; its active sheet keeps its cells, formats, column
    // widths and page set-up until they are written over. Throws PackageError.
    static WorkbookWriter fromTemplate(const QString& path);

    // Writes text as a typed entry: a leading apostrophe makes the rest text (the
    // apostrophe is not shown); a text whose format is text ("@") stays text; otherwise a
    // number, a date or a time in the regional format becomes that value (dates and times
    // with a date or time format). An empty text empties the cell.
    void setCellValue(int row, int col, const QString& text);
    // Writes a value: numbers and Booleans as numbers, dates with a date format, texts as
    // typed entries (setCellValue), Empty and Null empty the cell.
    void setCellVariant(int row, int col, const vb::Variant& value);
    // Fills the cell with a colour given as &HBBGGRR (red in the low byte).
    void setCellColor(int row, int col, qint32 color);
    // Draws the borders of every cell of rows firstRow..lastRow, columns 1..lastCol.
    void setRangeBorders(int firstRow, int lastRow, int lastCol, int lineStyle);
    // Rows firstRow..lastRow, columns 1..lastCol: general horizontal alignment, top
    // vertical alignment, word wrap.
    void setRangeAlignment(int firstRow, int lastRow, int lastCol);
    // Number format of rows 1..lastRow, columns 1..lastCol ("@" is text).
    void setRangeNumberFormat(int lastRow, int lastCol, const QString& format);
    // Number format of the whole column: its cells and the cells written later.
    void setColumnNumberFormat(int col, const QString& format);
    // Width in characters of a column addressed by its letter, A (1) to Z (26).
    void setColumnWidth(int col, double width);
    // Bold font for rows firstRow..lastRow: their cells and the cells written later.
    void setRowsBold(int firstRow, int lastRow);
    // values from column 1 on in row.
    void setRowValues(int row, const std::vector<vb::Variant>& values);
    // values[r][c] into row firstRow + r, column c + 1.
    void setRangeValues(int firstRow, const std::vector<std::vector<vb::Variant>>& values);

    // Print area rows 1..lastRow, columns firstCol..lastCol on one page, margins of 28
    // points, landscape when asked (the orientation is left alone otherwise). Nothing for
    // lastRow 0 or less.
    void pageSetupFitPage(int lastRow, int firstCol, int lastCol, bool landscape);
    // Print area as above with grid lines printed or not, landscape when asked, rows
    // 1..titleRows repeated on every page (titleRows above 0), margins of 28 points, A3
    // paper when asked and, with fitWidth, one page wide. Nothing for lastRow 0 or less.
    void pageSetupTable(int lastRow, int firstCol, int lastCol, bool landscape, bool fitWidth,
                        bool paperA3, int titleRows, bool gridlines);
    // The workbook's title, shown by the spreadsheet program in its window caption.
    void setTitle(const QString& title);

    // The text a cell holds as written (numbers in the C locale); "" for an empty cell.
    QString cellText(int row, int col) const;
    int lastRow() const;

    // Writes the workbook to path. Throws PackageError.
    void save(const QString& path) const;

  private:
    struct Style {
        int base = 0;  // the workbook's cell format this one starts from
        bool bold = false;
        std::optional<qint32> fill;
        int border = 0;  // 0: as the base
        bool aligned = false;
        QString numberFormat;  // empty: as the base
        bool quotePrefix = false;

        static Style of(int base) {
            Style style;
            style.base = base;
            return style;
        }
        auto key() const {
            return std::tie(base, bold, fill, border, aligned, numberFormat, quotePrefix);
        }
        bool operator==(const Style& other) const { return key() == other.key(); }
        bool operator<(const Style& other) const { return key() < other.key(); }
    };
    enum class Kind : unsigned char { Empty, Text, Number, Boolean };
    struct Cell {
        Kind kind = Kind::Empty;
        int style = -1;  // index into styles_; -1: the base format 0
        QString text;
        double number = 0;
    };
    struct Row {
        std::map<int, Cell> cells;
        std::vector<std::pair<std::string, std::string>> attributes;  // from the template
        int style = -1;                                               // bold rows
    };
    struct Column {
        std::optional<double> width;
        int style = -1;
    };
    struct PageSetup {
        std::optional<std::pair<int, std::pair<int, int>>> printArea;  // last row, cols
        std::optional<bool> gridlines;
        bool landscape = false;
        int titleRows = 0;
        bool margins = false;
        bool paperA3 = false;
        enum class Fit { Untouched, OnePage, OneWide } fit = Fit::Untouched;
    };

    WorkbookWriter() = default;
    void loadSheet();
    Cell& cellAt(int row, int col);
    int styleIndex(const Style& style);
    Style styleOf(int index) const;
    template <typename Change>
    void restyle(Cell& cell, Change change);
    template <typename Change>
    void restyleRange(int firstRow, int lastRow, int firstCol, int lastCol, Change change);
    void writeNumber(Cell& cell, double value, const QString& impliedFormat);

    OoxmlPackage package_;
    std::string workbookPart_;
    std::string sheetPart_;
    QString sheetName_;
    int sheetIndex_ = 0;
    std::map<int, Row> rows_;
    std::map<int, Column> columns_;
    std::vector<Style> styles_;
    std::map<Style, int> styleIds_;
    PageSetup page_;
    std::optional<QString> title_;
};

}  // namespace office
