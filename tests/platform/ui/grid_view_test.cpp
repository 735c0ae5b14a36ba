/*
 * Pixel and event tests for GridView, run against a GridModel set up so that every cell edge falls
 * on a known pixel. Each test writes cell data, colours or settings through the model, then either
 * grabs the viewport or the picture functions and checks single pixels, or drives mouse, key,
 * scroll and drag events into the viewport and checks the signals and the model's state. The
 * fixture's SetUp must run before any helper: the helpers read positions from the model, and those
 * positions depend on the widths and heights it sets.
 */
#include "platform/ui/grid_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "platform/ui/grid_color.h"
#include "platform/ui/grid_picture.h"

using ui::GridBlock;
using ui::GridModel;
using ui::GridView;

namespace {

// Cells of known pixel sizes: column 0 is 40 pixels wide, the others 80; every row is 20
// pixels high; one fixed row and column; white cells with light grey lines.
constexpr int kFixedWidth = 40;
// Widths and heights are given in pixels here and multiplied by 15 wherever the model takes them,
// because SetUp sets 15 twips per pixel.
constexpr int kColWidth = 80;
constexpr int kRowHeight = 20;

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
// Also the fixed-cell back colour (0xC0C0C0), so pixels inside header cells compare equal to it as
// well as pixels on grid lines.
const QColor kLineGrey(0xC0, 0xC0, 0xC0);

class GridViewTest : public ::testing::Test {
  protected:
    // The view is sized to 40 + 4 × 80 = 360 by 300 pixels with no frame or scroll bars, so the
    // viewport shows all five columns and exactly 15 rows, and rows 15 to 29 stay off screen.
    void SetUp() override {
        view.setFrameShape(QFrame::NoFrame);
        GridModel& grid = view.model();
        grid.setTwipsPerPixel(15.0, 15.0);
        grid.setScrollBars(ui::flexScrollBarNone);
        grid.setRows(rows);
        grid.setCols(5);
        // Model colours read their low byte as red: colourCell(0, 2, 0x0000FF) later paints red
        // and 0xFF0000 paints blue.
        grid.setBackColor(0xFFFFFF);
        grid.setBackColorFixed(0xC0C0C0);
        grid.setGridColor(0xC0C0C0);
        grid.setGridLinesFixed(ui::flexGridFlat);
        grid.setGridColorFixed(0x808080);
        grid.setColWidth(0, kFixedWidth * 15);
        for (int c = 1; c < 5; ++c) {
            grid.setColWidth(c, kColWidth * 15);
        }
        for (int r = 0; r < rows; ++r) {
            grid.setRowHeight(r, kRowHeight * 15);
        }
        view.resize(kFixedWidth + 4 * kColWidth, 15 * kRowHeight);
        view.show();
        QApplication::processEvents();
    }

    // Grabs only the viewport, so image coordinates match the model's pixel positions.
    QImage shot() { return view.viewport()->grab().toImage(); }
    static QColor at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
    // A point inside cell (row, col) near its right edge, away from its text.
    QPoint inCell(int row, int col) const {
        const GridModel& grid = view.model();
        // With the grid unscrolled, inCell(3, 2) is (40 + 80 + 80 − 6, 60 + 10) = (194, 70).
        return QPoint(grid.colPosPx(col + 1) - 6, grid.rowPosPx(row) + kRowHeight / 2);
    }
    // Sets the current cell first, because setCellBackColor acts on the current cell; callers that
    // care move the current cell away afterwards.
    void colourCell(int row, int col, qint32 color) {
        view.model().setRow(row);
        view.model().setCol(col);
        view.model().setCellBackColor(color);
    }

