/*
 * Edits working copies of the resources (practitioners, rooms, devices, assistants) and of the
 * services. ShowResource must run first: it copies the reference model's arrays into mResources
 * and mMethods, notes the stamps and the ids new entries must avoid, and fills the lists. Each
 * list item carries its record's slot id, so selecting a row sets mResIndex or mMethodIndex, and
 * the change and lost-focus handlers write the boxes into that slot. StoreResourceArrays copies
 * the working copies back into the model. Test stops there; Save also writes them to the database
 * in one call and reloads the model. The shared flag core::gIgnoreEvents is raised around
 * programmatic list and box changes, so handlers that check it skip those changes.
 */
#include "config/frm_resource_config.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/definition_ids.h"
#include "config/editor_support.h"
#include "config/frm_resourcen.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/duration_format.h"
#include "core/help_topics.h"
#include "core/pending_events.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/ui/text_box_width.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/colors.h"
#include "refdata/reference_loader.h"

namespace config {

namespace {

using core::LoadText;
using refdata::kFalse;
using refdata::kTrue;

// Whitespace-only text counts as blank, so a name or short name made only of spaces is never
// stored.
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// The name a new resource or service starts with. It is never empty, so the new slot shows in the
// lists and counts as named in StoreResourceArrays and FillUntersuchungList.
QString unnamed() {
    return QStringLiteral(" (") + LoadText(311) + QStringLiteral(")");
}

// The first item of the room and practitioner boxes. Its data is 0, which the service handlers
// store as "no default".
QString noEntry() {
    return QStringLiteral(" [ ") + LoadText(313) + QStringLiteral(" ]");
}

// Moves the selected row of a list one place up (0) or down (1), then gives every row's
// item its row counted from 1 through `position` and selects the row of `current` again.
// Nothing when the row can't move.
void moveSelectedRow(QListWidget* list, int Index, int current,
                     const std::function<void(int id, qint16 row)>& position) {
    // Rows that move or get reselected here must not run the list's click handler. The guard
    // restores the flag on every return, including the early ones.
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    const int row = list->currentRow();
    if (list->count() < 2 || row < 0)
        return;
    // For example, row 2 goes to row 1 for up (0) or to row 3 for down (1). A target outside the
    // list, such as up from row 0, leaves everything as it was.
    const int target = Index == 0 ? row - 1 : row + 1;
    if (target < 0 || target >= list->count())
        return;
    // takeItem shortens the list by one before the insert. Moving row 2 down therefore puts the
    // item at index 3 of the shortened list, which is just after its old neighbour.
    list->insertItem(target, list->takeItem(row));
    // Every row is renumbered, not only the two that swapped, so the positions stay dense: three
    // rows always get 1, 2 and 3.
    for (int r = 0; r < list->count(); ++r)
        position(listItemData(list->item(r)), static_cast<qint16>(r + 1));
    // The record is reselected by its id rather than by row, because taking the item out moves the
    // current row and `current` is the slot the boxes are editing.
    for (int r = 0; r < list->count(); ++r) {
        if (listItemData(list->item(r)) == current)
            list->setCurrentRow(r);
    }
}

// Removes the selected row and selects the one that took its place (or the new last).
void removeSelectedRow(QListWidget* list) {
    // Callers check that a row is selected. currentRow must be valid here, or takeItem returns no
    // item.
    const int row = list->currentRow();
    delete list->takeItem(row);
    // Removing row 3 of 5 selects the new row 3, which was row 4. Removing the last of 4 rows
    // selects row 2. An emptied list selects nothing.
    if (list->count() > 0)
        list->setCurrentRow(std::min(row, list->count() - 1));
}

}  // namespace

// The order matters: the controls must exist before connectControls wires them, and before
// Form_Load gives them texts and fills the type box.
FrmResourceConfig::FrmResourceConfig(QWidget* parent) : QDialog(parent) {
    setFixedDialog(this, "frmResourceConfig");
    // Created before connectControls, which registers the service boxes with it.
    lostFocus_ = new LostFocusHandlers(this);
    createControls();
    connectControls();
    Form_Load();
}

void FrmResourceConfig::createControls() {
    auto* main = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    main->addLayout(frames);
    // Every label is created, even those that are never placed. Each gets an Index property equal
    // to its position in the array, and the layout picks labels by that index.
    for (size_t i = 0; i < Label1.size(); ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1"));
        Label1[i]->setProperty("Index", static_cast<int>(i));
    }

    // The resources.
    frameResources = new QGroupBox(this);
    frameResources->setObjectName(QStringLiteral("frameResources"));
    auto* resources = new QGridLayout(frameResources);
    listResources = new QListWidget(frameResources);
    listResources->setObjectName(QStringLiteral("listResources"));
    listResources->setMinimumHeight(260);
    // Lets eventFilter turn Backspace and Delete on this list into a delete of the selected
    // resource.
    listResources->installEventFilter(this);
    btnNeu = newToolButton(this, "btnNeu", QStringLiteral("+"));
    btnDelete = newToolButton(this, "btnDelete", QStringLiteral("x"));
    btnMoveResourceRowOrder[0] =
        newToolButton(this, "btnMoveResourceRowOrder", QStringLiteral("\u25b2"));
    btnMoveResourceRowOrder[1] =
        newToolButton(this, "btnMoveResourceRowOrder", QStringLiteral("\u25bc"));
    auto* resourceButtons = new QVBoxLayout;
    for (QToolButton* b :
         {btnNeu, btnDelete, btnMoveResourceRowOrder[0], btnMoveResourceRowOrder[1]})
        resourceButtons->addWidget(b);
    resourceButtons->addStretch();
    resources->addWidget(listResources, 0, 0, 1, 2);
    resources->addLayout(resourceButtons, 0, 2);
    tbResourceName = newLineEdit(this, "tbResourceName", 128);
    listResTypes = new QComboBox(frameResources);
    listResTypes->setObjectName(QStringLiteral("listResTypes"));
    // The two colour fields are read-only boxes: index 0 is the resource's colour and index 1 the
    // service's. eventFilter turns a click on either one into lbColor_MouseDown with that index.
    lbColor[0] = newLineEdit(this, "lbColor", 50);
    lbColor[1] = newLineEdit(this, "lbColor", 50);
    for (int i = 0; i < 2; ++i) {
        lbColor[static_cast<size_t>(i)]->setReadOnly(true);
        lbColor[static_cast<size_t>(i)]->setProperty("Index", i);
        lbColor[static_cast<size_t>(i)]->installEventFilter(this);
    }
    btnShowResourceTableDB = newPushButton(this, "btnShowResourceTableDB");
    resources->addWidget(Label1[0], 1, 0);
    resources->addWidget(tbResourceName, 1, 1, 1, 2);
    resources->addWidget(Label1[1], 2, 0);
    resources->addWidget(listResTypes, 2, 1, 1, 2);
    resources->addWidget(Label1[4], 3, 0);
    resources->addWidget(lbColor[0], 3, 1, 1, 2);
    resources->addWidget(btnShowResourceTableDB, 4, 0, 1, 3);
    frames->addWidget(frameResources);

    // The services.
    frameUntersuchungen = new QGroupBox(this);
    frameUntersuchungen->setObjectName(QStringLiteral("frameUntersuchungen"));
    auto* services = new QGridLayout(frameUntersuchungen);
    listUntersuchungen = new QListWidget(frameUntersuchungen);
    listUntersuchungen->setObjectName(QStringLiteral("listUntersuchungen"));
    listUntersuchungen->setMinimumHeight(160);
    listUntersuchungen->installEventFilter(this);
    btnNeueUntersuchung = newToolButton(this, "btnNeueUntersuchung", QStringLiteral("+"));
    btnDeleteUntersuchung = newToolButton(this, "btnDeleteUntersuchung", QStringLiteral("x"));
    btnMoveUntersuchungRowOrder[0] =
        newToolButton(this, "btnMoveUntersuchungRowOrder", QStringLiteral("\u25b2"));
    btnMoveUntersuchungRowOrder[1] =
        newToolButton(this, "btnMoveUntersuchungRowOrder", QStringLiteral("\u25bc"));
    auto* serviceButtons = new QVBoxLayout;
    for (QToolButton* b : {btnNeueUntersuchung, btnDeleteUntersuchung,
                           btnMoveUntersuchungRowOrder[0], btnMoveUntersuchungRowOrder[1]})
        serviceButtons->addWidget(b);
    serviceButtons->addStretch();
    services->addWidget(listUntersuchungen, 0, 0, 1, 3);
    services->addLayout(serviceButtons, 0, 3);
    tbUntersuchungName = newLineEdit(this, "tbUntersuchungName", 30);
    // The same limit applies when a short name is derived from the long name in
    // StoreResourceArrays, tbUntersuchungName_LostFocus and cmdMethodShort_equal_MethodLong_Click.
    tbUntersuchungKurz = newLineEdit(this, "tbUntersuchungKurz", kShortNameSize);
    cmdMethodShort_equal_MethodLong =
        newPushButton(this, "cmdMethodShort_equal_MethodLong", QStringLiteral("="));
    cmdMethodShort_equal_MethodLong->setFixedWidth(28);
    lbU_RoomDefault = new QLabel(this);
    lbU_RoomDefault->setObjectName(QStringLiteral("lbU_RoomDefault"));
    listUntersuchungRooms = new QComboBox(this);
    listUntersuchungRooms->setObjectName(QStringLiteral("listUntersuchungRooms"));
    lbU_DocDefault = new QLabel(this);
    lbU_DocDefault->setObjectName(QStringLiteral("lbU_DocDefault"));
    listUntersuchungDocs = new QComboBox(this);
    listUntersuchungDocs->setObjectName(QStringLiteral("listUntersuchungDocs"));
    tbUntersuchungDauer = newLineEdit(this, "tbUntersuchungDauer", 10);
    // Wide enough for the longest duration in the box's font.
    tbUntersuchungDauer->setMinimumWidth(
        ui::textBoxWidthFor(tbUntersuchungDauer, QStringLiteral("00:00")));
    btnDauerStep[0] = newPushButton(this, "btnDauerStep", QStringLiteral("+"));
    btnDauerStep[1] = newPushButton(this, "btnDauerStep", QStringLiteral("-"));
    tbUntersuchungPreis = newLineEdit(this, "tbUntersuchungPreis", 10);
    tbUntersuchungPreis->setAlignment(Qt::AlignRight);
    tbUntersuchungNotiz = newLineEdit(this, "tbUntersuchungNotiz", 30);
    // The note box and its label are hidden. The note is still loaded, stored on lost focus and
    // saved with the service.
    tbUntersuchungNotiz->setVisible(false);
    Label1[12]->setVisible(false);
    btnShowUntersuchungenTableDB = newPushButton(this, "btnShowUntersuchungenTableDB");
    services->addWidget(Label1[6], 1, 0);
    services->addWidget(tbUntersuchungName, 1, 1, 1, 3);
    services->addWidget(Label1[11], 2, 0);
    services->addWidget(tbUntersuchungKurz, 2, 1, 1, 2);
    services->addWidget(cmdMethodShort_equal_MethodLong, 2, 3);
    services->addWidget(Label1[9], 3, 0);
    services->addWidget(lbColor[1], 3, 1, 1, 3);
    services->addWidget(lbU_RoomDefault, 4, 0);
    services->addWidget(listUntersuchungRooms, 4, 1, 1, 3);
    services->addWidget(lbU_DocDefault, 5, 0);
    services->addWidget(listUntersuchungDocs, 5, 1, 1, 3);
    auto* duration = new QHBoxLayout;
    duration->addWidget(tbUntersuchungDauer);
    duration->addWidget(btnDauerStep[0]);
    duration->addWidget(btnDauerStep[1]);
    duration->addWidget(Label1[16]);
    services->addWidget(Label1[15], 6, 0);
    services->addLayout(duration, 6, 1, 1, 3);
    services->addWidget(Label1[2], 7, 0);
    services->addWidget(tbUntersuchungPreis, 7, 1);
    services->addWidget(Label1[12], 8, 0);
    services->addWidget(tbUntersuchungNotiz, 8, 1);
    services->addWidget(btnShowUntersuchungenTableDB, 9, 0, 1, 4);
    frames->addWidget(frameUntersuchungen);

    // The commands.
    auto* commands = new QHBoxLayout;
    btnHelp = newPushButton(this, "btnHelp");
    btnTest = newPushButton(this, "btnTest");
    btnSave = newPushButton(this, "btnSave");
    btnClose = newPushButton(this, "btnClose");
    // FocusDummy is passed to commitPendingEdit and beginSave as a place to move the focus. Moving
    // the focus there lets the box being typed in run its lost-focus handler.
    FocusDummy = newFocusDummy(this);
    commands->addWidget(FocusDummy);
    commands->addWidget(btnHelp);
    commands->addStretch();
    commands->addWidget(btnTest);
    commands->addWidget(btnSave);
    commands->addWidget(btnClose);
    main->addLayout(commands);
}

void FrmResourceConfig::connectControls() {
    onClick(btnSave, [this] { btnSave_Click(); });
    onClick(btnTest, [this] { btnTest_Click(); });
    onClick(btnClose, [this] { btnClose_Click(); });
    onClick(btnHelp, [this] { btnHelp_Click(); });
    onClick(btnShowResourceTableDB, [this] { btnShowResourceTableDB_Click(); });
    onClick(btnShowUntersuchungenTableDB, [this] { btnShowUntersuchungenTableDB_Click(); });
    onClick(btnNeu, [this] { btnNeu_Click(); });
    onClick(btnDelete, [this] { btnDelete_Click(); });
    onClick(btnNeueUntersuchung, [this] { btnNeueUntersuchung_Click(); });
    onClick(btnDeleteUntersuchung, [this] { btnDeleteUntersuchung_Click(); });
    onClick(cmdMethodShort_equal_MethodLong, [this] { cmdMethodShort_equal_MethodLong_Click(); });
    // In each pair, index 0 is the up or plus button and index 1 the down or minus button. The
    // handlers rely on this order.
    for (int i = 0; i < 2; ++i) {
        onClick(btnMoveResourceRowOrder[static_cast<size_t>(i)],
                [this, i] { btnMoveResourceRowOrder_Click(i); });
        onClick(btnMoveUntersuchungRowOrder[static_cast<size_t>(i)],
                [this, i] { btnMoveUntersuchungRowOrder_Click(i); });
        onClick(btnDauerStep[static_cast<size_t>(i)], [this, i] { btnDauerStep_Click(i); });
    }
    // List and combo signals also fire during programmatic fills. The handlers return early while
    // gIgnoreEvents is set, so those fills don't write into the working copies.
    connect(listResources, &QListWidget::currentRowChanged, this,
            [this] { ui::guarded([this] { listResources_Click(); }); });
    connect(listUntersuchungen, &QListWidget::currentRowChanged, this,
            [this] { ui::guarded([this] { listUntersuchungen_Click(); }); });
    connect(listResTypes, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listResTypes_Click(); }); });
    connect(listUntersuchungRooms, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listUntersuchungRooms_Click(); }); });
    connect(listUntersuchungDocs, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listUntersuchungDocs_Click(); }); });
    connect(tbResourceName, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { tbResourceName_Change(); }); });
    connect(tbUntersuchungName, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { tbUntersuchungName_Change(); }); });
    // Enter in the name box stores the name as leaving the box does.
    connect(tbUntersuchungName, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { tbUntersuchungName_LostFocus(); }); });
    // These boxes store their text only on lost focus, through lostFocus_. The resource name has
    // no entry here because tbResourceName_Change stores it on every keystroke.
    lostFocus_->add(tbUntersuchungName, [this] { tbUntersuchungName_LostFocus(); });
    lostFocus_->add(tbUntersuchungKurz, [this] { tbUntersuchungKurz_LostFocus(); });
    lostFocus_->add(tbUntersuchungDauer, [this] { tbUntersuchungDauer_LostFocus(); });
    lostFocus_->add(tbUntersuchungPreis, [this] { tbUntersuchungPreis_LostFocus(); });
    lostFocus_->add(tbUntersuchungNotiz, [this] { tbUntersuchungNotiz_LostFocus(); });
}

