// What the calendar grid shows of the file: the fills' reads and the status line's notice
// of a view that could not be read.
#include <QLabel>

#include "calendar/frm_terminliste.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"

namespace calendar {

namespace {

// The view a fill reads: the view mode and what it reads.
QString readView(const QString& query) {
    return QString::number(gTableMode) + QLatin1Char('\n') + query;
}

}  // namespace

bool FrmTerminliste::ShowsReadView(const QString& query) const {
    return reading_.shows(readView(query), PictureOf(MSFlexGrid1->model(), TableCells));
}

void FrmTerminliste::ViewRead(const QString& query) {
    reading_.read(readView(query), vb::Now(), PictureOf(grid(), TableCells));
    lbRefreshState->clear();
    lbRefreshState->hide();
}

void FrmTerminliste::ViewPartRead() {
    reading_.partRead(PictureOf(grid(), TableCells));
}

void FrmTerminliste::ViewNotRead(bool kept) {
    reading_.failed(kept);
    if (!kept) {
        ClearTagesnotiz(true);
    }
    lbRefreshState->setText(reading_.notice());
    lbRefreshState->setToolTip(lbRefreshState->text());
    lbRefreshState->show();
}

}  // namespace calendar
