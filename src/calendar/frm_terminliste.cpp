/*
 * The program's calendar main window. It builds its buttons, date bar, page tabs, grid, status
 * line and menus in code, then wires every signal to a handler through ui::guarded. The
 * constructor only creates widgets. Form_Load, which the single-window accessor runs on first use,
 * connects the signals, loads the texts, fills the resource picker and page tabs, restores the
 * stored window place and lays everything out. After that, Form_Resize places the controls
 * whenever the interior changes size. The window shares core globals such as gMainWindowLoaded,
 * gIgnoreEvents and gSessionEnding with the rest of the program. On close, it stores its place in
 * the Stations table and ends the program.
 */
#include "calendar/frm_terminliste.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "calendar/calendar_services.h"
#include "calendar/hand_over.h"
#include "calendar/overview_views.h"
#include "calendar/refresh_interval.h"
#include "calendar/session_end.h"
#include "calendar/time_slot_views.h"
#include "calendar/wheel_hook.h"
#include "calendar/window_position.h"
#include "core/date_formats.h"
#include "core/date_picker.h"
#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/program_end.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/scaled_picture.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/os/file_patterns.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_input.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/ui/status_text.h"
#include "platform/ui/text_row.h"
#include "platform/vb/val.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// The window's interior: its controls are laid out again whenever its size changes, with the
// window's and as the status line grows or shrinks for the lines of its texts.
class Body : public QWidget {
  public:
    // Keeps the window so that size changes of the interior can run the window's own layout.
    explicit Body(FrmTerminliste* window) : QWidget(window), window_(window) {}

  protected:
    // The base handler runs first. Resizes that arrive before Form_Load sets
    // core::gMainWindowLoaded skip the layout. The controls' texts and state are not ready then,
    // and Form_Load lays out once itself at its end.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (core::gMainWindowLoaded) {
            ui::guarded([this] { window_->Form_Resize(); });
        }
    }

  private:
    FrmTerminliste* window_;
};

// QStyle::SP_CustomBase serves as "no icon": only then is the text shown. For example,
// btnShowAvailable shows "F" while btnRefresh shows the reload icon. Every bar button is 26 by 24
// pixels, and createControls places them 28 pixels apart, which leaves a 2-pixel gap.
QToolButton* makeBarButton(QWidget* parent, const char* name, const QString& text,
                           QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(parent->style()->standardIcon(icon));
    } else {
        button->setText(text);
    }
    button->resize(26, 24);
    return button;
}

// These buttons take no focus, so a click on a date or calendar button leaves the keyboard focus
// where it was. The key preview in eventFilter goes by that focus.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(width, 24);
    return button;
}

