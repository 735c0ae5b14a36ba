// The appointment window's resource panel: the operator and type lists, one box for
// every active resource and service, ticking services with their duration, colour and
// default practitioner and room, the definition headings and scrolling.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/admin_lock.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/documentation_grid.h"
#include "editor/editor_services.h"
#include "editor/frm_terminsuche.h"
#include "editor/resource_panel_layout.h"
#include "platform/ui/elided_check_box.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"

namespace editor {

namespace {

// Builds and runs the resource panel of the appointment window. Fill_ResourceLists fills the
// operator and type drop-downs, asks layoutResourcePanel for every row's top in twips, and creates
// or reuses one check box per resource or service through makeResourceBox. The boxes are kept by
// id in docRoomBoxes_ and methodBoxes_, and the colour markers in methodMarkers_; the lookups
// return null for an id that has no box. Each placed control keeps its top in twips under the
// kTopTwips property, and frameResources keeps the panel's total height there. Ticking a box
// copies its state into the reference data's Marked flag and, unless events are ignored, rechecks
// collisions. The scroll bar moves frameResources inside its container.
constexpr const char* kTopTwips = "TopTwips";

// The height of a drop-down list's open part, in pixels.
constexpr int kDropDownHeight = 500;

// Turns the pixel height into a count of visible items. For example, a 14-pixel font line gives a
// 16-pixel row, and 500 / 16 gives 31 items. Both max calls keep at least one row and keep the
// division away from zero.
void setDropDownHeight(QComboBox* list) {
    const int row = std::max(list->fontMetrics().height() + 2, 1);
    list->setMaxVisibleItems(std::max(kDropDownHeight / row, 1));
}

// Places a control of the panel at a top given in twips.
void placeTop(QWidget* control, int top, double twipsPerPixel) {
    // The exact twips value is kept beside the rounded pixel position, so panelTopTwips and the
    // sorting in TickedMethodNames work from the layout's numbers and not from pixels. For
    // example, 1500 twips at 15 twips per pixel moves the control to pixel 100.
    control->setProperty(kTopTwips, top);
    control->move(control->x(), static_cast<int>(std::lround(top / twipsPerPixel)));
}

}  // namespace

// Uses find rather than operator[], so a lookup never adds an entry to the map.
QCheckBox* FrmTerminsuche::chkDocRoom(int id) const {
    const auto found = docRoomBoxes_.find(id);
    return found != docRoomBoxes_.end() ? found->second : nullptr;
}

QCheckBox* FrmTerminsuche::chkUntersuchungen(int id) const {
    const auto found = methodBoxes_.find(id);
    return found != methodBoxes_.end() ? found->second : nullptr;
}

QLabel* FrmTerminsuche::ShpUntersuchung(int id) const {
    const auto found = methodMarkers_.find(id);
    return found != methodMarkers_.end() ? found->second : nullptr;
}

// A control that was never placed has no such property and reads as 0.
int FrmTerminsuche::panelTopTwips(const QWidget* control) const {
    return control->property(kTopTwips).toInt();
}

int FrmTerminsuche::panelRowTwips() const {
    return panelRowTwips_;
}

// Fill_ResourceLists sets this to the layout's total height; before the first fill it reads 0.
int FrmTerminsuche::panelHeightTwips() const {
    return frameResources->property(kTopTwips).toInt();
}

// Returns the box already made for this id and kind, so a refill reuses boxes instead of stacking
// new ones. A new box gets its column, its width and the current row height, but a top of 0; the
// caller places it. Its toggled signal goes through ui::guarded to the matching click handler,
// with the id captured.
QCheckBox* FrmTerminsuche::makeResourceBox(int id, bool service) {
    std::map<int, QCheckBox*>& boxes = service ? methodBoxes_ : docRoomBoxes_;
    // operator[] inserts a null entry for a new id. That entry is replaced with the new box before
    // the function returns, so the maps keep no nulls.
    if (QCheckBox* existing = boxes[id]) {
        return existing;
    }
    const double tppX = core::TwipsPerPixelX(this);
    // The column has a fixed width: a longer name shows cut with an ellipsis and whole
    // as the box's tool tip.
    auto* box = new ui::ElidedCheckBox(frameResources);
    box->setObjectName(QStringLiteral("%1(%2)").arg(
        service ? QStringLiteral("chkUntersuchungen") : QStringLiteral("chkDocRoom"),
        QString::number(id)));
    const int left = service ? 2955 : 0;
    const int width = service ? 2550 : 2895;
    box->setGeometry(static_cast<int>(left / tppX), 0, static_cast<int>(width / tppX),
                     panelRowPixels_);
    // The background is painted so that a colour set on the box shows. CountSelectedResources
    // reads that colour back to detect an occupied resource.
    box->setAutoFillBackground(true);
    boxes[id] = box;
    if (service) {
        // Every toggle runs the handler, including toggles made in code by UncheckResources or by
        // the default-resource ticking. The handlers read core::gIgnoreEvents to decide whether to
        // do their follow-up work.
        connect(box, &QCheckBox::toggled, this,
                [this, id] { ui::guarded([&] { chkUntersuchungen_Click(id); }); });
    } else {
        connect(box, &QCheckBox::toggled, this,
                [this, id] { ui::guarded([&] { chkDocRoom_Click(id); }); });
    }
    return box;
}

// The wait cursor and the IgnoreEventsGuard last for the whole function. The two drop-downs are
// filled before the try block, so they stay filled even when building the panel throws. A failure
// is shown in a message box once the catch is over.
void FrmTerminsuche::Fill_ResourceLists() {
    const ui::WaitCursor busy;
    const core::IgnoreEventsGuard quiet;

    // Operators, sorted by name, behind the please-select entry.
    listBearbeiter->hide();
    {
        const QSignalBlocker quiet(listBearbeiter);
        listBearbeiter->clear();
        // The please-select entry carries -1 as its data, and each operator carries its index in
        // gOperators. Operators without a name are left out.
        QList<std::pair<QString, int>> entries{{core::gLabelPleaseSelect, -1}};
        for (int id = 0; id < refdata::gOperators.size(); ++id) {
            if (!refdata::gOperators[id].Name.isEmpty()) {
                entries.append({refdata::gOperators[id].Name, id});
            }
        }
        // The sort ignores case and is stable, so two operators with the same name keep their id
        // order.
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
        });
        for (const auto& [name, id] : entries) {
            listBearbeiter->addItem(name, id);
        }
        listBearbeiter->setCurrentIndex(0);
    }
    listBearbeiter->show();
    setDropDownHeight(listBearbeiter);

    // Appointment types in id order, without the hidden ones; nothing selected.
    {
        const QSignalBlocker quiet(listTerminType);
        listTerminType->clear();
        for (int id = 0; id < refdata::gStatuses.size(); ++id) {
            const refdata::StatusRec& status = refdata::gStatuses[id];
            // Types with a blank name or with Hidden set are skipped. An item's data is its index
            // in gStatuses, so the list's data values can have gaps.
            if (!status.Bezeichnung.trimmed().isEmpty() && status.Hidden == refdata::kFalse) {
                listTerminType->addItem(status.Bezeichnung, id);
            }
        }
        // The blocker keeps the change to no selection from emitting the signals of
        // listTerminType.
        listTerminType->setCurrentIndex(-1);
    }
    setDropDownHeight(listTerminType);

    Documentation->FillTypeList();

    QString failure;
    try {
        const double tppX = core::TwipsPerPixelX(this);
        const double tppY = core::TwipsPerPixelY(this);
        // A row as high as a line of the panel's font needs, so that no box covers the text
        // of the one above it; the least is the panel's own row.
        panelRowTwips_ = std::max(
            kPanelRow,
            static_cast<int>(std::lround((frameResources->fontMetrics().height() + 2) * tppY)));
        // The pixel row is truncated, not rounded, so boxes are never taller than the row in
        // twips.
        panelRowPixels_ = static_cast<int>(panelRowTwips_ / tppY);
        // The layout supplies the resource and service tops, the four heading tops and the total
        // height, all in twips and computed from the row height. Every placing below uses these
        // numbers.
        const ResourcePanelLayout layout =
            layoutResourcePanel(refdata::gResources, refdata::gResourceMax, refdata::gMethods,
                                refdata::gMethodMax, panelRowTwips_);
        frameResContainer2->setGeometry(static_cast<int>(120 / tppX), static_cast<int>(480 / tppY),
                                        static_cast<int>(5775 / tppX),
                                        static_cast<int>(kPanelVisibleHeight / tppY));
        VScroll1->setGeometry(static_cast<int>(5880 / tppX), static_cast<int>(480 / tppY),
                              static_cast<int>(255 / tppX), static_cast<int>(7425 / tppY));
        const int rowHeight = panelRowPixels_;
        for (int i = 0; i < 4; ++i) {
            btnDocRooms_Definition[i]->setGeometry(0, 0, static_cast<int>(1920 / tppX), rowHeight);
            placeTop(btnDocRooms_Definition[i], layout.headingTop[i], tppY);
        }
        btnUntersuchungen_Def->setGeometry(static_cast<int>(2955 / tppX), 0,
                                           static_cast<int>(2730 / tppX), rowHeight);
        placeTop(btnUntersuchungen_Def, 0, tppY);
        for (const PanelPlace& place : layout.resources) {
            QCheckBox* box = makeResourceBox(place.id, false);
            // resize keeps the width set when the box was created and only applies the row height,
            // which may differ from an earlier fill after a font change.
            box->resize(box->width(), rowHeight);
            placeTop(box, place.top, tppY);
            box->setText(refdata::gResources[place.id].Name);
            box->show();
        }
        for (const PanelPlace& place : layout.services) {
            const refdata::MethodRec& method = refdata::gMethods[place.id];
            QCheckBox* box = makeResourceBox(place.id, true);
            box->resize(box->width(), rowHeight);
            placeTop(box, place.top, tppY);
            box->setText(method.Name);
            box->show();
            // The reference into the map creates the marker once per id and reuses it on later
            // fills. It sits at the right of the service row, 45 twips below the row's top. It
            // takes the service's colour, or white (0xFFFFFF) when the colour id is not valid.
            QLabel*& marker = methodMarkers_[place.id];
            if (marker == nullptr) {
                marker = new QLabel(frameResources);
                marker->setObjectName(QStringLiteral("ShpUntersuchung(%1)").arg(place.id));
                marker->setGeometry(static_cast<int>(5520 / tppX), 0, static_cast<int>(180 / tppX),
                                    static_cast<int>(180 / tppY));
            }
            placeTop(marker, place.top + 45, tppY);
            setBackColor(marker, refdata::IsValidColorID(method.Farb_id)
                                     ? refdata::GetColorValue(method.Farb_id)
                                     : 0xFFFFFF);
            marker->show();
        }
        // The frame grows to the whole layout height; only the container's visible height shows.
        frameResources->setProperty(kTopTwips, layout.height);
        frameResources->setGeometry(0, 0, static_cast<int>(5775 / tppX),
                                    static_cast<int>(layout.height / tppY));
        // The scroll range is counted in twips: the maximum is the overflow, layout height minus
        // kPanelVisibleHeight, capped at 32767. When the layout fits, the scroll bar is neither
        // shown nor changed here.
        if (layout.height > kPanelVisibleHeight) {
            VScroll1->setRange(0, std::min(layout.height - kPanelVisibleHeight, 32767));
            VScroll1->show();
        }
    } catch (const std::exception&) {
        // The message is built after the catch block from the captured exception's details.
        failure = ui::errorDetails(std::current_exception()).text;
    }
    if (!failure.isEmpty()) {
        ui::MsgBox(failure + QStringLiteral("\r\n\r\n") + core::LoadText(1116), ui::vbExclamation,
                   core::LoadText(1115));
    }
}