void FrmResourceConfig::Form_Load() {
    using refdata::gTermMethod;
    using refdata::gTermMethods;
    // LoadText receives "%s" together with the value that takes its place in the text.
    const QString s = QStringLiteral("%s");
    setWindowTitle(LoadText(139) + QLatin1Char(' ') + LoadText(218));
    frameResources->setTitle(refdata::gTermPractitioners + QStringLiteral(" / ") +
                             refdata::gTermRooms + QStringLiteral(" / ") + refdata::gTermDevices +
                             QStringLiteral(" / ") + refdata::gTermAssistants +
                             QStringLiteral(" (") + LoadText(1652) + QStringLiteral(")"));
    btnNeu->setToolTip(LoadText(1653, {s, LoadText(219)}));
    btnDelete->setToolTip(LoadText(1650, {s, LoadText(219)}));
    Label1[0]->setText(LoadText(335));
    Label1[1]->setText(LoadText(1659));
    Label1[4]->setText(LoadText(1657, {s, LoadText(336)}));
    const QString resourceTable = LoadText(1651, {s, LoadText(218)});
    btnShowResourceTableDB->setText(resourceTable);
    btnShowResourceTableDB->setToolTip(resourceTable + QLatin1Char(' ') + LoadText(1518));
    frameUntersuchungen->setTitle(gTermMethods + QStringLiteral(" (") + LoadText(1652) +
                                  QStringLiteral(")"));
    btnNeueUntersuchung->setToolTip(LoadText(1653, {s, gTermMethod}));
    btnDeleteUntersuchung->setToolTip(LoadText(1650, {s, gTermMethod}));
    Label1[6]->setText(LoadText(335));
    Label1[11]->setText(LoadText(1655));
    Label1[9]->setText(LoadText(1657, {s, LoadText(336)}));
    lbU_RoomDefault->setText(LoadText(1657, {s, refdata::gTermRoom}));
    lbU_DocDefault->setText(LoadText(1657, {s, LoadText(195)}));
    Label1[15]->setText(LoadText(1657, {s, LoadText(285)}) + QStringLiteral(" [hh:mm]"));
    Label1[16]->setText(QStringLiteral("(") + LoadText(319) + QStringLiteral(" 00:30)"));
    Label1[2]->setText(LoadText(1654));
    const QString serviceTable = LoadText(1651, {s, gTermMethods});
    btnShowUntersuchungenTableDB->setText(serviceTable);
    btnShowUntersuchungenTableDB->setToolTip(serviceTable + QLatin1Char(' ') + LoadText(1518));
    btnHelp->setText(LoadText(177));
    btnTest->setText(LoadText(1530));
    btnSave->setText(LoadText(271));
    btnClose->setText(LoadText(270));

    // The type box shows its entries in a different order from their data values: practitioner 0,
    // assistant 2, room 1, device 3. It is therefore always read and selected by data, never by
    // row.
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    listResTypes->clear();
    listResTypes->addItem(refdata::gTermPractitioner, 0);
    listResTypes->addItem(refdata::gTermAssistant, 2);
    listResTypes->addItem(refdata::gTermRoom, 1);
    listResTypes->addItem(refdata::gTermDevice, 3);
}

