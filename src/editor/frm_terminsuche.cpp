// The appointment window: its controls, menus, set-up, keys, activation and closing.
#include "editor/frm_terminsuche.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

#include "calendar/frm_terminliste.h"
#include "calendar/wheel_hook.h"
#include "core/date_formats.h"
#include "core/date_picker.h"
#include "core/pending_events.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/appointment_times.h"
#include "editor/control_colors.h"
#include "editor/documentation_grid.h"
#include "editor/editor_services.h"
#include "output/word_export.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/single_window.h"
#include "platform/ui/text_box_width.h"
#include "platform/ui/text_row.h"
#include "platform/ui/window_placement.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"

namespace editor {

namespace {

// Sets the object name and hands the control back, so it can be created and named in one
// expression. isDocumentationCellEditor finds a control by such a name.
template <typename T>
T* named(T* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

// Builds the array-style name that matches a control's index in its member array; for example
// indexed("lbZeit", 6) gives "lbZeit(6)".
QString indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Makes auto-raised 26 x 24 buttons with a standard style icon; the caller places them with move.
// The tool row steps 28 pixels per button, which leaves 2 pixels between them.
QToolButton* makeToolButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon) {
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->resize(26, 24);
    return button;
}

// Buttons made here never take the keyboard focus, so clicking one leaves the focus in the field
// that had it.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int x, int y,
                        int w, int h = 22) {
    auto* button = named(new QPushButton(caption, parent), name);
    button->setGeometry(x, y, w, h);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& name, int x, int y, int w, int h = 20) {
    auto* label = named(new QLabel(parent), name);
    label->setGeometry(x, y, w, h);
    return label;
}

// maxLength defaults to 32 characters; the person and sound-file fields pass 255.
QLineEdit* makeField(QWidget* parent, const QString& name, int x, int y, int w,
                     int maxLength = 32) {
    auto* field = named(new QLineEdit(parent), name);
    field->setGeometry(x, y, w, 22);
    field->setMaxLength(maxLength);
    return field;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, int x, int y, int w) {
    auto* box = named(new QCheckBox(parent), name);
    box->setGeometry(x, y, w, 20);
    return box;
}

// The text and the object name both start as the Latin-1 name. setTexts later replaces the visible
// text with the loaded language text, while the object name stays.
QAction* makeAction(QMenu* menu, const char* name) {
    QAction* action = menu->addAction(QString::fromLatin1(name));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// A null parentMenu puts the menu on the bar, otherwise it becomes a submenu of parentMenu. The
// menu and its menu action both get the name.
QMenu* makeMenu(QMenuBar* bar, QMenu* parentMenu, const char* name) {
    QMenu* menu = parentMenu != nullptr ? parentMenu->addMenu(QString::fromLatin1(name))
                                        : bar->addMenu(QString::fromLatin1(name));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The textChanged handler in connectControls cuts tbInfo back to this length.
constexpr int kInfoMaxLength = 255;
// The height of the window below its menu bar: the tab controls end 8 pixels above it.
constexpr int kBodyHeight = 676;
// The room between two controls of a line.
constexpr int kRowGap = 4;

// The width at which the box shows whole every time of day in the program's time format
// and every length of time within a day in "h:nn", the two forms the split interval takes:
// the width of their longest forms ("10:00 P", "10:00") with each digit the font's widest.
int timeBoxWidth(const QLineEdit* box) {
    const QFontMetrics metrics = box->fontMetrics();
    // Finds the digit with the largest advance. In a font with proportional digits, some digit may
    // be wider than '0', and putting the widest digit in every place gives the worst case for any
    // time.
    QChar wideDigit = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(wideDigit))
            wideDigit = QLatin1Char(digit);
    }
    // The samples are 10:00 and 22:00 in the time format (22:00 gives the afternoon form where the
    // format has one) and a duration of 600 minutes in h:nn.
    int widest = 0;
    for (QString text :
         {vb::Format(vb::Variant::fromDate(timeOfMinutes(10 * 60)), core::gTimeFormat),
          vb::Format(vb::Variant::fromDate(timeOfMinutes(22 * 60)), core::gTimeFormat),
          formatDuration(10 * 60)}) {
        // text is a copy of the sample, so rewriting its digits by reference leaves the samples
        // themselves untouched.
        for (QChar& c : text) {
            if (c.isDigit())
                c = wideDigit;
        }
        // The box needs the width of the widest of the three rewritten samples.
        widest = std::max(widest, ui::textBoxWidthFor(box, text));
    }
    return widest;
}

// Runs a handler inside the error boundary of the window's events.
template <typename F>
auto handler(F body) {
    // body is captured by value, so the returned lambda stays valid after handler returns and can
    // be connected to signals.
    return [body] { ui::guarded(body); };
}

}  // namespace

FrmTerminsuche::FrmTerminsuche(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTerminsuche"));
    // A fixed border without a maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The later steps use the control pointers that createControls assigns, and menus must exist
    // before connectControls connects and disables their actions, so this order is needed.
    createControls();
    createMenus();
    connectControls();
    setupBookingControls();
    setupSearchControls();
    setupOptionControls();
    setupAlarmControls();
    setupDeleteControls();
    // The body holds both tab controls whole below the menu bar.
    setFixedSize(960, menuBar()->sizeHint().height() + kBodyHeight);
    // The window sees every key before the focused control does, and the events of its
    // fields (focus, leaving, Enter, double-clicks) before they do: one filter on the
    // program's events serves both.
    qApp->installEventFilter(this);
}

FrmTerminsuche::~FrmTerminsuche() {
    // Undoes the global state that Form_Load and Form_Activate set up. The wheel hook is removed
    // first.
    if (wheelHook_ != nullptr) {
        wheelHook_->remove();
    }
    // The active-form pointer is cleared only while it still points here, so a window that became
    // active since then keeps its entry.
    if (ui::gActiveMainForm == this) {
        ui::gActiveMainForm = nullptr;
    }
    // Unlike the active-form pointer, this flag is cleared whichever window is active.
    core::gTerminWindowActive = false;
}

// --- Controls ----------------------------------------------------------------------------

void FrmTerminsuche::createControls() {
    auto* body = named(new QWidget(this), QStringLiteral("body"));
    setCentralWidget(body);
    // With mouse tracking, move events arrive without a pressed button; eventFilter hides the
    // text-module list on such a move over the body.
    body->setMouseTracking(true);
    createToolRow(body);
    createAppointmentFields(body);
    createBookingTabs(body);
    createRightTabs(body);
}