// Which 0 clears both kinds of box, 1 only resources and 2 only services; any other value clears
// nothing. Each box that was ticked still emits toggled, so the handlers set its Marked flag to
// false.
void FrmTerminsuche::UncheckResources(int Which) {
    const core::IgnoreEventsGuard quiet;
    if (Which == 0 || Which == 2) {
        for (const auto& [id, box] : methodBoxes_) {
            box->setChecked(false);
        }
    }
    if (Which == 0 || Which == 1) {
        for (const auto& [id, box] : docRoomBoxes_) {
            box->setChecked(false);
        }
    }
}

void FrmTerminsuche::UncheckUntersuchungen() {
    UncheckResources(2);
}

void FrmTerminsuche::chkDocRoom_Click(int Index) {
    // Pending events run before the box state is read.
    core::RunPendingEvents();
    QCheckBox* box = chkDocRoom(Index);
    if (box == nullptr) {
        return;
    }
    // The Marked flag changes only for a defined resource. The collision check runs only on the
    // first tab and only while events are not ignored.
    if (refdata::isDefinedResource(Index)) {
        refdata::gResources[Index].Marked = refdata::toFlag(box->isChecked());
    }
    if (!core::gIgnoreEvents && SSTab1->currentIndex() == 0) {
        CheckCollisions(true, false);
    }
}