    int rows = 30;
    GridView view;
};

// Scans every pixel and stops at the first match, so an absent colour costs a full pass over the
// image.
bool containsColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (QColor(image.pixel(x, y)) == colour) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Painting

TEST_F(GridViewTest, MergedBlockShowsItsFirstCellOverTheWholeBlock) {
    GridModel& grid = view.model();
    for (int r = 1; r <= 3; ++r) {
        grid.setTextMatrix(r, 1, "Same");
        // Only row 1 gets 0xFF0000 (blue); rows 2 and 3 get green, so any green pixel in the block
        // means the merge did not cover it.
        colourCell(r, 1, r == 1 ? 0xFF0000 : 0x00FF00);  // blue, then green
    }
    grid.setMergeCol(1, true);
    grid.setMergeCells(ui::flexMergeRestrictColumns);
    grid.setRow(10);  // the current cell away from the block
    const QImage image = shot();
    const int x = inCell(1, 1).x();
    EXPECT_EQ(at(image, x, inCell(2, 1).y()), kBlue);
    EXPECT_EQ(at(image, x, inCell(3, 1).y()), kBlue);
    // y = 39 is the last pixel of row 1, where the line between rows 1 and 2 would be drawn if the
    // block were not merged; y = 79 is the last pixel of row 3.
    EXPECT_EQ(at(image, x, 2 * kRowHeight - 1), kBlue);      // no line inside the block
    EXPECT_EQ(at(image, x, 4 * kRowHeight - 1), kLineGrey);  // a line below it

    // Scrolled so that the block's first row is out of view, the rest still shows it.
    grid.setTopRow(2);
    const QImage scrolled = shot();
    // With row 2 on top, rows 2 and 3 fill y 20 to 59; y = 25 still shows row 1's blue, while y =
    // 15 lies in the fixed row and shows the fixed grey.
    EXPECT_EQ(at(scrolled, x, kRowHeight + 5), kBlue);
    EXPECT_EQ(at(scrolled, x, kRowHeight - 5), kLineGrey);  // the header stays on top
    grid.setTopRow(1);

    grid.setMergeCells(ui::flexMergeNever);
    const QImage unmerged = shot();
    EXPECT_EQ(at(unmerged, x, inCell(2, 1).y()), kGreen);
    EXPECT_EQ(at(unmerged, x, 2 * kRowHeight - 1), kLineGrey);
}

TEST_F(GridViewTest, ACellOfManyLinesShowsThoseItsHeightHolds) {
    GridModel& grid = view.model();
    grid.setWordWrap(true);
    // Row 1 is 60 pixels high, three normal rows.
    grid.setRowHeight(1, 3 * kRowHeight * 15);
    grid.setColAlignment(1, ui::flexAlignLeftTop);
    QStringList lines;
    for (int n = 1; n <= 300; ++n) {
        lines << QStringLiteral("Appointment %1 of the day").arg(n);
    }
    const auto show = [&](const QStringList& shown) {
        grid.setTextMatrix(1, 1, shown.join(QStringLiteral("\r\n")));
        return shot();
    };
    // Eight wrapped lines are more than the cell holds.
    EXPECT_EQ(show(lines), show(lines.mid(0, 8)));
    // Dropping the first line changes the picture, so the cell shows its text from the top and the
    // lines it cannot fit are the ones cut off.
    EXPECT_NE(show(lines), show(lines.mid(1)));

    // The lines are counted as the grid shows their breaks: "\r\n", "\r" and "\n" end one
    // line each ("\r\r\n" two).
    const QStringList breaks{QStringLiteral("\r\n"), QStringLiteral("\r"), QStringLiteral("\n"),
                             QStringLiteral("\r\r\n")};
    QString mixed = lines.first();
    QStringList shownLines{lines.first()};
    for (int n = 1; n < lines.size(); ++n) {
        // n % 4 cycles the breaks from n = 1 as "\r", "\n", "\r\r\n", "\r\n"; each "\r\r\n" puts
        // an empty line into the expected list before the next line.
        const QString& lineBreak = breaks[n % breaks.size()];
        mixed += lineBreak + lines[n];
        if (lineBreak.size() == 3) {
            shownLines << QString();
        }
        shownLines << lines[n];
    }
    // Wrap is off here so that only the breaks decide the lines; both the mixed text and the
    // expected "\r\n" text are painted under this setting.
    grid.setWordWrap(false);
    grid.setTextMatrix(1, 1, mixed);
    const QImage painted = shot();
    EXPECT_EQ(painted, show(shownLines));
    EXPECT_NE(painted, show(shownLines.mid(1)));
}

TEST_F(GridViewTest, FixedCellsShowTheirOwnOrTheFixedColour) {
    colourCell(0, 2, 0x0000FF);
    view.model().setRow(5);
    const QImage image = shot();
    // Header cell (0, 2) shows its own red, header (0, 3) and fixed-column cell (7, 0) show the
    // fixed grey, and body cell (7, 3) shows the white back colour.
    EXPECT_EQ(at(image, inCell(0, 2).x(), inCell(0, 2).y()), kRed);
    EXPECT_EQ(at(image, inCell(0, 3).x(), inCell(0, 3).y()), kLineGrey);
    EXPECT_EQ(at(image, inCell(7, 0).x(), inCell(7, 0).y()), kLineGrey);
    EXPECT_EQ(at(image, inCell(7, 3).x(), inCell(7, 3).y()), kWhite);
}

TEST_F(GridViewTest, HiddenColumnTakesNoRoomAndKeepsItsData) {
    GridModel& grid = view.model();
    for (int r = 1; r < 5; ++r) {
        colourCell(r, 2, 0x0000FF);
        colourCell(r, 3, 0x00FF00);
    }
    grid.setTextMatrix(1, 2, "kept");
    // Column 2 is given zero width after being coloured red, so any red pixel would show that it
    // still takes room.
    grid.setColWidth(2, 0);
    grid.setRow(10);
    const QImage image = shot();
    EXPECT_FALSE(containsColour(image, kRed));
    // With column 2 at zero width, column 3 starts at x = 40 + 80 = 120, so x = 125 lies inside
    // it.
    EXPECT_EQ(at(image, kFixedWidth + kColWidth + 5, inCell(2, 3).y()), kGreen);
    EXPECT_EQ(grid.textMatrix(1, 2), "kept");
}

TEST_F(GridViewTest, WholePicturePaintsRowsBeyondTheVisibleArea) {
    // Row 25 lies below the 15 rows the 300-pixel viewport shows, so the screen grab has no
    // magenta while the full picture must.
    colourCell(25, 1, 0xFF00FF);
    view.model().setRow(2);
    EXPECT_FALSE(containsColour(shot(), QColor(255, 0, 255)));

    const QImage picture = ui::gridPictureImage(view.model());
    // The picture holds all 30 rows: 30 × 20 = 600 pixels high and 360 wide.
    ASSERT_EQ(picture.height(), rows * kRowHeight);
    EXPECT_EQ(picture.width(), kFixedWidth + 4 * kColWidth);
    EXPECT_EQ(at(picture, kFixedWidth + 40, 25 * kRowHeight + 10), QColor(255, 0, 255));

    // At scale 0.5 every coordinate halves: 300 pixels high, and the magenta point moves from (80,
    // 510) to (40, 255).
    const QImage half = ui::gridPictureImage(view.model(), 0.5);
    EXPECT_EQ(half.height(), rows * kRowHeight / 2);
    EXPECT_EQ(at(half, (kFixedWidth + 40) / 2, (25 * kRowHeight + 10) / 2), QColor(255, 0, 255));

    const QSizeF himetric = ui::gridPictureSizeHimetric(view.model());
    // 600 pixels × 15 = 9000 twips, × 2540 / 1440 = 15875 himetric units.
    EXPECT_DOUBLE_EQ(himetric.height(), rows * kRowHeight * 15 * 2540.0 / 1440.0);
}

TEST_F(GridViewTest, CellsOfOneColourSideBySideKeepTheLinesBetweenThem) {
    GridModel& grid = view.model();
    for (int c = 1; c <= 3; ++c) {
        colourCell(2, c, 0x00FF00);  // green
    }
    grid.setTextMatrix(2, 2, "Text");
    grid.setRow(10);
    const QImage picture = ui::gridPictureImage(grid);
    const int y = 2 * kRowHeight + 10;
    for (int c = 1; c <= 3; ++c) {
        // For c = 1 this is x = 119, the last pixel of column 1; 3 pixels to its left the cell's
        // green must still show.
        const int right = kFixedWidth + c * kColWidth - 1;  // the line at the cell's right edge
        EXPECT_EQ(at(picture, right, y), kLineGrey) << c;
        EXPECT_EQ(at(picture, right - 3, y), kGreen) << c;
    }
    // y = 59 is the last pixel of row 2, where its bottom line runs under column 2; x = 320 on row
    // 2 lies in column 4, which was not coloured and stays white.
    EXPECT_EQ(at(picture, kFixedWidth + 2 * kColWidth + 40, 3 * kRowHeight - 1), kLineGrey);
    EXPECT_EQ(at(picture, kFixedWidth + 3 * kColWidth + 40, y), kWhite);
}

TEST_F(GridViewTest, NothingChangesOnScreenWhileRedrawIsOff) {
    const QPoint cell = inCell(2, 2);
    EXPECT_EQ(at(shot(), cell.x(), cell.y()), kWhite);
    view.model().setRedraw(false);
    colourCell(2, 2, 0x0000FF);
    // Unlike painting, the mouse pointer is not held back while redraw is off.
    view.model().setMousePointer(ui::vbHourglass);  // the pointer shows at once
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::WaitCursor);
    // Even an explicit refresh does not show the new colour while redraw is off; turning redraw
    // back on repaints it.
    view.refresh();
    EXPECT_EQ(at(shot(), cell.x(), cell.y()), kWhite);
    view.model().setRedraw(true);
    EXPECT_EQ(at(shot(), cell.x(), cell.y()), kRed);
}