// Only the object name is set; texts and pictures come later from setTexts, Form_Load or the
// layout.
QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The name serves as both the text and the object name until setTexts gives the real caption.
QAction* makeAction(QMenu* menu, const char* name) {
    QAction* action = menu->addAction(QString::fromLatin1(name));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// With a parent menu the new menu is a submenu of it; without one it is a free menu owned by the
// window, which the caller adds to the menu bar or shows as a context menu. The menu and its
// action both carry the name, so either can be found by object name.
QMenu* makeMenu(QWidget* owner, QMenu* parentMenu, const char* name) {
    QMenu* menu = parentMenu != nullptr ? parentMenu->addMenu(QString::fromLatin1(name))
                                        : new QMenu(QString::fromLatin1(name), owner);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

}  // namespace

// Only creates the widgets and menus. No signal is connected before Form_Load, so changes made
// while building fire no handlers.
FrmTerminliste::FrmTerminliste(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTerminliste"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    createControls();
    createMenus();
}

// Removes the wheel hook if Form_Load installed one. The override cursor is restored only when
// this window pushed one. Qt keeps override cursors as a stack, so an unmatched restore would pop
// another owner's cursor.
FrmTerminliste::~FrmTerminliste() {
    if (wheelHook_ != nullptr) {
        wheelHook_->remove();
    }
    if (stepCursorShown_) {
        QGuiApplication::restoreOverrideCursor();
    }
}

// The grid's data model, which holds rows, columns, colours and the enterCell/selChange/scroll
// signals.
ui::GridModel& FrmTerminliste::grid() {
    return MSFlexGrid1->model();
}

// Gives every control a fixed starting geometry in pixels. Form_Resize and the layout helpers
// later move and widen the ones that follow the window's width and height.
void FrmTerminliste::createControls() {
    auto* body = new Body(this);
    body->setObjectName(QStringLiteral("body"));
    setCentralWidget(body);

    // Background strip behind the tool buttons. Form_Resize stretches it to the full width and
    // lowers it behind them.
    shapeButtonBarBg = new QWidget(body);
    shapeButtonBarBg->setObjectName(QStringLiteral("shapeButtonBarBg"));
    shapeButtonBarBg->setAutoFillBackground(true);
    QPalette barPalette = shapeButtonBarBg->palette();
    barPalette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    shapeButtonBarBg->setPalette(barPalette);

    btnRefresh = makeBarButton(body, "btnRefresh", {}, QStyle::SP_BrowserReload);
    btnBackHistory = makeBarButton(body, "btnBackHistory", {}, QStyle::SP_ArrowBack);
    btnShowAvailable = makeBarButton(body, "btnShowAvailable", QStringLiteral("F"));
    btnShowCell_Details =
        makeBarButton(body, "btnShowCell_Details", {}, QStyle::SP_FileDialogDetailedView);
    btnTerminsuche = makeBarButton(body, "btnTerminsuche", {}, QStyle::SP_FileIcon);
    btnSearch = makeBarButton(body, "btnSearch", {}, QStyle::SP_FileDialogContentsView);
    btnDelete = makeBarButton(body, "btnDelete", {}, QStyle::SP_TrashIcon);
    btnPersonSuche = makeBarButton(body, "btnPersonSuche", {}, QStyle::SP_DirHomeIcon);
    btnShowPatientenTermine =
        makeBarButton(body, "btnShowPatientenTermine", {}, QStyle::SP_FileDialogListView);
    btnPatWeek = makeBarButton(body, "btnPatWeek", QStringLiteral("7"));
    btnSearchPatTermine = makeBarButton(body, "btnSearchPatTermine", QStringLiteral("?"));
    btnPrint = makeBarButton(body, "btnPrint", {}, QStyle::SP_DialogSaveButton);
    cmdExport2Excel = makeBarButton(body, "cmdExport2Excel", QStringLiteral("X"));
    cmdStatistik = makeBarButton(body, "cmdStatistik", QStringLiteral("%"));
    btnHelp = makeBarButton(body, "btnHelp", {}, QStyle::SP_DialogHelpButton);
    // The fourteen buttons go left to right from x = 2 in steps of 28, so the last one starts at 2
    // + 13 * 28 = 366. btnHelp is left out because Form_Resize pins it to the right edge.
    int x = 2;
    for (QToolButton* b :
         {btnRefresh, btnBackHistory, btnShowAvailable, btnShowCell_Details, btnTerminsuche,
          btnSearch, btnDelete, btnPersonSuche, btnShowPatientenTermine, btnPatWeek,
          btnSearchPatTermine, btnPrint, cmdExport2Excel, cmdStatistik}) {
        b->move(x, 1);
        x += 28;
    }

    // The extra logo stays hidden and takes no space unless Form_Load finds an ExtLogo file.
    imgExtLogo = makeLabel(body, "imgExtLogo");
    imgExtLogo->resize(0, 0);
    imgExtLogo->hide();

    frameDate = new QFrame(body);
    frameDate->setObjectName(QStringLiteral("frameDate"));
    frameDate->setGeometry(2, 30, 520, 28);
    lbTag = makeLabel(frameDate, "lbTag");
    lbTag->setGeometry(2, 2, 34, 24);
    tbFormDate = new QLineEdit(frameDate);
    tbFormDate->setObjectName(QStringLiteral("tbFormDate"));
    tbFormDate->setGeometry(38, 2, 92, 24);
    cmdCalendar = makeButton(frameDate, QStringLiteral("cmdCalendar"), QStringLiteral("..."), 26);
    cmdCalendar->move(132, 2);
    // The date buttons are placed in a running x after the calendar button, which ends at 132 + 26
    // = 158. Day buttons go at 162 and 190, week buttons at 218 and 250, month buttons at 282 and
    // 314, and btnheute at 346 + 4 = 350.
    int bx = 162;
    for (int i = 0; i < 2; ++i) {
        btnDateCount[i] = makeButton(frameDate, QStringLiteral("btnDateCount"),
                                     i == 0 ? QStringLiteral("-") : QStringLiteral("+"), 26);
        // The "Index" property repeats the array position (0 for back, 1 for forward), the same
        // value the connected handler receives.
        btnDateCount[i]->setProperty("Index", i);
        btnDateCount[i]->move(bx, 2);
        bx += 28;
    }
    for (int i = 0; i < 2; ++i) {
        btnDateAddWeek[i] = makeButton(frameDate, QStringLiteral("btnDateAddWeek"), {}, 30);
        btnDateAddWeek[i]->setProperty("Index", i);
        btnDateAddWeek[i]->move(bx, 2);
        bx += 32;
    }
    for (int i = 0; i < 2; ++i) {
        btnDateAddMonth[i] = makeButton(frameDate, QStringLiteral("btnDateAddMonth"),
                                        i == 0 ? QStringLiteral("M-") : QStringLiteral("M+"), 30);
        btnDateAddMonth[i]->setProperty("Index", i);
        btnDateAddMonth[i]->move(bx, 2);
        bx += 32;
    }
    btnheute = makeButton(frameDate, QStringLiteral("btnheute"), {}, 70);
    btnheute->move(bx + 4, 2);

    // Takes the same place as frameDate and starts hidden. Its three radio buttons sit at x = 4,
    // 104 and 204; setTexts later refits them to their texts.
    frameViewOptions = new QFrame(body);
    frameViewOptions->setObjectName(QStringLiteral("frameViewOptions"));
    frameViewOptions->setGeometry(2, 30, 320, 28);
    for (int i = 0; i < 3; ++i) {
        optTimeSpan[i] = new QRadioButton(frameViewOptions);
        optTimeSpan[i]->setObjectName(QStringLiteral("optTimeSpan"));
        optTimeSpan[i]->setProperty("Index", i);
        optTimeSpan[i]->setGeometry(4 + i * 100, 2, 96, 24);
    }
    frameViewOptions->hide();

    // These starting places equal the constants that layoutDateHeadings uses for a wide window.
    lblDayDateBig = makeLabel(body, "lblDayDateBig");
    lblDayDateBig->setGeometry(530, 28, 260, 32);
    lbKalenderwoche = makeLabel(body, "lbKalenderwoche");
    lbKalenderwoche->setGeometry(796, 34, 200, 24);

    listResources = new QComboBox(body);
    listResources->setObjectName(QStringLiteral("listResources"));
    listResources->setGeometry(2, 60, 240, 24);
    listResources->hide();

    // The day note's label and its editor share the same left and top. The editor is taller and
    // starts hidden; layoutTextControls moves both together.
    lbTagesnotizCaption = makeLabel(body, "lbTagesnotizCaption");
    lbTagesnotizCaption->setGeometry(250, 60, 120, 22);
    lblTagesnotiz = makeLabel(body, "lblTagesnotiz");
    lblTagesnotiz->setGeometry(372, 60, 400, 22);
    lblTagesnotiz->setFrameShape(QFrame::Panel);
    lblTagesnotiz->setFrameShadow(QFrame::Sunken);
    tbTagesnotiz = new QPlainTextEdit(body);
    tbTagesnotiz->setObjectName(QStringLiteral("tbTagesnotiz"));
    tbTagesnotiz->setGeometry(372, 60, 400, 60);
    tbTagesnotiz->hide();

    imgAttention = makeLabel(body, "imgAttention");
    imgAttention->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
    imgAttention->setGeometry(226, 60, 22, 22);
    imgAttention->hide();
    listInkonsistenteTermine = new QListWidget(body);
    listInkonsistenteTermine->setObjectName(QStringLiteral("listInkonsistenteTermine"));
    listInkonsistenteTermine->hide();

    // The page tabs sit directly above the grid; Form_Resize keeps them as wide as the grid.
    TabStrip1 = new PageTabs(body);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(true);
    TabStrip1->setGeometry(2, 86, 800, 26);

    MSFlexGrid1 = new ui::GridView(body);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(2, 112, 800, 400);

    // Only the size is set here. Form_Resize pins both boxes and the usage hint 35 pixels above
    // the interior's bottom edge.
    chkTableAutosizeRows = new QCheckBox(body);
    chkTableAutosizeRows->setObjectName(QStringLiteral("chkTableAutosizeRows"));
    chkTableAutosizeRows->resize(220, 22);
    chkTableMergeRows = new QCheckBox(body);
    chkTableMergeRows->setObjectName(QStringLiteral("chkTableMergeRows"));
    chkTableMergeRows->resize(200, 22);
    lbUsageHint = makeLabel(body, "lbUsageHint");
    lbUsageHint->setGeometry(4, 0, 300, 22);

    // The popup frame is hidden. eventFilter hides it again when the mouse moves over its label or
    // leaves the grid.
    framePopupInfo = new QFrame(body);
    framePopupInfo->setObjectName(QStringLiteral("framePopupInfo"));
    framePopupInfo->setFrameShape(QFrame::Box);
    framePopupInfo->setAutoFillBackground(true);
    lbPopupInfo = makeLabel(framePopupInfo, "lbPopupInfo");
    lbPopupInfo->setWordWrap(true);
    framePopupInfo->hide();

    picDrag = makeLabel(body, "picDrag");
    picDrag->hide();
    lbCellHeight = makeLabel(body, "lbCellHeight");
    lbCellHeight->setWordWrap(true);
    lbCellHeight->hide();

    // A hidden button whose clicked signal runs btnDataExchangeDummy_Click. Its caption starts as
    // kReadyForCommand.
    btnDataExchangeDummy = makeButton(body, QStringLiteral("btnDataExchangeDummy"),
                                      QString::fromLatin1(kReadyForCommand), 10);
    btnDataExchangeDummy->hide();

    // The status line comes from QMainWindow::statusBar(), which creates it on first call.
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The status line's message and the notice of a view not read share its width, three to
    // two while both show; each is broken onto as many lines as it needs there, the status
    // line growing for them, rather than cut or widening the window.
    ui::showMessagesWhole(StatusBar1, 3);
    // The right-hand notice is bold and starts hidden. Its stretch of 2, against the 3 given to
    // the message, sets the three-to-two split described above.
    lbRefreshState = new ui::StatusText(StatusBar1);
    lbRefreshState->setObjectName(QStringLiteral("lbRefreshState"));
    QFont notice = lbRefreshState->font();
    notice.setBold(true);
    lbRefreshState->setFont(notice);
    lbRefreshState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addPermanentWidget(lbRefreshState, 2);
    lbRefreshState->hide();

    // Timer1 ticks every half second and is not started here. Timer3 gets a 30-second default that
    // Form_Load replaces with the configured refresh interval before starting it.
    Timer1 = new ui::GuardedTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer3 = new ui::GuardedTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(30000);
}

// Top-level menus appear on the bar in the order they are added here. Items that only some states
// offer start hidden and are shown by their handlers.
void FrmTerminliste::createMenus() {
    QMenuBar* bar = menuBar();

    menuFile = makeMenu(this, nullptr, "menuFile");
    bar->addMenu(menuFile);
    menuPrint1 = makeAction(menuFile, "menuPrint1");
    menuExport = makeMenu(this, menuFile, "menuExport");
    menuExport2Excel = makeAction(menuExport, "menuExport2Excel");
    menuProperties = makeAction(menuFile, "menuProperties");
    menuPreferences = makeAction(menuFile, "menuPreferences");
    menuFile->addSeparator();
    menuProgrammende = makeAction(menuFile, "menuProgrammende");

    menuEdit = makeMenu(this, nullptr, "menuEdit");
    bar->addMenu(menuEdit);
    menuAnwesenheit = makeMenu(this, menuEdit, "menuAnwesenheit");
    // Five attendance items. Each action's data holds its index 0 to 4, which is the value passed
    // to menuAnwesend_Click and the digit shown in its Alt shortcut hint.
    for (int i = 0; i < 5; ++i) {
        menuAnwesend[i] = makeAction(menuAnwesenheit, "menuAnwesend");
        menuAnwesend[i]->setData(i);
    }
    menuEdit->addSeparator();
    menuDetails = makeAction(menuEdit, "menuDetails");
    menuCreateTermin = makeAction(menuEdit, "menuCreateTermin");
    menuCreateTermin->setVisible(false);
    menuInsertSamePat = makeAction(menuEdit, "menuInsertSamePat");
    // This separator is kept in a member so that code elsewhere can show or hide it with the
    // person items below it.
    menuLine6 = menuEdit->addSeparator();
    menuLine6->setObjectName(QStringLiteral("menuLine6"));
    menuPatient = makeAction(menuEdit, "menuPatient");
    menuPatiententermine = makeAction(menuEdit, "menuPatiententermine");
    menuPatientenwoche = makeAction(menuEdit, "menuPatientenwoche");
    menuHighlightPatTermine = makeAction(menuEdit, "menuHighlightPatTermine");
    menuEdit->addSeparator();
    menuDelete = makeAction(menuEdit, "menuDelete");
    menuPatiententermineDeleteDay = makeAction(menuEdit, "menuPatiententermineDeleteDay");
    menuEdit->addSeparator();
    menuCopyTermine = makeAction(menuEdit, "menuCopyTermine");
    menuPrint = makeAction(menuEdit, "menuPrint");
    menuTagesansicht = makeAction(menuEdit, "menuTagesansicht");

    // The column menu, shown only as a context menu.
    menuConfig = makeMenu(this, nullptr, "menuConfig");
    menuConfigDocRoom = makeAction(menuConfig, "menuConfigDocRoom");
    menuCol_ShowWeek = makeAction(menuConfig, "menuCol_ShowWeek");

    menuView = makeMenu(this, nullptr, "menuView");
    bar->addMenu(menuView);
    menuRefresh = makeAction(menuView, "menuRefresh");
    menuShowAvailable = makeAction(menuView, "menuShowAvailable");
    menuShowPatTermine = makeAction(menuView, "menuShowPatTermine");
    menuShowCollisions = makeAction(menuView, "menuShowCollisions");
    menuShowBasic = makeAction(menuView, "menuShowBasic");

    menuMoveTo = makeMenu(this, nullptr, "menuMoveTo");
    bar->addMenu(menuMoveTo);
    menuToday = makeAction(menuMoveTo, "menuToday");
    for (int i = 0; i < 2; ++i) {
        menuDateCount[i] = makeAction(menuMoveTo, "menuDateCount");
        menuDateCount[i]->setData(i);
    }
    for (int i = 0; i < 2; ++i) {
        menuDateAddWeek[i] = makeAction(menuMoveTo, "menuDateAddWeek");
        menuDateAddWeek[i]->setData(i);
    }
    menuMoveTo->addSeparator();
    menuMasterWeek = makeAction(menuMoveTo, "menuMasterWeek");
    menuLastPlannedDay = makeAction(menuMoveTo, "menuLastPlannedDay");
    menuBookmarkedGotoDate = makeAction(menuMoveTo, "menuBookmarkedGotoDate");
    menuBookmarkedGotoDate->setVisible(false);

    menuBookmark = makeMenu(this, nullptr, "menuBookmark");
    bar->addMenu(menuBookmark);
    menuBookmarkedDate = makeAction(menuBookmark, "menuBookmarkedDate");
    menuBookmarkedDate->setVisible(false);
    menuBookmarkThisDay = makeAction(menuBookmark, "menuBookmarkThisDay");
    menuSetMusterwoche = makeAction(menuBookmark, "menuSetMusterwoche");

    menuWindow = makeMenu(this, nullptr, "menuWindow");
    bar->addMenu(menuWindow);
    // buildPages inserts one action per visible page before this separator, so the page entries
    // come first in the Window menu.
    menuPagesEnd = menuWindow->addSeparator();
    menuUrlaubsplan = makeAction(menuWindow, "menuUrlaubsplan");
    menuCalendar = makeAction(menuWindow, "menuCalendar");
    menuPat = makeAction(menuWindow, "menuPat");
    menuTermindetails = makeAction(menuWindow, "menuTermindetails");
    menuTerminsuche = makeAction(menuWindow, "menuTerminsuche");
    menuBirthdays = makeAction(menuWindow, "menuBirthdays");
    menuStatistik = makeAction(menuWindow, "menuStatistik");

    menuExtras = makeMenu(this, nullptr, "menuExtras");
    bar->addMenu(menuExtras);
    menuResourcen = makeMenu(this, menuExtras, "menuResourcen");
    menuDocRoomsDef = makeAction(menuResourcen, "menuDocRoomsDef");
    menuPagesDef = makeAction(menuExtras, "menuPagesDef");
    menuSachbearbeiterDef = makeAction(menuExtras, "menuSachbearbeiterDef");
    menuStationsDef = makeAction(menuExtras, "menuStationsDef");
    menuColorsDef = makeAction(menuExtras, "menuColorsDef");
    menuTerminTypenDef = makeAction(menuExtras, "menuTerminTypenDef");
    menuTextbausteine = makeAction(menuExtras, "menuTextbausteine");
    menuDocumentationTypes = makeAction(menuExtras, "menuDocumentationTypes");
    menuGUI_Terms = makeAction(menuExtras, "menuGUI_Terms");
    menuWeekdaysDef = makeAction(menuExtras, "menuWeekdaysDef");
    menuExtras->addSeparator();
    menuReloadRessources = makeAction(menuExtras, "menuReloadRessources");

    menuHelpTitle = makeMenu(this, nullptr, "menuHelpTitle");
    // The help menu's title is fixed here; setTexts does not replace it.
    menuHelpTitle->setTitle(QStringLiteral("&?"));
    bar->addMenu(menuHelpTitle);
    menuHelp = makeAction(menuHelpTitle, "menuHelp");
    menuHelpFirstSteps = makeAction(menuHelpTitle, "menuHelpFirstSteps");
    menuHelpTitle->addSeparator();
    menuInfo = makeAction(menuHelpTitle, "menuInfo");
}

// --- Set-up ------------------------------------------------------------------------------

void FrmTerminliste::connectControls() {
    // Every handler runs inside ui::guarded, as all handlers of this window do, so no handler is
    // called directly from a signal.
    connect(MSFlexGrid1, &ui::GridView::dblClick, this,
            [this] { ui::guarded([this] { MSFlexGrid1_DblClick(); }); });
    connect(TabStrip1, &QTabBar::currentChanged, this,
            [this] { ui::guarded([this] { TabStrip1_Click(); }); });
    // A click on the current tab shows its page again, from a view that is no page (a
    // person's appointments, a result list) too. The signal comes before the tab changes.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == TabStrip1->currentIndex()) {
            ui::guarded([this] { TabStrip1_Click(); });
        }
    });
    // The tab bar asks through this callback whether the grid shows a page view, to draw the
    // current tab accordingly.
    TabStrip1->setCurrentShown([this] { return PageViewShown(); });
    TabStrip1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TabStrip1, &QWidget::customContextMenuRequested, this,
            [this] { ui::guarded([this] { TabStrip1_MouseDown(2); }); });
    connect(listResources, &QComboBox::currentIndexChanged, this,
            [this] { ui::guarded([this] { listResources_Click(); }); });
    // textChanged fires for every change, including ones the program makes. textEdited fires only
    // for the user's typing, so each has its own handler.
    connect(tbFormDate, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { tbFormDate_Change(); }); });
    // Enter in the date field goes to the key handler with key code 13, the code of the Return
    // key.
    connect(tbFormDate, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { tbFormDate_KeyDown(13); }); });
    connect(tbFormDate, &QLineEdit::textEdited, this,
            [this] { ui::guarded([this] { tbFormDate_Edited(); }); });
    // The filter catches the double-click on the date field (see eventFilter).
    tbFormDate->installEventFilter(this);
    ConnectDayNote();
    ConnectDoubleBookings();
    connect(cmdCalendar, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { cmdCalendar_Click(); }); });
    // The date steps react on release, as MouseUp handlers; the index tells back (0) from forward
    // (1).
    for (int i = 0; i < 2; ++i) {
        connect(btnDateCount[i], &QPushButton::released, this,
                [this, i] { ui::guarded([this, i] { btnDateCount_MouseUp(i); }); });
        connect(btnDateAddWeek[i], &QPushButton::released, this,
                [this, i] { ui::guarded([this, i] { btnDateAddWeek_MouseUp(i); }); });
        connect(btnDateAddMonth[i], &QPushButton::released, this,
                [this, i] { ui::guarded([this, i] { btnDateAddMonth_MouseUp(i); }); });
        connect(menuDateCount[i], &QAction::triggered, this,
                [this, i] { ui::guarded([this, i] { menuDateCount_Click(i); }); });
        connect(menuDateAddWeek[i], &QAction::triggered, this,
                [this, i] { ui::guarded([this, i] { menuDateAddWeek_Click(i); }); });
    }
    connect(btnheute, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnheute_Click(); }); });
    for (int i = 0; i < 3; ++i) {
        // toggled fires both for the button turned off and for the one turned on. Only the one
        // turned on runs the handler, so each choice is handled once.
        connect(optTimeSpan[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                ui::guarded([this, i] { optTimeSpan_Click(i); });
            }
        });
    }
    // Connects a parameterless member handler through a member pointer, wrapped in ui::guarded
    // like the others.
    const auto onClick = [this](QToolButton* button, void (FrmTerminliste::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
    };
    onClick(btnRefresh, &FrmTerminliste::btnRefresh_Click);
    onClick(btnBackHistory, &FrmTerminliste::btnBackHistory_Click);
    onClick(btnShowAvailable, &FrmTerminliste::btnShowAvailable_Click);
    onClick(btnPatWeek, &FrmTerminliste::btnPatWeek_Click);
    onClick(btnShowPatientenTermine, &FrmTerminliste::btnShowPatientenTermine_Click);
    onClick(cmdExport2Excel, &FrmTerminliste::cmdExport2Excel_Click);
    onClick(btnSearchPatTermine, &FrmTerminliste::btnSearchPatTermine_Click);
    onClick(btnShowCell_Details, &FrmTerminliste::btnShowCell_Details_Click);
    onClick(btnTerminsuche, &FrmTerminliste::btnTerminsuche_Click);
    onClick(btnDelete, &FrmTerminliste::btnDelete_Click);
    const auto onAction = [this](QAction* action, void (FrmTerminliste::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
    };
    onAction(menuProgrammende, &FrmTerminliste::menuProgrammende_Click);
    // The person window and the birthday list are installed by the program.
    const auto openPersons = [this] {
        ui::guarded([this] {
            if (!core::gPatsDisabled)
                OpenPersonWindow(SelCellPatId);
        });
    };
    connect(btnPersonSuche, &QToolButton::clicked, this, openPersons);
    connect(menuPat, &QAction::triggered, this, openPersons);
    connect(menuBirthdays, &QAction::triggered, this,
            [] { ui::guarded([] { OpenBirthdayList(0); }); });
    onAction(menuPatiententermine, &FrmTerminliste::menuPatiententermine_Click);
    onAction(menuPatientenwoche, &FrmTerminliste::menuPatientenwoche_Click);
    onAction(menuHighlightPatTermine, &FrmTerminliste::menuHighlightPatTermine_Click);
    onAction(menuTagesansicht, &FrmTerminliste::menuTagesansicht_Click);
    onAction(menuExport2Excel, &FrmTerminliste::menuExport2Excel_Click);
    onAction(menuCol_ShowWeek, &FrmTerminliste::menuCol_ShowWeek_Click);
    onAction(menuRefresh, &FrmTerminliste::menuRefresh_Click);
    onAction(menuShowAvailable, &FrmTerminliste::menuShowAvailable_Click);
    onAction(menuShowPatTermine, &FrmTerminliste::menuShowPatTermine_Click);
    onAction(menuShowCollisions, &FrmTerminliste::menuShowCollisions_Click);
    onAction(menuShowBasic, &FrmTerminliste::menuShowBasic_Click);
    onAction(menuToday, &FrmTerminliste::menuToday_Click);
    onAction(menuMasterWeek, &FrmTerminliste::menuMasterWeek_Click);
    onAction(menuLastPlannedDay, &FrmTerminliste::menuLastPlannedDay_Click);
    onAction(menuBookmarkedGotoDate, &FrmTerminliste::menuBookmarkedGotoDate_Click);
    onAction(menuBookmarkedDate, &FrmTerminliste::menuBookmarkedDate_Click);
    onAction(menuBookmarkThisDay, &FrmTerminliste::menuBookmarkThisDay_Click);
    onAction(menuSetMusterwoche, &FrmTerminliste::menuSetMusterwoche_Click);
    onAction(menuUrlaubsplan, &FrmTerminliste::menuUrlaubsplan_Click);
    onAction(menuCopyTermine, &FrmTerminliste::menuCopyTermine_Click);
    onAction(menuCalendar, &FrmTerminliste::menuCalendar_Click);
    onAction(menuDetails, &FrmTerminliste::menuDetails_Click);
    onAction(menuTermindetails, &FrmTerminliste::menuTermindetails_Click);
    onAction(menuCreateTermin, &FrmTerminliste::menuCreateTermin_Click);
    onAction(menuInsertSamePat, &FrmTerminliste::menuInsertSamePat_Click);
    onAction(menuDelete, &FrmTerminliste::menuDelete_Click);
    onAction(menuPatiententermineDeleteDay, &FrmTerminliste::menuPatiententermineDeleteDay_Click);
    for (int i = 0; i < static_cast<int>(menuAnwesend.size()); ++i) {
        connect(menuAnwesend[i], &QAction::triggered, this,
                [this, i] { ui::guarded([this, i] { menuAnwesend_Click(i); }); });
    }
    // The context menu of a data cell offers the view-wide copy command again once closed.
    connect(menuEdit, &QMenu::aboutToHide, this, [this] { menuCopyTermine->setVisible(true); });

    // The grid's mouse, selection and key events.
    connect(MSFlexGrid1, &ui::GridView::mouseDown, this,
            [this](int button, int shift, const QPoint&) {
                // The press handler takes only the button and the shift state. The move and up
                // handlers also get the position.
                ui::guarded([this, button, shift] { MSFlexGrid1_MouseDown(button, shift); });
            });
    connect(MSFlexGrid1, &ui::GridView::mouseMove, this,
            [this](int button, int shift, const QPoint& pos) {
                ui::guarded([&] { MSFlexGrid1_MouseMove(button, shift, pos); });
            });
    connect(MSFlexGrid1, &ui::GridView::mouseUp, this,
            [this](int button, int shift, const QPoint& pos) {
                ui::guarded([&] { MSFlexGrid1_MouseUp(button, shift, pos); });
            });
    connect(MSFlexGrid1, &ui::GridView::keyDown, this, [this](int keyCode, int shift) {
        ui::guarded([&] { MSFlexGrid1_KeyDown(keyCode, shift); });
    });
    // The selection, cell-entry and scroll signals come from the grid's model, not from the view.
    ui::GridModel& model = grid();
    connect(&model, &ui::GridModel::enterCell, this,
            [this] { ui::guarded([this] { MSFlexGrid1_EnterCell(); }); });
    connect(&model, &ui::GridModel::selChange, this,
            [this] { ui::guarded([this] { MSFlexGrid1_SelChange(); }); });
    connect(&model, &ui::GridModel::scroll, this,
            [this] { ui::guarded([this] { MSFlexGrid1_Scroll(); }); });
    // lbPopupInfo and the grid are watched so that eventFilter can hide the popup on a mouse move
    // over it or when the mouse leaves the grid.
    lbPopupInfo->installEventFilter(this);
    MSFlexGrid1->installEventFilter(this);
    // The window previews every key of its controls.
    qApp->installEventFilter(this);
    connect(btnDataExchangeDummy, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnDataExchangeDummy_Click(); }); });
    // The timers call their ticks through setTick, not through a signal connected here.
    Timer1->setTick([this] { Timer1_Timer(); });
    Timer3->setTick([this] { Timer3_Timer(); });
    // After the grid paints, the separator lines are drawn over it.
    MSFlexGrid1->setOverlayPainter([this](QPainter& painter, const ui::GridModel& model) {
        paintSeparatorLines(painter, model);
    });

    connect(btnPrint, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnPrint_Click(); }); });
    onAction(menuPrint1, &FrmTerminliste::menuPrint1_Click);
    onAction(menuPrint, &FrmTerminliste::menuPrint_Click);
    // All three print commands are enabled only when a print dialog is installed.
    const bool printing = PrintDialogInstalled();
    menuPrint1->setEnabled(printing);
    menuPrint->setEnabled(printing);
    btnPrint->setEnabled(printing);

    connectConfigurationCommands();
    connectWindowCommands();
}