// The Marked flag and the colour field are updated even while events are ignored. Only the
// duration, the default resources and the collision check wait for a user's tick.
void FrmTerminsuche::chkUntersuchungen_Click(int Index) {
    core::RunPendingEvents();
    QCheckBox* box = chkUntersuchungen(Index);
    if (box == nullptr || !refdata::isDefinedMethod(Index)) {
        return;
    }
    const refdata::MethodRec& method = refdata::gMethods[Index];
    refdata::gMethods[Index].Marked = refdata::toFlag(box->isChecked());
    // A ticked service with a colour id above 0 shows that colour and resets TerminColorId to 0.
    if (box->isChecked() && method.Farb_id > 0) {
        TerminColorId = 0;
        refdata::ShowColorField(lbColor, method.Farb_id);
    }
    if (core::gIgnoreEvents) {
        return;
    }
    // The duration: the sum of the ticked services' durations, in whole minutes.
    qint64 sumMinutes = 0;
    for (int id = 0; id <= refdata::gMethodMax && id < refdata::gMethods.size(); ++id) {
        if (refdata::gMethods[id].Marked != refdata::kFalse) {
            // Dauer is a fraction of a day. For example, 0.25 × 1440 = 360 minutes, and services
            // of 30 and 45 minutes sum to 75. The loop stops at whichever is smaller, gMethodMax
            // or the list's size.
            sumMinutes += std::llround(refdata::gMethods[id].Dauer * 1440.0);
        }
    }
    if (sumMinutes > 0) {
        tbDauer->setText(formatDuration(sumMinutes));
        SetEndTimeFromDauer();
    } else if (secondsBetween(0, TerminDuration) == 0) {
        tbDauer->setText(formatDuration(refdata::gSlotMinutes));
        SetEndTimeFromDauer();
    }
    // Only ticking a service, not unticking it, ticks its default practitioner and room, for ids
    // of 1 and up that have a box. Each of those setChecked calls runs chkDocRoom_Click in turn.
    if (box->isChecked()) {
        for (int resourceId : {static_cast<int>(method.Doc_Id), static_cast<int>(method.Room_Id)}) {
            if (resourceId >= 1) {
                if (QCheckBox* resourceBox = chkDocRoom(resourceId)) {
                    resourceBox->setChecked(true);
                }
            }
        }
    }
    // Unlike chkDocRoom_Click, this collision check does not depend on the current tab.
    CheckCollisions(true, false);
}