TEST_F(GridViewTest, OverlayIsDrawnAfterTheCellsWithTheirPlaces) {
    // With row 4 on top, it starts right under the fixed row at y = 20; rows 4 and 5 fill y 20 to
    // 59, so the overlay's line at rowPosPx(6) − 1 lands on y = 59.
    view.model().setTopRow(4);
    int calls = 0;
    view.setOverlayPainter([&](QPainter& painter, const GridModel& grid) {
        ++calls;
        EXPECT_EQ(grid.rowPosPx(grid.topRow()), kRowHeight);
        const int y = grid.rowPosPx(6) - 1;
        painter.setPen(Qt::black);
        painter.drawLine(0, y, 300, y);
    });
    const QImage image = shot();
    EXPECT_GE(calls, 1);
    // The black line replaces the grey grid line at y = 59, so the overlay is painted after the
    // cells and their lines.
    EXPECT_EQ(at(image, inCell(6, 2).x(), 3 * kRowHeight - 1), QColor(Qt::black));
}

TEST_F(GridViewTest, BlockPictureHasTheBlocksSize) {
    colourCell(2, 2, 0x00FF00);
    // Rows 1 to 3 and columns 1 to 2, as the expected size shows: 2 × 80 by 3 × 20 pixels. Cell
    // (2, 2) sits at (80, 20) in the picture, so (120, 30) is inside it.
    const QPixmap picture = view.blockPicture(GridBlock{1, 1, 3, 2});
    EXPECT_EQ(picture.size(), QSize(2 * kColWidth, 3 * kRowHeight));
    EXPECT_EQ(QColor(picture.toImage().pixel(kColWidth + 40, kRowHeight + 10)), kGreen);
}

