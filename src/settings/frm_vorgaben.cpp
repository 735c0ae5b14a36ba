/*
 * The program's settings window, built in code as four tabs, with Help, Save and Close below them.
 * The constructor builds the pages in tab order, each into the grid layout that addTab gives it,
 * and connects the commands last. ShowSettingsWindow opens it; when the window is newly created
 * and the database is open, it first asks for the administrator password. Closing runs Form_Unload
 * once. Form_Unload releases the single window and then continues the program: it runs the start
 * again after a save or after data care lost the database, shows the start view while the database
 * is open, and ends the program otherwise.
 */
#include "settings/frm_vorgaben.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/admin_lock.h"
#include "core/db_connection.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "editor/event_hooks.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/single_window.h"
#include "platform/ui/text_box_width.h"
#include "settings/count_over_gap_label.h"

namespace settings {

namespace {

// A function-local static, so it exists at first use whatever the order of static initialisation.
// It stays empty until setStartRunner, and Form_Unload checks it before calling.
std::function<void()>& startRunner() {
    static std::function<void()> start;
    return start;
}

template <typename T>
T* named(QWidget* parent, const char* name) {
    // Giving the control a parent makes Qt delete it together with its window.
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QPushButton* button(QWidget* parent, const char* name) {
    auto* control = named<QPushButton>(parent, name);
    // Enter in a box must not press a button (the database box swallows it).
    control->setAutoDefault(false);
    return control;
}

// A label that shows a value read by the loading: its design text stays until then.
QLabel* valueLabel(QWidget* parent, const char* name, const char* designText) {
    auto* label = named<QLabel>(parent, name);
    label->setText(QString::fromLatin1(designText));
    return label;
}

// A count label that lies over the blank gap of its caption, in blue.
QLabel* countLabel(QLabel* caption, QWidget* parent, const char* name) {
    // Six zeros stand in until a count is shown.
    auto* label = new CountOverGapLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(QStringLiteral("000000"));
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

}  // namespace

FrmVorgaben::FrmVorgaben(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVorgaben"));
    setModal(false);
    // A fixed dialog frame without minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* main = new QVBoxLayout(this);
    // As large as its contents ask, but a screen too small for that gets the window
    // narrower, its captions broken into more lines.
    main->setSizeConstraint(QLayout::SetMinimumSize);
    // The tab widget must exist before addTab, which creates its pages.
    SSTab1 = named<QTabWidget>(this, "SSTab1");
    main->addWidget(SSTab1);

    // Writes the new page's grid into the layout member passed by reference, so the build
    // functions find it. The page starts with an empty title.
    auto addTab = [this](const char* name, QGridLayout*& layout) {
        auto* page = named<QWidget>(SSTab1, name);
        layout = new QGridLayout(page);
        layout->setAlignment(Qt::AlignTop);
        SSTab1->addTab(page, QString());
        return page;
    };
    // The order of these calls fixes the tab indexes; data care is the third tab, index 2, which
    // kTabDataCare in RestrictToBackup must name.
    tabGeneral = addTab("tabGeneral", layoutGeneral);
    tabWorkstation = addTab("tabWorkstation", layoutWorkstation);
    tabDataCare = addTab("tabDataCare", layoutDataCare);
    tabAppointments = addTab("tabAppointments", layoutAppointments);
    buildGeneralTab();
    buildWorkstationTab();
    buildDataCareTab();
    buildAppointmentsTab();

    auto* buttons = new QHBoxLayout;
    btnHelp = button(this, "btnHelp");
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    btnSave = button(this, "btnSave");
    buttons->addWidget(btnSave);
    btnClose = button(this, "btnClose");
    buttons->addWidget(btnClose);
    main->addLayout(buttons);

    // Only created here, with no interval or connection; Form_Unload and release stop it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // Comes last because it connects signals of controls that every build step created.
    connectCommands();
}

FrmVorgaben::~FrmVorgaben() = default;

void FrmVorgaben::buildGeneralTab() {
    QWidget* tab = tabGeneral;
    QGridLayout* grid = layoutGeneral;
    lbInstallStatus = named<QLabel>(tab, "lbInstallStatus");
    lbInstallStatus->setWordWrap(true);
    lbInstallStatus->setAutoFillBackground(true);
    lbInstallStatus->setStyleSheet(QStringLiteral("background-color: #60B0FF;"));
    // The status spans all three columns of the grid.
    grid->addWidget(lbInstallStatus, 0, 0, 1, 3);

    // The first number picks the caption's slot in Label1 and its object name, here Label1_0.
    addLabel(0, grid, 1, 0);
    tbDBName = named<QLineEdit>(tab, "tbDBName");
    tbDBName->setMinimumWidth(360);
    // Lets eventFilter swallow Enter in the database box.
    tbDBName->installEventFilter(this);
    grid->addWidget(tbDBName, 1, 1);
    btnSearchDB_Path = button(tab, "btnSearchDB_Path");
    grid->addWidget(btnSearchDB_Path, 1, 2);
    chkDB_keep_closed = named<QCheckBox>(tab, "chkDB_keep_closed");
    grid->addWidget(chkDB_keep_closed, 2, 1, 1, 2);

    addLabel(42, grid, 3, 0);
    chkPrintHeader = named<QCheckBox>(tab, "chkPrintHeader");
    grid->addWidget(chkPrintHeader, 3, 1);
    btnEditPrintHeader = button(tab, "btnEditPrintHeader");
    grid->addWidget(btnEditPrintHeader, 3, 2);

    addLabel(30, grid, 4, 0, 2);
    btnEdit_GUI_Terms = button(tab, "btnEdit_GUI_Terms");
    grid->addWidget(btnEdit_GUI_Terms, 4, 2);

    addLabel(1, grid, 5, 0);
    tbPassword = named<QLineEdit>(tab, "tbPassword");
    tbPassword->setEchoMode(QLineEdit::Password);
    // The stored form keeps 16 characters of a password, counted from its first that is not a
    // blank: the box takes no more, so that a longer one is not set as typed and asked for as
    // cut. Blanks before them are taken and dropped, as the check drops them from an entry.
    tbPassword->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*(\\S.{0,%1})?").arg(core::kAdminPasswordLength - 1)),
        tbPassword));
    // The regular expression accepts blanks, then nothing or a first non-blank followed by up to
    // kAdminPasswordLength - 1 more characters. With a length of 16, "  abc" and an empty box are
    // accepted, while a 17th character after the first non-blank is refused.
    grid->addWidget(tbPassword, 5, 1);
    addLabel(3, grid, 5, 2);