// All four heading buttons do the same as the services heading.
void FrmTerminsuche::btnDocRooms_Definition_Click(int) {
    btnUntersuchungen_Def_Click();
}

void FrmTerminsuche::btnUntersuchungen_Def_Click() {
    // A password is asked for only when an admin password is set; -1 goes to OpenResourceEditor.
    if (core::gAdminPW.isEmpty() || core::CheckAdminPassword()) {
        OpenResourceEditor(-1);
    }
}

// The value is in twips. It is turned into pixels and negated, so a larger value moves the frame
// further up inside its container. A hidden scroll bar moves nothing.
void FrmTerminsuche::VScroll1_Change() {
    if (!VScroll1->isHidden()) {
        const double tppY = core::TwipsPerPixelY(this);
        frameResources->move(frameResources->x(),
                             -static_cast<int>(std::lround(VScroll1->value() / tppY)));
    }
}

void FrmTerminsuche::MouseWheel(int, int Rotation, int, int) {
    // Only the sign of Rotation counts: each event moves a tenth of the page step, back for a
    // positive rotation and forward for a negative one. For example, with a page step of 1000,
    // each event moves 100 twips; the result is clamped to the scroll bar's range.
    const int sign = (Rotation > 0) - (Rotation < 0);
    const double step = VScroll1->pageStep() * sign / 10.0;
    const int value = static_cast<int>(std::lround(VScroll1->value() - step));
    VScroll1->setValue(std::clamp(value, VScroll1->minimum(), VScroll1->maximum()));
}

void FrmTerminsuche::scrollPanelToTop() {
    if (!VScroll1->isHidden()) {
        VScroll1->setValue(0);
    }
}

}  // namespace editor