// ---------------------------------------------------------------------------------
// Mouse, keyboard, scrolling

TEST_F(GridViewTest, PressRaisesMouseDownBeforeMovingTheCurrentCell) {
    GridModel& grid = view.model();
    grid.setRow(5);
    QStringList events;
    QObject::connect(&view, &GridView::mouseDown, [&](int button, int shift, const QPoint&) {
        // mouseRow and mouseCol are read inside the handler so the string shows what the model
        // holds when mouseDown fires.
        events << QStringLiteral("down %1 %2 at %3,%4 row %5")
                      .arg(button)
                      .arg(shift)
                      .arg(grid.mouseRow())
                      .arg(grid.mouseCol())
                      .arg(grid.row());
    });
    QObject::connect(&grid, &GridModel::enterCell,
                     [&] { events << QStringLiteral("enter %1").arg(grid.row()); });
    QObject::connect(&view, &GridView::mouseUp, [&](int button, int, const QPoint&) {
        events << QStringLiteral("up %1").arg(button);
    });
    QObject::connect(&view, &GridView::click, [&] { events << "click"; });

    // Control gives a shift value of 2; mouseDown already reports cell (3, 2) while the current
    // row is still 5, and only then does enterCell fire for row 3.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, inCell(3, 2));
    EXPECT_EQ(events, (QStringList{"down 1 2 at 3,2 row 5", "enter 3", "up 1", "click"}));
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.col(), 2);

    events.clear();
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, inCell(7, 1));
    // A right press raises mouseDown and mouseUp but neither enterCell nor click.
    EXPECT_EQ(events, (QStringList{"down 2 0 at 7,1 row 3", "up 2"}));
    EXPECT_EQ(grid.row(), 3);  // a right press leaves the selection alone

    int doubles = 0;
    QObject::connect(&view, &GridView::dblClick, [&] { ++doubles; });
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, inCell(4, 3));
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(grid.mouseRow(), 4);
    EXPECT_EQ(grid.mouseCol(), 3);
}

