/*
 * The page editor window works on `mPages`, a copy of the global page definitions in which each
 * slot's index is the page id and an empty Name marks a free or deleted slot. The tab strip shows
 * the named pages ordered by TabPos, with the page id as tab data. The boxes show the current
 * page, and the one-row grid shows its resource columns, written back to Resources as "D<id>;"
 * entries. The station list sets each page's Visible flag. Handlers write edits into `mPages`.
 * Test copies them to the globals and reopens the calendar; Save writes them with the stamp they
 * started from. While controls are refilled, `gIgnoreEvents` is raised so change handlers don't
 * write back into a page.
 */
#include "config/frm_pages_config.h"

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
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "calendar/frm_terminliste.h"
#include "config/definition_ids.h"
#include "config/definition_save.h"
#include "config/editor_support.h"
#include "config/frm_resource_config.h"
#include "config/frm_resourcen.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/help_topics.h"
#include "core/pending_events.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/colors.h"
#include "refdata/resource_list.h"

namespace config {

namespace {

using core::LoadText;
using refdata::kTrue;

// The page types the editor offers: the number stored as the page's PageType (the
// calendar window lays a page out by it), the entry's text with what goes before and
// after it, and the hint shown when the entry is chosen.
struct PageType {
    // The number stored in a page's PageType; it is also the combo entry's item data, so
    // `findData` maps a stored type back to its entry.
    int pageType;
    int text;
    // The initializers list the suffix before the prefix, while the entry text is built as prefix,
    // text, suffix.
    const char* suffix;
    const char* prefix;
    // The text shown in `lbHints` when the entry is chosen; 0 means the hint box stays empty.
    int hint;
};
// The order of this table is the order of the combo entries. Text 145 appears twice and the two
// entries differ only by their suffix.
constexpr std::array<PageType, 10> kPageTypes{{
    {0, 426, "", "1 ", 0},
    {9, 428, "", "1 ", 0},
    {7, 143, "", "", 1540},
    {8, 142, "", "", 1541},
    {10, 144, "", "", 1542},
    {15, 145, "1", "", 1543},
    {16, 145, "2", "", 1544},
    {17, 146, "", "", 1545},
    {18, 147, "", "", 0},
    {19, 148, "", "", 0},
}};

// The page types whose number of days shown the page sets.
bool showsDays(int pageType) {
    // For these types the days box and its label are shown; for every other type both are hidden
    // by `listPageType_Click`.
    return pageType == 7 || pageType == 8 || pageType == 10 || pageType == 17;
}

// A typed whole number as the boxes read it: the leading number of the text, halves to
// the even number, kept within the 16 bits of the field before the box's own limits.
int typedNumber(const QString& text) {
    // `Val` reads the leading number and the clamp keeps it in range before `CInt` rounds it. For
    // example, "12.5 min" gives 12, "13.5" gives 14, "40000" gives 32767 and "abc" gives 0.
    const double value = std::clamp(vb::Val(text), -32768.0, 32767.0);
    return vb::CInt(vb::Variant(value));
}

struct Column {
    // A snapshot of one grid column, used to shift, swap or move columns: header text, cell
    // background, column data (the resource id) and bold state.
    QString text;
    qint32 color = 0;
    qint32 data = 0;
    bool bold = false;
};

Column readColumn(ui::GridModel& g, int col) {
    // The cell colour and bold state are read from the current cell, so `setCol` is needed first.
    // It also moves the current column, which is why callers set the column again afterwards.
    g.setCol(col);
    return {g.textMatrix(0, col), g.cellBackColor(), g.colData(col), g.cellFontBold()};
}

void writeColumn(ui::GridModel& g, int col, const Column& c, bool withBold) {
    g.setTextMatrix(0, col, c.text);
    g.setColData(col, c.data);
    g.setCol(col);
    g.setCellBackColor(c.color);
    // With `withBold` false, the target keeps its own bold state; only text, data and colour move.
    if (withBold)
        g.setCellFontBold(c.bold);
}

// A column move needs two columns and two different places within the grid.
bool columnsCanMove(int count, int FromCol, int ToCol) {
    // For example, with 3 columns a move from 2 to 3, or from 1 to 1, is refused.
    return count >= 2 && FromCol != ToCol && FromCol >= 0 && ToCol >= 0 && FromCol < count &&
           ToCol < count;
}

}  // namespace

FrmPagesConfig::FrmPagesConfig(QWidget* parent) : QDialog(parent) {
    setFixedDialog(this, "frmPagesConfig");
    // The handler set must exist before `connectControls` registers fields with it, and
    // `Form_Load` needs the controls made by `createControls`.
    lostFocus_ = new LostFocusHandlers(this);
    createControls();
    connectControls();
    Form_Load();
}

ui::GridModel& FrmPagesConfig::grid() {
    return MSFlexGrid1->model();
}

void FrmPagesConfig::createControls() {
    for (size_t i = 0; i < Label1.size(); ++i) {
        Label1[i] = new QLabel(this);
        // All labels share the object name "Label1" and are told apart by their "Index" property.
        Label1[i]->setObjectName(QStringLiteral("Label1"));
        Label1[i]->setProperty("Index", static_cast<int>(i));
    }
    auto* main = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    main->addLayout(upper);

    // The page: tabs, properties and resource columns.
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* page = new QGridLayout(Frame1);
    TabStrip1 = new QTabBar(Frame1);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    btnNewPage = newToolButton(this, "btnNewPage", QStringLiteral("+"));
    btnCopy = newToolButton(this, "btnCopy", QStringLiteral("++"));
    btnCopy->setToolTip(QStringLiteral("clone page"));
    btnDeletePage = newToolButton(this, "btnDeletePage", QStringLiteral("x"));
    auto* tabs = new QHBoxLayout;
    tabs->addWidget(TabStrip1, 1);
    tabs->addWidget(btnNewPage);
    tabs->addWidget(btnCopy);
    tabs->addWidget(btnDeletePage);
    page->addLayout(tabs, 0, 0, 1, 4);
    tbPageName = newLineEdit(this, "tbPageName");
    tbPageName->setMaxLength(20);
    QFont bold = tbPageName->font();
    bold.setBold(true);
    tbPageName->setFont(bold);
    listPageType = new QComboBox(Frame1);
    listPageType->setObjectName(QStringLiteral("listPageType"));
    tbPagePosition = newLineEdit(this, "tbPagePosition");
    tbPagePosition->setEnabled(false);
    tbPagePosition->setFixedWidth(40);
    btnPagePositionStep[0] = newToolButton(this, "btnPagePositionStep", QStringLiteral("<"));
    btnPagePositionStep[1] = newToolButton(this, "btnPagePositionStep", QStringLiteral(">"));
    tbPageZeit[0] = newLineEdit(this, "tbPageZeit");
    tbPageZeit[1] = newLineEdit(this, "tbPageZeit");
    tbPageIntervall = newLineEdit(this, "tbPageIntervall");
    tbDisplayDays = newLineEdit(this, "tbDisplayDays");
    lblDisplayDays = new QLabel(Frame1);
    lblDisplayDays->setObjectName(QStringLiteral("lblDisplayDays"));
    page->addWidget(Label1[10], 1, 0);
    page->addWidget(tbPageName, 1, 1);
    page->addWidget(Label1[9], 1, 2);
    auto* position = new QHBoxLayout;
    position->addWidget(btnPagePositionStep[0]);
    position->addWidget(tbPagePosition);
    position->addWidget(btnPagePositionStep[1]);
    page->addLayout(position, 1, 3);
    page->addWidget(Label1[11], 2, 0);
    page->addWidget(listPageType, 2, 1);
    page->addWidget(lblDisplayDays, 2, 2);
    page->addWidget(tbDisplayDays, 2, 3);
    page->addWidget(Label1[3], 3, 0);
    page->addWidget(tbPageZeit[0], 3, 1);
    page->addWidget(Label1[6], 3, 2);
    page->addWidget(tbPageZeit[1], 3, 3);
    page->addWidget(Label1[7], 4, 0);
    page->addWidget(tbPageIntervall, 4, 1);
    page->addWidget(Label1[12], 4, 2);
    lbHints = new QLabel(Frame1);
    lbHints->setObjectName(QStringLiteral("lbHints"));
    lbHints->setWordWrap(true);
    lbHints->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    page->addWidget(lbHints, 5, 0, 1, 4);
    lbResourcesHint = new QLabel(Frame1);
    lbResourcesHint->setObjectName(QStringLiteral("lbResourcesHint"));
    page->addWidget(lbResourcesHint, 6, 0, 1, 4);
    MSFlexGrid1 = new ui::GridView(Frame1);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // A fixed height with one fixed row and no scroll bars shows only the header row, which
    // carries the resource names.
    MSFlexGrid1->setFixedHeight(34);
    MSFlexGrid1->setMinimumWidth(460);
    grid().setRows(1);
    grid().setFixedRows(1);
    grid().setFixedCols(0);
    grid().setCols(0);
    grid().setBackColorFixed(0xF0F0F0);
    grid().setScrollBars(ui::flexScrollBarNone);
    // The one row fills the grid's height.
    grid().setRowHeight(0, qRound((MSFlexGrid1->height() - 2 * MSFlexGrid1->frameWidth()) *
                                  core::TwipsPerPixelY(this)));
    page->addWidget(MSFlexGrid1, 7, 0, 1, 4);
    btnDeleteSelectedPageResource =
        newToolButton(this, "btnDeleteSelectedPageResource", QStringLiteral("x"));
    btnMovePageResourcePosition[0] =
        newToolButton(this, "btnMovePageResourcePosition", QStringLiteral("<"));
    btnMovePageResourcePosition[1] =
        newToolButton(this, "btnMovePageResourcePosition", QStringLiteral(">"));
    auto* columnButtons = new QHBoxLayout;
    columnButtons->addWidget(btnMovePageResourcePosition[0]);
    columnButtons->addWidget(btnMovePageResourcePosition[1]);
    columnButtons->addStretch();
    columnButtons->addWidget(btnDeleteSelectedPageResource);
    page->addLayout(columnButtons, 8, 0, 1, 4);
    // A hidden label that carries a picture of the dragged column while a column is dragged across
    // the grid.
    picDrag = new QLabel(this);
    picDrag->setObjectName(QStringLiteral("picDrag"));
    picDrag->setVisible(false);
    upper->addWidget(Frame1, 1);

    // All resources.
    frameResources = new QGroupBox(this);
    frameResources->setObjectName(QStringLiteral("frameResources"));
    auto* all = new QVBoxLayout(frameResources);
    listResources = new QListWidget(frameResources);
    listResources->setObjectName(QStringLiteral("listResources"));
    listResources->setMinimumWidth(300);
    all->addWidget(listResources);
    btnAddPageResource = newToolButton(this, "btnAddPageResource", QStringLiteral("<<"));
    lbAddPageRes_Hint = new QLabel(frameResources);
    lbAddPageRes_Hint->setObjectName(QStringLiteral("lbAddPageRes_Hint"));
    auto* add = new QHBoxLayout;
    add->addWidget(btnAddPageResource);
    add->addWidget(lbAddPageRes_Hint, 1);
    all->addLayout(add);
    btnShowResourceTableDB = newPushButton(this, "btnShowResourceTableDB");
    all->addWidget(btnShowResourceTableDB);
    upper->addWidget(frameResources);

    // The pages of this workstation.
    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* station = new QGridLayout(Frame3);
    listStationPages = new QListWidget(Frame3);
    listStationPages->setObjectName(QStringLiteral("listStationPages"));
    listStationPages->setMaximumHeight(110);
    // This filter lets Delete and Backspace in the station list remove the selected page from the
    // station.
    listStationPages->installEventFilter(this);
    btnAddPage_to_StationPages =
        newToolButton(this, "btnAddPage_to_StationPages", QStringLiteral("+"));
    btnDeletePageFromStation = newToolButton(this, "btnDeletePageFromStation", QStringLiteral("x"));
    station->addWidget(listStationPages, 0, 0, 2, 1);
    station->addWidget(btnDeletePageFromStation, 0, 1);
    station->addWidget(btnAddPage_to_StationPages, 2, 1);
    station->addWidget(Label1[5], 2, 0);
    btnShowPageTableDB = newPushButton(this, "btnShowPageTableDB");
    btnShowStationsTableDB = newPushButton(this, "btnShowStationsTableDB");
    station->addWidget(btnShowPageTableDB, 3, 0);
    station->addWidget(btnShowStationsTableDB, 4, 0);
    main->addWidget(Frame3);

    auto* commands = new QHBoxLayout;
    btnTest = newPushButton(this, "btnTest");
    btnHelp = newPushButton(this, "btnHelp");
    btnClose = newPushButton(this, "btnClose");
    btnSave = newPushButton(this, "btnSave");
    FocusDummy = newFocusDummy(this);
    commands->addWidget(FocusDummy);
    commands->addWidget(btnTest);
    commands->addWidget(btnHelp);
    commands->addStretch();
    commands->addWidget(btnClose);
    commands->addWidget(btnSave);
    main->addLayout(commands);
}

void FrmPagesConfig::connectControls() {
    onClick(btnNewPage, [this] { NewPage(false); });
    onClick(btnCopy, [this] { NewPage(true); });
    onClick(btnDeletePage, [this] { btnDeletePage_Click(); });
    onClick(btnSave, [this] { btnSave_Click(); });
    onClick(btnTest, [this] { btnTest_Click(); });
    onClick(btnClose, [this] { btnClose_Click(); });
    onClick(btnHelp, [this] { btnHelp_Click(); });
    onClick(btnShowPageTableDB, [this] { btnShowPageTableDB_Click(); });
    onClick(btnShowStationsTableDB, [this] { btnShowStationsTableDB_Click(); });
    onClick(btnShowResourceTableDB, [this] { btnShowResourceTableDB_Click(); });
    onClick(btnAddPageResource, [this] { btnAddPageResource_Click(); });
    onClick(btnDeleteSelectedPageResource, [this] { btnDeleteSelectedPageResource_Click(); });
    onClick(btnAddPage_to_StationPages, [this] { btnAddPage_to_StationPages_Click(); });
    onClick(btnDeletePageFromStation, [this] { btnDeletePageFromStation_Click(); });
    for (int i = 0; i < 2; ++i) {
        onClick(btnPagePositionStep[static_cast<size_t>(i)],
                [this, i] { btnPagePositionStep_Click(i); });
        // The column arrows act when pressed, not on the click.
        connect(
            btnMovePageResourcePosition[static_cast<size_t>(i)], &QToolButton::pressed, this,
            [this, i] { ui::guarded([this, i] { btnMovePageResourcePosition_MouseDown(i); }); });
    }
    connect(TabStrip1, &QTabBar::currentChanged, this,
            [this] { ui::guarded([this] { TabStrip1_Click(); }); });
    connect(tbPageName, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { tbPageName_Change(); }); });
    connect(listPageType, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listPageType_Click(); }); });
    connect(listResources, &QListWidget::currentRowChanged, this,
            [this] { ui::guarded([this] { listResources_Click(); }); });
    connect(listResources, &QListWidget::itemDoubleClicked, this,
            [this] { ui::guarded([this] { btnAddPageResource_Click(); }); });
    // These fields store their value only when they lose the focus or when `commit` runs; typing
    // alone changes nothing in `mPages` (the name box only updates its tab caption).
    lostFocus_->add(tbPageName, [this] { tbPageName_LostFocus(); });
    lostFocus_->add(tbPageZeit[0], [this] { tbPageZeit_LostFocus(0); });
    lostFocus_->add(tbPageZeit[1], [this] { tbPageZeit_LostFocus(1); });
    lostFocus_->add(tbPageIntervall, [this] { tbPageIntervall_LostFocus(); });
    lostFocus_->add(tbDisplayDays, [this] { tbDisplayDays_LostFocus(); });
    connect(MSFlexGrid1, &ui::GridView::mouseDown, this, [this](int, int, const QPoint& pos) {
        ui::guarded([this, pos] { MSFlexGrid1_MouseDown(pos.x()); });
    });
    connect(MSFlexGrid1, &ui::GridView::mouseMove, this,
            [this](int button, int, const QPoint& pos) {
                try {
                    MSFlexGrid1_MouseMove(button, pos.x());
                } catch (...) {
                    // Errors while the mouse moves (outside every cell) are ignored.
                }
            });
    connect(MSFlexGrid1, &ui::GridView::mouseUp, this,
            [this] { ui::guarded([this] { MSFlexGrid1_MouseUp(); }); });
    connect(MSFlexGrid1, &ui::GridView::keyDown, this, [this](int keyCode, int) {
        // These key codes run the same action as the column delete button.
        if (keyCode == 8 || keyCode == 46)
            ui::guarded([this] { btnDeleteSelectedPageResource_Click(); });
    });
}