void FrmTerminsuche::createToolRow(QWidget* body) {
    // x is the left edge of the next button. add places a tool button there and moves on 28
    // pixels; push buttons in between advance x by hand, and extra steps of 8 pixels separate the
    // groups.
    int x = 6;
    auto add = [&](const QString& name, QStyle::StandardPixmap icon) {
        QToolButton* button = makeToolButton(body, name, icon);
        button->move(x, 4);
        x += 28;
        return button;
    };
    btnNeu = add(QStringLiteral("btnNeu"), QStyle::SP_FileIcon);
    btnCopy = add(QStringLiteral("btnCopy"), QStyle::SP_FileDialogNewFolder);
    // This one is a push button, so it is placed with makeButton, one pixel lower at y 5, and x is
    // advanced by hand after it.
    btnReservierung[0] = makeButton(body, indexed("btnReservierung", 0), QString(), x, 5, 26);
    btnReservierung[0]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    x += 28;
    cmdAnschlusstermin = add(QStringLiteral("cmdAnschlusstermin"), QStyle::SP_ArrowForward);
    btnDelete1 = add(QStringLiteral("btnDelete1"), QStyle::SP_TrashIcon);
    x += 8;
    btnPrint = add(QStringLiteral("btnPrint"), QStyle::SP_DialogApplyButton);
    cmdExport_to_Word = add(QStringLiteral("cmdExport_to_Word"), QStyle::SP_FileLinkIcon);
    cmdExport_to_Word->setToolTip(QStringLiteral("Termin mit MS-Word ausgeben"));
    // Form_Load shows it again only when it finds a Word template.
    cmdExport_to_Word->hide();
    btnCopyToClipboard = add(QStringLiteral("btnCopyToClipboard"), QStyle::SP_DialogOpenButton);
    x += 8;
    btnPatient[1] = makeButton(body, indexed("btnPatient", 1), QString(), x, 5, 26);
    btnPatient[1]->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    x += 28;
    btnShowPatientenTermine =
        add(QStringLiteral("btnShowPatientenTermine"), QStyle::SP_FileDialogListView);
    btnPatWeek = add(QStringLiteral("btnPatWeek"), QStyle::SP_FileDialogDetailedView);
    btnShowDayTermine = add(QStringLiteral("btnShowDayTermine"), QStyle::SP_ComputerIcon);
    x += 8;
    btnHelp = add(QStringLiteral("btnHelp"), QStyle::SP_DialogHelpButton);
    // These two labels sit at fixed positions, not after the buttons, so adding a button to the
    // row does not move them.
    IndexDisplay = makeLabel(body, QStringLiteral("IndexDisplay"), 380, 6, 140);
    IndexDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbModifiedDate = makeLabel(body, QStringLiteral("lbModifiedDate"), 530, 6, 200);
}

void FrmTerminsuche::createAppointmentFields(QWidget* body) {
    // Person.
    btnPatient[0] = makeButton(body, indexed("btnPatient", 0), QString(), 8, 38, 72);
    // The person field takes up to 255 characters instead of the default 32.
    tbPatient = makeField(body, QStringLiteral("tbPatient"), 84, 38, 250, 255);
    cmdDummyCustomer =
        makeToolButton(body, QStringLiteral("cmdDummyCustomer"), QStyle::SP_DialogYesButton);
    cmdDummyCustomer->move(338, 37);
    btnPatDel = makeToolButton(body, QStringLiteral("btnPatDel"), QStyle::SP_DialogCloseButton);
    btnPatDel->move(366, 37);
    lbPatId = makeLabel(body, QStringLiteral("lbPatId"), 8, 62, 72);
    setForeColor(lbPatId, 0x0080FF);
    btnPastePat = makeToolButton(body, QStringLiteral("btnPastePat"), QStyle::SP_ArrowUp);
    btnPastePat->move(84, 61);
    btnPastePat->hide();
    lbPrevPat = makeLabel(body, QStringLiteral("lbPrevPat"), 112, 62, 260);
    lbPrevPat->setText(QStringLiteral("( )"));
    setForeColor(lbPrevPat, 0x808080);
    QFont bold = lbPrevPat->font();
    bold.setBold(true);
    lbPrevPat->setFont(bold);
    // A 1 x 1 pixel widget at the top left corner that accepts focus by tab and by click.
    FocusDummy = named(new QWidget(body), QStringLiteral("FocusDummy"));
    FocusDummy->setGeometry(0, 0, 1, 1);
    FocusDummy->setFocusPolicy(Qt::StrongFocus);

    // Dates.
    for (int i = 0; i < 2; ++i) {
        // Row 0 is the start date at y 90 and row 1 the end date 28 pixels lower. Row 0 gets the
        // label Label1(0) and row 1 gets Label1(6).
        const int y = 90 + i * 28;
        Label1[i == 0 ? 0 : 6] = makeLabel(body, indexed("Label1", i == 0 ? 0 : 6), 8, y, 50);
        tbDatum[i] = makeField(body, indexed("tbDatum", i), 60, y, 92);
        lbTag[i] = makeLabel(body, indexed("lbTag", i), 156, y, 30);
        // steps is a reference, so the two buttons made below land in btnDatumStep for the start
        // row and in btnDatumEndeStep for the end row.
        std::array<QPushButton*, 2>& steps = i == 0 ? btnDatumStep : btnDatumEndeStep;
        const char* stepName = i == 0 ? "btnDatumStep" : "btnDatumEndeStep";
        steps[0] = makeButton(body, indexed(stepName, 0), QStringLiteral("+"), 188, y, 20);
        steps[1] = makeButton(body, indexed(stepName, 1), QStringLiteral("-"), 210, y, 20);
        cmdCalendar[i] = makeButton(body, indexed("cmdCalendar", i), QString(), 234, y, 24);
        cmdCalendar[i]->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    }
    // The today button sits only on the start-date line, and the equal-end-date button only on the
    // end-date line.
    btnheute = makeButton(body, QStringLiteral("btnheute"), QString(), 262, 90, 70);
    btnEqualEndDate =
        makeButton(body, QStringLiteral("btnEqualEndDate"), QStringLiteral("="), 262, 118, 24);
    lbTage = makeLabel(body, QStringLiteral("lbTage"), 292, 118, 90);

    // Times and duration.
    tbZeit[0] = makeField(body, indexed("tbZeit", 0), 60, 150, 60);
    btnZeitBeginnStep[0] =
        makeButton(body, indexed("btnZeitBeginnStep", 0), QStringLiteral("+"), 122, 150, 20);
    btnZeitBeginnStep[1] =
        makeButton(body, indexed("btnZeitBeginnStep", 1), QStringLiteral("-"), 144, 150, 20);
    // lbZeit gets labels at indices 1, 6 and 3 here and at 8 and 9 on the booking tab. setTexts
    // gives 1 and 6 the same text.
    lbZeit[1] = makeLabel(body, indexed("lbZeit", 1), 168, 150, 50);
    tbZeit[1] = makeField(body, indexed("tbZeit", 1), 60, 178, 60);
    btnZeitEndeStep[0] =
        makeButton(body, indexed("btnZeitEndeStep", 0), QStringLiteral("+"), 122, 178, 20);
    btnZeitEndeStep[1] =
        makeButton(body, indexed("btnZeitEndeStep", 1), QStringLiteral("-"), 144, 178, 20);
    lbZeit[6] = makeLabel(body, indexed("lbZeit", 6), 168, 178, 50);
    lbZeit[3] = makeLabel(body, indexed("lbZeit", 3), 226, 150, 60);
    tbDauer = makeField(body, QStringLiteral("tbDauer"), 288, 150, 56);
    btnDauerStep[0] =
        makeButton(body, indexed("btnDauerStep", 0), QStringLiteral("+"), 346, 150, 20);
    btnDauerStep[1] =
        makeButton(body, indexed("btnDauerStep", 1), QStringLiteral("-"), 368, 150, 20);
    cmdSetWholeDay = makeButton(body, QStringLiteral("cmdSetWholeDay"), QString(), 226, 178, 90);
    // Index 1 is the tolerant variant, as its tooltip in setTexts shows.
    cmdFindNextFreeTermin[0] =
        makeButton(body, indexed("cmdFindNextFreeTermin", 0), QStringLiteral(">"), 346, 178, 20);
    cmdFindNextFreeTermin[1] =
        makeButton(body, indexed("cmdFindNextFreeTermin", 1), QStringLiteral(">>"), 368, 178, 28);

    // Type, colour, notes.
    Label1[7] = makeLabel(body, indexed("Label1", 7), 8, 210, 70);
    listTerminType = named(new QComboBox(body), QStringLiteral("listTerminType"));
    listTerminType->setGeometry(84, 210, 200, 22);
    Label1[16] = makeLabel(body, indexed("Label1", 16), 292, 210, 50);
    lbColor = makeLabel(body, QStringLiteral("lbColor"), 344, 210, 60);
    // Mouse tracking gives this label move events without a pressed button, for colorBoxEvent in
    // the window's filter.
    lbColor->setMouseTracking(true);
    lbColor->setFrameShape(QFrame::Box);
    Label1[5] = makeLabel(body, indexed("Label1", 5), 8, 238, 70);
    tbInfo = named(new QPlainTextEdit(body), QStringLiteral("tbInfo"));
    tbInfo->setGeometry(84, 238, 300, 58);
    btnTextbausteine =
        makeToolButton(body, QStringLiteral("btnTextbausteine"), QStyle::SP_FileDialogInfoView);
    btnTextbausteine->move(388, 238);
    // The list lies over tbInfo at the same left and top but is taller, and it starts hidden.
    // Form_Load moves it to tbInfo's position again, and a mouse move over the body hides it.
    listTextbausteine = named(new QListWidget(body), QStringLiteral("listTextbausteine"));
    listTextbausteine->setGeometry(84, 238, 300, 120);
    listTextbausteine->hide();

    // Status and collisions.
    lbStatus = makeLabel(body, QStringLiteral("lbStatus"), 8, 302, 400, 22);
    // A label only paints the background colour set next when it fills its background.
    lbStatus->setAutoFillBackground(true);
    // Dark enough that the occupied colour and white both read on it.
    setBackColor(lbStatus, 0x202020);
    lbCollisiontitle = makeLabel(body, QStringLiteral("lbCollisiontitle"), 8, 328, 80);
    lbCollisions = makeLabel(body, QStringLiteral("lbCollisions"), 90, 328, 420, 36);
    lbCollisions->setWordWrap(true);
    // eventFilter catches the double-click on this label and uses it up.
    lbCollisions->setToolTip(QStringLiteral("double-click to show collision appointment"));
    lbCollisiontitle->hide();
    lbCollisions->hide();
}