TEST_F(GridViewTest, DraggingAndShiftClickStretchTheSelection) {
    GridModel& grid = view.model();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, inCell(2, 1));
    QMouseEvent move(QEvent::MouseMove, inCell(4, 3), view.viewport()->mapToGlobal(inCell(4, 3)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // The move carries the left button as held, which is what makes it stretch the selection from
    // the pressed cell.
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, inCell(4, 3));
    EXPECT_EQ(grid.selection(), (GridBlock{2, 1, 4, 3}));
    // The current row stays at the anchor where the press began, not at the cell where the mouse
    // was released.
    EXPECT_EQ(grid.row(), 2);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, inCell(6, 2));
    // Shift-click stretches from the same anchor (2, 1) to (6, 2).
    EXPECT_EQ(grid.selection(), (GridBlock{2, 1, 6, 2}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, inCell(0, 2));
    EXPECT_EQ(grid.selection(), (GridBlock{2, 1, 6, 2}));  // a header press selects nothing
}

TEST_F(GridViewTest, KeysRaiseVirtualKeyCodesAndMoveTheCurrentCell) {
    GridModel& grid = view.model();
    grid.setRow(2);
    QStringList keys;
    QObject::connect(&view, &GridView::keyDown, [&](int code, int shift) {
        keys << QStringLiteral("%1/%2").arg(code).arg(shift);
    });
    int ascii = 0;
    QObject::connect(&view, &GridView::keyPress, [&](int key) { ascii = key; });

    // Down moves row 2 to row 3; Shift+Right then keeps the current cell and stretches the
    // selection to column 2, giving block (3, 1, 3, 2); no later key moves the row.
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Delete, Qt::AltModifier);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_3, Qt::KeypadModifier);
    QTest::keyClick(&view, Qt::Key_Plus);
    QTest::keyClick(&view, Qt::Key_F2, Qt::AltModifier);
    // The modifier keys raise their own key-down first, as Shift (16) and Alt (18).
    EXPECT_EQ(keys, (QStringList{"40/0", "16/1", "39/1", "18/4", "46/4", "13/0", "99/0", "187/0",
                                 "18/4", "113/4"}));
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.selection(), (GridBlock{3, 1, 3, 2}));
    // keyPress carries the character, so of these keys only the plus key is expected to reach it.
    EXPECT_EQ(ascii, '+');
}