// --- Opening, saving, testing, closing --------------------------------------------------

void FrmResourceConfig::ShowResource(int Res_id) {
    // In read-only mode the editor only shows the message and hides itself. No working copy is
    // taken.
    if (core::gReadOnly) {
        ui::MsgBox(LoadText(390), ui::vbCritical);
        hide();
        return;
    }
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    // A negative id starts on slot 1. If that slot has no name, the branch below clears the fields
    // and sets mResIndex to -1.
    mResIndex = Res_id >= 0 ? Res_id : 1;
    mMethodIndex = 1;
    // Takes slots 0 through gResourceMax. mid returns fewer entries if the model's list is
    // shorter.
    mResources = refdata::gResources.mid(0, refdata::gResourceMax + 1);
    mMethods = refdata::gMethods;
    // A snapshot of the services as opened. btnDeleteUntersuchung_Click uses it to tell stored
    // services from ones added in this session.
    openedMethods_ = refdata::gMethods;
    // The stamps from opening time are handed to saveResourceDefinitions together with the
    // definitions.
    resourcesStamp_ = refdata::gReferenceModel.gResourcesStamp;
    methodsStamp_ = refdata::gReferenceModel.gMethodsStamp;
    deletedServices_.clear();
    // The ids a new resource or service must not take: the named ids of the model, plus any id the
    // database still uses. The database is asked only when it can be opened.
    takenResources_ = TakenIds(namedIds(refdata::gResources), [](int id) {
        return core::gDB_Open_Temp() && resourceIdInUse(core::gDB, id);
    });
    takenMethods_ = TakenIds(namedIds(refdata::gMethods), [](int id) {
        return core::gDB_Open_Temp() && methodIdInUse(core::gDB, id);
    });
    FillResourceConfigLists();
    // The fields show the current resource from the start, so that what they edit is
    // always what they show; without such a resource they stay empty and store nothing.
    if (validResource() && !mResources.at(mResIndex).Name.isEmpty()) {
        ShowResourceProperties();
    } else {
        mResIndex = -1;
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        tbResourceName->clear();
        refdata::ShowColorField(lbColor[0], 0);
    }
    FillUntersuchungList();
}