void FrmTerminsuche::createBookingTabs(QWidget* body) {
    SSTab1 = named(new QTabWidget(body), QStringLiteral("SSTab1"));
    SSTab1->setGeometry(8, 370, 512, 298);

    // Book: the options, the operator and the save button.
    auto* book = named(new QWidget(), QStringLiteral("SSTab1_Book"));
    frameReserveOptions = named(new QGroupBox(book), QStringLiteral("frameReserveOptions"));
    // Mouse tracking gives this group move events without a pressed button.
    frameReserveOptions->setMouseTracking(true);
    frameReserveOptions->setGeometry(4, 4, 500, 208);
    btnShowReserveDetails =
        makeToolButton(frameReserveOptions, QStringLiteral("btnShowReserveDetails"),
                       QStyle::SP_ToolBarVerticalExtensionButton);
    btnShowReserveDetails->move(470, 14);
    chkBasicPattern = makeCheck(frameReserveOptions, QStringLiteral("chkBasicPattern"), 8, 18, 300);
    chkDeleteCollisions =
        makeCheck(frameReserveOptions, QStringLiteral("chkDeleteCollisions"), 8, 40, 300);
    // Indented 16 pixels more than the delete-collisions box above it, so it reads as an option of
    // that box.
    chkKeepPatCollisions =
        makeCheck(frameReserveOptions, QStringLiteral("chkKeepPatCollisions"), 24, 60, 280);
    lbSplit = makeLabel(frameReserveOptions, QStringLiteral("lbSplit"), 8, 84, 150);
    // Starts 40 pixels wide; fitTextRows widens it to timeBoxWidth.
    tbSplitIntervall =
        makeField(frameReserveOptions, QStringLiteral("tbSplitIntervall"), 160, 84, 40);
    Label2 = makeLabel(frameReserveOptions, QStringLiteral("Label2"), 204, 84, 20);
    Label2->setText(QStringLiteral("h"));
    lbZeit[8] = makeLabel(frameReserveOptions, indexed("lbZeit", 8), 8, 108, 120);
    tbRepeatDays = makeField(frameReserveOptions, QStringLiteral("tbRepeatDays"), 130, 108, 40);
    lbZeit[9] = makeLabel(frameReserveOptions, indexed("lbZeit", 9), 174, 108, 60);
    // Under the repeat line the box that fills it in, then the lines that only a repeat
    // shows: the weekdays of the run and the distance of its weeks.
    chkUntilLastPlannedDay =
        makeCheck(frameReserveOptions, QStringLiteral("chkUntilLastPlannedDay"), 8, 132, 200);
    // chkWeekdays is filled at indices 1 to 7, 40 pixels apart. Form_Load later calls
    // layOutWeekdays on them.
    for (int d = 1; d <= 7; ++d) {
        chkWeekdays[d] =
            makeCheck(frameReserveOptions, indexed("chkWeekdays", d), 8 + (d - 1) * 40, 156, 40);
    }
    lbOmitWeeks[0] = makeLabel(frameReserveOptions, indexed("lbOmitWeeks", 0), 8, 180, 110);
    tbOmitWeeks = makeField(frameReserveOptions, QStringLiteral("tbOmitWeeks"), 120, 180, 30);
    lbOmitWeeks[1] = makeLabel(frameReserveOptions, indexed("lbOmitWeeks", 1), 154, 180, 50);
    // Room for the longest word for operator of the three languages.
    Label1[15] = makeLabel(book, indexed("Label1", 15), 8, 222, 96);
    listBearbeiter = named(new QComboBox(book), QStringLiteral("listBearbeiter"));
    listBearbeiter->setGeometry(108, 222, 200, 22);
    // The large save button on the Book page; btnReservierung(0) is the small one in the tool row.
    btnReservierung[1] =
        makeButton(book, indexed("btnReservierung", 1), QString(), 380, 218, 120, 30);
    SSTab1->addTab(book, QString());

    // Search.
    auto* search = named(new QWidget(), QStringLiteral("SSTab1_Search"));
    optSearchMode[0] = named(new QRadioButton(search), indexed("optSearchMode", 0));
    optSearchMode[0]->setGeometry(8, 6, 480, 20);
    optSearchMode[1] = named(new QRadioButton(search), indexed("optSearchMode", 1));
    optSearchMode[1]->setGeometry(8, 28, 480, 20);
    chkShowOccupied_with_Pats =
        makeCheck(search, QStringLiteral("chkShowOccupied_with_Pats"), 8, 52, 300);
    // Two lines where the language needs them, beside its button.
    Label1[1] = makeLabel(search, indexed("Label1", 1), 8, 74, 330, 32);
    Label1[1]->setWordWrap(true);
    btnShowOccupiedResourcesTable = makeButton(
        search, QStringLiteral("btnShowOccupiedResourcesTable"), QString(), 340, 78, 150);
    lbPlatzhalterModeDescription =
        makeLabel(search, QStringLiteral("lbPlatzhalterModeDescription"), 8, 108, 330);
    btnPlatzhalterSearch =
        makeButton(search, QStringLiteral("btnPlatzhalterSearch"), QString(), 340, 106, 150);
    btnShowGapTable =
        makeButton(search, QStringLiteral("btnShowGapTable"), QString(), 340, 134, 150);
    Label1[4] = makeLabel(search, indexed("Label1", 4), 8, 164, 330, 36);
    Label1[4]->setWordWrap(true);
    btnFindDay = makeButton(search, QStringLiteral("btnFindDay"), QString(), 340, 166, 150);
    SSTab1->addTab(search, QString());

    // Delete.
    auto* remove = named(new QWidget(), QStringLiteral("SSTab1_Delete"));
    for (int i = 0; i < 6; ++i) {
        optDeleteOptions[i] = named(new QRadioButton(remove), indexed("optDeleteOptions", i));
        // Rows start every 26 pixels, and option 4 is 34 pixels high for two lines. Option 4
        // starts at y 108 and ends at 142, so option 5 moves down from 134 to 142. fitTextRows
        // stacks all six again once their texts are known.
        optDeleteOptions[i]->setGeometry(8, 4 + i * 26, 490, i == 4 ? 34 : 22);
    }
    optDeleteOptions[5]->move(8, 142);
    // The box and the button below the options are placed again in fitTextRows, after the options
    // have been wrapped.
    chkDeletePatLess = makeCheck(remove, QStringLiteral("chkDeletePatLess"), 8, 172, 240);
    chkDeleteSameWeekday = makeCheck(remove, QStringLiteral("chkDeleteSameWeekday"), 250, 172, 240);
    btnDelete = makeButton(remove, QStringLiteral("btnDelete"), QString(), 380, 198, 120, 26);
    SSTab1->addTab(remove, QString());
}

