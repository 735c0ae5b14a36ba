// The attention image of the day plan: the day's double bookings listed on a click, and
// the list of appointments with missing resources, each opened by choosing it.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cstdlib>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"

namespace calendar {

void FrmTerminliste::ConnectDoubleBookings() {
    imgAttention->installEventFilter(this);
    connect(listInkonsistenteTermine, &QListWidget::currentRowChanged, this,
            [this] { ui::guarded([this] { listInkonsistenteTermine_Click(); }); });
    // The fill selects the first entry, so a click on it changes no row: the click itself
    // opens an entry that was already selected when the button went down.
    listInkonsistenteTermine->viewport()->installEventFilter(this);
    listInkonsistenteTermine->installEventFilter(this);
    connect(listInkonsistenteTermine, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) {
                if (listInkonsistenteTermine->row(item) == ListRowAtPress) {
                    ui::guarded([this] { listInkonsistenteTermine_Click(); });
                }
            });
}

namespace {

// The row of check boxes below the grid.
constexpr int kBottomRowHeight = 40;
// The list shows this many appointments at a time and scrolls to the others.
constexpr int kListRows = 4;
constexpr int kListGap = 2;

int listHeight(const QListWidget& list) {
    const int row = std::max(list.sizeHintForRow(0), list.fontMetrics().height());
    return row * kListRows + 2 * list.frameWidth();
}

}  // namespace

int FrmTerminliste::GridRoomBelow() const {
    const QListWidget& list = *listInkonsistenteTermine;
    return kBottomRowHeight + (list.isVisibleTo(centralWidget()) ? listHeight(list) + kListGap : 0);
}

void FrmTerminliste::InconsistentListShownOrHidden() {
    const int gridHeight = centralWidget()->height() - MSFlexGrid1->y() - GridRoomBelow();
    MSFlexGrid1->resize(MSFlexGrid1->width(), std::max(std::abs(gridHeight), 1));
    PlaceInconsistentList();
}

void FrmTerminliste::PlaceInconsistentList() {
    listInkonsistenteTermine->setGeometry(
        MSFlexGrid1->x(), MSFlexGrid1->geometry().bottom() + 1 + kListGap, MSFlexGrid1->width(),
        listHeight(*listInkonsistenteTermine));
}

void FrmTerminliste::imgAttention_Click() {
    // The tag holds "Termine.Kennummer = id OR ..." over the program's own ids.
    const QString tag = imgAttention->property("Tag").toString();
    if (tag.isEmpty()) {
        ui::MsgBox(ResWarningText, ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const QString title = core::LoadText(504) + QStringLiteral(" : ") + lbTag->text() +
                          QStringLiteral(", ") + tbFormDate->text() + QLatin1Char(' ') +
                          TitleSuffix;
    ShowSQL(core::SqlCondition{tag, {}}, 0, title);
    imgAttention->setProperty("Tag", QString());
    // The label now explains the list; it shows no day's note to be saved.
    ClearTagesnotiz(false);
    lblTagesnotiz->setText(core::LoadText(506) + QStringLiteral("\r\n") + core::LoadText(507));
    lblTagesnotiz->show();
}

void FrmTerminliste::listInkonsistenteTermine_Click() {
    if (core::gIgnoreEvents) {
        return;
    }
    const QListWidgetItem* item = listInkonsistenteTermine->currentItem();
    if (item == nullptr) {
        return;
    }
    OpenTermin(item->data(core::kItemDataRole).toInt(), 0);
}

}  // namespace calendar
