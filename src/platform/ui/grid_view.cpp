/*
 * Puts a GridModel on screen as a scroll area: the model's signals drive repainting, scroll bar
 * updates and the mouse cursor. Each paint renders a cached frame pixmap from gridViewRegions and
 * paintGridRegion, adds the overlay and copies the frame to the viewport. The scroll bars mirror
 * the model's top row and left column, counted past the fixed rows and columns; a flag stops the
 * bars and the model from driving each other in a loop. Mouse handlers first set the model's mouse
 * cell, then resize or select, then raise the grid's events; key handlers raise keyDown and
 * keyPress before moving the current cell.
 */
#include "platform/ui/grid_view.h"

#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>
#include <algorithm>

#include "platform/ui/grid_color.h"
#include "platform/ui/grid_input.h"
#include "platform/ui/grid_painter.h"
#include "platform/ui/grid_picture.h"

namespace ui {

namespace {

// Pixels on either side of a border between headers where a press resizes.
constexpr int kResizeGrip = 3;

// Maps a MousePointer value to a Qt cursor; vbSizePointer and vbSizeAll share one shape, and any
// value not listed gives the arrow.
Qt::CursorShape cursorShape(int pointer) {
    switch (pointer) {
        case vbCrosshair:
            return Qt::CrossCursor;
        case vbIbeam:
            return Qt::IBeamCursor;
        case vbSizePointer:
        case vbSizeAll:
            return Qt::SizeAllCursor;
        case vbSizeNESW:
            return Qt::SizeBDiagCursor;
        case vbSizeNS:
            return Qt::SizeVerCursor;
        case vbSizeNWSE:
            return Qt::SizeFDiagCursor;
        case vbSizeWE:
            return Qt::SizeHorCursor;
        case vbUpArrow:
            return Qt::UpArrowCursor;
        case vbHourglass:
            return Qt::WaitCursor;
        case vbNoDrop:
            return Qt::ForbiddenCursor;
        case vbArrowHourglass:
            return Qt::BusyCursor;
        case vbArrowQuestion:
            return Qt::WhatsThisCursor;
        default:
            return Qt::ArrowCursor;
    }
}

}  // namespace

const char* const GridView::kBlockMimeType = "application/x-vesk-grid-block";

// The model is a child of the view, so Qt deletes it together with the view.
GridView::GridView(QWidget* parent) : QAbstractScrollArea(parent), model_(new GridModel(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves with no button held, which keep MouseRow and MouseCol current and
    // let the resize cursor appear over header borders.
    viewport()->setMouseTracking(true);
    // The grid's own acceptDrops() decides; the viewport passes drops on to it.
    viewport()->setAcceptDrops(true);
    // paintEvent always covers the whole viewport with the frame, so Qt need not erase the
    // background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // qOverload picks QWidget::update() without arguments from its overloads.
    connect(model_, &GridModel::repaintNeeded, viewport(), qOverload<>(&QWidget::update));
    connect(model_, &GridModel::geometryNeeded, this, &GridView::updateScrollBars);
    connect(model_, &GridModel::mousePointerChanged, this, &GridView::updateCursor);
    // The model gets the viewport size before the first scroll bar update, which reads the model's
    // visible rows and columns.
    model_->setViewportSize(viewport()->size());
    updateScrollBars();
}

GridView::~GridView() = default;

void GridView::setOverlayPainter(OverlayPainter painter) {
    overlay_ = std::move(painter);
    viewport()->update();
}

void GridView::refresh() {
    // repaint() paints at once, unlike update(), which only schedules a paint; with Redraw off
    // nothing is painted.
    if (model_->redraw()) {
        viewport()->repaint();
    }
}

QPixmap GridView::blockPicture(const GridBlock& block) const {
    return QPixmap::fromImage(gridBlockImage(*model_, block));
}

Qt::DropAction GridView::dragBlock(const GridBlock& block, Qt::DropActions actions) {
    // QDrag takes ownership of the mime data given to setMimeData, and the drag itself is a child
    // of the view.
    auto* data = new QMimeData;
    // For example, rows 2 to 4 and columns 1 to 3 give "2,1,4,3", stored as Latin-1 bytes.
    data->setData(kBlockMimeType, QStringLiteral("%1,%2,%3,%4")
                                      .arg(block.top)
                                      .arg(block.left)
                                      .arg(block.bottom)
                                      .arg(block.right)
                                      .toLatin1());
    QStringList lines;
    for (int r = block.top; r <= block.bottom; ++r) {
        QStringList cells;
        for (int c = block.left; c <= block.right; ++c) {
            cells << model_->textMatrix(r, c);
        }
        lines << cells.join(u'\t');
    }
    data->setText(lines.join(u'\n'));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(blockPicture(block));
    // The hot spot is the cursor's place relative to the block's top-left corner in the viewport,
    // so the picture stays under the cursor where the block was grabbed.
    const QPoint corner(model_->colPosPx(block.left), model_->rowPosPx(block.top));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - corner);
    // exec() runs its own event loop until the drop is done or cancelled.
    return drag->exec(actions);
}

QString GridView::toolTipAt(const QPoint& pos) const {
    const int row = model_->rowAtPx(pos.y());
    const int col = model_->colAtPx(pos.x());
    // A negative row or column means the point lies outside the cells, where only the grid's own
    // tip applies.
    if (row >= 0 && col >= 0) {
        const QString own = model_->toolTipText(row, col);
        if (!own.isEmpty()) {
            return own;
        }
    }
    // This may be empty; viewportEvent then hides any tip shown.
    return toolTip();
}

// ---------------------------------------------------------------------------------
// Painting and scrolling

void GridView::renderFrame() {
    // The frame is kept in device pixels; for example a 400 x 300 viewport at ratio 2 needs an 800
    // x 600 pixmap.
    const qreal ratio = devicePixelRatioF();
    const QSize size = viewport()->size();
    // A new pixmap is made only when the size changes; otherwise the old one is refilled.
    if (frame_.size() != size * ratio) {
        frame_ = QPixmap(size * ratio);
    }
    // With the ratio set, painters draw on the pixmap in the viewport's logical pixels.
    frame_.setDevicePixelRatio(ratio);
    // The back colour fills what lies beyond the last row and column.
    frame_.fill(colorFromVb(model_->backColorBkg()));
    QPainter painter(&frame_);
    const bool focused = hasFocus();
    GridPaintOptions options;
    // The selection shows with HighLight set to always, or set to with-focus while the view has
    // focus; any other setting never shows it.
    options.selection = model_->highLight() == flexHighlightAlways ||
                        (model_->highLight() == flexHighlightWithFocus && focused);
    options.focus = focused;
    // Each region (fixed corner, fixed rows, fixed columns, scrolling cells) is painted onto the
    // same frame in turn.
    for (const GridPaintRegion& region : gridViewRegions(*model_)) {
        paintGridRegion(painter, *model_, region, options);
    }
    if (overlay_) {
        // The overlay comes last, so it lies on top of every cell.
        overlay_(painter, *model_);
    }
}

void GridView::paintEvent(QPaintEvent*) {
    // While Redraw is off the last picture stays on screen, whatever the model holds.
    if (model_->redraw() || frame_.isNull()) {
        renderFrame();
    }
    QPainter painter(viewport());
    // The pixmap's device pixel ratio makes it cover the viewport exactly in logical pixels.
    painter.drawPixmap(0, 0, frame_);
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The model learns the new size before the scroll bars read its visible rows and columns.
    model_->setViewportSize(viewport()->size());
    updateScrollBars();
}

void GridView::updateScrollBars() {
    // Setting a bar's range or value can call scrollContentsBy, which would move the model again;
    // the flag makes both methods return at once while the bars are being set.
    if (syncingScrollBars_) {
        return;
    }
    syncingScrollBars_ = true;
    const int bars = model_->scrollBars();
    // Each bar shows only when its bit is set in ScrollBars, and then only when needed.
    setVerticalScrollBarPolicy((bars & flexScrollBarVertical) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy((bars & flexScrollBarHorizontal) ? Qt::ScrollBarAsNeeded
                                                                  : Qt::ScrollBarAlwaysOff);
    const int fixedRows = model_->fixedRows();
    const int fixedCols = model_->fixedCols();
    QScrollBar* vertical = verticalScrollBar();
    // A bar value counts rows past the fixed ones; for example with 1 fixed row and a highest top
    // row of 50, the range is 0 to 49, and top row 10 is value 9.
    vertical->setRange(0, std::max(model_->maxTopRow() - fixedRows, 0));
    // The page step covers the rows in view, never less than 1.
    vertical->setPageStep(std::max(model_->lastVisibleRow() - model_->topRow(), 1));
    vertical->setValue(model_->topRow() - fixedRows);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(model_->maxLeftCol() - fixedCols, 0));
    horizontal->setPageStep(std::max(model_->lastVisibleCol() - model_->leftCol(), 1));
    horizontal->setValue(model_->leftCol() - fixedCols);
    syncingScrollBars_ = false;
}

// The reverse of updateScrollBars: top row = fixed rows + bar value; dx and dy are unused because
// the model repaints from its top row and left column.
void GridView::scrollContentsBy(int, int) {
    if (syncingScrollBars_) {
        return;
    }
    // When every row is fixed, no row can scroll, so the top row is left alone.
    if (model_->rows() > model_->fixedRows()) {
        model_->setTopRow(model_->fixedRows() + verticalScrollBar()->value());
    }
    if (model_->cols() > model_->fixedCols()) {
        model_->setLeftCol(model_->fixedCols() + horizontalScrollBar()->value());
    }
}

void GridView::updateCursor() {
    // With the default pointer the viewport's own cursor is unset, which lets mouseMoveEvent show
    // the resize cursors.
    if (model_->mousePointer() == vbDefault) {
        viewport()->unsetCursor();
    } else {
        viewport()->setCursor(cursorShape(model_->mousePointer()));
    }
}

// ---------------------------------------------------------------------------------
// Mouse

void GridView::trackMouse(const QPoint& pos) {
    // Outside the cells the row or column is negative, as in the drop events.
    model_->setMouseCell(model_->rowAtPx(pos.y()), model_->colAtPx(pos.x()));
}

GridView::Resize GridView::resizeAt(const QPoint& pos) const {
    // An index of -1 means no border was found.
    Resize found;
    const int mode = model_->allowUserResizing();
    // Column borders are grips only in the fixed rows at the top, row borders only in the fixed
    // columns at the left.
    const bool inHeaderRows = pos.y() < model_->fixedHeightPx();
    const bool inHeaderCols = pos.x() < model_->fixedWidthPx();
    if ((mode & flexResizeColumns) && inHeaderRows) {
        // Fixed columns and columns from leftCol to lastVisibleCol are tested, skipping those
        // scrolled out of view; a later match replaces an earlier one, so the rightmost column
        // whose right edge lies within 3 px wins.
        for (int c = 0; c <= model_->lastVisibleCol(); ++c) {
            if (c >= model_->fixedCols() && c < model_->leftCol()) {
                continue;
            }
            const int edge = model_->colPosPx(c + 1);
            if (std::abs(pos.x() - edge) <= kResizeGrip) {
                found = Resize{true, c, model_->colPosPx(c)};
            }
        }
    }
    // In the fixed corner, a column border found first takes precedence over a row border.
    if (found.index < 0 && (mode & flexResizeRows) && inHeaderCols) {
        for (int r = 0; r <= model_->lastVisibleRow(); ++r) {
            if (r >= model_->fixedRows() && r < model_->topRow()) {
                continue;
            }
            const int edge = model_->rowPosPx(r + 1);
            if (std::abs(pos.y() - edge) <= kResizeGrip) {
                found = Resize{false, r, model_->rowPosPx(r)};
            }
        }
    }
    return found;
}

// Dragging past an edge picks the row or column just beyond the view, so ensureVisible scrolls one
// step on each move.
void GridView::extendSelection(const QPoint& pos) {
    const QSize area = viewport()->size();
    int row = model_->rowAtPx(pos.y());
    // Below the viewport: the row after the last one in view, but no further than the last row.
    if (pos.y() >= area.height()) {
        row = std::min(model_->lastVisibleRow() + 1, model_->rows() - 1);
    } else if (pos.y() < model_->fixedHeightPx()) {
        row = std::max(model_->topRow() - 1, model_->fixedRows());
    } else if (row < 0) {
        row = model_->rows() - 1;
    }
    int col = model_->colAtPx(pos.x());
    if (pos.x() >= area.width()) {
        col = std::min(model_->lastVisibleCol() + 1, model_->cols() - 1);
    } else if (pos.x() < model_->fixedWidthPx()) {
        col = std::max(model_->leftCol() - 1, model_->fixedCols());
    } else if (col < 0) {
        col = model_->cols() - 1;
    }
    model_->userExtendTo(row, col);
    // Scrolls so that the moving end of the selection shows.
    model_->ensureVisible(model_->rowSel(), model_->colSel());
}

void GridView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    const int shift = vbShiftState(event->modifiers());
    if (event->button() == Qt::LeftButton) {
        // Only a left press can start a resize.
        resizing_ = resizeAt(pos);
    }
    emit mouseDown(vbMouseButtons(event->button()), shift, pos);
    if (event->button() == Qt::LeftButton && resizing_.index < 0) {
        // The cell comes from the mouse cell that trackMouse set.
        const int row = model_->mouseRow();
        const int col = model_->mouseCol();
        // With Shift held, the selection extends to the cell instead of starting anew.
        model_->userSelectCell(row, col, (shift & 1) != 0);
        // A press on a fixed cell or outside the cells starts no drag selection.
        selecting_ = row >= 0 && col >= 0 && !model_->isFixedCell(row, col);
    }
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    if (resizing_.index >= 0) {
        if (resizing_.column) {
            // The new size is the pointer's distance from the column's left edge, never negative,
            // turned into twips; for example edge 100, pointer 180 and 15 twips per pixel give
            // 1200 twips.
            const int width = std::max(pos.x() - resizing_.start, 0);
            model_->setColWidth(resizing_.index, qRound(width * model_->twipsPerPixelX()));
        } else {
            const int height = std::max(pos.y() - resizing_.start, 0);
            model_->setRowHeight(resizing_.index, qRound(height * model_->twipsPerPixelY()));
        }
    } else if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        extendSelection(pos);
    } else if (model_->mousePointer() == vbDefault && event->buttons() == Qt::NoButton) {
        const Resize grip = resizeAt(pos);
        if (grip.index < 0) {
            viewport()->unsetCursor();
        } else {
            viewport()->setCursor(grip.column ? Qt::SplitHCursor : Qt::SplitVCursor);
        }
    }
    emit mouseMove(vbMouseButtons(event->buttons()), vbShiftState(event->modifiers()), pos);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    if (event->button() == Qt::LeftButton) {
        // A left release ends both resizing and drag selection.
        selecting_ = false;
        resizing_ = Resize();
    }
    emit mouseUp(vbMouseButtons(event->button()), vbShiftState(event->modifiers()), pos);
    if (event->button() == Qt::LeftButton) {
        emit click();
    }
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    trackMouse(event->position().toPoint());
    emit dblClick();
}