void FrmPagesConfig::Form_Load() {
    setWindowTitle(LoadText(1504));
    Frame1->setTitle(LoadText(1519));
    Label1[10]->setText(LoadText(335));
    Label1[11]->setText(LoadText(167));
    Label1[9]->setText(LoadText(287));
    Label1[3]->setText(LoadText(168));
    Label1[6]->setText(LoadText(169));
    Label1[7]->setText(LoadText(286));
    Label1[12]->setText(LoadText(423));
    lblDisplayDays->setText(LoadText(1766));
    lbResourcesHint->setText(LoadText(1523));
    frameResources->setTitle(LoadText(216));
    lbAddPageRes_Hint->setText(LoadText(1513));
    Frame3->setTitle(LoadText(1505));
    Label1[5]->setText(LoadText(1514));
    btnShowPageTableDB->setText(LoadText(1516));
    btnShowPageTableDB->setToolTip(LoadText(1516) + QLatin1Char(' ') + LoadText(1518));
    btnShowStationsTableDB->setText(LoadText(1515));
    btnShowStationsTableDB->setToolTip(LoadText(1515) + QLatin1Char(' ') + LoadText(1518));
    btnShowResourceTableDB->setText(LoadText(1517));
    btnTest->setText(LoadText(1530));
    btnHelp->setText(LoadText(177));
    btnClose->setText(LoadText(270));
    btnSave->setText(LoadText(271));
    lbHints->clear();
    btnNewPage->setToolTip(LoadText(1521));
    btnDeletePage->setToolTip(LoadText(1520));
    tbPageName->setToolTip(LoadText(1522));
    btnPagePositionStep[0]->setToolTip(LoadText(1508));
    btnPagePositionStep[1]->setToolTip(LoadText(1509));
    btnDeleteSelectedPageResource->setToolTip(LoadText(1512));
    btnMovePageResourcePosition[0]->setToolTip(LoadText(1510));
    btnMovePageResourcePosition[1]->setToolTip(LoadText(1511));
    btnDeletePageFromStation->setToolTip(LoadText(1506));

    // The guard keeps `listPageType_Click` from writing a page type while the combo is filled; the
    // combo is then left with no entry selected.
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    listPageType->clear();
    for (const PageType& type : kPageTypes) {
        listPageType->addItem(QString::fromLatin1(type.prefix) + LoadText(type.text) +
                                  QString::fromLatin1(type.suffix),
                              type.pageType);
    }
    listPageType->setCurrentIndex(-1);
}