void FrmTerminsuche::createRightTabs(QWidget* body) {
    SSTab2 = named(new QTabWidget(body), QStringLiteral("SSTab2"));
    SSTab2->setGeometry(530, 36, 424, 632);

    // Resources and services: a container showing part of the panel, the panel inside it,
    // moved up by the scroll bar.
    auto* resources = named(new QWidget(), QStringLiteral("SSTab2_Resources"));
    // The container shows part of frameResources, and VScroll1 moves the panel inside it.
    frameResContainer2 = named(new QFrame(resources), QStringLiteral("frameResContainer2"));
    frameResources = named(new QFrame(frameResContainer2), QStringLiteral("frameResources"));
    VScroll1 = named(new QScrollBar(Qt::Vertical, resources), QStringLiteral("VScroll1"));
    // Single and page step are both 2000, so an arrow click moves as far as a click in the trough.
    // The range of 0 to 0 and the hidden bar mean there is nothing to scroll until a range is set.
    VScroll1->setSingleStep(2000);
    VScroll1->setPageStep(2000);
    VScroll1->setRange(0, 0);
    VScroll1->hide();
    for (int i = 0; i < 4; ++i) {
        // The four headings start 10 pixels wide at the origin. Form_Load gives them their terms
        // and enables them only when a resource editor is installed.
        btnDocRooms_Definition[i] =
            makeButton(frameResources, indexed("btnDocRooms_Definition", i), QString(), 0, 0, 10);
        btnDocRooms_Definition[i]->setFlat(true);
        setBackColor(btnDocRooms_Definition[i], 0xFFB060);
    }
    btnUntersuchungen_Def =
        makeButton(frameResources, QStringLiteral("btnUntersuchungen_Def"), QString(), 0, 0, 10);
    btnUntersuchungen_Def->setFlat(true);
    setBackColor(btnUntersuchungen_Def, 0xFFB060);
    SSTab2->addTab(resources, QString());

    // Alarm.
    auto* alarm = named(new QWidget(), QStringLiteral("SSTab2_Alarm"));
    lbActualAlarnDiff = makeLabel(alarm, QStringLiteral("lbActualAlarnDiff"), 8, 8, 400, 30);
    QFont big = lbActualAlarnDiff->font();
    big.setBold(true);
    // The alarm distance reads bold and 4 points larger than the window's font.
    big.setPointSize(big.pointSize() + 4);
    lbActualAlarnDiff->setFont(big);
    Label1[12] = makeLabel(alarm, indexed("Label1", 12), 8, 44, 120);
    Label1[11] = makeLabel(alarm, indexed("Label1", 11), 8, 72, 100);
    tbAlarmDaysDist = makeField(alarm, QStringLiteral("tbAlarmDaysDist"), 110, 72, 50);
    tbAlarmDaysDist->setAlignment(Qt::AlignRight);
    // For the alarm steps, index 1 is "+" and index 0 is "-", the other way round from the date
    // and time step pairs.
    btnAlarmDaysStep[1] =
        makeButton(alarm, indexed("btnAlarmDaysStep", 1), QStringLiteral("+"), 162, 72, 20);
    btnAlarmDaysStep[0] =
        makeButton(alarm, indexed("btnAlarmDaysStep", 0), QStringLiteral("-"), 184, 72, 20);
    listAlarmTimeUnit = named(new QComboBox(alarm), QStringLiteral("listAlarmTimeUnit"));
    listAlarmTimeUnit->setGeometry(208, 72, 90, 22);
    Label1[9] = makeLabel(alarm, indexed("Label1", 9), 302, 72, 110);
    Label1[2] = makeLabel(alarm, indexed("Label1", 2), 8, 102, 100);
    tbAlarmDatum = makeField(alarm, QStringLiteral("tbAlarmDatum"), 110, 102, 92);
    lbAlarmTag = makeLabel(alarm, QStringLiteral("lbAlarmTag"), 206, 102, 30);
    btnAlarmDatumStep[1] =
        makeButton(alarm, indexed("btnAlarmDatumStep", 1), QStringLiteral("+"), 238, 102, 20);
    btnAlarmDatumStep[0] =
        makeButton(alarm, indexed("btnAlarmDatumStep", 0), QStringLiteral("-"), 260, 102, 20);
    tbAlarmZeit = makeField(alarm, QStringLiteral("tbAlarmZeit"), 110, 130, 60);
    btnAlarmZeitStep[1] =
        makeButton(alarm, indexed("btnAlarmZeitStep", 1), QStringLiteral("+"), 172, 130, 20);
    btnAlarmZeitStep[0] =
        makeButton(alarm, indexed("btnAlarmZeitStep", 0), QStringLiteral("-"), 194, 130, 20);
    Label1[10] = makeLabel(alarm, indexed("Label1", 10), 218, 130, 60);
    Label1[3] = makeLabel(alarm, indexed("Label1", 3), 8, 162, 100);
    listStations = named(new QComboBox(alarm), QStringLiteral("listStations"));
    listStations->setGeometry(110, 162, 200, 22);
    Label1[13] = makeLabel(alarm, indexed("Label1", 13), 314, 162, 100);
    Label1[14] = makeLabel(alarm, indexed("Label1", 14), 8, 194, 400);
    tbAlarmSoundFile = makeField(alarm, QStringLiteral("tbAlarmSoundFile"), 8, 216, 330, 255);
    cmdPlayAlarmSound =
        makeToolButton(alarm, QStringLiteral("cmdPlayAlarmSound"), QStyle::SP_MediaPlay);
    cmdPlayAlarmSound->move(342, 215);
    cmdSearchAlarmSoundPath =
        makeToolButton(alarm, QStringLiteral("cmdSearchAlarmSoundPath"), QStyle::SP_DirOpenIcon);
    cmdSearchAlarmSoundPath->move(370, 215);
    cmdDeleteAlarm =
        makeToolButton(alarm, QStringLiteral("cmdDeleteAlarm"), QStyle::SP_DialogDiscardButton);
    cmdDeleteAlarm->move(8, 250);
    Label1[8] = makeLabel(alarm, indexed("Label1", 8), 8, 284, 400, 60);
    Label1[8]->setWordWrap(true);
    SSTab2->addTab(alarm, QString());

    // Documentation.
    auto* documentation = named(new QWidget(), QStringLiteral("SSTab2_Documentation"));
    // Only the appointment-window members of the host are set; exportName and openAppointment stay
    // empty. The lambdas capture this, so they read TerminId and TerminPatId at the moment they
    // are called, not when the grid is built.
    DocumentationHost host;
    host.recordId = [this] { return TerminId; };
    host.customerId = [this] { return TerminPatId; };
    // Gives the first date field's date plus the first time field's time. It gives false and
    // leaves date untouched when either field holds no date.
    host.entryDate = [this](vb::OleDate& date) {
        if (!textHoldsDate(tbDatum[0]->text()) || !textHoldsDate(tbZeit[0]->text()))
            return false;
        date = dateOfText(tbDatum[0]->text()) + timeOfText(tbZeit[0]->text());
        return true;
    };
    // The grid is a child of the documentation page and so is deleted with it.
    Documentation =
        new DocumentationGrid(booking::DocumentationScope::Appointment, host, documentation);
    // The caption is a fixed literal: setTexts only renames tabs 0 and 1 of SSTab2.
    SSTab2->addTab(documentation, QStringLiteral("Documentation"));
}