TEST(GridViewScroll, ScrollBarsAndTopRowFollowEachOther) {
    GridView view;
    GridModel& grid = view.model();
    grid.setRows(200);
    grid.setCols(4);
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    int scrolls = 0;
    QObject::connect(&grid, &GridModel::scroll, [&] { ++scrolls; });

    // The scroll bar value runs one below the top row, so top row 50 shows as 49 and value 9 gives
    // top row 10; each of the two changes raises scroll once.
    grid.setTopRow(50);
    EXPECT_EQ(view.verticalScrollBar()->value(), 49);
    view.verticalScrollBar()->setValue(9);
    EXPECT_EQ(grid.topRow(), 10);
    EXPECT_EQ(scrolls, 2);
    // The bar's maximum follows the same offset, and maxTopRow stays below the last row because
    // the bottom rows must still fill the viewport.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), grid.maxTopRow() - 1);
    EXPECT_LT(grid.maxTopRow(), 199);
    EXPECT_EQ(grid.lastVisibleRow(), grid.rowAtPx(view.viewport()->height() - 1));
}

TEST_F(GridViewTest, HeaderBordersResizeColumnsWhenAllowed) {
    GridModel& grid = view.model();
    // x = 119 is the last pixel of column 1, on its right border within the header row.
    const QPoint border(kFixedWidth + kColWidth - 1, kRowHeight / 2);
    const QPoint moved(border.x() + 30, border.y());
    auto dragBorder = [&] {
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, border);
        QMouseEvent move(QEvent::MouseMove, moved, view.viewport()->mapToGlobal(moved),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, moved);
    };
    dragBorder();
    // Without user resizing the drag changes nothing.
    EXPECT_EQ(grid.colWidth(1), kColWidth * 15);
    grid.setAllowUserResizing(ui::flexResizeColumns);
    dragBorder();
    // The new edge lands at x = 119 + 30 = 149, so the width becomes 149 − 40 = 109 pixels, 29
    // more than before, stored as 109 × 15 twips.
    EXPECT_EQ(grid.colWidth(1), (kColWidth + 29) * 15);
}

// ---------------------------------------------------------------------------------
// Tool tips and drops

TEST_F(GridViewTest, CellToolTipsOverrideTheGridsToolTip) {
    GridModel& grid = view.model();
    view.setToolTip("double-click to select this day");
    grid.setRow(2);
    grid.setCol(1);
    grid.setCellToolTipText("Dr. A 10:00");
    // Cell (2, 1) has its own tip; cell (3, 1) has none and falls back to the view's tip.
    EXPECT_EQ(view.toolTipAt(inCell(2, 1)), "Dr. A 10:00");
    EXPECT_EQ(view.toolTipAt(inCell(3, 1)), "double-click to select this day");
}

TEST_F(GridViewTest, DropReportsTheTargetCellOnceDropsAreAccepted) {
    QStringList events;
    QObject::connect(&view, &GridView::oleDragOver, [&](int row, int col, const QMimeData*) {
        events << QStringLiteral("over %1,%2").arg(row).arg(col);
    });
    QObject::connect(&view, &GridView::oleDragDrop, [&](int row, int col, const QMimeData* data) {
        events << QStringLiteral("drop %1,%2 %3").arg(row).arg(col).arg(data->text());
    });
    QMimeData data;
    data.setText("moved");
    // A drag enters, moves over a cell and is dropped there.
    auto dragAndDrop = [&](const QPoint& pos) {
        QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QDropEvent drop(QPointF(pos), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drop);
        // The returned flag shows whether the view accepted the drop event.
        return drop.isAccepted();
    };
    // While drops are not accepted, the drop is refused and neither signal fires.
    EXPECT_FALSE(dragAndDrop(inCell(5, 3)));
    EXPECT_TRUE(events.isEmpty());

    view.setAcceptDrops(true);
    EXPECT_TRUE(dragAndDrop(inCell(5, 3)));
    // Once drops are accepted, one drag-over and one drop are reported for the cell under the
    // point, with the dropped data's text.
    EXPECT_EQ(events, (QStringList{"over 5,3", "drop 5,3 moved"}));
}