// --- Opening, tabs and properties -------------------------------------------------------

// A page that is deleted keeps its slot with an empty name; it is no page to edit, so a
// late edit of its boxes can't bring it back.
bool FrmPagesConfig::validPage() const {
    // Callers check this before every write into `mPages`, so no edit reaches a deleted or
    // nonexistent slot.
    return mCurrentPage >= 0 && mCurrentPage < mPages.size() &&
           !mPages.at(mCurrentPage).Name.isEmpty();
}

void FrmPagesConfig::commitPendingEdit() {
    lostFocus_->commit(this, FocusDummy);
}

QString FrmPagesConfig::selectedTabCaption() const {
    return TabStrip1->currentIndex() >= 0 ? TabStrip1->tabText(TabStrip1->currentIndex())
                                          : QString();
}

void FrmPagesConfig::ShowResource(int Res_id, int Page_id) {
    // A read-only workstation is refused before anything is loaded, and the window is hidden.
    if (core::gReadOnly) {
        ui::MsgBox(LoadText(390), ui::vbCritical);
        hide();
        return;
    }
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    // A negative argument keeps the previously selected resource or page.
    if (Res_id >= 0)
        mCurrentResId = Res_id;
    if (Page_id >= 0)
        mCurrentPage = Page_id;
    mColumnRemovalConfirmed = false;
    // The working copy and the stamp of the table it started from are taken together; Save passes
    // the stamp so a change made by another workstation in the meantime is detected.
    mPages = refdata::gPages;
    pagesStamp_ = refdata::gReferenceModel.gPagesStamp;
    // Built from the ids of the named pages and a check that asks the database whether an id is in
    // use while it is open; `NewPage` passes it to `newDefinitionSlot` when choosing a slot.
    takenPages_ = TakenIds(namedIds(refdata::gPages), [](int id) {
        return core::gDB_Open_Temp() && pageIdInUse(core::gDB, id);
    });
    FillResourceListByType();
    ShowPageTabs();
    ShowPageProperties();
    FillStationPagesList();
}

