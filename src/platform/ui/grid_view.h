#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <functional>

#include "platform/ui/grid_model.h"

class QMimeData;

namespace ui {

// The grid on screen: paints its GridModel (only the rows and columns in view), scrolls
// it, lets the user select cells with the mouse and the keyboard and resize columns and
// rows, shows per-cell tool tips, and raises the grid's mouse, key and drop events. The
// model raises the cell, selection and scroll events.
//
// Mouse events carry the button (1 left, 2 right, 4 middle; in mouseMove the buttons
// held), the shift state (1 Shift, 2 Ctrl, 4 Alt) and the position in pixels of the cell
// area; the model's MouseRow and MouseCol are set first. A left press raises mouseDown
// before the grid moves its current cell; a release raises mouseUp and then, for the left
// button, click. A right press leaves the selection alone.
class GridView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    GridModel& model() { return *model_; }
    const GridModel& model() const { return *model_; }

    // Drawn over the cells after each paint, with the model for the pixel places of rows
    // and columns as shown (rowPosPx, colPosPx, rowHeightPx, lastVisibleRow, ...).
    using OverlayPainter = std::function<void(QPainter&, const GridModel&)>;
    void setOverlayPainter(OverlayPainter painter);

    // Repaints at once, when Redraw is on.
    void refresh();

    // A block of cells as they look, as the picture of a drag.
    QPixmap blockPicture(const GridBlock& block) const;
    // Starts a drag of a block of cells, showing its picture; the data carries the block
    // as "top,left,bottom,right" under kBlockMimeType and the texts (tabs between cells,
    // line breaks between rows) as plain text. Returns what the drop did.
    Qt::DropAction dragBlock(const GridBlock& block,
                             Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction);
    static const char* const kBlockMimeType;

    // The tool tip at a point of the cell area: the cell's own, else the grid's.
    QString toolTipAt(const QPoint& pos) const;

  signals:
    void click();
    void dblClick();
    void mouseDown(int button, int shift, const QPoint& pos);
    void mouseUp(int button, int shift, const QPoint& pos);
    void mouseMove(int button, int shift, const QPoint& pos);
    // keyCode is the Windows virtual-key code (see vbKeyCode), keyAscii the character.
    void keyDown(int keyCode, int shift);
    void keyUp(int keyCode, int shift);
    void keyPress(int keyAscii);
    // Data dragged over or dropped on the cell (row, col); -1 outside the cells. Drops
    // are accepted only after setAcceptDrops(true).
    void oleDragOver(int row, int col, const QMimeData* data);
    void oleDragDrop(int row, int col, const QMimeData* data);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    // What a press on a border between headers starts.
    struct Resize {
        bool column = false;
        int index = -1;
        int start = 0;  // pixel place of the column's left or the row's top edge
    };

    void renderFrame();
    void updateScrollBars();
    void updateCursor();
    void trackMouse(const QPoint& pos);
    // The column or row whose far edge lies under pos in the header area, or none.
    Resize resizeAt(const QPoint& pos) const;
    void extendSelection(const QPoint& pos);

    GridModel* model_;
    OverlayPainter overlay_;
    QPixmap frame_;
    bool syncingScrollBars_ = false;
    bool selecting_ = false;
    Resize resizing_;
};

}  // namespace ui