void FrmTerminsuche::createMenus() {
    QMenuBar* bar = menuBar();
    menuFile = makeMenu(bar, nullptr, "menuFile");
    menuNew = makeAction(menuFile, "menuNew");
    // The delete menu is a submenu of the file menu, since a parent menu is passed.
    menuDelete = makeMenu(bar, menuFile, "menuDelete");
    menuDelete1 = makeAction(menuDelete, "menuDelete1");
    menuDeleteOptions = makeAction(menuDelete, "menuDeleteOptions");
    menuClose = makeAction(menuFile, "menuClose");
    menuEdit = makeMenu(bar, nullptr, "menuEdit");
    menuDuplicate = makeAction(menuEdit, "menuDuplicate");
    menuView = makeMenu(bar, nullptr, "menuView");
    menuPat = makeAction(menuView, "menuPat");
    menuPatTermine = makeAction(menuView, "menuPatTermine");
    // The separator starts hidden; hideForWorkstationMode shows it when it hides the person items.
    menuLine[0] = menuView->addSeparator();
    menuLine[0]->setObjectName(QStringLiteral("menuLine(0)"));
    menuLine[0]->setVisible(false);
    // The help entry is a plain action on the bar, not a menu, so it has no items.
    menuHelp = bar->addAction(QStringLiteral("&?"));
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
}

void FrmTerminsuche::connectControls() {
    connect(btnNeu, &QToolButton::clicked, this, handler([this] { btnNeu_Click(); }));
    connect(btnPrint, &QToolButton::clicked, this, handler([this] { btnPrint_Click(); }));
    connect(cmdExport_to_Word, &QToolButton::clicked, this,
            handler([this] { cmdExport_to_Word_Click(); }));
    connect(menuNew, &QAction::triggered, this, handler([this] { menuNew_Click(); }));
    connect(menuClose, &QAction::triggered, this, handler([this] { menuClose_Click(); }));
    // The tab index that the signal passes is dropped; SSTab1_Click reads whatever it needs
    // itself.
    connect(SSTab1, &QTabWidget::currentChanged, this, handler([this] { SSTab1_Click(); }));
    connect(SSTab2, &QTabWidget::currentChanged, this, handler([this] { SSTab2_Click(); }));
    // currentIndexChanged fires on changes made by code as well as on user clicks.
    connect(listTerminType, &QComboBox::currentIndexChanged, this,
            handler([this] { listTerminType_Click(); }));
    // i is captured by value, so each heading calls the handler with its own index.
    for (int i = 0; i < 4; ++i) {
        connect(btnDocRooms_Definition[i], &QPushButton::clicked, this,
                handler([this, i] { btnDocRooms_Definition_Click(i); }));
    }
    connect(btnUntersuchungen_Def, &QPushButton::clicked, this,
            handler([this] { btnUntersuchungen_Def_Click(); }));
    connect(VScroll1, &QScrollBar::valueChanged, this, handler([this] { VScroll1_Change(); }));
    // The notes hold at most 255 characters, as their column does.
    connect(tbInfo, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = tbInfo->toPlainText();
        if (text.size() > kInfoMaxLength) {
            // The blocker keeps setPlainText from emitting textChanged and running this handler
            // again.
            const QSignalBlocker quiet(tbInfo);
            tbInfo->setPlainText(text.left(kInfoMaxLength));
            // Puts the cursor after the last kept character.
            tbInfo->moveCursor(QTextCursor::End);
        }
    });
    connectTimeFields();
    connectPersonControls();
    connectSideCommands();
    // Commands whose work belongs to windows and procedures not installed in this window
    // yet stay disabled: booking, deletion, searches and alarm handlers.
    for (QWidget* control : std::initializer_list<QWidget*>{btnCopy,
                                                            btnReservierung[0],
                                                            btnReservierung[1],
                                                            cmdAnschlusstermin,
                                                            btnDelete1,
                                                            frameReserveOptions,
                                                            SSTab1->widget(2),
                                                            tbAlarmDaysDist,
                                                            listAlarmTimeUnit,
                                                            tbAlarmDatum,
                                                            tbAlarmZeit,
                                                            listStations,
                                                            tbAlarmSoundFile,
                                                            btnAlarmDaysStep[0],
                                                            btnAlarmDaysStep[1],
                                                            btnAlarmDatumStep[0],
                                                            btnAlarmDatumStep[1],
                                                            btnAlarmZeitStep[0],
                                                            btnAlarmZeitStep[1],
                                                            cmdPlayAlarmSound,
                                                            cmdSearchAlarmSoundPath,
                                                            cmdDeleteAlarm}) {
        // Disabling the delete page, SSTab1->widget(2), also disables every control on it.
        control->setEnabled(false);
    }
    for (QAction* action : {menuDelete1, menuDeleteOptions, menuDuplicate}) {
        action->setEnabled(false);
    }
}

// --- Set-up ------------------------------------------------------------------------------

