#include "calendar/frm_terminliste.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

#include "platform/ui/grid_view.h"
#include "platform/ui/guarded_timer.h"

namespace calendar {

namespace {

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

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int width) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(width, 24);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QAction* makeAction(QMenu* menu, const char* name) {
    QAction* action = menu->addAction(QString::fromLatin1(name));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QMenu* makeMenu(QWidget* owner, QMenu* parentMenu, const char* name) {
    QMenu* menu = parentMenu != nullptr ? parentMenu->addMenu(QString::fromLatin1(name))
                                        : new QMenu(QString::fromLatin1(name), owner);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

}  // namespace

FrmTerminliste::FrmTerminliste(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTerminliste"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    createControls();
    createMenus();
}

FrmTerminliste::~FrmTerminliste() = default;

ui::GridModel& FrmTerminliste::grid() {
    return MSFlexGrid1->model();
}

void FrmTerminliste::createControls() {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("body"));
    setCentralWidget(body);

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
    int x = 2;
    for (QToolButton* b :
         {btnRefresh, btnBackHistory, btnShowAvailable, btnShowCell_Details, btnTerminsuche,
          btnSearch, btnDelete, btnPersonSuche, btnShowPatientenTermine, btnPatWeek,
          btnSearchPatTermine, btnPrint, cmdExport2Excel, cmdStatistik}) {
        b->move(x, 1);
        x += 28;
    }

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
    int bx = 162;
    for (int i = 0; i < 2; ++i) {
        btnDateCount[i] = makeButton(frameDate, QStringLiteral("btnDateCount"),
                                     i == 0 ? QStringLiteral("-") : QStringLiteral("+"), 26);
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

    lblDayDateBig = makeLabel(body, "lblDayDateBig");
    QFont big = lblDayDateBig->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblDayDateBig->setFont(big);
    lblDayDateBig->setGeometry(530, 28, 260, 32);
    lbKalenderwoche = makeLabel(body, "lbKalenderwoche");
    lbKalenderwoche->setGeometry(796, 34, 200, 24);

    listResources = new QComboBox(body);
    listResources->setObjectName(QStringLiteral("listResources"));
    listResources->setGeometry(2, 60, 240, 24);
    listResources->hide();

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
    listInkonsistenteTermine->setGeometry(2, 86, 300, 80);
    listInkonsistenteTermine->hide();

    TabStrip1 = new QTabBar(body);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(true);
    TabStrip1->setGeometry(2, 86, 800, 26);

    MSFlexGrid1 = new ui::GridView(body);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(2, 112, 800, 400);

    chkTableAutosizeRows = new QCheckBox(body);
    chkTableAutosizeRows->setObjectName(QStringLiteral("chkTableAutosizeRows"));
    chkTableAutosizeRows->resize(220, 22);
    chkTableMergeRows = new QCheckBox(body);
    chkTableMergeRows->setObjectName(QStringLiteral("chkTableMergeRows"));
    chkTableMergeRows->resize(200, 22);
    lbUsageHint = makeLabel(body, "lbUsageHint");
    lbUsageHint->setGeometry(4, 0, 300, 22);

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

    btnDataExchangeDummy = makeButton(body, QStringLiteral("btnDataExchangeDummy"),
                                      QString::fromLatin1(kReadyForCommand), 10);
    btnDataExchangeDummy->hide();

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    Timer1 = new ui::GuardedTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer3 = new ui::GuardedTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(30000);
}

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
    for (int i = 0; i < 5; ++i) {
        menuAnwesend[i] = makeAction(menuAnwesenheit, "menuAnwesend");
        menuAnwesend[i]->setData(i);
    }
    menuEdit->addSeparator();
    menuDetails = makeAction(menuEdit, "menuDetails");
    menuCreateTermin = makeAction(menuEdit, "menuCreateTermin");
    menuCreateTermin->setVisible(false);
    menuInsertSamePat = makeAction(menuEdit, "menuInsertSamePat");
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
    menuHelpTitle->setTitle(QStringLiteral("&?"));
    bar->addMenu(menuHelpTitle);
    menuHelp = makeAction(menuHelpTitle, "menuHelp");
    menuHelpFirstSteps = makeAction(menuHelpTitle, "menuHelpFirstSteps");
    menuHelpTitle->addSeparator();
    menuInfo = makeAction(menuHelpTitle, "menuInfo");
}

}  // namespace calendar