void FrmResourceConfig::StoreResourceArrays() {
    using refdata::gMethodMax;
    using refdata::gResourceMax;
    // The model's size follows the working copy. Twelve entries, for example, give gResourceMax
    // 11.
    gResourceMax = static_cast<qint16>(mResources.size() - 1);
    refdata::gResources = QList<refdata::ResourceRec>(gResourceMax + 1);
    for (int i = 0; i <= gResourceMax; ++i) {
        // A named resource is made active. An unnamed slot keeps the Active value it already had.
        if (!mResources.at(i).Name.isEmpty())
            mResources[i].Active = kTrue;
        refdata::gResources[i] = mResources.at(i);
    }
    // A service's default practitioner or room is cleared when it no longer names a named resource
    // of type 0 or type 1. This covers a deleted practitioner, or a room whose type was changed to
    // device.
    gMethodMax = static_cast<qint16>(mMethods.size() - 1);
    // Refilled with default records. Only the slots listed in listUntersuchungen are copied in
    // below, so every other slot stays a default record in the model.
    refdata::gMethods = QList<refdata::MethodRec>(gMethodMax + 1);
    for (int i = 0; i <= gMethodMax; ++i) {
        refdata::MethodRec& method = mMethods[i];
        if (!IsResourceOfType(method.Doc_Id, 0))
            method.Doc_Id = 0;
        if (!IsResourceOfType(method.Room_Id, 1))
            method.Room_Id = 0;
        // Active is recomputed each time. A named service with a blank short name gets the first
        // kShortNameSize characters of its name.
        method.Active = kFalse;
        if (!method.Name.isEmpty()) {
            method.Active = kTrue;
            if (isBlank(method.kurz))
                method.kurz = method.Name.left(kShortNameSize);
        }
    }
    // Position is the list row counted from 0, so the saved order is the order the list shows.
    // Item data outside 0..gMethodMax is skipped.
    for (int row = 0; row < listUntersuchungen->count(); ++row) {
        const int id = listItemData(listUntersuchungen->item(row));
        if (id < 0 || id > gMethodMax)
            continue;
        mMethods[id].Position = static_cast<qint16>(row);
        refdata::gMethods[id] = mMethods.at(id);
    }
}