void FrmPagesConfig::StorePageArray() {
    // Overwrites the global pages with the working copy; both Test and Save depend on this so the
    // calendar shows the edited pages.
    refdata::gPages = mPages;
}

int FrmPagesConfig::GetMaxPageOrder() const {
    // Deleted slots have TabPos 0, so they never raise the result; with no pages the result is 0.
    int highest = 0;
    for (const refdata::PageRec& page : mPages)
        highest = std::max<int>(highest, page.TabPos);
    return highest;
}

void FrmPagesConfig::ShowPageTabs() {
    QString error;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        while (TabStrip1->count() > 0)
            TabStrip1->removeTab(0);
        // The array is indexed by TabPos and holds page ids. It has mPages.size()+1 entries
        // because positions start at 1. For example, ids 0 and 1 with TabPos 2 and 1 fill index 1
        // with 1 and index 2 with 0, so page 1's tab comes first.
        std::vector<int> byPosition(static_cast<size_t>(mPages.size() + 1), -1);
        for (int i = 0; i < mPages.size(); ++i) {
            const refdata::PageRec& page = mPages.at(i);
            if (page.Name.isEmpty())
                continue;
            // A position outside the array is skipped and reported once after all tabs are built.
            // When two pages share a position, the later id overwrites the earlier one and only
            // one tab appears.
            if (page.TabPos < 0 || page.TabPos >= static_cast<int>(byPosition.size())) {
                error = QStringLiteral("Subscript out of range");
                continue;
            }
            byPosition[static_cast<size_t>(page.TabPos)] = i;
        }
        int selected = -1;
        for (int id : byPosition) {
            if (id < 0)
                continue;
            const int tab = TabStrip1->addTab(mPages.at(id).Name);
            TabStrip1->setTabData(tab, id);
            if (id == mCurrentPage)
                selected = tab;
        }
        if (!error.isEmpty())
            ui::MsgBox(error, ui::vbExclamation,
                       QStringLiteral("Fehler beim Anzeigen der Kalenderseiten"));
        // If the current page has no tab, the first tab is selected, or none when there are no
        // pages.
        if (selected < 0 && TabStrip1->count() > 0)
            selected = 0;
        TabStrip1->setCurrentIndex(selected);
    }
    // This runs outside the guard, so it stores the pending edit and takes the current page from
    // the selected tab.
    TabStrip1_Click();
}

void FrmPagesConfig::TabStrip1_Click() {
    if (core::gIgnoreEvents)
        return;
    // The pending edit is stored while `mCurrentPage` still names the page it was typed for,
    // before that value changes.
    commitPendingEdit();
    // Without any page the editor has no current page until a new one is made.
    mCurrentPage =
        TabStrip1->currentIndex() >= 0 ? TabStrip1->tabData(TabStrip1->currentIndex()).toInt() : -1;
    ShowPageProperties();
}

void FrmPagesConfig::ShowPageProperties() {
    // With no valid page a default record is shown, so the boxes are cleared instead of keeping
    // the last page's values.
    const refdata::PageRec page = validPage() ? mPages.at(mCurrentPage) : refdata::PageRec{};
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        tbPageName->setText(page.Name);
        const int entry = listPageType->findData(static_cast<int>(page.PageType));
        // A stored type missing from the combo leaves the previous entry selected.
        if (entry >= 0)
            listPageType->setCurrentIndex(entry);
        // Called explicitly because setting the same index emits no signal. Inside the guard it
        // only updates the hint and the visibility of the days box; it writes nothing.
        listPageType_Click();
        tbPagePosition->setText(QString::number(page.TabPos));
        tbPageZeit[0]->setText(
            vb::Format(vb::Variant::fromDate(page.ZeitBeginn), core::gTimeFormat));
        tbPageZeit[1]->setText(vb::Format(vb::Variant::fromDate(page.ZeitEnde), core::gTimeFormat));
        tbPageIntervall->setText(QString::number(page.TableTimeDiff));
    }
    ShowPageResourceColumns();
    tbDisplayDays->setText(QString::number(page.DisplayDays));
}

void FrmPagesConfig::tbPageName_Change() {
    // The tab caption follows the typing live; the page's name itself changes only when the box
    // loses the focus. A blank text leaves the caption unchanged.
    if (core::gIgnoreEvents || tbPageName->text().trimmed().isEmpty())
        return;
    if (TabStrip1->currentIndex() >= 0)
        TabStrip1->setTabText(TabStrip1->currentIndex(), tbPageName->text());
}