void FrmTerminsuche::setTexts() {
    using core::LoadText;
    // The configured terms for one person, several persons and the genitive.
    const QString person = refdata::gTermPerson;
    const QString persons = refdata::gTermPersons;
    const QString genitive = refdata::gTermPersonGenitive;
    // Each pair holds the placeholder "%s" and a term, and is passed to LoadText with the texts
    // that name persons.
    const QStringList personPair{QStringLiteral("%s"), person};
    const QStringList personsPair{QStringLiteral("%s"), persons};
    const QStringList genitivePair{QStringLiteral("%s"), genitive};
    setWindowTitle(LoadText(1000));
    btnShowDayTermine->setToolTip(LoadText(137));
    cmdSetWholeDay->setText(LoadText(1002));
    cmdSetWholeDay->setToolTip(LoadText(1003));
    btnPatDel->setToolTip(LoadText(1004, personPair));
    cmdFindNextFreeTermin[0]->setToolTip(LoadText(1005));
    // Tool tip of the tolerant search button: the same text with an untranslated suffix.
    cmdFindNextFreeTermin[1]->setToolTip(LoadText(1005) + QStringLiteral(" (tolerant)"));
    cmdPlayAlarmSound->setToolTip(LoadText(1008));
    cmdSearchAlarmSoundPath->setToolTip(LoadText(1019));
    cmdDeleteAlarm->setToolTip(LoadText(1010));
    for (QPushButton* heading : btnDocRooms_Definition) {
        heading->setToolTip(LoadText(1011));
    }
    btnUntersuchungen_Def->setToolTip(LoadText(1011));
    Label1[14]->setText(LoadText(1012));
    Label1[13]->setText(LoadText(1013));
    Label1[12]->setText(LoadText(1014));
    Label1[11]->setText(LoadText(1015));
    Label1[9]->setText(LoadText(1016));
    Label1[3]->setText(LoadText(1017));
    Label1[8]->setText(LoadText(1018));
    // These three labels share text 283, and the three below share text 284.
    for (QLabel* label : {Label1[2], Label1[0], lbModifiedDate}) {
        label->setText(LoadText(283));
    }
    for (QLabel* label : {Label1[10], lbZeit[6], lbZeit[1]}) {
        label->setText(LoadText(284));
    }
    btnPatWeek->setToolTip(LoadText(141, genitivePair));
    btnTextbausteine->setToolTip(LoadText(198));
    btnPastePat->setToolTip(LoadText(1049));
    btnPrint->setToolTip(LoadText(274) + QStringLiteral("..."));
    btnShowPatientenTermine->setToolTip(LoadText(252, genitivePair));
    for (QWidget* control :
         std::initializer_list<QWidget*>{btnPatient[0], btnPatient[1], cmdDummyCustomer}) {
        control->setToolTip(LoadText(182, personPair));
    }
    btnDelete1->setToolTip(LoadText(273));
    btnHelp->setToolTip(LoadText(269));
    btnheute->setText(LoadText(164));
    btnheute->setToolTip(LoadText(1001));
    btnCopy->setToolTip(LoadText(1020));
    btnCopyToClipboard->setToolTip(LoadText(1380));
    chkDeletePatLess->setText(LoadText(1021, personsPair));
    chkShowOccupied_with_Pats->setText(LoadText(1022, personsPair));
    chkShowOccupied_with_Pats->setToolTip(LoadText(1023, personsPair));
    Label1[15]->setText(LoadText(195));
    listBearbeiter->setToolTip(LoadText(1025));
    btnShowGapTable->setText(LoadText(1026));
    btnShowOccupiedResourcesTable->setText(LoadText(1027));
    btnPlatzhalterSearch->setText(LoadText(1058));
    chkDeleteSameWeekday->setText(LoadText(1098));
    optDeleteOptions[0]->setText(LoadText(1030));
    optDeleteOptions[1]->setText(LoadText(1031));
    optDeleteOptions[2]->setText(LoadText(1032));
    optDeleteOptions[3]->setText(LoadText(1033));
    optDeleteOptions[4]->setText(LoadText(1029, personPair));
    optDeleteOptions[5]->setText(LoadText(1028));
    optSearchMode[0]->setText(LoadText(1034));
    optSearchMode[1]->setText(LoadText(1035));
    btnFindDay->setText(LoadText(1036));
    Label1[16]->setText(LoadText(336));
    frameReserveOptions->setTitle(LoadText(179));
    btnShowReserveDetails->setToolTip(LoadText(1037));
    chkKeepPatCollisions->setText(LoadText(1038, personsPair));
    chkUntilLastPlannedDay->setText(LoadText(1039));
    // Text 1040 and text 1317 are joined with a dash, with " !" at the end.
    chkDeleteCollisions->setText(LoadText(1040) + QStringLiteral(" - ") + LoadText(1317) +
                                 QStringLiteral(" !"));
    chkBasicPattern->setText(LoadText(1041));
    lbOmitWeeks[0]->setText(LoadText(1042));
    lbOmitWeeks[1]->setText(LoadText(429));
    lbZeit[8]->setText(LoadText(1043));
    lbZeit[9]->setText(LoadText(427) + QStringLiteral(" >>"));
    lbSplit->setText(LoadText(1044));
    btnDelete->setText(LoadText(134));
    btnReservierung[1]->setText(LoadText(271));
    btnReservierung[0]->setToolTip(LoadText(1101));
    cmdAnschlusstermin->setToolTip(LoadText(1102));
    Label1[4]->setText(LoadText(1045));
    Label1[1]->setText(LoadText(1046));
    lbPlatzhalterModeDescription->setText(LoadText(1047));
    btnEqualEndDate->setToolTip(LoadText(1048));
    btnNeu->setToolTip(LoadText(131));
    tbInfo->setToolTip(LoadText(1050));
    tbPatient->setToolTip(LoadText(1308));
    lbCollisiontitle->setText(LoadText(1051) + QStringLiteral(":"));
    Label1[7]->setText(LoadText(1052));
    Label1[6]->setText(LoadText(298));
    Label1[5]->setText(LoadText(178));
    lbZeit[3]->setText(LoadText(285));
    // Tabs and menus.
    SSTab1->setTabText(0, LoadText(220));
    SSTab1->setTabText(1, LoadText(184));
    // This tab caption starts with a leading space.
    SSTab1->setTabText(2, QStringLiteral(" ") + LoadText(134));
    SSTab2->setTabText(0, LoadText(1006));
    SSTab2->setTabText(1, LoadText(1007));
    menuFile->setTitle(LoadText(110));
    menuNew->setText(LoadText(1053));
    menuDelete->setTitle(LoadText(134));
    menuDelete1->setText(LoadText(1030));
    menuDeleteOptions->setText(LoadText(1054) + QStringLiteral("..."));
    menuClose->setText(LoadText(149));
    menuEdit->setTitle(LoadText(117));
    menuDuplicate->setText(LoadText(1055));
    menuView->setTitle(LoadText(150));
    menuPat->setText(LoadText(182, personPair));
    menuPatTermine->setText(LoadText(252, genitivePair));
}