// Placeholders in the loaded texts are filled with the program's current terms for a person. The
// literal "%s" is passed as the placeholder name together with its replacement.
void FrmTerminliste::setTexts() {
    using core::LoadText;
    const QString s = QStringLiteral("%s");
    const QString person = refdata::gTermPerson;
    const QString persons = refdata::gTermPersons;
    const QString genitive = refdata::gTermPersonGenitive;
    cmdStatistik->setToolTip(LoadText(250));
    btnSearchPatTermine->setToolTip(LoadText(251, {s, genitive}));
    btnShowPatientenTermine->setToolTip(LoadText(252, {s, genitive}));
    btnPatWeek->setToolTip(LoadText(141, {s, genitive}));
    chkTableMergeRows->setText(LoadText(257));
    chkTableMergeRows->setToolTip(LoadText(258));
    chkTableAutosizeRows->setText(LoadText(255));
    chkTableAutosizeRows->setToolTip(LoadText(256));
    btnSearch->setToolTip(LoadText(259));
    btnTerminsuche->setToolTip(LoadText(131));
    btnShowCell_Details->setToolTip(LoadText(130));
    btnShowAvailable->setToolTip(LoadText(300));
    cmdCalendar->setToolTip(LoadText(264));
    btnRefresh->setToolTip(LoadText(265) + QStringLiteral(" [F5]"));
    btnBackHistory->setToolTip(LoadText(266));
    cmdExport2Excel->setToolTip(LoadText(260));
    btnHelp->setToolTip(LoadText(269));
    btnPersonSuche->setToolTip(LoadText(272, {s, person}));
    btnDelete->setToolTip(LoadText(273));
    btnPrint->setToolTip(LoadText(274) + QStringLiteral("..."));
    btnDateCount[0]->setToolTip(LoadText(154));
    btnDateCount[1]->setToolTip(LoadText(155));
    // The week buttons read as the first letter of the week word, upper-cased, plus "-" or "+".
    const QString weekLetter = LoadText(428).left(1).toUpper();
    btnDateAddWeek[0]->setText(weekLetter + QStringLiteral("-"));
    btnDateAddWeek[1]->setText(weekLetter + QStringLiteral("+"));
    btnDateAddWeek[0]->setToolTip(LoadText(156));
    btnDateAddWeek[1]->setToolTip(LoadText(157));
    btnDateAddMonth[0]->setToolTip(LoadText(158));
    btnDateAddMonth[1]->setToolTip(LoadText(159));
    btnheute->setText(LoadText(164));
    btnheute->setToolTip(LoadText(205));
    optTimeSpan[0]->setText(LoadText(312));
    optTimeSpan[1]->setText(LoadText(278));
    optTimeSpan[2]->setText(LoadText(279));
    // The three options are first fitted to their texts. The frame then grows to the third
    // option's right edge plus 5 pixels; it never shrinks below its current width.
    ui::fitTextRow({optTimeSpan[0], optTimeSpan[1], optTimeSpan[2]});
    frameViewOptions->resize(
        std::max(frameViewOptions->width(), optTimeSpan[2]->geometry().right() + 5),
        frameViewOptions->height());
    lbUsageHint->setText(LoadText(280));
    lbTagesnotizCaption->setText(LoadText(281));
    const QString editNote = LoadText(288, {s, LoadText(281)});
    lbTagesnotizCaption->setToolTip(editNote);
    lblTagesnotiz->setToolTip(editNote);

    menuFile->setTitle(LoadText(110));
    menuPrint1->setText(LoadText(274) + QStringLiteral("..."));
    menuExport->setTitle(LoadText(112));
    menuExport2Excel->setText(LoadText(113));
    menuProperties->setText(LoadText(114));
    menuPreferences->setText(LoadText(115));
    menuProgrammende->setText(LoadText(116));
    menuEdit->setTitle(LoadText(117));
    menuAnwesenheit->setTitle(LoadText(118) + QStringLiteral("..."));
    for (int i = 0; i < 5; ++i) {
        // Each attendance item shows its text, a tab and the hint "[Alt][i]" for i from 0 to 4.
        menuAnwesend[i]->setText(LoadText(119 + i) + QStringLiteral("\t   [Alt][%1]").arg(i));
    }
    menuDetails->setText(LoadText(130) + QStringLiteral("..."));
    menuCreateTermin->setText(LoadText(131));
    menuInsertSamePat->setText(LoadText(132, {s, person}));
    menuPatient->setText(LoadText(272, {s, person}));
    menuPatiententermine->setText(LoadText(252, {s, genitive}));
    menuPatientenwoche->setText(LoadText(141, {s, genitive}));
    menuHighlightPatTermine->setText(LoadText(129, {s, genitive}));
    menuDelete->setText(LoadText(134).toUpper());
    menuPatiententermineDeleteDay->setText(LoadText(133, {s, genitive}));
    menuCopyTermine->setText(LoadText(136) + QStringLiteral("..."));
    menuPrint->setText(LoadText(274) + QStringLiteral("..."));
    menuTagesansicht->setText(LoadText(137));
    menuConfig->setTitle(LoadText(138));
    menuConfigDocRoom->setText(LoadText(139));
    menuCol_ShowWeek->setText(LoadText(140));
    menuView->setTitle(LoadText(150));
    menuRefresh->setText(LoadText(151) + QStringLiteral(" [F5]"));
    menuShowAvailable->setText(LoadText(300));
    menuShowPatTermine->setText(LoadText(302, {s, persons}));
    menuShowCollisions->setText(LoadText(301));
    menuShowBasic->setText(LoadText(152));
    menuMoveTo->setTitle(LoadText(153));
    menuToday->setText(LoadText(164));
    menuDateCount[0]->setText(LoadText(154));
    menuDateCount[1]->setText(LoadText(155));
    menuDateAddWeek[0]->setText(LoadText(156));
    menuDateAddWeek[1]->setText(LoadText(157));
    menuMasterWeek->setText(LoadText(263));
    menuLastPlannedDay->setText(LoadText(262));
    menuBookmark->setTitle(LoadText(170));
    menuBookmarkThisDay->setText(LoadText(171));
    menuSetMusterwoche->setText(LoadText(172));
    menuWindow->setTitle(LoadText(180));
    menuUrlaubsplan->setText(LoadText(181));
    menuCalendar->setText(LoadText(264));
    menuPat->setText(LoadText(182, {s, persons}));
    menuTermindetails->setText(LoadText(183));
    menuTerminsuche->setText(LoadText(185));
    menuBirthdays->setText(LoadText(189));
    menuStatistik->setText(LoadText(249));
    menuExtras->setTitle(LoadText(190));
    menuResourcen->setTitle(LoadText(192));
    // The resource item lists the five resource terms joined by " / ".
    menuDocRoomsDef->setText(QStringList{refdata::gTermPractitioners, refdata::gTermRooms,
                                         refdata::gTermDevices, refdata::gTermAssistants,
                                         refdata::gTermMethods}
                                 .join(QStringLiteral(" / ")));
    menuPagesDef->setText(LoadText(193));
    menuSachbearbeiterDef->setText(LoadText(194));
    menuStationsDef->setText(LoadText(200));
    menuColorsDef->setText(LoadText(196));
    menuTerminTypenDef->setText(LoadText(197));
    menuTextbausteine->setText(LoadText(198));
    menuDocumentationTypes->setText(QStringLiteral("Documentation types"));
    menuGUI_Terms->setText(LoadText(1740));
    menuWeekdaysDef->setText(LoadText(199));
    menuReloadRessources->setText(LoadText(217));
    menuHelp->setText(LoadText(201));
    menuHelpFirstSteps->setText(LoadText(203));
    menuInfo->setText(LoadText(202));
}