void FrmPagesConfig::tbPageName_LostFocus() {
    const QString name = tbPageName->text().trimmed();
    // An empty name is ignored, because an empty Name marks a deleted slot; clearing the box can't
    // delete a page.
    if (!name.isEmpty() && validPage())
        mPages[mCurrentPage].Name = name;
}

void FrmPagesConfig::listPageType_Click() {
    if (listPageType->currentIndex() < 0)
        return;
    lbHints->clear();
    const int pageType = listPageType->currentData().toInt();
    tbDisplayDays->setVisible(showsDays(pageType));
    lblDisplayDays->setVisible(showsDays(pageType));
    // If several entries share the type, the last one with a hint sets the text.
    for (const PageType& type : kPageTypes) {
        if (type.pageType == pageType && type.hint != 0)
            lbHints->setText(LoadText(type.hint, {QStringLiteral("%s"), refdata::gTermPerson}));
    }
    // The type is written only when the user picks it, not while the boxes are refilled.
    if (!core::gIgnoreEvents && validPage())
        mPages[mCurrentPage].PageType = static_cast<quint8>(pageType);
}

void FrmPagesConfig::tbPageZeit_LostFocus(int Index) {
    QLineEdit* box = tbPageZeit[static_cast<size_t>(Index)];
    // The box is rewritten in normalized form first; when that text is not a valid time, the box
    // keeps it but the page keeps its old time.
    box->setText(core::FormatTimeInput(box->text()));
    const vb::Variant text(box->text());
    if (box->text().isEmpty() || !vb::IsDate(text) || !validPage())
        return;
    const vb::OleDate time = vb::TimeValue(text);
    if (Index == 0)
        mPages[mCurrentPage].ZeitBeginn = time;
    else
        mPages[mCurrentPage].ZeitEnde = time;
}

void FrmPagesConfig::tbPageIntervall_LostFocus() {
    if (!validPage())
        return;
    // For example, "0" or "abc" gives 15, "2000" gives 1440 and "30" stays 30; the box is
    // rewritten with the value stored.
    int minutes = typedNumber(tbPageIntervall->text());
    if (minutes <= 0)
        minutes = 15;
    if (minutes > 1440)
        minutes = 1440;
    mPages[mCurrentPage].TableTimeDiff = static_cast<qint16>(minutes);
    tbPageIntervall->setText(QString::number(minutes));
}

void FrmPagesConfig::tbDisplayDays_LostFocus() {
    if (!validPage())
        return;
    // For example, "3" becomes 5 and "500" becomes 365.
    const int days = std::clamp(typedNumber(tbDisplayDays->text()), 5, 365);
    mPages[mCurrentPage].DisplayDays = static_cast<qint16>(days);
    tbDisplayDays->setText(QString::number(days));
}

void FrmPagesConfig::NewPage(bool Clone) {
    // The tool buttons take no focus: the box being typed in still holds its edit, which
    // belongs to the page shown now.
    commitPendingEdit();
    // A new page goes at the end, or right after the current page's tab, and later positions move
    // up. With positions 1, 2, 3 and the page at 2 current, the new page gets 3 and the old 3
    // becomes 4.
    int position = GetMaxPageOrder() + 1;
    if (validPage()) {
        position = mPages.at(mCurrentPage).TabPos + 1;
        for (refdata::PageRec& page : mPages) {
            if (page.TabPos >= position)
                ++page.TabPos;
        }
    }
    // The slot may lie past the end of the array, which then grows to include it.
    const int slot = newDefinitionSlot(mPages, 0, takenPages_);
    if (slot >= mPages.size())
        mPages.resize(slot + 1);
    // Both a new page and a clone start from the current page's settings; only a clone keeps its
    // resources and its name.
    if (validPage())
        mPages[slot] = mPages.at(mCurrentPage);
    refdata::PageRec& page = mPages[slot];
    page.TabPos = static_cast<qint16>(position);
    if (Clone) {
        // The copy's mark always fits: a name that fills the column is shortened for it.
        page.Name = page.Name.left(kPageNameSize - 1) + QLatin1Char('+');
    } else {
        // A new page gets a placeholder name, so it is a named page with its own tab right away.
        page.Name = QStringLiteral(" (") + LoadText(311) + QStringLiteral(")");
        page.Resources.clear();
    }
    // The new slot becomes current before the tabs are rebuilt, so `ShowPageTabs` selects its tab.
    mCurrentPage = slot;
    ShowPageTabs();
    ShowPageProperties();
}

void FrmPagesConfig::btnPagePositionStep_Click(int Index) {
    commitPendingEdit();
    if (!validPage())
        return;
    // The page swaps positions with its neighbour. With positions 1 to 4, pressing ">" on position
    // 2 gives the page at 3 position 2 and this page position 3. A target outside 1 to the highest
    // position changes nothing.
    const int old = mPages.at(mCurrentPage).TabPos;
    const int target = Index == 0 ? old - 1 : old + 1;
    if (target < 1 || target > GetMaxPageOrder())
        return;
    tbPagePosition->setText(QString::number(target));
    // The target is at least 1, so a deleted slot (position 0) can never match.
    for (refdata::PageRec& page : mPages) {
        if (page.TabPos == target) {
            page.TabPos = static_cast<qint16>(old);
            break;
        }
    }
    mPages[mCurrentPage].TabPos = static_cast<qint16>(target);
    ShowPageTabs();
}

void FrmPagesConfig::btnDeletePage_Click() {
    commitPendingEdit();
    // The last remaining tab can't be deleted.
    if (TabStrip1->count() <= 1) {
        ui::MsgBox(LoadText(1525), ui::vbExclamation, LoadText(1520));
        return;
    }
    if (!validPage())
        return;
    const QString caption = selectedTabCaption();
    const QString s = QStringLiteral("%s");
    if (ui::MsgBox(LoadText(1526, {s, caption}) + QStringLiteral("\r\n\r\n") + LoadText(1316) +
                       QStringLiteral(" : ") + LoadText(1527, {s, caption}),
                   ui::vbQuestion | ui::vbOKCancel, LoadText(1520)) != ui::vbOK)
        return;
    // The slot stays in the array but becomes deleted: no name and position 0. Later positions
    // move down to close the gap, so deleting 2 of positions 1, 2, 3 leaves 1 and 2.
    const int remembered = mPages.at(mCurrentPage).TabPos;
    mPages[mCurrentPage].TabPos = 0;
    mPages[mCurrentPage].Name.clear();
    for (refdata::PageRec& page : mPages) {
        if (page.TabPos > remembered)
            --page.TabPos;
    }
    ShowPageTabs();
}