// If beginSave returns false, nothing is stored or written.
void FrmResourceConfig::btnSave_Click() {
    if (!beginSave(this, *lostFocus_, FocusDummy))
        return;
    // Without a database nothing is written, and the model keeps what is stored.
    if (!core::gDB_Open_Temp())
        return;
    // The model as it was before StoreResourceArrays overwrites it. It is handed to
    // settleSaveOutcome with the outcome.
    const refdata::ReferenceModel beforeSave = refdata::gReferenceModel;
    StoreResourceArrays();
    // Carries the arrays just stored into the model, the services deleted since opening, and the
    // stamps taken in ShowResource.
    ResourceDefinitions definitions{refdata::gResources, refdata::gMethods, deletedServices_,
                                    resourcesStamp_, methodsStamp_};
    SaveOutcome outcome;
    {
        // The wait cursor is scoped to the database call alone, so it is gone before any message
        // box appears.
        ui::WaitCursor hourglass;
        outcome = saveResourceDefinitions(core::gDB, definitions);
    }
    if (!settleSaveOutcome(outcome, QStringLiteral("resource"), beforeSave))
        return;
    // One message for each service name whose appointments were adapted, with the count of those
    // appointments.
    for (const auto& [name, count] : outcome.adaptedAppointments) {
        ui::MsgBox(QString::number(count) + QStringLiteral(" \"") + name +
                       QStringLiteral("\" appointments adapted."),
                   ui::vbInformation | ui::vbOKOnly);
    }
    if (!outcome.adaptError.isEmpty())
        ui::MsgBox(outcome.adaptError, ui::vbExclamation | ui::vbOKOnly);
    // Cleared only after a save that settleSaveOutcome accepted. An earlier return keeps the
    // pending deletions for the next attempt.
    deletedServices_.clear();
    // Closes the windows built from the old resources and services. Unlike Test, Save also closes
    // frmVorgaben.
    unloadWindows({QStringLiteral("frmTerminliste"), QStringLiteral("frmTerminsuche"),
                   QStringLiteral("frmPagesConfig"), QStringLiteral("frmVorgaben")});
    // Rebuilds the model's arrays after the write, then shows the start view and closes the
    // editor.
    refdata::FillResourceArrays();
    core::ShowStartView();
    close();
}

// The working copies go into the model only. Nothing is written, and deletedServices_ is kept for
// a later save.
void FrmResourceConfig::btnTest_Click() {
    commitPendingEdit();
    StoreResourceArrays();
    unloadWindows({QStringLiteral("frmTerminliste"), QStringLiteral("frmTerminsuche"),
                   QStringLiteral("frmPagesConfig")});
    core::ShowStartView();
    openNewAppointment();
}

void FrmResourceConfig::btnClose_Click() {
    close();
}

void FrmResourceConfig::btnHelp_Click() {
    core::ShowHelpTopic(QStringLiteral("frmResourceConfig.htm"));
}

void FrmResourceConfig::btnShowResourceTableDB_Click() {
    const QString caption = btnShowResourceTableDB->text();
    // If confirmRawTable returns false, the raw table is not shown.
    if (!confirmRawTable(caption))
        return;
    frmResourcen().ShowRessources(
        QStringLiteral("DocRooms"),
        LoadText(340, {QStringLiteral("%s"), refdata::gTermPractitioners + QLatin1Char('/') +
                                                 refdata::gTermRooms + QLatin1Char('/') +
                                                 refdata::gTermDevices}));
}

void FrmResourceConfig::btnShowUntersuchungenTableDB_Click() {
    const QString caption = btnShowUntersuchungenTableDB->text();
    if (!confirmRawTable(caption))
        return;
    frmResourcen().ShowRessources(QStringLiteral("Untersuchungen"),
                                  LoadText(340, {QStringLiteral("%s"), refdata::gTermMethods}));
}

// Closing is decided by hideUnlessUnloadingAll, so the single instance and its state can outlive a
// close.
void FrmResourceConfig::closeEvent(QCloseEvent* event) {
    hideUnlessUnloadingAll(this, event);
}