// The list starts with an entry whose data is -1, then the day-note entry, whose data is the
// negated day-note status id. After those come the defined resources, grouped by type in the order
// 0, 1, 3, 2, each with its resource id as data. No item is selected after filling. The loop stops
// at whichever comes first, gResourceMax or the end of gResources.
void FrmTerminliste::fillResourcePicker() {
    listResources->clear();
    listResources->addItem(core::LoadText(216), -1);
    listResources->addItem(core::LoadText(281), -static_cast<int>(refdata::gDayNoteStatusId));
    for (int kind : {0, 1, 3, 2}) {
        for (int id = 0; id <= refdata::gResourceMax && id < refdata::gResources.size(); ++id) {
            const refdata::ResourceRec& resource = refdata::gResources[id];
            if (resource.Defined == refdata::kTrue && resource.Type == kind) {
                listResources->addItem(resource.Name, id);
            }
        }
    }
    listResources->setCurrentIndex(-1);
    // The drop-down shows about 500 pixels of items. For a font 16 pixels high, the row is 20
    // pixels and 25 items show; at least 1 always shows.
    const int rowHeight = std::max(listResources->fontMetrics().height() + 4, 1);
    listResources->setMaxVisibleItems(std::max(500 / rowHeight, 1));
}

// Rebuilds the page entries of the Window menu and the page tabs from refdata::gPages. byPosition
// maps a tab position to a page id and has one slot more than there are pages. With three pages,
// positions 0 to 3 are accepted. A page whose TabPos falls outside that range throws. The error is
// caught for that page alone and the loop goes on. Only the last error message is shown, once,
// after the tabs are built.
void FrmTerminliste::buildPages() {
    QString lastError;
    const int highest = static_cast<int>(refdata::gPages.size()) - 1;
    std::vector<int> byPosition(static_cast<size_t>(std::max(highest + 2, 1)), -1);
    // The previous page actions are deleted before the list is rebuilt, so calling this again does
    // not leave stale entries in the menu.
    for (QAction* old : menuPages) {
        delete old;
    }
    menuPages.assign(static_cast<size_t>(std::max(highest + 1, 0)), nullptr);
    for (int id = 0; id <= highest; ++id) {
        try {
            const refdata::PageRec& page = refdata::gPages[id];
            if (page.Name.isEmpty() || page.Visible != refdata::kTrue) {
                continue;
            }
            // The menu entry is added before the TabPos check. A page with a bad position still
            // gets a menu entry, but no tab.
            auto* item = new QAction(page.Name, menuWindow);
            item->setObjectName(QStringLiteral("menuPages"));
            item->setData(id);
            menuWindow->insertAction(menuPagesEnd, item);
            connect(item, &QAction::triggered, this,
                    [this, id] { ui::guarded([this, id] { menuPages_Click(id); }); });
            menuPages[static_cast<size_t>(id)] = item;
            if (page.TabPos < 0 || page.TabPos >= static_cast<int>(byPosition.size())) {
                throw std::out_of_range("Subscript out of range");
            }
            byPosition[static_cast<size_t>(page.TabPos)] = id;
        } catch (const std::exception& error) {
            lastError = QString::fromUtf8(error.what());
        }
    }
    // While the tabs are removed and added, gIgnoreEvents is held true and restored when the guard
    // leaves scope. The currentChanged signals fired meanwhile are marked as not the user's.
    ui::ValueGuard<bool> ignore(core::gIgnoreEvents, true);
    while (TabStrip1->count() > 0) {
        TabStrip1->removeTab(0);
    }
    // Tabs are added in position order, skipping empty slots; each tab's data is its page id.
    for (int id : byPosition) {
        if (id < 0) {
            continue;
        }
        const int tab = TabStrip1->addTab(refdata::gPages[id].Name);
        TabStrip1->setTabData(tab, id);
    }
    if (!lastError.isEmpty()) {
        ui::MsgBox(lastError, ui::vbExclamation,
                   QStringLiteral("Error while displaying Vesk tabs"));
    }
}