// ---------------------------------------------------------------------------------
// Keyboard and focus

void GridView::keyPressEvent(QKeyEvent* event) {
    const int shift = vbShiftState(event->modifiers());
    // Keys without a key code raise no keyDown; keyPress carries only the first character of the
    // text.
    const int code = vbKeyCode(*event);
    if (code != 0) {
        emit keyDown(code, shift);
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        emit keyPress(text.at(0).unicode());
    }
    // Shift extends the selection while moving; Ctrl turns Home and End into moves to the first
    // and last cell.
    const bool extend = (shift & 1) != 0;
    const bool ctrl = (shift & 2) != 0;
    switch (event->key()) {
        case Qt::Key_Left:
            model_->userMove(GridModel::Move::Left, extend);
            break;
        case Qt::Key_Right:
            model_->userMove(GridModel::Move::Right, extend);
            break;
        case Qt::Key_Up:
            model_->userMove(GridModel::Move::Up, extend);
            break;
        case Qt::Key_Down:
            model_->userMove(GridModel::Move::Down, extend);
            break;
        case Qt::Key_PageUp:
            model_->userMove(GridModel::Move::PageUp, extend);
            break;
        case Qt::Key_PageDown:
            model_->userMove(GridModel::Move::PageDown, extend);
            break;
        case Qt::Key_Home:
            model_->userMove(ctrl ? GridModel::Move::First : GridModel::Move::Home, extend);
            break;
        case Qt::Key_End:
            model_->userMove(ctrl ? GridModel::Move::Last : GridModel::Move::End, extend);
            break;
        default:
            // Other keys are ignored, so Qt passes them on to the parent widget.
            event->ignore();
            return;
    }
    event->accept();
}