    addLabel(20, grid, 6, 0, 3);
    addLabel(21, grid, 7, 0, 3);
    tbNetworkExePath = named<QLineEdit>(tab, "tbNetworkExePath");
    grid->addWidget(tbNetworkExePath, 8, 0, 1, 2);
    btnSearchNetworkExePath = button(tab, "btnSearchNetworkExePath");
    grid->addWidget(btnSearchNetworkExePath, 8, 2);
    btnMoveInstallationToNetwork = button(tab, "btnMoveInstallationToNetwork");
    btnMoveInstallationToNetwork->hide();  // until a target is chosen
    grid->addWidget(btnMoveInstallationToNetwork, 9, 2);
    // The middle column, which holds the boxes, takes any extra width.
    grid->setColumnStretch(1, 1);
}

void FrmVorgaben::buildWorkstationTab() {
    QWidget* tab = tabWorkstation;
    QGridLayout* grid = layoutWorkstation;
    chkUserUsername_as_Computername = named<QCheckBox>(tab, "chkUserUsername_as_Computername");
    grid->addWidget(chkUserUsername_as_Computername, 0, 0, 1, 3);
    addLabel(4, grid, 1, 0);
    lbComputerName = valueLabel(tab, "lbComputerName", "X");
    grid->addWidget(lbComputerName, 1, 1, 1, 2);
    addLabel(25, grid, 2, 0);
    lbSystemUserName = valueLabel(tab, "lbSystemUserName", "X");
    grid->addWidget(lbSystemUserName, 2, 1, 1, 2);
    addLabel(9, grid, 3, 0);
    listStations = named<QComboBox>(tab, "listStations");
    grid->addWidget(listStations, 3, 1);
    btnStations = button(tab, "btnStations");
    grid->addWidget(btnStations, 3, 2);
    addLabel(10, grid, 4, 0);
    listStartupForm = named<QComboBox>(tab, "listStartupForm");
    grid->addWidget(listStartupForm, 4, 1);
    int row = 5;
    // Each pair holds the address of a member pointer and its object name. The loop creates the
    // box, stores it in the member and stacks it in its own full-width row below row 4.
    for (auto [box, name] : {std::pair{&chkShowBirthdays_on_startup, "chkShowBirthdays_on_startup"},
                             {&chkStation_is_ReadOnly, "chkStation_is_ReadOnly"},
                             {&chkCreateDesktopLink, "chkCreateDesktopLink"},
                             {&chkCreateAutostartLink, "chkCreateAutostartLink"}}) {
        *box = named<QCheckBox>(tab, name);
        grid->addWidget(*box, row++, 0, 1, 3);
    }
    grid->setColumnStretch(1, 1);
}

void FrmVorgaben::buildDataCareTab() {
    QWidget* tab = tabDataCare;
    QGridLayout* grid = layoutDataCare;

    Frame1 = named<QGroupBox>(tab, "Frame1");
    auto* backup = new QGridLayout(Frame1);
    addLabel(15, backup, 0, 0);
    btnDoBackup = button(Frame1, "btnDoBackup");
    backup->addWidget(btnDoBackup, 0, 1);
    chkBackupDate2FileName = named<QCheckBox>(Frame1, "chkBackupDate2FileName");
    backup->addWidget(chkBackupDate2FileName, 0, 2, 1, 2);
    addLabel(12, backup, 1, 0);
    lbLastBackupSavedDate = valueLabel(Frame1, "lbLastBackupSavedDate", "00.00.0000");
    backup->addWidget(lbLastBackupSavedDate, 1, 1);
    addLabel(17, backup, 1, 2);
    lbLastBackupSavedOnStation = valueLabel(Frame1, "lbLastBackupSavedOnStation", "X");
    backup->addWidget(lbLastBackupSavedOnStation, 1, 3);
    addLabel(23, backup, 2, 0);
    lbBackupPath = named<QLabel>(Frame1, "lbBackupPath");
    backup->addWidget(lbBackupPath, 2, 1, 1, 3);
    addLabel(44, backup, 3, 0);
    auto* reminder = new QButtonGroup(Frame1);
    // The group makes the three options exclusive, and their ids 0 to 2 equal their array index.
    // The object name given by named is replaced by one carrying the index.
    for (int i = 0; i < 3; ++i) {
        optBackupReminder[i] = named<QRadioButton>(Frame1, "optBackupReminder");
        optBackupReminder[i]->setObjectName(QStringLiteral("optBackupReminder_%1").arg(i));
        reminder->addButton(optBackupReminder[i], i);
        backup->addWidget(optBackupReminder[i], 3, 1 + i);
    }
    grid->addWidget(Frame1, 0, 0, 1, 3);

    Frame2 = named<QGroupBox>(tab, "Frame2");
    auto* care = new QGridLayout(Frame2);
    lbDatacareHint = named<QLabel>(Frame2, "lbDatacareHint");
    lbDatacareHint->setWordWrap(true);
    care->addWidget(lbDatacareHint, 0, 0, 1, 4);
    addLabel(13, care, 1, 0);
    lbLastDefragDate = valueLabel(Frame2, "lbLastDefragDate", "00.00.0000");
    care->addWidget(lbLastDefragDate, 1, 1);
    btnDefragMDB = button(Frame2, "btnDefragMDB");
    care->addWidget(btnDefragMDB, 1, 2);
    addLabel(16, care, 2, 0);
    lbLastRepairDate = valueLabel(Frame2, "lbLastRepairDate", "00.00.0000");
    care->addWidget(lbLastRepairDate, 2, 1);
    btnRepairMDB = button(Frame2, "btnRepairMDB");
    care->addWidget(btnRepairMDB, 2, 2);
    // The count label goes into the same two cells as its caption, so the two overlap in one grid
    // place.
    QLabel* pastCaption = addLabel(14, care, 3, 0, 2);
    lbObsoleteTermineCount = countLabel(pastCaption, Frame2, "lbObsoleteTermineCount");
    care->addWidget(lbObsoleteTermineCount, 3, 0, 1, 2);
    btnDeleteOldTermine = button(Frame2, "btnDeleteOldTermine");
    care->addWidget(btnDeleteOldTermine, 3, 2);
    addLabel(26, care, 4, 0);
    tbDeleteOldTerminSecurityDistanceDays =
        named<QLineEdit>(Frame2, "tbDeleteOldTerminSecurityDistanceDays");
    // The safety distance starts at one day.
    tbDeleteOldTerminSecurityDistanceDays->setText(QStringLiteral("1"));
    care->addWidget(tbDeleteOldTerminSecurityDistanceDays, 4, 1);
    addLabel(8, care, 4, 2);
    cmdDeleteTerminDuplicates = button(Frame2, "cmdDeleteTerminDuplicates");
    care->addWidget(cmdDeleteTerminDuplicates, 5, 0, 1, 2);
    cmdSQL = button(Frame2, "cmdSQL");
    cmdSQL->setText(QStringLiteral("SQL"));
    care->addWidget(cmdSQL, 5, 2);
    btnErasePatDuplicates = button(Frame2, "btnErasePatDuplicates");
    // Created but never added to a layout, so hiding them keeps them off the tab.
    btnErasePatDuplicates->hide();
    cmdDeleteUnusedCustomers = button(Frame2, "cmdDeleteUnusedCustomers");
    cmdDeleteUnusedCustomers->hide();
    grid->addWidget(Frame2, 1, 0, 1, 3);

    // As with the past appointments count, the persons count shares its caption's cells.
    QLabel* personsCaption = addLabel(24, grid, 2, 0, 2);
    lbPatCount = countLabel(personsCaption, tab, "lbPatCount");
    grid->addWidget(lbPatCount, 2, 0, 1, 2);
    chkCheckForOnlineComputer = named<QCheckBox>(tab, "chkCheckForOnlineComputer");
    grid->addWidget(chkCheckForOnlineComputer, 3, 0, 1, 3);
    lbOnlineComputers = named<QLabel>(tab, "lbOnlineComputers");
    lbOnlineComputers->setWordWrap(true);
    grid->addWidget(lbOnlineComputers, 4, 0, 1, 3);
    btnShutdown = button(tab, "btnShutdown");
    grid->addWidget(btnShutdown, 5, 0);
    chkShutdownAll_includingThisOne = named<QCheckBox>(tab, "chkShutdownAll_includingThisOne");
    grid->addWidget(chkShutdownAll_includingThisOne, 5, 1, 1, 2);
}

void FrmVorgaben::buildAppointmentsTab() {
    QWidget* tab = tabAppointments;
    QGridLayout* grid = layoutAppointments;
    // Left column: what the schedules and printouts show.
    int row = 0;
    for (auto [box, name] :
         {std::pair{&chkPatsEnabled, "chkPatsEnabled"},
          {&chkAnrede_im_Tagesplan, "chkAnrede_im_Tagesplan"},
          {&chkTel_im_Tagesplan, "chkTel_im_Tagesplan"},
          {&chkAdr_im_Tagesplan, "chkAdr_im_Tagesplan"},
          {&chkGebDat_im_Tagesplan, "chkGebDat_im_Tagesplan"},
          {&chkPersInfo_im_Tagesplan, "chkPersInfo_im_Tagesplan"},
          {&chkKdNr_im_Tagesplan, "chkKdNr_im_Tagesplan"},
          {&chkBearbeiter_im_Tagesplan, "chkBearbeiter_im_Tagesplan"},
          {&chkTerminnotiz_im_Tagesplan, "chkTerminnotiz_im_Tagesplan"},
          {&chkTableToolTipsEnabled, "chkTableToolTipsEnabled"},
          {&chkHourSeparatorLinesVisible, "chkHourSeparatorLinesVisible"},
          {&chkPatTerminDruckOhneRaum, "chkPatTerminDruckOhneRaum"},
          {&chkBearbeiterSubscriptionRequired, "chkBearbeiterSubscriptionRequired"},
          {&chkHide_XXXXX_Cols, "chkHide_XXXXX_Cols"},
          {&chkAllowCollisions, "chkAllowCollisions"},
          {&chkAlarmRepeat, "chkAlarmRepeat"},
          {&chkFontColorAutomatic, "chkFontColorAutomatic"},
          {&chkMilitaryTime, "chkMilitaryTime"},
          {&chkPatSimultaneousProhibit, "chkPatSimultaneousProhibit"},
          {&chkDeleteBasicCustomer, "chkDeleteBasicCustomer"}}) {
        *box = named<QCheckBox>(tab, name);
        grid->addWidget(*box, row++, 0, 1, 3);
    }
    addLabel(28, grid, row++, 0, 3);
    auto* follow = new QButtonGroup(tab);
    for (int i = 0; i < 3; ++i) {
        optFillSubCellDetails[i] = named<QRadioButton>(tab, "optFillSubCellDetails");
        optFillSubCellDetails[i]->setObjectName(QStringLiteral("optFillSubCellDetails_%1").arg(i));
        follow->addButton(optFillSubCellDetails[i], i);
        grid->addWidget(optFillSubCellDetails[i], row++, 0, 1, 3);
    }

    // The lines that divide the tab into two columns.
    for (int i = 0; i < 2; ++i) {
        Line1[i] = named<QFrame>(tab, "Line1");
        Line1[i]->setObjectName(QStringLiteral("Line1_%1").arg(i));
        Line1[i]->setFrameShape(QFrame::VLine);
        Line1[i]->setStyleSheet(i == 0 ? QStringLiteral("color: grey;")
                                       : QStringLiteral("color: white;"));
        grid->addWidget(Line1[i], 0, 3 + i, row, 1);
    }

    // Right column: sizes, offsets, colours, the pattern week, tables and the sound. Its
    // rows are its own: a caption broken into lines takes the height it needs, whatever
    // the height of the left column's row beside it.
    auto* right = new QGridLayout;
    // The right column goes into column 5 and spans all rows of the left column. It is added
    // before its first caption, so that addLabel finds the tab as the layout's parent widget.
    grid->addLayout(right, 0, 5, row, 1);
    const int c = 0;
    int r = 0;
    addLabel(22, right, r, c);
    tbFontSize = named<QLineEdit>(tab, "tbFontSize");
    tbFontSize->setReadOnly(true);
    tbFontSize->setMaximumWidth(50);
    right->addWidget(tbFontSize, r, c + 1);
    // Button 0 is "+" and button 1 is "-". connectCommands passes that index to
    // btnFontSizeStep_Click.
    for (int i = 0; i < 2; ++i) {
        btnFontSizeStep[i] = button(tab, "btnFontSizeStep");
        btnFontSizeStep[i]->setObjectName(QStringLiteral("btnFontSizeStep_%1").arg(i));
        btnFontSizeStep[i]->setText(i == 0 ? QStringLiteral("+") : QStringLiteral("-"));
        btnFontSizeStep[i]->setMaximumWidth(28);
        right->addWidget(btnFontSizeStep[i], r, c + 2 + i);
    }
    ++r;
    // Puts a caption and a box into one row of the right column and moves r to the next row. A
    // maxLength of 0 leaves Qt's own limit; for example, tbPrintTextWrapLen takes at most 3
    // characters.
    auto box = [&](QLineEdit*& field, const char* name, int label, int maxLength) {
        addLabel(label, right, r, c);
        field = named<QLineEdit>(tab, name);
        if (maxLength > 0)
            field->setMaxLength(maxLength);
        field->setMaximumWidth(80);
        right->addWidget(field, r++, c + 1);
    };
    box(tbPrintFontSize, "tbPrintFontSize", 18, 0);
    box(tbPrintTextWrapLen, "tbPrintTextWrapLen", 11, 3);
    box(tbPrinterLeftOffset, "tbPrinterLeftOffset", 27, 6);
    box(tbPrinterTopOffset, "tbPrinterTopOffset", 29, 6);
    // A framed label that acts as a colour button: its event filter turns a mouse release into the
    // matching click handler.
    auto colorLabel = [&](QLabel*& label, const char* name, int caption) {
        addLabel(caption, right, r, c);
        label = named<QLabel>(tab, name);
        label->setFrameShape(QFrame::Box);
        label->setMinimumSize(40, 18);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        right->addWidget(label, r++, c + 1, Qt::AlignVCenter);
    };
    colorLabel(lbTableFixedRowColBackColor, "lbTableFixedRowColBackColor", 6);
    colorLabel(lbNormalTerminColor, "lbNormalTerminColor", 7);
    addLabel(2, right, r, c);
    tbCopyMusterDatum = named<QLineEdit>(tab, "tbCopyMusterDatum");
    // Wide enough for a whole date in the box's font.
    tbCopyMusterDatum->setMinimumWidth(
        ui::textBoxWidthFor(tbCopyMusterDatum, QStringLiteral("00/00/0000")));
    right->addWidget(tbCopyMusterDatum, r++, c + 1);
    // Below its date, so that the right column stays narrow enough for a small screen.
    btnShowMusterWoche = button(tab, "btnShowMusterWoche");
    right->addWidget(btnShowMusterWoche, r++, c + 1, 1, 3);
    addLabel(56, right, r, c);
    btnTextbausteine = button(tab, "btnTextbausteine");
    right->addWidget(btnTextbausteine, r++, c + 1);
    btnWeekdays = button(tab, "btnWeekdays");
    // btnWeekdays spans the caption and box columns; the sound caption in the next row spans all
    // four.
    right->addWidget(btnWeekdays, r++, c, 1, 2);
    addLabel(5, right, r++, c, 4);
    tbAlarmSoundFile = named<QLineEdit>(tab, "tbAlarmSoundFile");
    tbAlarmSoundFile->setMaxLength(255);
    right->addWidget(tbAlarmSoundFile, r, c, 1, 2);
    cmdPlayAlarmSound = named<QToolButton>(tab, "cmdPlayAlarmSound");
    cmdPlayAlarmSound->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    right->addWidget(cmdPlayAlarmSound, r, c + 2);
    cmdSearchAlarmSoundPath = named<QToolButton>(tab, "cmdSearchAlarmSoundPath");
    cmdSearchAlarmSoundPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    right->addWidget(cmdSearchAlarmSoundPath, r++, c + 3);
    right->setRowStretch(r, 1);  // the rows at the top, the room left below them
}

// Uses the layout's parent widget as the label's parent, so the layout must already be on a widget
// or inside a layout that is. The label is kept in Label1 under index, and a repeated index would
// replace the earlier entry.
QLabel* FrmVorgaben::addLabel(int index, QGridLayout* layout, int row, int column, int span) {
    auto* label = new QLabel(layout->parentWidget());
    label->setObjectName(QStringLiteral("Label1_%1").arg(index));
    // Captions break into lines rather than widen the window past a small screen.
    label->setWordWrap(true);
    Label1[index] = label;
    layout->addWidget(label, row, column, 1, span);
    return label;
}

void FrmVorgaben::connectCommands() {
    // Connects a button's click to a member function through editor::guardedHandler.
    auto onClick = [this](QAbstractButton* control, void (FrmVorgaben::*handler)()) {
        connect(control, &QAbstractButton::clicked, this,
                editor::guardedHandler([this, handler] { (this->*handler)(); }));
    };
    onClick(btnSave, &FrmVorgaben::btnSave_Click);
    onClick(btnClose, &FrmVorgaben::btnClose_Click);
    onClick(btnHelp, &FrmVorgaben::btnHelp_Click);
    onClick(btnSearchDB_Path, &FrmVorgaben::btnSearchDB_Path_Click);
    onClick(btnEditPrintHeader, &FrmVorgaben::btnEditPrintHeader_Click);
    onClick(btnEdit_GUI_Terms, &FrmVorgaben::btnEdit_GUI_Terms_Click);
    onClick(btnStations, &FrmVorgaben::btnStations_Click);
    onClick(cmdSQL, &FrmVorgaben::cmdSQL_Click);
    onClick(btnTextbausteine, &FrmVorgaben::btnTextbausteine_Click);
    onClick(btnWeekdays, &FrmVorgaben::btnWeekdays_Click);
    onClick(btnShowMusterWoche, &FrmVorgaben::btnShowMusterWoche_Click);
    onClick(cmdSearchAlarmSoundPath, &FrmVorgaben::cmdSearchAlarmSoundPath_Click);
    connectFileCommands();
    connectDataCare();
    // Each font size button passes its own index, so one handler serves both.
    for (int i = 0; i < 2; ++i)
        connect(btnFontSizeStep[i], &QPushButton::clicked, this,
                editor::guardedHandler([this, i] { btnFontSizeStep_Click(i); }));
    // Every hook returns false, so the control still gets the event after the handler has run.
    editor::onControlEvents(cmdPlayAlarmSound, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress)
            cmdPlayAlarmSound_MouseDown(static_cast<QMouseEvent*>(event)->button());
        return false;
    });
    editor::onControlEvents(tbPrintFontSize, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            tbPrintFontSize_LostFocus();
        return false;
    });
    editor::onControlEvents(tbPrintTextWrapLen, [this](QEvent* event) {
        if (event->type() == QEvent::FocusOut)
            tbPrintTextWrapLen_LostFocus();
        return false;
    });
}