// Runs once the window is created. Its order matters. The window is shown and registered first.
// gMainWindowLoaded is set before the handlers are connected. State is seeded while gIgnoreEvents
// is true. The stored place is applied last, before the first full layout.
void FrmTerminliste::Form_Load() {
    // Only the first ExtLogo file found in the program folder is loaded, scaled to fit 600 by 70
    // pixels.
    const QStringList logos =
        os::findEntries(core::gAppPath, QStringLiteral("ExtLogo*.*"), os::EntryKinds::Files);
    if (!logos.isEmpty()) {
        core::LoadScaledPicture(core::gAppPath + logos.first(), imgExtLogo, 600, 70);
        imgExtLogo->show();
    }
    // The window opens maximised; without a window manager to maximise it, it still
    // covers the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    showMaximized();
    core::ShowFormRestored(this);
    ui::registerForm(this);
    ui::gActiveMainForm = this;
    core::gMainWindowLoaded = true;
    core::gMainWindowActive = true;
    // The hook object is created once and installed on every load. Form_Unload and the destructor
    // remove it.
    if (wheelHook_ == nullptr) {
        wheelHook_ = new WheelHook(this, [this](int keys, int rotation, int x, int y) {
            ui::guarded([&] { MouseWheel(keys, rotation, x, y); });
        });
    }
    wheelHook_->install();
    // When the desktop session ends, the program marks this and quits without any questions.
    InstallSessionEndHandler([] {
        core::gSessionEnding = true;
        core::QuitProgram();
    });
    // Connecting here rather than in the constructor keeps signals silent while the widgets are
    // built. In Qt, each call of connect adds a further connection.
    connectControls();
    setTexts();
    cmdStatistik->setVisible(core::gHasStatProgram);
    menuStatistik->setVisible(core::gHasStatProgram);

    // Held true while the initial values are set (checking the first time-span option fires its
    // toggled signal). It is cleared again after the stored window place is loaded.
    core::gIgnoreEvents = true;
    gTableMode = kNoTableMode;
    TerminTableName = QStringLiteral("Termine");
    SelCellPatId = -1;
    SelectedResource = -1;
    TimeSpanOption = 0;
    optTimeSpan[0]->setChecked(true);
    // The cell table starts empty; the first fill sizes it.
    TableCells.recreate(0, 0);
    ColorGrey = 0x808080;
    ColorHighlight = 0x00FF00;
    MergeSeparator = QChar(0x00A0);
    ShutdownPollDisabled = false;

    // The refresh timer is set from the configured interval and started here, not in the
    // constructor.
    Timer3->setInterval(RefreshIntervalMs(core::gMailSeekInterval));
    Timer3->start();

    ui::GridModel& g = grid();
    // The grid keeps at least one row and one column so that rowHeight(0) below has a row to
    // measure.
    if (g.rows() == 0) {
        g.setRows(1);
    }
    if (g.cols() == 0) {
        g.setCols(1);
    }
    g.setBackColorFixed(core::gTableFixedRowColBackColor);
    ColWidthFactor = 1.0F;
    // Column widths scale with the table font against a base size of 8. A font size of 10 gives a
    // factor of 1.25; with no size configured, the factor stays 1.
    if (core::gDayTableFontSize > 0) {
        g.setFontSize(core::gDayTableFontSize);
        ColWidthFactor = static_cast<float>(core::gDayTableFontSize) / 8.0F;
    }
    lbCellHeight->setFont(g.font());
    // Read after the font is set, so the standard row height matches the font in use.
    StdRowHeight = g.rowHeight(0);

    fillResourcePicker();
    buildPages();

    chkTableAutosizeRows->setChecked(core::gTableAutosizeRows);
    chkTableMergeRows->setChecked(core::gTableMergeRows);
    LoadMainWindowPositions();
    core::gIgnoreEvents = false;

    if (core::gPatsDisabled) {
        btnPersonSuche->hide();
        menuPat->setVisible(false);
        menuBirthdays->setVisible(false);
    }
    // In read-only mode the File, Edit, Bookmark and Extras menus disappear from the bar, and the
    // day note cannot be edited.
    if (core::gReadOnly) {
        for (QMenu* menu : {menuFile, menuEdit, menuBookmark, menuExtras}) {
            menu->menuAction()->setVisible(false);
        }
        menuTerminsuche->setVisible(false);
        tbTagesnotiz->setReadOnly(true);
    }
    Form_Resize();
    // A window set up anew (a repair closed the one before) shows what the desk held.
    ReopenHandOverDesk();
}

