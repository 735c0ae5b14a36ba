// The collision display of the appointment window: runs the collision check on what the
// window shows and colours the resource boxes, the time fields and the collision line.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "editor/control_colors.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/scope_guard.h"
#include "refdata/unreadable_lists.h"

namespace editor {

namespace {

// Property name used for markers: "1" on a resource box that collides, and on lbCollisions the id
// of the colliding appointment for the double-click.
constexpr const char* kTag = "Tag";
constexpr qint32 kWhiteColor = 0xFFFFFF;

}  // namespace

// Skipped while tab 2 is shown and while events are ignored. Lists that cannot be read during the
// check are gathered by the quiet reader and shown afterwards only if the calendar window is
// loaded.
void FrmTerminsuche::CheckCollisions(bool Display, bool AnyFree) {
    if (SSTab1->currentIndex() == 2 || core::gIgnoreEvents) {
        return;
    }
    // The display runs again at every change of a field: a resource list it cannot read is
    // told in the calendar window's status line; the save's own check tells it in a box.
    const refdata::QuietListReading quiet;
    runCollisionCheck(Display, AnyFree);
    const QString unreadable = quiet.statusText();
    if (!unreadable.isEmpty() && calendar::frmTerminlisteLoaded()) {
        calendar::frmTerminliste().StatusBar1->showMessage(unreadable);
    }
}

// Runs regardless of the tab and of gIgnoreEvents, and without the quiet reader.
void FrmTerminsuche::checkCollisionsForSave() {
    runCollisionCheck(true, false);
}

void FrmTerminsuche::runCollisionCheck(bool Display, bool AnyFree) {
    // Everything is reset first, so unreadable times leave no collision and the Free state, with
    // the colours untouched.
    HasCollisions = false;
    ShownCollisions.clear();
    CollisionText.clear();
    CollisionTerminId = -1;
    CollisionClass = 0;
    CollisionCheckState = booking::CollisionState::Free;
    booking::CollisionRequest request;
    if (!readInstants(request.begin, request.end)) {
        return;
    }
    if (Display) {
        clearOccupationWarnDisplay();
    }
    // Every box loses its marker from the last check; the ticked ones form the request.
    for (const auto& [id, box] : docRoomBoxes_) {
        box->setProperty(kTag, QString());
        if (box->isChecked()) {
            request.ticked.insert(id);
        }
    }
    request.terminId = TerminId;
    request.display = Display;
    request.anyFree = AnyFree;
    request.patId = TerminPatId;
    request.patText = tbPatient->text();
    request.patSimultaneousProhibit = core::gPatSimultaneousProhibit;
    booking::CollisionResult result;
    {
        const ui::WaitCursor busy;
        // A database that cannot be opened is treated as an unknown state with collisions, which
        // ReserveTermin refuses to save.
        if (core::gDB_Open_Temp()) {
            result = booking::CheckCollisions(core::gDB, request);
        } else {
            result.state = booking::CollisionState::Unknown;
            result.HasCollisions = true;
        }
    }
    CollisionCheckState = result.state;
    HasCollisions = result.HasCollisions;
    CollisionTerminId = result.CollisionTerminId;
    CollisionClass = result.CollisionClass;
    ShownCollisions = result.shown;
    CollisionText = result.state == booking::CollisionState::Unknown
                        ? core::LoadText(1970, {QStringLiteral("%s"), result.error})
                        : result.CollisionText;
    // Markers are set even without display; the display step below uses them to keep colliding
    // boxes out of the free colour.
    for (int id : result.colliding) {
        if (QCheckBox* box = chkDocRoom(id)) {
            box->setProperty(kTag, QStringLiteral("1"));
        }
    }
    // Without display, only the window's collision state is updated; no colours change.
    if (!Display) {
        return;
    }
    for (int id : result.occupied) {
        setBackColor(chkDocRoom(id), booking::kOccupiedColor);
    }
    // A ticked box that carries no collision marker is painted as free.
    for (const auto& [id, box] : docRoomBoxes_) {
        if (box->isChecked() && box->property(kTag).toString().isEmpty()) {
            setBackColor(box, booking::kFreeColor);
        }
    }
    ShowOccupationState();
}

void FrmTerminsuche::ShowOccupationState() {
    // An unknown state always comes with HasCollisions set, so it is shown as a collision, with
    // status text 1971 instead of 570.
    const bool unknown = CollisionCheckState == booking::CollisionState::Unknown;
    const qint32 fieldColor = HasCollisions ? booking::kOccupiedColor : booking::kFreeColor;
    for (QWidget* control :
         std::initializer_list<QWidget*>{tbZeit[0], tbZeit[1], tbDauer, btnReservierung[1]}) {
        setBackColor(control, fieldColor);
    }
    if (HasCollisions) {
        lbStatus->setText(core::LoadText(unknown ? 1971 : 570));
        setForeColor(lbStatus, booking::kOccupiedColor);
        lbCollisions->setText(CollisionText);
        // Stores the colliding appointment's id so that a double-click on the line can open it.
        lbCollisions->setProperty(kTag, CollisionTerminId);
        lbCollisions->show();
        lbCollisiontitle->show();
    } else {
        lbStatus->setText(core::LoadText(571));
        setForeColor(lbStatus, kWhiteColor);
        lbCollisions->clear();
        lbCollisions->setProperty(kTag, QString());
        lbCollisions->hide();
        lbCollisiontitle->hide();
    }
}

void FrmTerminsuche::clearOccupationWarnDisplay() {
    for (const auto& [id, box] : docRoomBoxes_) {
        setBackColor(box, ui::vbcolor::kButtonFace);
    }
    for (const auto& [id, box] : methodBoxes_) {
        setBackColor(box, ui::vbcolor::kButtonFace);
    }
}

void FrmTerminsuche::lbCollisions_DblClick() {
    const qint32 id = lbCollisions->property(kTag).toInt();
    // An empty marker reads as 0, so a double-click on a cleared line does nothing.
    if (id > 0) {
        ShowTermin(id, 0);
    }
}

}  // namespace editor
