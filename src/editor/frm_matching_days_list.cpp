#include "editor/frm_matching_days_list.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "booking/save_termin.h"
#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "editor/event_hooks.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/single_window.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/format.h"
#include "refdata/resource_list.h"

namespace editor {

namespace {

// 3240 x 4560 twips at 15 twips to the pixel.
constexpr int kWidth = 216;
constexpr int kHeight = 304;

QLabel* emphasised(QWidget* parent, const QString& name, const char* color) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(QLatin1String(color)));
    return label;
}

}  // namespace

FrmMatchingDaysList::FrmMatchingDaysList(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmMatchingDaysList"));
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    lbHint = new QLabel(this);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setWordWrap(true);
    layout->addWidget(lbHint);
    listFoundDates = new QListWidget(this);
    listFoundDates->setObjectName(QStringLiteral("listFoundDates"));
    listFoundDates->setToolTip(QStringLiteral(
        "Klicken Sie auf ein Datum in der Liste, um den zugehörigen Tagesplan anzuzeigen"));
    layout->addWidget(listFoundDates, 1);
    lbHint2 = new QLabel(this);
    lbHint2->setObjectName(QStringLiteral("lbHint2"));
    lbHint2->setWordWrap(true);
    layout->addWidget(lbHint2);
    // The day and the time range taken over read as one line: "12/18/2026: 10:15 - 11:00".
    auto* taken = new QHBoxLayout;
    taken->setSpacing(0);
    lbDatum = emphasised(this, QStringLiteral("lbDatum"), "blue");
    lbDayTimeSeparator = emphasised(this, QStringLiteral("lbDayTimeSeparator"), "blue");
    lbDayTimeSeparator->setText(QStringLiteral(": "));
    lbTimeSeparator = emphasised(this, QStringLiteral("lbTimeSeparator"), "blue");
    lbTimeSeparator->setText(QStringLiteral(" - "));
    for (size_t i = 0; i < lbZeit.size(); ++i)
        lbZeit[i] = emphasised(this, QStringLiteral("lbZeit(%1)").arg(i), "blue");
    for (QLabel* part : {lbDatum, lbDayTimeSeparator, lbZeit[0], lbTimeSeparator, lbZeit[1]})
        taken->addWidget(part);
    taken->addStretch(1);
    layout->addLayout(taken);
    auto* row = new QHBoxLayout;
    btnPassData = new QPushButton(this);
    btnPassData->setObjectName(QStringLiteral("btnPassData"));
    btnPassData->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    row->addWidget(btnPassData);
    lbTermin_id = emphasised(this, QStringLiteral("lbTermin_id"), "#FFA000");
    row->addWidget(lbTermin_id);
    row->addStretch(1);
    layout->addLayout(row);
    showSeparators();
    // A day is shown when the user selects it, by mouse or keys; the current row that the
    // list sets by itself when its window is activated selects nothing and shows nothing.
    connect(listFoundDates, &QListWidget::itemSelectionChanged, this,
            guardedHandler([this] { listFoundDates_Click(); }));
    // A click on the day already chosen shows it again (the calendar may show another
    // day by now); a click that chooses a day shows it once, through the change above.
    listFoundDates->viewport()->installEventFilter(this);
    connect(listFoundDates, &QListWidget::itemClicked, this, guardedHandler([this] {
                if (pressedOnCurrent_) {
                    listFoundDates_Click();
                }
            }));
    connect(btnPassData, &QPushButton::clicked, this,
            guardedHandler([this] { btnPassData_Click(); }));
    ui::registerForm(this);
}

void FrmMatchingDaysList::Form_Load() {
    // Wide enough for the day and the time range in the program's formats, in the labels'
    // bold font (which their style gives them when polished).
    lbDatum->ensurePolished();
    const QFontMetrics bold(lbDatum->font());
    const QString widest =
        vb::Format(vb::Variant::fromDate(vb::DateSerial(2028, 12, 28) + vb::TimeSerial(12, 48, 0)),
                   core::gDateFormat + QStringLiteral(": ") + core::gTimeFormat +
                       QStringLiteral(" - ") + core::gTimeFormat);
    const QMargins margins = layout()->contentsMargins();
    setFixedSize(std::max(kWidth, bold.horizontalAdvance(widest) + margins.left() +
                                      margins.right() + bold.averageCharWidth()),
                 kHeight);
    show();
    core::SetWindowTopMost(this, true);
    setWindowTitle(core::LoadText(1036));
    btnPassData->setToolTip(core::LoadText(1099));
}

void FrmMatchingDaysList::Form_Activate() {
    calendar::gMatchingDaysListOpen = true;
}