void GridView::keyReleaseEvent(QKeyEvent* event) {
    const int code = vbKeyCode(*event);
    // Auto-repeat releases are skipped, so keyUp is raised once for each physical release.
    if (code != 0 && !event->isAutoRepeat()) {
        emit keyUp(code, vbShiftState(event->modifiers()));
    }
    event->ignore();
}

void GridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The selection highlight and the focus frame depend on focus, so the frame is repainted.
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---------------------------------------------------------------------------------
// Drops and tool tips

void GridView::dragEnterEvent(QDragEnterEvent* event) {
    // The viewport always accepts drops; the grid's own acceptDrops() is checked here for each
    // drag event.
    if (!acceptDrops()) {
        event->ignore();
        return;
    }
    // Entering raises no event; oleDragOver comes only from moves.
    event->acceptProposedAction();
}

void GridView::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptDrops()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    emit oleDragOver(model_->mouseRow(), model_->mouseCol(), event->mimeData());
    event->acceptProposedAction();
}

void GridView::dropEvent(QDropEvent* event) {
    if (!acceptDrops()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    trackMouse(pos);
    emit oleDragDrop(model_->mouseRow(), model_->mouseCol(), event->mimeData());
    // Reports the proposed action back to the source of the drag.
    event->acceptProposedAction();
}

bool GridView::viewportEvent(QEvent* event) {
    // Tool tips are answered here for each cell; returning true keeps the base class from showing
    // the widget's tip itself.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace ui