// --- Saving, testing, closing --------------------------------------------------------------

void FrmPagesConfig::btnSave_Click() {
    // `beginSave` asks first, stores the field being edited and refuses a read-only workstation.
    if (!beginSave(this, *lostFocus_, FocusDummy))
        return;
    // Without a database nothing is written, and the model keeps what is stored.
    if (!core::gDB_Open_Temp())
        return;
    // The copy taken before the save is what `settleSaveOutcome` puts back when the save is
    // refused, after `StorePageArray` has already replaced the global pages.
    const refdata::ReferenceModel beforeSave = refdata::gReferenceModel;
    StorePageArray();
    SaveOutcome outcome;
    {
        ui::WaitCursor hourglass;
        outcome = savePageDefinitions(core::gDB, {refdata::gPages, core::gStationId, pagesStamp_});
    }
    if (!settleSaveOutcome(outcome, QStringLiteral("entry"), beforeSave))
        return;
    // The model now holds what the table holds.
    refdata::gReferenceModel.gPagesStamp = outcome.pagesStamp;
    core::gVisiblePages = stationPageList(refdata::gPages);
    pagesStamp_ = outcome.pagesStamp;
    // These windows are unloaded because they hold the old pages; the calendar is then reopened at
    // the current page, and the editor only hides.
    unloadWindows({QStringLiteral("frmTerminliste"), QStringLiteral("frmTerminsuche"),
                   QStringLiteral("frmResourceConfig"), QStringLiteral("frmVorgaben")});
    calendar::frmTerminliste().Show_PageArrayPage(mCurrentPage);
    close();
}

void FrmPagesConfig::btnTest_Click() {
    // Test writes nothing to the database; it only replaces the global pages so the reopened
    // calendar shows the edited pages.
    commitPendingEdit();
    StorePageArray();
    unloadWindows({QStringLiteral("frmTerminliste"), QStringLiteral("frmTerminsuche"),
                   QStringLiteral("frmResourceConfig")});
    calendar::frmTerminliste().Show_PageArrayPage(mCurrentPage);
}

void FrmPagesConfig::btnClose_Click() {
    close();
}

void FrmPagesConfig::btnHelp_Click() {
    core::ShowHelpTopic(QStringLiteral("Pages.htm"));
}

void FrmPagesConfig::closeEvent(QCloseEvent* event) {
    hideUnlessUnloadingAll(this, event);
}

void FrmPagesConfig::btnShowPageTableDB_Click() {
    const QString caption = btnShowPageTableDB->text();
    // Only the Pages table asks before opening the raw table; the Stations table opens directly.
    if (!confirmRawTable(caption))
        return;
    frmResourcen().ShowRessources(QStringLiteral("Pages"),
                                  LoadText(340, {QStringLiteral("%s"), LoadText(193)}));
}

void FrmPagesConfig::btnShowStationsTableDB_Click() {
    frmResourcen().ShowRessources(QStringLiteral("Stations"),
                                  LoadText(340, {QStringLiteral("%s"), LoadText(200)}));
}

void FrmPagesConfig::btnShowResourceTableDB_Click() {
    // Opens the resource editor at the resource last selected here.
    frmResourceConfig().ShowResource(mCurrentResId);
}

bool FrmPagesConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == listStationPages && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            ui::guarded([this] { btnDeletePageFromStation_Click(); });
            // The key is consumed so the list does not handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Resource columns -----------------------------------------------------------------------

void FrmPagesConfig::FillResourceListByType() {
    // The guard keeps `listResources_Click` from changing `mCurrentResId` while the list is
    // refilled.
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    listResources->clear();
    // There are four groups, each starting with a header line whose item data is -1, so selecting
    // or adding a header changes nothing.
    for (int kind = 0; kind <= 3; ++kind) {
        listResources->addItem(newListItem(QString(10, QLatin1Char('=')) + QLatin1Char(' ') +
                                               refdata::termPlural(kind) + QLatin1Char(' ') +
                                               QString(30, QLatin1Char('=')),
                                           -1));
        QList<int> ids;
        for (int id = 0; id < refdata::gResources.size(); ++id) {
            const refdata::ResourceRec& resource = refdata::gResources.at(id);
            if (!resource.Name.isEmpty() && resource.Type == kind)
                ids.append(id);
        }
        // The stable sort keeps resources with the same TypePos in id order.
        std::stable_sort(ids.begin(), ids.end(), [](int a, int b) {
            return refdata::gResources.at(a).TypePos < refdata::gResources.at(b).TypePos;
        });
        for (int id : ids)
            listResources->addItem(newListItem(refdata::gResources.at(id).Name, id));
    }
    listResources->setCurrentRow(-1);
}

void FrmPagesConfig::setColumn(int col, const QString& text, qint32 color, qint32 data, bool bold) {
    writeColumn(grid(), col, {text, color, data, bold}, true);
}

void FrmPagesConfig::ShowPageResourceColumns() {
    ui::GridModel& g = grid();
    const QString resources = validPage() ? mPages.at(mCurrentPage).Resources : QString();
    // The result is used as the index of the last entry left in `gResList`; a negative result
    // clears the grid.
    const int last = refdata::GetResFromTestString(vb::Variant(resources), refdata::gResources, {});
    if (last < 0) {
        g.setCols(0);
        return;
    }
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    g.setRedraw(false);
    g.setCols(0);
    g.setCols(last + 1);
    int marked = 0;
    for (int i = 0; i <= last; ++i) {
        const refdata::ResListEntry entry = refdata::gResList.at(static_cast<size_t>(i));
        const int id = entry[refdata::kResId];
        // An entry marked invalid, or whose id is outside the resources, becomes a placeholder
        // column with data -1.
        if (entry[refdata::kResMark] >= refdata::kInvalidEntry || id < 0 ||
            id >= refdata::gResources.size()) {
            setColumn(i, QStringLiteral("[ ") + LoadText(1091) + QStringLiteral(" ]"), 0, -1,
                      false);
            continue;
        }
        const refdata::ResourceRec& resource = refdata::gResources.at(id);
        setColumn(i, resource.Name,
                  refdata::IsValidColorID(resource.ColorId)
                      ? refdata::GetColorValue(resource.ColorId)
                      : 0,
                  id, false);
        if (id == mCurrentResId && marked == 0)
            marked = i;
    }
    // The column of the current resource is made bold, or column 0 when no column matches.
    g.setCol(marked);
    g.setCellFontBold(true);
    g.setRedraw(true);
    SetEqualColWidths();
}