bool FrmResourceConfig::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Backspace or Delete deletes on the two lists and is consumed. On any other watched
        // object the key goes on to QDialog.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            if (watched == listResources)
                ui::guarded([this] { btnDelete_Click(); });
            else if (watched == listUntersuchungen)
                ui::guarded([this] { btnDeleteUntersuchung_Click(); });
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    // A press on a colour field opens the selector and is consumed, so the read-only box gets no
    // other handling of the press.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == lbColor[0] || watched == lbColor[1])) {
        const int index = watched->property("Index").toInt();
        ui::guarded([this, index] { lbColor_MouseDown(index); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Resources ----------------------------------------------------------------------------

bool FrmResourceConfig::validResource() const {
    // mResIndex is -1 when no resource is shown. Every write into mResources checks this first.
    return mResIndex >= 0 && mResIndex < mResources.size();
}

bool FrmResourceConfig::validMethod() const {
    return mMethodIndex >= 0 && mMethodIndex < mMethods.size();
}

void FrmResourceConfig::FillResourceConfigLists() {
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    for (QComboBox* list : {listUntersuchungDocs, listUntersuchungRooms}) {
        list->clear();
        list->addItem(noEntry(), 0);
    }
    listResources->clear();
    // The resources are grouped by type in the order 0 to 3, and each group is ordered by TypePos.
    // stable_sort keeps equal TypePos in id order. For example, ids 3 (TypePos 2) and 5 (TypePos
    // 1) of type 0 are listed as 5, then 3.
    for (int kind = 0; kind <= 3; ++kind) {
        QList<int> ids;
        for (int id = 0; id < mResources.size(); ++id) {
            if (!mResources.at(id).Name.isEmpty() && mResources.at(id).Type == kind)
                ids.append(id);
        }
        std::stable_sort(ids.begin(), ids.end(), [this](int a, int b) {
            return mResources.at(a).TypePos < mResources.at(b).TypePos;
        });
        for (int id : ids)
            listResources->addItem(newListItem(mResources.at(id).Name, id));
    }
    // The default boxes list practitioners (type 0) and rooms (type 1) in id order, after the
    // no-entry item.
    for (int id = 0; id < mResources.size(); ++id) {
        const refdata::ResourceRec& resource = mResources.at(id);
        if (resource.Name.isEmpty())
            continue;
        if (resource.Type == 0)
            listUntersuchungDocs->addItem(resource.Name, id);
        else if (resource.Type == 1)
            listUntersuchungRooms->addItem(resource.Name, id);
    }
    // No row is selected afterwards. ShowResource shows the current resource's fields directly
    // rather than through a list click.
    listResources->setCurrentRow(-1);
}

void FrmResourceConfig::ShowResourceProperties() {
    if (!validResource())
        return;
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    const refdata::ResourceRec& resource = mResources.at(mResIndex);
    tbResourceName->setText(resource.Name);
    core::SelectListItemByData(listResTypes, resource.Type, 0);
    refdata::ShowColorField(lbColor[0], resource.ColorId);
}

bool FrmResourceConfig::IsResourceOfType(int ResIndex, int Kind) const {
    // The id is checked against both gResourceMax and the copy's size, so a slot beyond either one
    // never counts as a resource.
    if (ResIndex < 0 || ResIndex > refdata::gResourceMax || ResIndex >= mResources.size())
        return false;
    const refdata::ResourceRec& resource = mResources.at(ResIndex);
    return !resource.Name.isEmpty() && resource.Type == Kind;
}

void FrmResourceConfig::listResources_Click() {
    if (core::gIgnoreEvents || listResources->currentItem() == nullptr)
        return;
    // The item's data is the slot id in mResources, not the row.
    mResIndex = listItemData(listResources->currentItem());
    ShowResourceProperties();
}

void FrmResourceConfig::tbResourceName_Change() {
    // Blank text is ignored, so emptying the box never erases a name. Any other text is stored on
    // every keystroke, in the list row and in the copy.
    if (core::gIgnoreEvents || isBlank(tbResourceName->text()))
        return;
    if (QListWidgetItem* item = listResources->currentItem())
        item->setText(tbResourceName->text());
    if (validResource())
        mResources[mResIndex].Name = tbResourceName->text();
}

void FrmResourceConfig::listResTypes_Click() {
    if (core::gIgnoreEvents || listResTypes->currentIndex() < 0 || !validResource())
        return;
    // The combo data is the type value (0 to 3), not the row shown.
    mResources[mResIndex].Type = static_cast<quint8>(listResTypes->currentData().toInt());
}

void FrmResourceConfig::lbColor_MouseDown(int Index) {
    // Remembers which field asked, so that Receive_SelectedColor knows where the chosen colour
    // belongs.
    mColorFieldIndex = Index;
    qint32 x = 0;
    qint32 y = 0;
    core::GetControlScreenPos(lbColor[static_cast<size_t>(Index)], x, y);
    // Opens the selector at the field's screen position. The chosen colour comes back through
    // Receive_SelectedColor.
    frmColorSelector().ShowColor(this, x, y);
}

void FrmResourceConfig::Receive_SelectedColor(int myColor_Id) {
    // The field always shows the chosen colour, but the colour is stored only when events aren't
    // being ignored. Field 1 stores it to the service, any other field to the resource.
    refdata::ShowColorField(lbColor[static_cast<size_t>(mColorFieldIndex)], myColor_Id);
    if (core::gIgnoreEvents)
        return;
    if (mColorFieldIndex == 1) {
        if (validMethod())
            mMethods[mMethodIndex].Farb_id = static_cast<qint16>(myColor_Id);
    } else if (validResource()) {
        mResources[mResIndex].ColorId = myColor_Id;
    }
}

// The tool buttons take no focus: the box being typed in still holds its edit, which
// belongs to the resource or service shown now, so every command that changes which one
// is shown stores it first.
void FrmResourceConfig::commitPendingEdit() {
    lostFocus_->commit(this, FocusDummy);
}

void FrmResourceConfig::btnNeu_Click() {
    commitPendingEdit();
    // newDefinitionSlot starts from 1 and avoids takenResources_. It may return a slot past the
    // end, which the resize below then makes room for.
    const int slot = newDefinitionSlot(mResources, 1, takenResources_);
    if (slot >= mResources.size())
        mResources.resize(slot + 1);
    // The new resource copies the shown one's properties, such as type and colour, and only its
    // name and Defined flag are replaced.
    if (validResource())
        mResources[slot] = mResources.at(mResIndex);
    mResources[slot].Name = unnamed();
    mResources[slot].Defined = kTrue;
    mResIndex = slot;
    {
        // The row is added and selected without running listResources_Click. The fields are then
        // filled explicitly by ShowResourceProperties.
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        listResources->addItem(newListItem(mResources.at(slot).Name, slot));
        listResources->setCurrentRow(listResources->count() - 1);
    }
    ShowResourceProperties();
    // Focus and full selection let the first keystroke replace the placeholder name.
    tbResourceName->setFocus();
    core::SelectAllText(tbResourceName);
}

void FrmResourceConfig::btnDelete_Click() {
    commitPendingEdit();
    // Returns without asking when no resource is selected or shown.
    if (listResources->count() == 0 || listResources->currentItem() == nullptr || !validResource())
        return;
    const QString resource = LoadText(219);
    const QString br = QStringLiteral("\r\n\r\n");
    if (ui::MsgBox(LoadText(1660, {QStringLiteral("%s"), resource}) + QStringLiteral(" \"") +
                       tbResourceName->text() + QStringLiteral("\"") + br + LoadText(1316) +
                       QStringLiteral(" : ") + LoadText(1661) + br + QStringLiteral("(") +
                       LoadText(1662, {QStringLiteral("%s"), resource}) + QStringLiteral(")"),
                   ui::vbQuestion | ui::vbOKCancel,
                   LoadText(1650, {QStringLiteral("%s"), resource})) != ui::vbOK)
        return;
    // The slot is kept but emptied and marked undefined. Because it has no name,
    // FillResourceConfigLists skips it and StoreResourceArrays doesn't activate it.
    mResources[mResIndex].Name.clear();
    mResources[mResIndex].Defined = kFalse;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        // The only row left is blanked instead of removed, so the list keeps a current item that
        // points at the emptied slot.
        if (listResources->count() == 1)
            listResources->currentItem()->setText(QString());
        else
            removeSelectedRow(listResources);
    }
    // Shows whichever resource is selected now. This runs outside the guard, so the click handler
    // isn't skipped.
    listResources_Click();
}

void FrmResourceConfig::btnMoveResourceRowOrder_Click(int Index) {
    commitPendingEdit();
    // The list holds all four types, so TypePos becomes the row across the whole list. Within each
    // type, the relative order is the same as the list order.
    moveSelectedRow(listResources, Index, mResIndex, [this](int id, qint16 row) {
        if (id >= 0 && id < mResources.size())
            mResources[id].TypePos = row;
    });
}

// --- Services -----------------------------------------------------------------------------

void FrmResourceConfig::FillUntersuchungList() {
    // Row 0 is selected when the current service isn't in the list.
    int selected = 0;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        listUntersuchungen->clear();
        QList<int> ids;
        for (int id = 0; id < mMethods.size(); ++id) {
            if (!mMethods.at(id).Name.isEmpty())
                ids.append(id);
        }
        std::stable_sort(ids.begin(), ids.end(), [this](int a, int b) {
            return mMethods.at(a).Position < mMethods.at(b).Position;
        });
        for (int id : ids) {
            if (id == mMethodIndex)
                selected = listUntersuchungen->count();
            listUntersuchungen->addItem(newListItem(mMethods.at(id).Name, id));
        }
    }
    if (listUntersuchungen->count() > 0) {
        // Clearing the row first makes setCurrentRow(selected) always emit a change, even for a
        // row that was already current. listUntersuchungen_Click then runs, outside the guard, and
        // shows the service.
        listUntersuchungen->setCurrentRow(-1);
        listUntersuchungen->setCurrentRow(selected);
    } else {
        // Without a service the fields stay empty and store nothing until one is added.
        mMethodIndex = -1;
        ShowUntersuchung();
    }
}