// The rows of labels, boxes and buttons as wide as the texts of the interface language
// need; a list or label beside them gives up the width where the row has no more room.
void FrmTerminsuche::fitTextRows() {
    // The box only grows to its size hint, never shrinks below the width it was created with.
    chkBasicPattern->resize(std::max(chkBasicPattern->width(), chkBasicPattern->sizeHint().width()),
                            chkBasicPattern->height());
    // The step buttons keep their small size after the text of their line; the end date of a
    // repeat takes the rest of its line.
    ui::fitTextRow({lbSplit,
                    {tbSplitIntervall, timeBoxWidth(tbSplitIntervall)},
                    Label2,
                    btnIntervallStep[0],
                    btnIntervallStep[1]});
    ui::fitTextRow(
        {lbZeit[8], tbRepeatDays, lbZeit[9], btnRepeatDaysStep[0], btnRepeatDaysStep[1]});
    // right() is the last pixel of the button, so +1 gives the first pixel after it, plus the
    // 4-pixel gap. For example, a minus button ending at x 250 puts the label at 255, with width
    // frame width − 255 − 4.
    const int endDateLeft = btnRepeatDaysStep[1]->geometry().right() + 1 + kRowGap;
    lbRepeatEndDate->setGeometry(endDateLeft, lbRepeatEndDate->y(),
                                 frameReserveDetails->width() - endDateLeft - kRowGap,
                                 lbRepeatEndDate->height());
    ui::fitTextRow({chkUntilLastPlannedDay});
    ui::fitTextRow({lbOmitWeeks[0], tbOmitWeeks, lbOmitWeeks[1]});
    // The second argument is the control that gives up width when the row runs out of room; here
    // it is the wrapping label.
    ui::fitTextRow({Label1[1], btnShowOccupiedResourcesTable}, Label1[1]);
    ui::fitTextRow({lbPlatzhalterModeDescription, btnPlatzhalterSearch},
                   lbPlatzhalterModeDescription);
    ui::fitTextRow({Label1[4], btnFindDay}, Label1[4]);
    // The unit list keeps the width of its longest unit; the words after it give up what
    // the row gains.
    ui::fitTextRow({Label1[11], tbAlarmDaysDist, btnAlarmDaysStep[1], btnAlarmDaysStep[0],
                    listAlarmTimeUnit, Label1[9]},
                   Label1[9]);
    // Here the station list gives up the width instead of the label after it.
    ui::fitTextRow({Label1[3], listStations, Label1[13]}, listStations);
    ui::fitTextRow({Label1[15], listBearbeiter}, listBearbeiter);
    ui::fitTextRow({Label1[7], listTerminType, Label1[16], lbColor}, listTerminType);
    ui::fitTextRow({chkDeleteCollisions});
    ui::fitTextRow({cmdSetWholeDay});
    // The delete options one under the other, each on two lines where one does not hold
    // it; the box and the button under them follow.
    int y = optDeleteOptions[0]->y();
    for (QRadioButton* option : optDeleteOptions) {
        ui::wrapButtonText(option);
        option->move(option->x(), y);
        y = option->geometry().bottom() + 5;
    }
    // The frame ends 2 pixels below where a seventh option would start.
    frameDeleteOptions->resize(frameDeleteOptions->width(), y + 2);
    // The box goes 9 pixels below the frame's last pixel, and the delete button 3 pixels above the
    // box, so both follow the wrapped options.
    chkDeletePatLess->move(chkDeletePatLess->x(), frameDeleteOptions->geometry().bottom() + 9);
    btnDelete->move(btnDelete->x(), chkDeletePatLess->y() - 3);
}

void FrmTerminsuche::placeWindow() {
    // The offsets are in twips. With 15 twips to the pixel, the top is 20 pixels and the calendar
    // offset is 400 pixels.
    const double tppX = core::TwipsPerPixelX(this);
    const double tppY = core::TwipsPerPixelY(this);
    const int top = static_cast<int>(300 / tppY);
    // Beside the calendar window when the main window and the calendar are both loaded; otherwise
    // the window keeps its x and only moves to the top.
    if (core::gMainWindowLoaded && calendar::frmTerminlisteLoaded()) {
        const int left = calendar::frmTerminliste().x() + static_cast<int>(6000 / tppX);
        move(left, top);
    } else {
        move(x(), top);
    }
    // Where the calendar window leaves no room for it, inside the screen all the same.
    ui::fitWindowIntoScreen(this);
}

void FrmTerminsuche::hideForWorkstationMode() {
    // With persons disabled, the person buttons, labels and menu items are hidden, and the menu
    // separator is shown.
    if (core::gPatsDisabled) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 btnPatient[1], btnShowPatientenTermine, btnPatWeek, lbPatId, lbPrevPat}) {
            control->hide();
        }
        menuLine[0]->setVisible(true);
        menuPatTermine->setVisible(false);
        menuPat->setVisible(false);
    }
    // Read-only mode hides every command that writes, including the whole booking tab control.
    if (core::gReadOnly) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 btnNeu, btnCopy, btnReservierung[0], btnReservierung[1], cmdAnschlusstermin,
                 btnDelete1, SSTab1}) {
            control->hide();
        }
    }
}

void FrmTerminsuche::Form_Load() {
    core::ShowFormRestored(this);
    placeWindow();
    // The window registers itself on each load, after it has been shown and placed.
    ui::registerForm(this);
    // The hook is created only once, but installed on every load; closeEvent and the destructor
    // remove it.
    if (wheelHook_ == nullptr) {
        wheelHook_ = new calendar::WheelHook(this, [this](int keys, int rotation, int x, int y) {
            // Wheel events from the hook run through MouseWheel inside the error boundary.
            ui::guarded([&] { MouseWheel(keys, rotation, x, y); });
        });
    }
    wheelHook_->install();
    // The texts must be in place before fitTextRows, which sizes the rows to them.
    setTexts();
    fitTextRows();
    layOutWeekdays();
    // The Word export button appears only when a template is found under the program path.
    WordTemplatePath = output::FindWordTemplate(core::gAppPath);
    if (!WordTemplatePath.isEmpty())
        cmdExport_to_Word->show();
    Fill_ResourceLists();
    Fill_TextbausteinList();
    // The appointment starts with no person.
    TerminPatId = -1;
    setBackColor(lbCollisions, booking::kOccupiedColor);
    btnPatient[0]->setText(refdata::gTermPerson);
    btnDocRooms_Definition[0]->setText(refdata::gTermPractitioners);
    btnDocRooms_Definition[1]->setText(refdata::gTermRooms);
    btnDocRooms_Definition[2]->setText(refdata::gTermDevices);
    btnDocRooms_Definition[3]->setText(refdata::gTermAssistants);
    listTextbausteine->move(tbInfo->pos());
    // When the term for practitioners begins with 'Ä' (U+00C4), its heading shows the term in
    // lower case.
    if (refdata::gTermPractitioners.startsWith(QChar(0x00C4))) {
        btnDocRooms_Definition[0]->setText(refdata::gTermPractitioners.toLower());
    }
    btnUntersuchungen_Def->setText(refdata::gTermMethods);
    listAlarmTimeUnit->clear();
    // Three units from texts 427, 425 and 423, with none selected at first.
    listAlarmTimeUnit->addItems({core::LoadText(427), core::LoadText(425), core::LoadText(423)});
    listAlarmTimeUnit->setCurrentIndex(-1);
    // The person window's commands wait for the person window.
    const bool personWindowThere = personWindow() != nullptr;
    btnPatient[0]->setEnabled(personWindowThere);
    btnPatient[1]->setEnabled(personWindowThere);
    menuPat->setEnabled(personWindowThere);
    // The headings open the resource and service editor once it is there.
    for (QPushButton* heading : btnDocRooms_Definition) {
        heading->setEnabled(resourceEditorInstalled());
    }
    btnUntersuchungen_Def->setEnabled(resourceEditorInstalled());
    hideForWorkstationMode();
    // The appointment table name is set as the last step of loading.
    TerminTableName = QStringLiteral("Termine");
}