// --- Layout, caption, position ----------------------------------------------------------

void FrmTerminliste::paintLineStrips() {
    // Draws two line strips as large as the screen: a horizontal one 2 pixels high and a vertical
    // one 2 pixels wide. The horizontal strip is black when hour separator lines are shown and
    // white otherwise. Without a screen, 1920 by 1080 is assumed.
    const QSize screen = this->screen() != nullptr ? this->screen()->size() : QSize(1920, 1080);
    Picture1 = QPixmap(std::max(screen.width(), 1), 2);
    Picture1.fill(core::gHourSeparatorLinesVisible ? Qt::black : Qt::white);
    Picture3 = QPixmap(2, std::max(screen.height(), 1));
    Picture3.fill(Qt::black);
}

// Lays out the interior for its current size; a minimised window is left as it is. The strips are
// redrawn first because the screen may have changed.
void FrmTerminliste::Form_Resize() {
    if (isMinimized()) {
        return;
    }
    paintLineStrips();
    // The window's own layout first gives the interior its size.
    if (layout() != nullptr) {
        layout()->activate();
    }
    QWidget* body = centralWidget();
    const int w = body->width();
    const int h = body->height();
    // The help button is pinned to the right edge of the button bar, and the logo 7 pixels in from
    // that edge.
    btnHelp->move(w - btnHelp->width(), 1);
    if (imgExtLogo->isVisible()) {
        imgExtLogo->move(w - imgExtLogo->width() - 7, 0);
    }
    layoutTextControls();
    layoutDateHeadings();
    // The note reaches to 7 pixels from the right edge. std::abs keeps the width positive even
    // when the window is narrower than the note's left edge.
    lblTagesnotiz->resize(std::abs(w - lblTagesnotiz->x() - 7), lblTagesnotiz->height());
    // The autosize box sits at the bottom right. The merge box sits 33 pixels to its left, and the
    // usage hint keeps its x, all 35 pixels above the bottom.
    chkTableAutosizeRows->move(w - chkTableAutosizeRows->width() - 5, h - 35);
    chkTableMergeRows->move(chkTableAutosizeRows->x() - 33 - chkTableMergeRows->width(), h - 35);
    lbUsageHint->move(lbUsageHint->x(), h - 35);
    ui::GridModel& g = grid();
    // Redrawing stays off while the grid is resized and is restored to its previous state
    // afterwards, so the grid repaints once.
    const bool redraw = g.redraw();
    g.setRedraw(false);
    if (TimeSlotViews* views = timeSlotViews()) {
        // Fitting shortens or breaks the headers to the width: the picture read stays the one
        // read.
        const GridPicture read = PictureOf(g, TableCells);
        views->FitTableToForm(*this);
        reading_.refitted(read, PictureOf(g, TableCells));
    } else {
        // Without time-slot views, the grid fills the interior to 7 pixels from the right. It
        // leaves GridRoomBelow() pixels at the bottom and is never smaller than 1 by 1.
        MSFlexGrid1->resize(std::max(std::abs(w - MSFlexGrid1->x() - 7), 1),
                            std::max(std::abs(h - MSFlexGrid1->y() - GridRoomBelow()), 1));
    }
    g.setRedraw(redraw);
    // The list of inconsistent appointments is placed after the grid, which it depends on. The
    // tabs then take the grid's final width.
    PlaceInconsistentList();
    TabStrip1->resize(MSFlexGrid1->width(), TabStrip1->height());
    shapeButtonBarBg->setGeometry(0, 0, w, 27);
    // The bar background is stretched and put beneath the buttons that overlap it.
    shapeButtonBarBg->lower();
}