void FrmResourceConfig::ShowUntersuchung() {
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    // Without a valid service, a default record empties every field.
    const refdata::MethodRec method =
        validMethod() ? mMethods.at(mMethodIndex) : refdata::MethodRec{};
    tbUntersuchungName->setText(method.Name);
    tbUntersuchungKurz->setText(method.kurz);
    tbUntersuchungNotiz->setText(method.Notiz);
    tbUntersuchungDauer->clear();
    // A zero duration leaves the box empty rather than showing 0:00.
    if (method.Dauer > 0)
        tbUntersuchungDauer->setText(core::FormatDuration(method.Dauer));
    tbUntersuchungPreis->setText(
        vb::Format(vb::Variant::fromCurrencyScaled(method.Preis), QStringLiteral("##,##0.00")));
    refdata::ShowColorField(lbColor[1], method.Farb_id);
    core::SelectListItemByData(listUntersuchungRooms, method.Room_Id, 0);
    core::SelectListItemByData(listUntersuchungDocs, method.Doc_Id, 0);
}

void FrmResourceConfig::listUntersuchungen_Click() {
    if (core::gIgnoreEvents || listUntersuchungen->currentItem() == nullptr)
        return;
    mMethodIndex = listItemData(listUntersuchungen->currentItem());
    ShowUntersuchung();
}

void FrmResourceConfig::tbUntersuchungName_Change() {
    if (core::gIgnoreEvents || isBlank(tbUntersuchungName->text()))
        return;
    if (QListWidgetItem* item = listUntersuchungen->currentItem())
        item->setText(tbUntersuchungName->text());
    if (validMethod())
        mMethods[mMethodIndex].Name = tbUntersuchungName->text();
}

void FrmResourceConfig::tbUntersuchungName_LostFocus() {
    const QString name = tbUntersuchungName->text();
    if (name.isEmpty() || !validMethod())
        return;
    // An empty short name is contained in any name, so a blank short name is left for
    // StoreResourceArrays to fill. A short name such as "Sono" next to the name "Ultrasound" is
    // not contained, so it is replaced by the name's first kShortNameSize characters.
    if (!name.contains(tbUntersuchungKurz->text(), Qt::CaseInsensitive)) {
        const QString kurz = name.left(kShortNameSize);
        tbUntersuchungKurz->setText(kurz);
        mMethods[mMethodIndex].kurz = kurz;
    }
}

void FrmResourceConfig::tbUntersuchungKurz_LostFocus() {
    // Blank text is not stored, so the previous short name stays.
    if (!isBlank(tbUntersuchungKurz->text()) && validMethod())
        mMethods[mMethodIndex].kurz = tbUntersuchungKurz->text();
}

void FrmResourceConfig::cmdMethodShort_equal_MethodLong_Click() {
    const QString kurz = tbUntersuchungName->text().left(kShortNameSize);
    tbUntersuchungKurz->setText(kurz);
    if (validMethod())
        mMethods[mMethodIndex].kurz = kurz;
}

void FrmResourceConfig::listUntersuchungRooms_Click() {
    if (core::gIgnoreEvents || !validMethod())
        return;
    // No selection counts as 0, and negative data is clamped to 0. Both are stored as "no default
    // room".
    const int data = listUntersuchungRooms->currentIndex() >= 0
                         ? listUntersuchungRooms->currentData().toInt()
                         : 0;
    mMethods[mMethodIndex].Room_Id = static_cast<qint16>(std::max(data, 0));
}

void FrmResourceConfig::listUntersuchungDocs_Click() {
    if (core::gIgnoreEvents || !validMethod())
        return;
    const int data =
        listUntersuchungDocs->currentIndex() >= 0 ? listUntersuchungDocs->currentData().toInt() : 0;
    mMethods[mMethodIndex].Doc_Id = static_cast<qint16>(std::max(data, 0));
}