void FrmVorgaben::btnClose_Click() {
    close();
}

// Disables everything except making a backup, and cannot be undone for this window. Frame1 stays
// enabled because disabling it would also disable btnDoBackup inside it; its other controls are
// found by the recursive findChildren and disabled one by one.
void FrmVorgaben::RestrictToBackup() {
    restrictedToBackup_ = true;
    for (QWidget* page : {tabGeneral, tabWorkstation, tabAppointments})
        page->setEnabled(false);
    for (QWidget* control : tabDataCare->findChildren<QWidget*>())
        if (control != btnDoBackup && control != Frame1)
            control->setEnabled(false);
    btnSave->setEnabled(false);
    SSTab1->setCurrentIndex(kTabDataCare);
}

void FrmVorgaben::reject() {
    close();
}

bool FrmVorgaben::event(QEvent* event) {
    // While this window is active the calendar window does not refresh itself.
    if (event->type() == QEvent::WindowActivate)
        core::gMainWindowActive = false;
    // The event still goes on to QDialog, which handles it as usual.
    return QDialog::event(event);
}

bool FrmVorgaben::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the database box is consumed before the line edit or the dialog sees it.
    if (watched == tbDBName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;  // Enter does nothing
    }
    // A colour label acts only when both the window and the label are enabled; the release is then
    // consumed.
    if (event->type() == QEvent::MouseButtonRelease && isEnabled()) {
        if (watched == lbNormalTerminColor && lbNormalTerminColor->isEnabled()) {
            ui::guarded([this] { lbNormalTerminColor_Click(); });
            return true;
        }
        if (watched == lbTableFixedRowColBackColor && lbTableFixedRowColBackColor->isEnabled()) {
            ui::guarded([this] { lbTableFixedRowColBackColor_Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmVorgaben::closeEvent(QCloseEvent* event) {
    event->accept();
    // unloaded_ makes Form_Unload run only once. release and resetSettingsWindow set it as well,
    // so a later close of a released window just closes.
    if (unloaded_)
        return;
    unloaded_ = true;
    Form_Unload();
}

// The single window is forgotten before deleteLater, so the next frmVorgaben() builds a new window
// instead of handing out the dying one. The current()==this check keeps a newer window from being
// forgotten.
void FrmVorgaben::Form_Unload() {
    ui::gLastFormName = QStringLiteral("FRMVORGABEN");
    Timer1->stop();
    // The window is released: the next opening creates it anew.
    if (ui::SingleWindow<FrmVorgaben>::current() == this)
        ui::SingleWindow<FrmVorgaben>::forget();
    hide();
    deleteLater();
    // Where data care closed the database that this run had opened and could not open it again
    // (the network gone meanwhile), the start runs again, as after a save: it opens the database
    // with its own messages and shows the start view, instead of ending the program.
    const bool closedByDataCare = openedWithADatabase_ && !core::gDBOpenOK;
    // Saved, or database lost by data care: the start runs again, and nothing happens when no
    // runner is set. Otherwise an open database returns to the start view. A window opened without
    // a database and closed without saving ends the program.
    if (SettingsSaved || closedByDataCare) {
        if (startRunner())
            startRunner()();
    } else if (core::gDBOpenOK) {
        core::ShowStartView();
    } else {
        core::EndProgramAtOnce();
    }
}

// Releases the window without Form_Unload's continuation. Setting unloaded_ keeps a later close
// from running it.
void FrmVorgaben::release() {
    if (ui::SingleWindow<FrmVorgaben>::current() == this)
        ui::SingleWindow<FrmVorgaben>::forget();
    unloaded_ = true;
    Timer1->stop();
    hide();
    deleteLater();
}

FrmVorgaben& frmVorgaben() {
    return ui::SingleWindow<FrmVorgaben>::get(ui::WindowStart::Registered, &FrmVorgaben::Form_Load);
}

bool frmVorgabenLoaded() {
    return ui::SingleWindow<FrmVorgaben>::loaded();
}

void ShowSettingsWindow(int tab, SettingsOpening opening) {
    // Read before frmVorgaben(), which creates the window when it is missing; the password is
    // asked only for a newly created window.
    const bool created = !frmVorgabenLoaded();
    FrmVorgaben& window = frmVorgaben();
    // Every way into the window passes the administrator lock: from it one reaches the
    // SQL console, the deletions, the shutdown of all and the password itself.
    if (created && core::gDBOpenOK && !core::CheckAdminPassword()) {
        // A failed password check refuses every opening except the backup reminder, which gets a
        // window restricted to the backup. Without an open database no password is asked.
        if (opening != SettingsOpening::BackupReminder) {
            window.release();
            return;
        }
        window.RestrictToBackup();
    }
    window.show();
    window.raise();
    window.activateWindow();
    // A negative tab keeps the current tab. A restricted window stays on data care whatever tab is
    // asked for.
    if (tab >= 0 && !window.restrictedToBackup())
        window.SSTab1->setCurrentIndex(tab);
}

void setStartRunner(std::function<void()> start) {
    startRunner() = std::move(start);
}

void resetSettingsWindow() {
    // Deletes the window at once rather than later. unloaded_ is set first, so Form_Unload does
    // not run for it. The start runner is cleared as well.
    if (FrmVorgaben* window = ui::SingleWindow<FrmVorgaben>::current()) {
        ui::SingleWindow<FrmVorgaben>::forget();
        window->unloaded_ = true;
        delete window;
    }
    startRunner() = nullptr;
}

}  // namespace settings