// Example with a week label needing 150 pixels. In an interior 1100 wide, the right edge is 1093
// and 796 + 200 <= 1093, so the week stays at 796 with width 200. Then 530 + 260 <= 790, so the
// big date stays at 530. In an interior 900 wide, the right edge is 893 and the week moves to 893
// - 150 = 743. The big date must then end at 737, and starts at whichever is larger: 737 minus its
// needed width, or the end of the date buttons.
void FrmTerminliste::layoutDateHeadings() {
    // The big date and the calendar week (or a list's title) keep their places right of
    // the date buttons while the window is wide enough. In a narrower window the week
    // moves to the right edge and the big date left of it, up to the date buttons; where
    // even there the big date has no room, its font gets smaller, down to the window's.
    constexpr int kWeekLeft = 796;
    constexpr int kWeekWidth = 200;
    constexpr int kDateLeft = 530;
    constexpr int kDateWidth = 260;
    constexpr int kGap = 6;
    constexpr double kBigDateScale = 1.6;
    const int right = centralWidget()->width() - 7;
    const int weekNeeds = lbKalenderwoche->sizeHint().width();
    if (kWeekLeft + std::max(kWeekWidth, weekNeeds) <= right) {
        lbKalenderwoche->setGeometry(kWeekLeft, lbKalenderwoche->y(),
                                     std::max(kWeekWidth, weekNeeds), lbKalenderwoche->height());
    } else {
        lbKalenderwoche->setGeometry(right - weekNeeds, lbKalenderwoche->y(), weekNeeds,
                                     lbKalenderwoche->height());
    }
    // The big font is reset to 1.6 times the window's font on every call, so it grows back when
    // the window is widened again.
    QFont big = font();
    big.setPointSizeF(font().pointSizeF() * kBigDateScale);
    big.setBold(true);
    lblDayDateBig->setFont(big);
    const int dateRight = lbKalenderwoche->x() - kGap;
    if (kDateLeft + kDateWidth <= dateRight) {
        lblDayDateBig->setGeometry(kDateLeft, lblDayDateBig->y(), kDateWidth,
                                   lblDayDateBig->height());
        return;
    }
    // childrenRect().right() is the last pixel of the date buttons inside the frame; adding 1 and
    // the gap gives the first free x.
    const int buttonsRight = frameDate->x() + frameDate->childrenRect().right() + 1 + kGap;
    const int dateLeft = std::max(buttonsRight, dateRight - lblDayDateBig->sizeHint().width());
    lblDayDateBig->setGeometry(dateLeft, lblDayDateBig->y(), std::max(dateRight - dateLeft, 1),
                               lblDayDateBig->height());
    // The font shrinks one point at a time until the text fits, but never below the window's own
    // font size.
    while (lblDayDateBig->sizeHint().width() > lblDayDateBig->width() &&
           big.pointSizeF() > font().pointSizeF()) {
        big.setPointSizeF(std::max(font().pointSizeF(), big.pointSizeF() - 1.0));
        lblDayDateBig->setFont(big);
    }
}

void FrmTerminliste::layoutTextControls() {
    // Controls that show a text take the width it needs in the interface's language.
    for (QWidget* control :
         {static_cast<QWidget*>(chkTableAutosizeRows), static_cast<QWidget*>(chkTableMergeRows),
          static_cast<QWidget*>(lbUsageHint)}) {
        // Only the width follows the text; the height stays as created.
        control->resize(std::max(control->sizeHint().width(), 1), control->height());
    }
    // The resource picker, the double-booking mark beside its arrow, the day note's caption
    // and the day note, side by side.
    constexpr int kGap = 3;
    // The chain runs left to right with 3-pixel gaps: picker, warning mark, note caption, then the
    // note. The mark keeps its slot even while hidden. QRect::right() is the last pixel, so a
    // picker ending at 241 puts the mark at 244.
    imgAttention->move(listResources->geometry().right() + kGap, imgAttention->y());
    lbTagesnotizCaption->setGeometry(
        imgAttention->geometry().right() + kGap, lbTagesnotizCaption->y(),
        lbTagesnotizCaption->sizeHint().width(), lbTagesnotizCaption->height());
    // The note label and its editor share this left edge, so either can be shown in the same
    // place.
    const int noteLeft = lbTagesnotizCaption->geometry().right() + kGap;
    lblTagesnotiz->move(noteLeft, lblTagesnotiz->y());
    tbTagesnotiz->move(noteLeft, tbTagesnotiz->y());
}

// The title shows the view's text, ten spaces, the program title and its version.
void FrmTerminliste::SetFormCaption(const QString& Text) {
    // A title given while a refill reads the file heads the view it reads: it shows when the
    // refill ends, not over the view shown meanwhile.
    if (refillDepth_ > 0) {
        heldCaption_ = Text;
        return;
    }
    setWindowTitle(Text + QString(10, QLatin1Char(' ')) + core::gTitle + QLatin1Char(' ') +
                   core::gVersion);
    // Every view sets the caption when it is laid out or filled: the page tabs show again
    // whether one of them names it.
    TabStrip1->update();
}