void FrmResourceConfig::tbUntersuchungDauer_LostFocus() {
    // The input is normalised first, and the box shows the normalised text even when no service is
    // shown. Text that isn't a time stores a duration of 0.
    tbUntersuchungDauer->setText(core::FormatDurationInput(tbUntersuchungDauer->text()));
    if (!validMethod())
        return;
    const vb::Variant text(tbUntersuchungDauer->text());
    mMethods[mMethodIndex].Dauer = vb::IsDate(text) ? vb::TimeValue(text) : 0;
}

void FrmResourceConfig::btnDauerStep_Click(int Index) {
    // With no slot count, 96 slots per day are assumed. For example, 96 gives a step of 15
    // minutes. "0:40" is rounded down to 30 minutes, so plus gives 0:45 and minus gives 0:15.
    const double slotsPerDay = refdata::gSlotsPerDay > 0 ? refdata::gSlotsPerDay : 96.0;
    if (!vb::IsDate(vb::Variant(tbUntersuchungDauer->text())))
        tbUntersuchungDauer->setText(QStringLiteral("0:00"));
    // Whole minutes, so that a step never lands a second off the grid.
    const double step = std::round(1440.0 / slotsPerDay);
    double minutes = std::round(vb::TimeValue(vb::Variant(tbUntersuchungDauer->text())) * 1440.0);
    minutes = std::floor(minutes / step) * step;
    minutes += Index == 0 ? step : -step;
    // Never less than one step, so a minus from 0:15 with a 15-minute step stays at 0:15.
    if (minutes < step)
        minutes = step;
    tbUntersuchungDauer->setText(core::FormatDuration(minutes / 1440.0));
    // Stores the stepped duration into the service, as leaving the box would.
    tbUntersuchungDauer_LostFocus();
}

void FrmResourceConfig::tbUntersuchungPreis_LostFocus() {
    if (!validMethod())
        return;
    refdata::MethodRec& method = mMethods[mMethodIndex];
    try {
        method.Preis = vb::CCur(vb::Variant(tbUntersuchungPreis->text())).currencyScaled();
    } catch (const std::exception&) {
        // Not a number: the stored price stays and is shown again.
    }
    // The box is rewritten from the stored value, so it always shows what is kept.
    tbUntersuchungPreis->setText(vb::CStr(vb::Variant::fromCurrencyScaled(method.Preis)));
}

void FrmResourceConfig::tbUntersuchungNotiz_LostFocus() {
    if (validMethod())
        mMethods[mMethodIndex].Notiz = tbUntersuchungNotiz->text();
}

void FrmResourceConfig::btnNeueUntersuchung_Click() {
    commitPendingEdit();
    // Chosen the same way as a new resource's slot, starting from 1 and avoiding takenMethods_.
    const int slot = newDefinitionSlot(mMethods, 1, takenMethods_);
    if (slot >= mMethods.size())
        mMethods.resize(slot + 1);
    if (validMethod())
        mMethods[slot] = mMethods.at(mMethodIndex);
    mMethods[slot].Name = unnamed();
    // The short name is cleared so that it is derived from the new name, on lost focus or at store
    // time.
    mMethods[slot].kurz.clear();
    mMethodIndex = slot;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        listUntersuchungen->addItem(newListItem(mMethods.at(slot).Name, slot));
        listUntersuchungen->setCurrentRow(listUntersuchungen->count() - 1);
    }
    ShowUntersuchung();
    tbUntersuchungName->setFocus();
    core::SelectAllText(tbUntersuchungName);
}

void FrmResourceConfig::btnDeleteUntersuchung_Click() {
    commitPendingEdit();
    if (listUntersuchungen->count() == 0 || listUntersuchungen->currentItem() == nullptr ||
        !validMethod())
        return;
    using refdata::gTermMethod;
    if (ui::MsgBox(LoadText(1660, {QStringLiteral("%s"), gTermMethod}) + QStringLiteral(" \"") +
                       tbUntersuchungName->text() + QStringLiteral("\""),
                   ui::vbQuestion | ui::vbOKCancel,
                   LoadText(1650, {QStringLiteral("%s"), gTermMethod})) != ui::vbOK)
        return;
    // The appointments that name a stored service are adapted when the deletion is saved,
    // in the save's transaction; a service that was never stored names no appointment.
    if (mMethodIndex < openedMethods_.size() && !openedMethods_.at(mMethodIndex).Name.isEmpty())
        deletedServices_.append(
            {static_cast<qint16>(mMethodIndex), openedMethods_.at(mMethodIndex).Name});
    refdata::MethodRec& method = mMethods[mMethodIndex];
    method.Name.clear();
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        // The only service left keeps its row with blank text, and all of its fields are reset.
        // Otherwise the service is made inactive, no service is shown (index -1), and its row is
        // removed.
        if (listUntersuchungen->count() == 1) {
            listUntersuchungen->currentItem()->setText(QString());
            method.kurz.clear();
            method.Notiz.clear();
            method.Doc_Id = method.Room_Id = method.Farb_id = 0;
            method.Dauer = 0;
            method.Preis = 0;
        } else {
            method.Active = kFalse;
            mMethodIndex = -1;
            removeSelectedRow(listUntersuchungen);
        }
    }
    // Runs outside the guard, so it shows the row that took the removed one's place. In the
    // blanked case it shows the same slot again, now empty.
    listUntersuchungen_Click();
}

void FrmResourceConfig::btnMoveUntersuchungRowOrder_Click(int Index) {
    commitPendingEdit();
    // Positions are counted from 1 here. StoreResourceArrays later rewrites them from the list
    // rows counted from 0, so the saved order is the same either way.
    moveSelectedRow(listUntersuchungen, Index, mMethodIndex, [this](int id, qint16 row) {
        if (id >= 0 && id < mMethods.size())
            mMethods[id].Position = row;
    });
}

// --- The program's editor -------------------------------------------------------------------

FrmResourceConfig& frmResourceConfig() {
    // Returns the program's single editor and creates it on first use.
    return ui::SingleWindow<FrmResourceConfig>::get(ui::WindowStart::Registered);
}

// Whether the single editor has been created.
bool frmResourceConfigLoaded() {
    return ui::SingleWindow<FrmResourceConfig>::loaded();
}

}  // namespace config