void FrmPagesConfig::SetEqualColWidths() {
    ui::GridModel& g = grid();
    if (g.cols() == 0)
        return;
    // For example, a viewport 460 pixels wide at 15 twips per pixel gives 6900 twips, and 3
    // columns get 2300 each.
    const double widthTwips = MSFlexGrid1->viewport()->width() * core::TwipsPerPixelX(this);
    for (int col = 0; col < g.cols(); ++col)
        g.setColWidth(col, static_cast<int>(std::lround(widthTwips / g.cols())));
}

void FrmPagesConfig::StorePageResources() {
    if (!validPage())
        return;
    QString resources;
    // The string is rebuilt from the column data in column order: ids 4 and 7 give "D4;D7;", and a
    // placeholder column adds "D-1;".
    for (int col = 0; col < grid().cols(); ++col)
        resources += QStringLiteral("D%1;").arg(grid().colData(col));
    mPages[mCurrentPage].Resources = resources;
}

void FrmPagesConfig::AddResourceToPage(int ResId) {
    ui::GridModel& g = grid();
    // A resource that already has a column is refused with a message naming it.
    for (int col = 0; col < g.cols(); ++col) {
        if (g.colData(col) == ResId) {
            ui::MsgBox(QStringLiteral("\"") + g.textMatrix(0, col) + QStringLiteral("\" ") +
                           LoadText(1524, {QStringLiteral("%s"), selectedTabCaption()}),
                       ui::vbInformation, LoadText(1523));
            return;
        }
    }
    if (ResId < 0 || ResId >= refdata::gResources.size())
        return;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        g.setRedraw(false);
        int place = 0;
        if (g.cols() > 0) {
            const int current = g.col();
            g.setCellFontBold(false);
            const int count = g.cols();
            g.setCols(count + 1);
            // The new column goes after the last one when the last column or the only column is
            // current; otherwise it goes at the current column and the columns from there shift
            // right. With A, B, C and B current the result is A, new, B, C.
            if (current == count - 1 || count == 1) {
                place = count;
            } else {
                for (int col = count; col > current; --col)
                    writeColumn(g, col, readColumn(g, col - 1), false);
                place = current;
            }
        } else {
            g.setCols(1);
        }
        const refdata::ResourceRec& resource = refdata::gResources.at(ResId);
        setColumn(place, resource.Name,
                  refdata::IsValidColorID(resource.ColorId)
                      ? refdata::GetColorValue(resource.ColorId)
                      : 0,
                  ResId, true);
        // The new column becomes current and is the only column set bold here; the previous
        // current column's bold was cleared above.
        g.setCol(place);
        g.setRedraw(true);
    }
    SetEqualColWidths();
    StorePageResources();
}

void FrmPagesConfig::listResources_Click() {
    if (core::gIgnoreEvents || listResources->currentItem() == nullptr)
        return;
    const int id = listItemData(listResources->currentItem());
    // Header lines carry -1, so they leave the current resource unchanged.
    if (id >= 0)
        mCurrentResId = id;
}

void FrmPagesConfig::btnAddPageResource_Click() {
    const int id = listItemData(listResources->currentItem());
    if (listResources->currentItem() != nullptr && id >= 0)
        AddResourceToPage(id);
}

void FrmPagesConfig::btnDeleteSelectedPageResource_Click() {
    ui::GridModel& g = grid();
    if (g.cols() == 0)
        return;
    // The question is asked only until it is answered with OK once; `ShowResource` resets the
    // flag, so later deletions in the same session don't ask.
    if (TabStrip1->count() >= 1 && !mColumnRemovalConfirmed) {
        if (ui::MsgBox(LoadText(1532, {QStringLiteral("%s1"), g.textMatrix(0, g.col()),
                                       QStringLiteral("%s2"), selectedTabCaption()}),
                       ui::vbQuestion | ui::vbOKCancel, LoadText(1512)) != ui::vbOK)
            return;
    }
    mColumnRemovalConfirmed = true;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        g.setRedraw(false);
        const int current = g.col();
        const int count = g.cols();
        // Columns after the current one shift left and the last is dropped. The selection stays at
        // the same index, or moves to the new last one: deleting index 2 of 3 selects index 1.
        for (int col = current; col + 1 < count; ++col)
            writeColumn(g, col, readColumn(g, col + 1), false);
        g.setCols(count - 1);
        if (g.cols() > 0)
            g.setCol(std::min(current, g.cols() - 1));
        g.setRedraw(true);
    }
    SetEqualColWidths();
    StorePageResources();
}

void FrmPagesConfig::btnMovePageResourcePosition_MouseDown(int Index) {
    ui::GridModel& g = grid();
    if (g.cols() < 2)
        return;
    // At either edge the neighbour index is outside the grid, so `columnsCanMove` refuses the
    // move.
    MovePageResourceColumn(g.col(), Index == 0 ? g.col() - 1 : g.col() + 1);
}

void FrmPagesConfig::MovePageResourceColumn(int FromCol, int ToCol) {
    ui::GridModel& g = grid();
    if (!columnsCanMove(g.cols(), FromCol, ToCol))
        return;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        g.setRedraw(false);
        // The two columns swap places; the columns between them, if any, don't move.
        const Column from = readColumn(g, FromCol);
        const Column to = readColumn(g, ToCol);
        writeColumn(g, FromCol, to, true);
        writeColumn(g, ToCol, from, true);
        g.setCol(ToCol);
        g.setRedraw(true);
    }
    StorePageResources();
}

void FrmPagesConfig::DropPageResourceColumn(int FromCol, int ToCol) {
    ui::GridModel& g = grid();
    if (!columnsCanMove(g.cols(), FromCol, ToCol))
        return;
    {
        ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
        g.setRedraw(false);
        // The columns in between shift one place toward the start position and the moved column
        // lands at the target. With A, B, C a move from 0 to 2 gives B, C, A.
        const Column moved = readColumn(g, FromCol);
        const int step = ToCol > FromCol ? 1 : -1;
        for (int col = FromCol; col != ToCol; col += step)
            writeColumn(g, col, readColumn(g, col + step), true);
        writeColumn(g, ToCol, moved, true);
        g.setCol(ToCol);
        g.setRedraw(true);
    }
    StorePageResources();
}