void FrmMatchingDaysList::listFoundDates_Click() {
    QListWidgetItem* item = listFoundDates->currentItem();
    if (core::gIgnoreEvents || item == nullptr || !item->isSelected()) {
        return;
    }
    const vb::OleDate day = item->data(Qt::UserRole).toLongLong();
    lbDatum->setText(vb::Format(vb::Variant::fromDate(day), core::gDateFormat));
    showSeparators();
    const qint16 resource = refdata::GetFirstMarkedResource();
    calendar::FrmTerminliste& calendarWindow = calendar::frmTerminliste();
    if (resource >= 0) {
        calendarWindow.ShowDayAvailableSelected(day, resource);
    } else {
        // Found by the placeholder search alone: no resource is ticked, so the whole
        // day is shown rather than an empty selection of resources.
        calendarWindow.ShowDay(lbDatum->text());
    }
    lbHint2->setText(core::LoadText(1500) + QStringLiteral("\n") + core::LoadText(1501));
}

void FrmMatchingDaysList::btnPassData_Click() {
    if (textHoldsDate(lbZeit[0]->text()) && textHoldsDate(lbZeit[1]->text()) &&
        textHoldsDate(lbDatum->text())) {
        frmTerminsuche().SetTerminProperties(lbZeit[0]->text(), lbZeit[1]->text(), lbDatum->text(),
                                             lbDatum->text(), lbTermin_id->text().toInt(),
                                             PickedEditStamp);
        return;
    }
    ui::MsgBox(core::LoadText(1500), ui::vbInformation, core::LoadText(1036));
}

void FrmMatchingDaysList::ReceiveSelection(const calendar::TimeRowSelection& selection) {
    lbZeit[0]->setText(selection.timeFrom);
    lbZeit[1]->setText(selection.timeTo);
    lbTermin_id->setText(selection.terminId);
    showSeparators();
    // The placeholder's stamp now, as the user picks it: the hand-back saves over it only
    // while it stays so.
    PickedEditStamp = -1;
    const qint32 id = selection.terminId.toInt();
    if (id > 0 && core::gDB_Open_Temp()) {
        try {
            PickedEditStamp = booking::GetTerminEditDate(core::gDB, id);
        } catch (const std::exception&) {
            // unknown: the save refuses
        }
    }
}

bool FrmMatchingDaysList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listFoundDates->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QListWidgetItem* item =
            listFoundDates->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        pressedOnCurrent_ =
            item != nullptr && item == listFoundDates->currentItem() && item->isSelected();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMatchingDaysList::closeEvent(QCloseEvent* event) {
    if (ui::gUnloadingAll) {
        calendar::gMatchingDaysListOpen = false;
        event->accept();
        return;
    }
    event->ignore();
    hide();
    calendar::gMatchingDaysListOpen = false;
    restoreCalendarView();
}

void FrmMatchingDaysList::showSeparators() {
    lbDayTimeSeparator->setVisible(!lbDatum->text().isEmpty() && !lbZeit[0]->text().isEmpty());
    lbTimeSeparator->setVisible(!lbZeit[0]->text().isEmpty() && !lbZeit[1]->text().isEmpty());
}

void FrmMatchingDaysList::restoreCalendarView() {
    // The calendar leaves the free times of the list's day: its title and colours become
    // those of its view again, without bringing it to the front.
    if (!calendar::frmTerminlisteLoaded())
        return;
    calendar::FrmTerminliste& calendarWindow = calendar::frmTerminliste();
    if (!calendarWindow.ShowAvailable && !calendarWindow.ShowSearchedResources)
        return;
    calendarWindow.ShowAvailable = false;
    calendarWindow.ShowSearchedResources = false;
    if (!core::gIgnoreEvents && !core::gGridBusy)
        ui::guarded([&calendarWindow] { calendarWindow.ActualizeTable(0); });
}

void FrmMatchingDaysList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ui::guarded([this] { Form_Activate(); });
    }
    QWidget::changeEvent(event);
}

void FrmMatchingDaysList::showEvent(QShowEvent* event) {
    // Offscreen and on some desktops a tool window shown is not activated; it is open all
    // the same.
    Form_Activate();
    QWidget::showEvent(event);
}

FrmMatchingDaysList& frmMatchingDaysList() {
    return ui::SingleWindow<FrmMatchingDaysList>::get(ui::WindowStart::DeleteOnClose,
                                                      &FrmMatchingDaysList::Form_Load);
}

bool frmMatchingDaysListLoaded() {
    return ui::SingleWindow<FrmMatchingDaysList>::loaded();
}

void ReceiveTimeRowSelection(const calendar::TimeRowSelection& selection) {
    if (FrmMatchingDaysList* list = ui::SingleWindow<FrmMatchingDaysList>::current()) {
        list->ReceiveSelection(selection);
    }
}

}  // namespace editor