// --- Activation, keys, closing ------------------------------------------------------------

void FrmTerminsuche::Form_Activate() {
    // Marks this as the active main form and clears the main-window flag, then runs the events
    // waiting for activation.
    ui::gActiveMainForm = this;
    core::gTerminWindowActive = true;
    core::gMainWindowActive = false;
    core::RunPendingEvents();
    QWidget* focused = focusWidget();
    // The focus can be in at most one date field. Only that field takes a date picked in the
    // calendar, and it is checked the same way as a typed date.
    for (int i = 0; i < 2; ++i) {
        // Reset on each pass, so a value from the first field never reaches the second.
        vb::OleDate picked = 0;
        if (focused == tbDatum[i] && core::TakeCalendarDate(this, picked)) {
            tbDatum[i]->setText(vb::Format(vb::Variant::fromDate(picked), core::gDateFormat));
            CheckDatumInput(i);
        }
    }
}

void FrmTerminsuche::Form_Deactivate() {
    // Records the window's name in capitals, as closeEvent does.
    ui::gLastFormName = QStringLiteral("FRMTERMINSUCHE");
    core::gTerminWindowActive = false;
}

namespace {

// Keeps only Shift, Ctrl, Alt and Meta. For example, Ctrl+Enter on the keypad carries
// KeypadModifier too, and it still compares equal to ControlModifier after this.
Qt::KeyboardModifiers heldModifiers(Qt::KeyboardModifiers Shift) {
    return Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The cell editor of the documentation grid, whose Enter and Esc are its own.
bool isDocumentationCellEditor(const QWidget* focused) {
    return focused != nullptr && focused->objectName() == QLatin1String("tbDataEntry");
}

}  // namespace

// Tests in this order: save, close, then Ctrl+Q. A save key only emits saveKeyPressed; the window
// does not save by itself. Ctrl+Q starts the control program for the selected person.
void FrmTerminsuche::Form_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift, QWidget* target) {
    const Qt::KeyboardModifiers held = heldModifiers(Shift);
    if (savesWindow(KeyCode, held, target)) {
        emit saveKeyPressed();
    } else if (closesWindow(KeyCode, held, target)) {
        close();
    } else if (KeyCode == Qt::Key_Q && held == Qt::ControlModifier) {
        core::StartControlProgram(core::gSelectedPatId);
    }
}

// Esc closes from any control except the documentation cell editor. Alt+F4 closes only when Alt is
// the only modifier held.
bool FrmTerminsuche::closesWindow(int KeyCode, Qt::KeyboardModifiers held, const QWidget* focused) {
    // Esc in a documentation cell leaves the cell, not the window.
    return (KeyCode == Qt::Key_Escape && !isDocumentationCellEditor(focused)) ||
           (KeyCode == Qt::Key_F4 && held == Qt::AltModifier);
}

bool FrmTerminsuche::closesWindow(const QKeyEvent& key) const {
    return closesWindow(key.key(), heldModifiers(key.modifiers()), focusWidget());
}

// Enter saves only on the Book tab (index 0), and only when the focus is not in a field where
// Enter has its own meaning. For example, Enter on a checkbox saves, while Enter in tbInfo does
// not.
bool FrmTerminsuche::savesWindow(int KeyCode, Qt::KeyboardModifiers held,
                                 const QWidget* focused) const {
    if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        const bool ownMeaning = focused == tbInfo || focused == tbDatum[0] ||
                                focused == tbDatum[1] || focused == tbZeit[0] ||
                                focused == tbZeit[1] || focused == tbDauer ||
                                focused == tbPatient || isDocumentationCellEditor(focused);
        return SSTab1->currentIndex() == 0 && !ownMeaning;
    }
    // Ctrl+S saves from any tab. held must be exactly Ctrl, so Ctrl+Shift+S does not save.
    return KeyCode == Qt::Key_S && held == Qt::ControlModifier;
}

bool FrmTerminsuche::savesWindow(const QKeyEvent& key) const {
    return savesWindow(key.key(), heldModifiers(key.modifiers()), focusWidget());
}

void FrmTerminsuche::menuClose_Click() {
    close();
}

void FrmTerminsuche::changeEvent(QEvent* event) {
    // The base class runs first; activation changes then run Form_Activate or Form_Deactivate
    // inside the error boundary.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            ui::guarded([this] { Form_Activate(); });
        } else {
            ui::guarded([this] { Form_Deactivate(); });
        }
    }
}

void FrmTerminsuche::closeEvent(QCloseEvent* event) {
    // A running free-slot search is marked cancelled on every close, before the window decides
    // whether to hide or go.
    freeSlotSearchCancelled_ = FreeSlotSearchRunning;
    // Only while the whole program unloads does the window really close: the wheel hook is removed
    // and the close is accepted.
    if (ui::gUnloadingAll) {
        if (wheelHook_ != nullptr) {
            wheelHook_->remove();
        }
        event->accept();
        return;
    }
    // Any other close is ignored and only hides the window. The calendar window, when loaded, then
    // redraws its table.
    event->ignore();
    ui::gLastFormName = QStringLiteral("FRMTERMINSUCHE");
    hide();
    if (calendar::frmTerminlisteLoaded()) {
        ui::guarded([] { calendar::frmTerminliste().ActualizeTable(0); });
    }
}

bool FrmTerminsuche::eventFilter(QObject* watched, QEvent* event) {
    // This filter sees the events of every object in the program. Only key presses whose widget
    // lies in this window are passed to Form_KeyDown, and the filter never uses them up, so the
    // controls still get their keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A key travels from the focused control up through its parents: act on its first
        // delivery only.
        const bool seen = event == lastKeyEvent_ && lastKeyTarget_ != nullptr &&
                          widget != lastKeyTarget_ && widget->isAncestorOf(lastKeyTarget_);
        if (widget->window() == this && !seen) {
            lastKeyEvent_ = event;
            lastKeyTarget_ = widget;
            auto* key = static_cast<QKeyEvent*>(event);
            ui::guarded([&] { Form_KeyDown(key->key(), key->modifiers(), widget); });
        }
    }
    // A double-click on the collision label is used up, so the label never sees it.
    if (watched == lbCollisions && event->type() == QEvent::MouseButtonDblClick) {
        ui::guarded([this] { lbCollisions_DblClick(); });
        return true;
    }
    // Any mouse move over the body closes an open text-module list.
    if (watched == centralWidget() && event->type() == QEvent::MouseMove &&
        !listTextbausteine->isHidden()) {
        listTextbausteine->hide();
    }
    // The field, person and colour handlers each say whether they used the event up, and the first
    // one that does stops it.
    if (timeFieldEvent(watched, event) || personFieldEvent(watched, event) ||
        colorBoxEvent(watched, event)) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- The program's appointment window ----------------------------------------------------

FrmTerminsuche& frmTerminsuche() {
    // Created and loaded on first use. Because closeEvent only hides the window, the
    // delete-on-close start takes effect only while the whole program unloads.
    return ui::SingleWindow<FrmTerminsuche>::get(ui::WindowStart::DeleteOnClose,
                                                 &FrmTerminsuche::Form_Load);
}

bool frmTerminsucheLoaded() {
    // Whether the single appointment window exists, without creating it.
    return ui::SingleWindow<FrmTerminsuche>::loaded();
}

}  // namespace editor