void FrmPagesConfig::MSFlexGrid1_MouseDown(int X) {
    ui::GridModel& g = grid();
    if (g.cols() == 0 || core::gIgnoreEvents)
        return;
    // The clicked column becomes current and the only bold one, and its resource becomes the
    // current resource.
    const int col = std::clamp(g.mouseCol(), 0, g.cols() - 1);
    mCurrentResId = g.colData(col);
    for (int c = 0; c < g.cols(); ++c) {
        g.setCol(c);
        g.setCellFontBold(c == col);
    }
    g.setCol(col);
    // The pixel distance of the pointer from the column's left edge (`colPos` is in twips), so the
    // drag picture keeps the same grip point.
    mDragOffset = X - qRound(g.colPos(col) / core::TwipsPerPixelX(this));
    // The press time in seconds since midnight; `MSFlexGrid1_MouseMove` starts a drag only after
    // the button has been held for more than 0.2 s.
    mDragStartTime = vb::currentDateTime().time().msecsSinceStartOfDay() / 1000.0;
}

void FrmPagesConfig::MSFlexGrid1_MouseMove(int Button, int X) {
    ui::GridModel& g = grid();
    if (g.mouseCol() >= 0 && g.mouseCol() < g.cols())
        MSFlexGrid1->setToolTip(g.textMatrix(0, g.mouseCol()));
    if (Button == 0)
        return;
    // Once dragging, the picture follows the pointer horizontally; before that, a held button past
    // 0.2 s captures the current column as the picture.
    if (mDragging) {
        picDrag->move(MSFlexGrid1->x() + X - mDragOffset, MSFlexGrid1->y());
    } else if (vb::currentDateTime().time().msecsSinceStartOfDay() / 1000.0 - mDragStartTime >
               0.2) {
        const int col = g.col();
        picDrag->setPixmap(MSFlexGrid1->blockPicture({0, col, 0, col}));
        picDrag->adjustSize();
        picDrag->move(MSFlexGrid1->mapTo(this, QPoint(0, 0)));
        picDrag->setVisible(true);
        picDrag->raise();
        mDragging = true;
    }
    // Pending events run so the moved picture is drawn while the mouse moves.
    core::RunPendingEvents();
}

void FrmPagesConfig::MSFlexGrid1_MouseUp() {
    // A click without a drag ends here; only a drag drops the column, at the column under the
    // pointer. A pointer outside the columns is refused by `columnsCanMove`.
    if (!mDragging)
        return;
    mDragging = false;
    const int to = grid().mouseCol();
    DropPageResourceColumn(grid().col(), to);
    picDrag->setVisible(false);
}

// --- Pages shown on this workstation --------------------------------------------------------

void FrmPagesConfig::FillStationPagesList() {
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    listStationPages->clear();
    // Pages are listed in id order: every named page not marked kFalse. When none qualifies, a
    // placeholder with data -1000 stands for showing every page.
    for (int i = 0; i < mPages.size(); ++i) {
        if (!mPages.at(i).Name.isEmpty() && mPages.at(i).Visible != refdata::kFalse)
            listStationPages->addItem(newListItem(mPages.at(i).Name, i));
    }
    if (listStationPages->count() == 0)
        listStationPages->addItem(
            newListItem(QStringLiteral(" [ ") + LoadText(210) + QStringLiteral(" ]"), -1000));
}

void FrmPagesConfig::btnAddPage_to_StationPages_Click() {
    for (int row = 0; row < listStationPages->count(); ++row) {
        if (listItemData(listStationPages->item(row)) == mCurrentPage) {
            ui::MsgBox(
                QStringLiteral("\"") + tbPageName->text() + QStringLiteral("\" ") + LoadText(1507),
                ui::vbOKOnly, LoadText(1505));
            return;
        }
    }
    // A page already in the list is refused with a message before anything changes.
    if (!validPage())
        return;
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    const int row = listStationPages->currentRow();
    QListWidgetItem* item = newListItem(tbPageName->text(), mCurrentPage);
    // The page is inserted before the selected row, or at the end when no row is selected.
    if (row >= 0)
        listStationPages->insertItem(row, item);
    else
        listStationPages->addItem(item);
    listStationPages->setCurrentItem(item);
    // Visible is recomputed from the list: every page becomes kFalse, then each listed id becomes
    // kTrue. When the list held only the placeholder, adding one page therefore leaves only that
    // page visible.
    for (refdata::PageRec& page : mPages)
        page.Visible = refdata::kFalse;
    for (int r = 0; r < listStationPages->count(); ++r) {
        const int id = listItemData(listStationPages->item(r));
        if (id >= 0 && id < mPages.size())
            mPages[id].Visible = kTrue;
    }
    // The placeholder is removed after the recount; its negative id was already skipped there.
    for (int r = listStationPages->count() - 1; r >= 0; --r) {
        if (listItemData(listStationPages->item(r)) == -1000)
            delete listStationPages->takeItem(r);
    }
}

void FrmPagesConfig::btnDeletePageFromStation_Click() {
    QListWidgetItem* item = listStationPages->currentItem();
    // The placeholder has negative data, so it can't be removed.
    if (item == nullptr || listItemData(item) < 0)
        return;
    QString question = LoadText(1529, {QStringLiteral("%s"), item->text()});
    if (listStationPages->count() <= 1)
        question += QStringLiteral("\r\n\r\n") + LoadText(1528);
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel, LoadText(1506)) != ui::vbOK)
        return;
    const int id = listItemData(item);
    if (id < mPages.size())
        mPages[id].Visible = refdata::kFalse;
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    delete listStationPages->takeItem(listStationPages->row(item));
    // Removing the last listed page makes every named page visible again and brings the
    // placeholder back.
    if (listStationPages->count() == 0) {
        for (refdata::PageRec& page : mPages) {
            if (!page.Name.isEmpty())
                page.Visible = kTrue;
        }
        listStationPages->addItem(
            newListItem(QStringLiteral(" [ ") + LoadText(210) + QStringLiteral(" ]"), -1000));
    }
}

// --- The program's page editor ---------------------------------------------------------------

FrmPagesConfig& frmPagesConfig() {
    // The program has one page editor, created on first use and returned on later calls.
    return ui::SingleWindow<FrmPagesConfig>::get(ui::WindowStart::Registered);
}

bool frmPagesConfigLoaded() {
    return ui::SingleWindow<FrmPagesConfig>::loaded();
}

}  // namespace config