// Restores the window's normal place from the station's MainWindowPositions field. Nothing is
// applied when the value cannot be read or parsed, or when it records a maximised or minimised
// state (state not 0). In those cases the window stays maximised as Form_Load showed it.
void FrmTerminliste::LoadMainWindowPositions() {
    const vb::Variant stored = core::GetFieldValue(
        QStringLiteral("Stations"), QStringLiteral("MainWindowPositions"),
        QStringLiteral("Kennummer = %1").arg(core::gStationId), QString(), vb::Variant(QString()));
    QString text;
    try {
        text = stored.toString();
    } catch (const std::exception&) {
        return;
    }
    const std::optional<WindowPosition> position = ParseWindowPosition(text);
    if (!position || position->state != 0) {
        return;
    }
    // The stored values are twips. At 15 twips per pixel, a stored left of 1500 becomes 100
    // pixels.
    const double tx = core::TwipsPerPixelX(this);
    const double ty = core::TwipsPerPixelY(this);
    // The stored place is the window's normal geometry without the frame that the window
    // manager adds, which is known only after the window is shown; setting the geometry
    // places the inside exactly, so a close and a start give the same frame.
    const QRect place(static_cast<int>(std::lround(position->left / tx)),
                      static_cast<int>(std::lround(position->top / ty)),
                      static_cast<int>(std::lround(position->width / tx)),
                      static_cast<int>(std::lround(position->height / ty)));
    // A place that no screen shows any more (a monitor taken away) is not applied.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(place)) {
            onScreen = true;
        }
    }
    if (!onScreen) {
        return;
    }
    // Out of a maximised or minimised state first, so that the geometry is the normal one;
    // a window not shown yet is mapped at its place.
    setWindowState(windowState() &
                   ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    setGeometry(place);
    showNormal();
}

// Produces the text that SaveMainWindowPositions stores. A maximised or minimised window reports
// its normal geometry, with state 2 or 1 respectively; a normal window reports state 0. Pixels are
// converted to twips by multiplying with the twips-per-pixel values.
QString FrmTerminliste::MainWindowPositionText() const {
    const double tx = core::TwipsPerPixelX(this);
    const double ty = core::TwipsPerPixelY(this);
    const QRect place = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    WindowPosition position;
    position.left = static_cast<int>(std::lround(place.x() * tx));
    position.top = static_cast<int>(std::lround(place.y() * ty));
    position.width = static_cast<int>(std::lround(place.width() * tx));
    position.height = static_cast<int>(std::lround(place.height() * ty));
    position.state = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    return FormatWindowPosition(position);
}

// Writes only when the database can be opened. The text is passed as a bound parameter; the
// station id is put into the statement as a number.
void FrmTerminliste::SaveMainWindowPositions() {
    if (!core::gDB_Open_Temp()) {
        return;
    }
    try {
        core::gDB.execute(QStringLiteral("UPDATE Stations SET MainWindowPositions = ? "
                                         "WHERE Kennummer = %1;")
                              .arg(core::gStationId),
                          {vb::Variant(MainWindowPositionText())});
    } catch (const std::exception&) {
        // A place that does not fit the column keeps the stored one.
    }
}

// A date chosen in the calendar picker while another window was active is taken over when this
// window becomes active.
void FrmTerminliste::Form_Activate() {
    ui::gActiveMainForm = this;
    core::gMainWindowLoaded = true;
    takePickedDate();
    core::gMainWindowActive = true;
}

// Moves to the picked date only when TakeCalendarDate reports that a date was taken; otherwise the
// view stays.
void FrmTerminliste::takePickedDate() {
    vb::OleDate picked = 0;
    if (core::TakeCalendarDate(this, picked)) {
        goToDate(picked);
    }
}

// Records the window's object name in capitals, for example "FRMTERMINLISTE".
void FrmTerminliste::Form_Deactivate() {
    ui::gLastFormName = objectName().toUpper();
}

void FrmTerminliste::Form_QueryUnload(bool sessionEnding) {
    if (sessionEnding) {
        core::gSessionEnding = true;
    }
}

// When the program closes all windows (ui::gUnloadingAll), only the loaded flag is cleared and the
// program keeps running. Otherwise the place is saved, except at session end, and the program
// ends.
void FrmTerminliste::Form_Unload() {
    if (wheelHook_ != nullptr) {
        wheelHook_->remove();
    }
    if (ui::gUnloadingAll) {
        core::gMainWindowLoaded = false;
        return;
    }
    if (!core::gSessionEnding) {
        SaveMainWindowPositions();
    }
    core::QuitProgram();
}

// Asks about unsaved day notes first; declining keeps the program running.
void FrmTerminliste::menuProgrammende_Click() {
    if (!MayEndWithUnsavedDayNotes()) {
        return;
    }
    core::QuitProgram();
}

// Activation changes map onto Form_Activate and Form_Deactivate.
void FrmTerminliste::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            ui::guarded([this] { Form_Activate(); });
        } else {
            ui::guarded([this] { Form_Deactivate(); });
        }
    }
}

void FrmTerminliste::closeEvent(QCloseEvent* event) {
    // Called with false; a session end is already recorded in core::gSessionEnding by the handler
    // installed in Form_Load.
    Form_QueryUnload(false);
    // Closed by the user, the program ends: not while a note typed stays unsaved, unless the
    // user says so. Closed by the program (maintenance), the notes stay for the window set up
    // anew; at the end of the session nothing can be asked.
    bool mayEnd = true;
    if (!ui::gUnloadingAll && !core::gSessionEnding) {
        ui::guarded([this, &mayEnd] { mayEnd = MayEndWithUnsavedDayNotes(); });
    }
    if (!mayEnd) {
        event->ignore();
        return;
    }
    event->accept();
    ui::guarded([this] { Form_Unload(); });
}

// Key presses reach this filter once for every object they pass through in any window. A key is
// handled only where it arrives at the focused widget of this window, or at the window itself when
// nothing has focus. For example, with focus in tbFormDate the press is handled when watched is
// tbFormDate; if it travels on to frameDate, it is ignored there. A true result from Form_KeyDown
// consumes the key.
bool FrmTerminliste::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Only once per key: at the focused control of this window (or the window itself).
        QWidget* focus = QApplication::focusWidget();
        const bool mine =
            focus != nullptr ? watched == focus && focus->window() == this : watched == this;
        if (mine) {
            auto* key = static_cast<QKeyEvent*>(event);
            int keyCode = ui::vbKeyCode(*key);
            const int shift = ui::vbShiftState(key->modifiers());
            bool taken = false;
            ui::guarded([&] { taken = Form_KeyDown(keyCode, shift); });
            return taken;
        }
        return false;
    }
    // Hiding the popup lets the event pass on unchanged.
    if ((watched == lbPopupInfo && event->type() == QEvent::MouseMove) ||
        (watched == MSFlexGrid1 && event->type() == QEvent::Leave)) {
        HidePopupInfo();
        return false;
    }
    // A double-click in the date field is consumed, so the line edit does not also select a word.
    if (watched == tbFormDate && event->type() == QEvent::MouseButtonDblClick) {
        ui::guarded([this] { tbFormDate_DblClick(); });
        return true;
    }
    if (DayNoteEvent(watched, event)) {
        return true;
    }
    // The filter runs before the list handles the press, so this records the row that was current
    // before the click changed it.
    if (watched == listInkonsistenteTermine->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        ListRowAtPress = listInkonsistenteTermine->currentRow();
    }
    // The fills show and hide the list: the grid makes room for it below, or takes it back.
    if (watched == listInkonsistenteTermine &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        InconsistentListShownOrHidden();
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- The program's calendar window ------------------------------------------------------------

FrmTerminliste& frmTerminliste() {
    // Returns the single window, creating it on first use and then running Form_Load on it.
    return ui::SingleWindow<FrmTerminliste>::get(ui::WindowStart::DeleteOnClose,
                                                 &FrmTerminliste::Form_Load);
}

bool frmTerminlisteLoaded() {
    return ui::SingleWindow<FrmTerminliste>::loaded();
}

// Drops the single window, so the next frmTerminliste() call creates and loads a new one.
void releaseFrmTerminliste() {
    ui::SingleWindow<FrmTerminliste>::forget();
}

}  // namespace calendar
