/*
 * A single window that shows and edits one person's record, with buttons, a search box and a
 * result list above, and tabs for the record below. The constructor builds the controls, connects
 * their signals through ui::guarded handlers, and then runs Form_Load, in that order, because each
 * step uses the widgets made by the one before. Code that fills the controls runs under
 * core::gIgnoreEvents, and the handlers check that flag so the filling does not mark AdrChanged.
 * Entry boxes are addressed by index 0 to 17, and index 9 is the plain-text notes box. Their focus
 * and Enter keys reach the form through eventFilter.
 */
#include "persons/frm_adressen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/name_pattern.h"
#include "core/pending_events.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/scaled_picture.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/control_colors.h"
#include "editor/documentation_grid.h"
#include "editor/frm_terminsuche.h"
#include "persons/person_list_model.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"

namespace persons {

namespace {

// Back colour of name boxes 0 to 2 while the record is disabled or checkTyp[4] is set; see
// SetWarningColor.
constexpr qint32 kWarningColor = 0x5050FF;
constexpr qint32 kCompanyColor = 0x00C0FFFF;
constexpr qint32 kIndexColor = 0x000080FF;
// Index 9 is the notes box, a QPlainTextEdit held in tbNotes, so tbEntry[9] stays null; its
// 255-character cap is kept by tbEntry_Change and SetEntryText, not by setMaxLength.
constexpr int kNotes = 9;

// The input limits of the record boxes by index (0: no box of that index).
constexpr std::array<int, 18> kEntryLimits = {30,  25, 64, 36, 8,  30, 40, 20, 255,
                                              255, 20, 64, 16, 16, 0,  0,  0,  20};

// Creates a push button as a child of parent, which then owns it, with the given object name and
// caption.
QPushButton* button(QWidget* parent, const char* name, const QString& caption = QString()) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Creates an empty label as a child of parent, with the given object name; texts come later from
// setTexts.
QLabel* label(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

// True only for a non-empty path naming an existing regular file of at most kMaxPictureBytes, so a
// folder, a missing file or a file one byte over the limit gives false.
bool PictureFileUsable(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.size() <= kMaxPictureBytes;
}

FrmAdressen::FrmAdressen(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmAdressen"));
    // Closing hides the window instead of deleting it; closeEvent accepts the close only while
    // everything is unloading.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui::registerForm(this);
    createControls();
    connectControls();
    Form_Load();
}

void FrmAdressen::createControls() {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // The twelve toolbar buttons are created in this order, and the names and symbols arrays below
    // must keep the same order, because index i pairs names[i] and symbols[i] with buttons[i].
    for (QPushButton** b : {&btnNeu, &cmdSave, &btnDelete, &btnCopyToClipboard, &cmdExport2Excel,
                            &btnUndo, &btnBackHistory, &btnTerminliste, &btnPatWeek,
                            &btnTerminsuche, &cmdBirthdays, &cmdRechnung}) {
        *b = new QPushButton(this);
        row->addWidget(*b);
    }
    const char* names[] = {
        "btnNeu",          "cmdSave",        "btnDelete",      "btnCopyToClipboard",
        "cmdExport2Excel", "btnUndo",        "btnBackHistory", "btnTerminliste",
        "btnPatWeek",      "btnTerminsuche", "cmdBirthdays",   "cmdRechnung"};
    // Built after the loop, since the member pointers are only set there.
    QPushButton* buttons[] = {btnNeu,          cmdSave,        btnDelete,      btnCopyToClipboard,
                              cmdExport2Excel, btnUndo,        btnBackHistory, btnTerminliste,
                              btnPatWeek,      btnTerminsuche, cmdBirthdays,   cmdRechnung};
    const char* symbols[] = {"+", "S", "X", "C", "E", "U", "<", "T", "W", "N", "B", "€"};
    for (int i = 0; i < 12; ++i) {
        buttons[i]->setObjectName(QLatin1String(names[i]));
        buttons[i]->setText(QString::fromUtf8(symbols[i]));
    }
    // A 4 by 4 frame that can take focus; focus is moved here before a take-over by Enter and on
    // close, so the box being edited gets its FocusOut and its LostFocus handling first.
    FocusDummy = new QFrame(this);
    FocusDummy->setObjectName(QStringLiteral("FocusDummy"));
    FocusDummy->setFocusPolicy(Qt::StrongFocus);
    FocusDummy->setFixedSize(4, 4);
    row->addWidget(FocusDummy);
    // Only element 0 of btnPassData is created and used by this form.
    btnPassData[0] = button(this, "btnPassData");
    editor::setBackColor(btnPassData[0], 0x0000C000);
    row->addWidget(btnPassData[0]);
    row->addStretch();
    btnHelp = button(this, "btnHelp", QStringLiteral("?"));
    row->addWidget(btnHelp);
    layout->addLayout(row);

    // Search area and result list.
    auto* search = new QGridLayout;
    Label[12] = label(this, QStringLiteral("Label12"));
    tbSuche = new QLineEdit(this);
    tbSuche->setObjectName(QStringLiteral("tbSuche"));
    editor::setBackColor(tbSuche, 0x0000E0FF);
    // The window is as narrow as its rows allow: the search box keeps the width it asks
    // for, not the least it could be drawn in.
    tbSuche->setMinimumWidth(tbSuche->sizeHint().width());
    btnSearch = button(this, "btnSearch", QStringLiteral("»"));
    Label[0] = label(this, QStringLiteral("Label0"));
    listCategoriesFilter = new QComboBox(this);
    listCategoriesFilter->setObjectName(QStringLiteral("listCategoriesFilter"));
    chkKeepAdrList = new QCheckBox(this);
    chkKeepAdrList->setObjectName(QStringLiteral("chkKeepAdrList"));
    btnListView = button(this, "btnListView", QStringLiteral("↻"));
    search->addWidget(Label[12], 0, 0);
    search->addWidget(tbSuche, 0, 1);
    search->addWidget(btnSearch, 0, 2);
    search->addWidget(Label[0], 0, 3);
    search->addWidget(listCategoriesFilter, 0, 4);
    search->addWidget(chkKeepAdrList, 0, 5);
    search->addWidget(btnListView, 0, 6);
    layout->addLayout(search);
    auto* letters = new QHBoxLayout;
    letters->setSpacing(0);
    // Buttons A to Z: 'A' + 0 is A and 'A' + 25 is Z; the object names carry the index, not the
    // letter.
    for (int i = 0; i < 26; ++i) {
        cmdAlphabeticRegister[i] = new QPushButton(QString(QLatin1Char('A' + i)), this);
        cmdAlphabeticRegister[i]->setObjectName(QStringLiteral("cmdAlphabeticRegister%1").arg(i));
        cmdAlphabeticRegister[i]->setMaximumWidth(24);
        letters->addWidget(cmdAlphabeticRegister[i]);
    }
    layout->addLayout(letters);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The model is a child of the view, so it is deleted with the view.
    ListModel = new PersonListModel(ListView1);
    ListView1->setModel(ListModel);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several entries can be chosen for the export; a click still opens its person.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSortingEnabled(false);
    // Sorting stays off while the header takes clicks: a click goes to ListView1_ColumnClick, and
    // the handler decides the order.
    ListView1->header()->setSectionsClickable(true);
    layout->addWidget(ListView1, 1);
    lbListCount = label(this, QStringLiteral("lbListCount"));
    editor::setForeColor(lbListCount, 0x00808080);
    layout->addWidget(lbListCount);

    // The tabs.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* general = new QWidget;
    auto* grid = new QGridLayout(general);
    IndexDisplay = label(general, QStringLiteral("IndexDisplay"));
    IndexDisplay->setAlignment(Qt::AlignRight);
    editor::setForeColor(IndexDisplay, kIndexColor);
    frameAnrede = new QFrame(general);
    frameAnrede->setObjectName(QStringLiteral("frameAnrede"));
    auto* salutation = new QHBoxLayout(frameAnrede);
    labelAnrede1 = label(frameAnrede, QStringLiteral("labelAnrede1"));
    salutation->addWidget(labelAnrede1);
    // Four salutation options; their index is the code used by SetAnrede, optAnrede_Click and
    // CurrentGeschlecht.
    for (int i = 0; i < 4; ++i) {
        optAnrede[i] = new QRadioButton(frameAnrede);
        optAnrede[i]->setObjectName(QStringLiteral("optAnrede%1").arg(i));
        salutation->addWidget(optAnrede[i]);
    }
    grid->addWidget(frameAnrede, 0, 0, 1, 3);
    grid->addWidget(IndexDisplay, 0, 3);
    // Index 9 and the indices with limit 0 (14, 15 and 16) get no line edit, so those tbEntry
    // pointers stay null; each box that is made is watched by eventFilter for focus and Enter.
    for (int i = 0; i < 18; ++i) {
        if (i == kNotes || kEntryLimits[i] == 0)
            continue;
        tbEntry[i] = new QLineEdit(general);
        tbEntry[i]->setObjectName(QStringLiteral("tbEntry%1").arg(i));
        tbEntry[i]->setMaxLength(kEntryLimits[i]);
        tbEntry[i]->installEventFilter(this);
    }
    tbNotes = new QPlainTextEdit(general);
    // The notes box carries the object name of index 9, so it is found under the same name scheme
    // as the line edits.
    tbNotes->setObjectName(QStringLiteral("tbEntry9"));
    tbNotes->installEventFilter(this);
    // Only these label indices are created; setTexts and the grid below use no others.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 21})
        lblAdr[i] = label(general, QStringLiteral("lblAdr%1").arg(i));
    chkSMS_Reminder = new QCheckBox(general);
    chkSMS_Reminder->setObjectName(QStringLiteral("chkSMS_Reminder"));
    chkEmail_Reminder = new QCheckBox(general);
    chkEmail_Reminder->setObjectName(QStringLiteral("chkEmail_Reminder"));
    cmdSendMail = button(general, "cmdSendMail", QStringLiteral("@"));
    lbPat_id = label(general, QStringLiteral("lbPat_id"));
    editor::setForeColor(lbPat_id, kIndexColor);
    // Label and box pairs, row by row, two to a row.
    const QList<QList<std::pair<int, int>>> rows = {
        {{0, 0}, {1, 1}},   {{2, 2}},           {{5, 3}}, {{8, 4}, {10, 5}}, {{4, 13}, {13, 10}},
        {{6, 6}, {21, 17}}, {{12, 12}, {7, 7}}, {{3, 8}}, {{11, 11}}};
    // Row 0 holds the salutation frame and IndexDisplay, so the pairs start at row 1; each pair
    // takes two columns, label at c and box at c + 1, so a second pair lands in columns 2 and 3.
    int r = 1;
    for (const auto& pairs : rows) {
        int c = 0;
        for (const auto& [labelIndex, box] : pairs) {
            grid->addWidget(lblAdr[labelIndex], r, c);
            auto* cell = new QHBoxLayout;
            // Box 12 has the SMS check in front of it, and box 8 has the e-mail check before it
            // and the send button after it; these are the boxes the reminder checks test for
            // content.
            if (box == 12)
                cell->addWidget(chkSMS_Reminder);
            if (box == 8)
                cell->addWidget(chkEmail_Reminder);
            cell->addWidget(tbEntry[box]);
            if (box == 8)
                cell->addWidget(cmdSendMail);
            grid->addLayout(cell, r, c + 1);
            c += 2;
        }
        ++r;
    }
    // The notes box takes columns 1 to 3 on the row after the last pair, and lbPat_id spans the
    // row below it.
    grid->addWidget(lblAdr[9], r, 0);
    grid->addWidget(tbNotes, r, 1, 1, 3);
    grid->addWidget(lbPat_id, r + 1, 0, 1, 4);
    SSTab1->addTab(general, QString());

    auto* data = new QWidget;
    // A table of 0 rows and 4 columns that starts hidden on the "Data" tab.
    GridCustomerData = new QTableWidget(0, 4, data);
    GridCustomerData->setObjectName(QStringLiteral("GridCustomerData"));
    GridCustomerData->hide();
    SSTab1->addTab(data, QStringLiteral("Data"));

    auto* categories = new QWidget;
    auto* categoryLayout = new QVBoxLayout(categories);
    cmdEditCategories = button(categories, "cmdEditCategories");
    editor::setBackColor(cmdEditCategories, 0x00FFB060);
    // The categories are edited in the table editor, where one is installed.
    cmdEditCategories->setEnabled(static_cast<bool>(calendar::configurationEditors().tableEditor));
    listCategories = new QComboBox(categories);
    listCategories->setObjectName(QStringLiteral("listCategories"));
    chkDisabled = new QCheckBox(categories);
    chkDisabled->setObjectName(QStringLiteral("chkDisabled"));
    checkTyp[4] = new QCheckBox(categories);
    checkTyp[4]->setObjectName(QStringLiteral("checkTyp4"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdEditCategories, listCategories,
                                                      chkDisabled, checkTyp[4]})
        categoryLayout->addWidget(w);
    categoryLayout->addStretch();
    SSTab1->addTab(categories, QString());

    auto* picture = new QWidget;
    auto* pictureLayout = new QVBoxLayout(picture);
    imgLoadImage = button(picture, "imgLoadImage", QStringLiteral("…"));
    Image1 = label(picture, QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    // The fixed size sets the bounds for scaled pictures, because Form_Load copies it into
    // PictureMaxWidth and PictureMaxHeight.
    Image1->setFixedSize(320, 269);
    // A mouse release on the picture opens the file dialog, through eventFilter.
    Image1->installEventFilter(this);
    imgNoPic = label(picture, QStringLiteral("imgNoPic"));
    // Never shown; its pixmap serves as the placeholder that showPicture puts up before loading.
    imgNoPic->hide();
    pictureLayout->addWidget(imgLoadImage);
    pictureLayout->addWidget(Image1);
    SSTab1->addTab(picture, QString());
    // Tab 4 stays empty: SSTab1_Click opens the appointment list when it is chosen. The tab
    // indices used elsewhere are 0 general, 1 data, 2 categories, 3 picture, 4 appointments and 5
    // documentation.
    SSTab1->addTab(new QWidget, QString());
    auto* documentation = new QWidget;
    // The callbacks read CurrentAdrId and the name boxes when they are called, so they always
    // follow the record shown at that moment.
    editor::DocumentationHost host;
    host.recordId = [this] { return CurrentAdrId; };
    host.exportName = [this] {
        // Surname from box 0 and first name from box 1, the order CheckDuplicatePat uses for them.
        return tbEntry[0]->text() + QStringLiteral(", ") + tbEntry[1]->text();
    };
    host.openAppointment = [](qint32 id) { editor::frmTerminsuche().ShowTermin(id, 2); };
    Documentation =
        new editor::DocumentationGrid(booking::DocumentationScope::Person, host, documentation);
    (new QVBoxLayout(documentation))->addWidget(Documentation);
    SSTab1->addTab(documentation, QString());
    layout->addWidget(SSTab1, 2);
}

void FrmAdressen::connectControls() {
    // Wraps each handler in ui::guarded; the body is copied into the connected lambda, so it
    // outlives this call.
    auto on = [this](auto* sender, auto signal, std::function<void()> body) {
        connect(sender, signal, this, [body] { ui::guarded(body); });
    };
    on(btnNeu, &QPushButton::clicked, [this] { btnNeu_Click(); });
    on(cmdSave, &QPushButton::clicked, [this] { cmdSave_Click(); });
    on(btnDelete, &QPushButton::clicked, [this] { btnDelete_Click(); });
    on(btnCopyToClipboard, &QPushButton::clicked, [this] { btnCopyToClipboard_Click(); });
    on(cmdExport2Excel, &QPushButton::clicked, [this] { cmdExport2Excel_Click(); });
    on(btnUndo, &QPushButton::clicked, [this] { btnUndo_Click(); });
    on(btnBackHistory, &QPushButton::clicked, [this] { btnBackHistory_Click(); });
    on(btnTerminliste, &QPushButton::clicked, [this] { btnTerminliste_Click(); });
    on(btnPatWeek, &QPushButton::clicked, [this] { btnPatWeek_Click(); });
    on(btnTerminsuche, &QPushButton::clicked, [this] { btnTerminsuche_Click(); });
    on(cmdBirthdays, &QPushButton::clicked, [this] { cmdBirthdays_Click(); });
    on(cmdEditCategories, &QPushButton::clicked, [this] { cmdEditCategories_Click(); });
    on(cmdRechnung, &QPushButton::clicked, [this] { cmdRechnung_Click(); });
    on(cmdSendMail, &QPushButton::clicked, [this] { cmdSendMail_Click(); });
    on(btnHelp, &QPushButton::clicked, [this] { btnHelp_Click(); });
    on(btnPassData[0], &QPushButton::clicked, [this] { btnPassData_Click(); });
    on(btnSearch, &QPushButton::clicked, [this] { btnSearch_Click(); });
    on(btnListView, &QPushButton::clicked, [this] { btnListView_Click(); });
    on(chkKeepAdrList, &QCheckBox::clicked, [this] { chkKeepAdrList_Click(); });
    on(imgLoadImage, &QPushButton::clicked, [this] { imgLoadImage_Click(); });
    for (int i = 0; i < 26; ++i)
        on(cmdAlphabeticRegister[i], &QPushButton::clicked,
           [this, i] { cmdAlphabeticRegister_Click(i); });
    // activated fires only when the user picks an entry, so setting the index in code does not run
    // these handlers.
    connect(listCategoriesFilter, &QComboBox::activated, this,
            [this] { ui::guarded([this] { listCategoriesFilter_Click(); }); });
    connect(listCategories, &QComboBox::activated, this,
            [this] { ui::guarded([this] { listCategories_Click(); }); });
    for (int i = 0; i < 4; ++i)
        on(optAnrede[i], &QRadioButton::clicked, [this, i] { optAnrede_Click(i); });
    // The flags repaint the name boxes also while code sets them.
    connect(chkDisabled, &QCheckBox::toggled, this,
            [this] { ui::guarded([this] { chkDisabled_Click(); }); });
    connect(checkTyp[4], &QCheckBox::toggled, this,
            [this] { ui::guarded([this] { checkTyp_Click(4); }); });
    on(chkSMS_Reminder, &QCheckBox::clicked, [this] { chkSMS_Reminder_Click(); });
    on(chkEmail_Reminder, &QCheckBox::clicked, [this] { chkEmail_Reminder_Click(); });
    // textChanged also fires when code sets a text, so tbEntry_Change tells loading from typing by
    // core::gIgnoreEvents; null boxes (9, 14 to 16) are skipped, and the notes box is connected
    // below under index 9.
    for (int i = 0; i < 18; ++i) {
        if (tbEntry[i])
            on(tbEntry[i], &QLineEdit::textChanged, [this, i] { tbEntry_Change(i); });
    }
    on(tbNotes, &QPlainTextEdit::textChanged, [this] { tbEntry_Change(kNotes); });
    connect(SSTab1, &QTabWidget::currentChanged, this,
            [this] { ui::guarded([this] { SSTab1_Click(); }); });
    // The row is copied out of the index before the guarded call.
    connect(ListView1, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        ui::guarded([this, row = index.row()] { ListView1_ItemClick(row); });
    });
    connect(ListView1, &QTreeView::doubleClicked, this,
            [this] { ui::guarded([this] { ListView1_DblClick(); }); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The handler counts columns from 1, so header section 0 is column 1.
        ui::guarded([this, section] { ListView1_ColumnClick(section + 1); });
    });
    // The search box and the list are watched for Enter, and the search box for focus, in
    // eventFilter.
    tbSuche->installEventFilter(this);
    ListView1->installEventFilter(this);
}

void FrmAdressen::setTexts() {
    using core::LoadText;
    const QString persons = refdata::gTermPersons;
    const QString genitive = refdata::gTermPersonGenitive;
    // Each LoadText call passes a placeholder followed by its replacement, here the plural term
    // for persons.
    setWindowTitle(LoadText(182, {QStringLiteral("%s"), persons}));
    cmdBirthdays->setToolTip(LoadText(1300));
    btnTerminsuche->setToolTip(LoadText(131));
    btnPatWeek->setToolTip(LoadText(141, {QStringLiteral("%s"), genitive}));
    btnTerminliste->setToolTip(LoadText(252, {QStringLiteral("%s"), genitive}));
    cmdExport2Excel->setToolTip(LoadText(2010));
    btnBackHistory->setToolTip(LoadText(1301));
    btnUndo->setToolTip(LoadText(1302));
    btnCopyToClipboard->setToolTip(LoadText(1303));
    btnDelete->setToolTip(LoadText(1650, {QStringLiteral("%s"), LoadText(1304)}));
    cmdSave->setToolTip(LoadText(1305));
    btnNeu->setToolTip(LoadText(1315));
    btnHelp->setToolTip(LoadText(269));
    cmdRechnung->setToolTip(QStringLiteral("Rechnungen"));
    // The take-over button's text is set before sizeButtonRow, because its width depends on the
    // size that text asks for.
    btnPassData[0]->setText(LoadText(1319));
    sizeButtonRow();
    btnPassData[0]->setToolTip(LoadText(1310));
    imgLoadImage->setToolTip(LoadText(248));
    Image1->setToolTip(LoadText(248));
    SSTab1->setTabText(0, LoadText(1311));
    SSTab1->setTabText(2, LoadText(1312));
    SSTab1->setTabText(3, LoadText(247));
    SSTab1->setTabText(4, LoadText(293));
    SSTab1->setTabText(5, QStringLiteral("Documentation"));
    cmdEditCategories->setText(LoadText(1312));
    chkDisabled->setText(LoadText(1339));
    checkTyp[4]->setText(LoadText(1316) + QStringLiteral(" !"));
    labelAnrede1->setText(LoadText(334));
    optAnrede[0]->setText(LoadText(328));
    optAnrede[1]->setText(LoadText(329));
    optAnrede[2]->setText(LoadText(333));
    optAnrede[3]->setText(QStringLiteral("(") + LoadText(313) + QStringLiteral(")"));
    // Pairs of label index and text id for the record labels; lblAdr[11] follows separately,
    // because its text takes the person term.
    const std::pair<int, int> labels[] = {{0, 1320},  {1, 1321}, {2, 1322},  {5, 1323}, {8, 1324},
                                          {10, 1325}, {4, 1333}, {13, 1326}, {6, 1328}, {21, 1329},
                                          {12, 1331}, {7, 1330}, {3, 1332},  {9, 1334}};
    for (const auto& [index, id] : labels)
        lblAdr[index]->setText(LoadText(id));
    lblAdr[11]->setText(LoadText(1335, {QStringLiteral("%s"), refdata::gTermPerson}));
    cmdSendMail->setToolTip(QStringLiteral("send mail"));
    chkKeepAdrList->setText(LoadText(1306));
    btnListView->setToolTip(LoadText(1307));
    tbSuche->setToolTip(LoadText(1308));
    btnSearch->setToolTip(LoadText(1309));
    Label[0]->setText(LoadText(1313));
    Label[12]->setText(LoadText(1340));
    // Five column headers, matching the five column widths that Form_Load sets.
    ListModel->setHeaders({LoadText(1320), LoadText(1321), LoadText(1322),
                           LoadText(1335, {QStringLiteral("%s"), refdata::gTermPerson}),
                           LoadText(1333)});
}

void FrmAdressen::sizeButtonRow() {
    // The picture buttons and the help button are squares of 375 twips, the take-over
    // button 1440 twips wide and as wide as its text needs at the window's font: so the row
    // is narrower than the window and no button lies over another.
    const int side = std::max(static_cast<int>(std::lround(375 / core::TwipsPerPixelY(this))),
                              btnPassData[0]->sizeHint().height());
    // At 15 twips per pixel, 375 twips give a 25-pixel square, raised to the take-over button's
    // text height when that is taller.
    for (QPushButton* square :
         {btnNeu, cmdSave, btnDelete, btnCopyToClipboard, cmdExport2Excel, btnUndo, btnBackHistory,
          btnTerminliste, btnPatWeek, btnTerminsuche, cmdBirthdays, cmdRechnung, btnHelp})
        square->setFixedSize(side, side);
    // At 15 twips per pixel, 1440 twips give 96 pixels, or the text's width if that is wider; its
    // height is the same side as the squares.
    btnPassData[0]->setFixedSize(
        std::max(static_cast<int>(std::lround(1440 / core::TwipsPerPixelX(this))),
                 btnPassData[0]->sizeHint().width()),
        side);
}

void FrmAdressen::Form_Load() {
    // 150 twips right of the calendar window's left edge, 300 twips from the top.
    const int top = static_cast<int>(std::lround(300 / core::TwipsPerPixelY(this)));
    // With the main window loaded, the left edge is the appointment list window's x plus 150 twips
    // (10 pixels at 15 twips per pixel); otherwise x stays as it is.
    if (core::gMainWindowLoaded)
        move(calendar::frmTerminliste().x() +
                 static_cast<int>(std::lround(150 / core::TwipsPerPixelX(this))),
             top);
    else
        move(x(), top);
    setTexts();
    // Widths are fractions of the list width, with 600 pixels as the least: at 600 they are 100,
    // 66, 100, 120 and 66 pixels.
    const int width = std::max(ListView1->width(), 600);
    const int widths[] = {width / 6, width / 9, width / 6, width / 5, width / 9};
    for (int i = 0; i < 5; ++i)
        ListView1->setColumnWidth(i, widths[i]);
    // The picture bounds are the fixed 320 by 269 pixels given to Image1 in createControls.
    PictureMaxWidth = Image1->width();
    PictureMaxHeight = Image1->height();
    chkSMS_Reminder->setVisible(core::gHasSmsProgram);
    chkEmail_Reminder->setVisible(core::gHasSmsProgram);
    chkSMS_Reminder->setToolTip(refdata::gTermPerson +
                                QStringLiteral(" will Termin-Erinnerungen per SMS erhalten"));
    chkEmail_Reminder->setToolTip(refdata::gTermPerson +
                                  QStringLiteral(" will Termin-Erinnerungen per Email erhalten"));
    cmdRechnung->setVisible(!core::gInvoiceProgram.isEmpty());
    {
        // The saved setting and the category lists are filled under the guard, so handlers that
        // check core::gIgnoreEvents do not take this for an edit.
        const core::IgnoreEventsGuard ignore;
        chkKeepAdrList->setChecked(core::gKeepAdrList);
        lbListCount->clear();
        FillCategoryLists();
    }
    Documentation->FillTypeList();
    tbNotes->setProperty("maxLength", 255);
    // In read-only mode the buttons that create, save, delete or take over a record are hidden;
    // refuseReadOnly guards the same case with a message.
    if (core::gReadOnly) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{btnNeu, cmdSave, btnDelete, btnPassData[0]})
            w->hide();
    }
    // The window starts on an empty new record with no id, -1.
    CurrentAdrId = -1;
    ClearAdresse();
    IsNewAdresse = true;
}

// Stores the form that was active before this one; the window itself is never stored, so bringing
// it up again keeps the earlier caller.
void FrmAdressen::rememberCaller() {
    if (ui::gActiveMainForm && ui::gActiveMainForm != this)
        caller_ = ui::gActiveMainForm;
}

void FrmAdressen::ShowAdresse(qint32 AdrId) {
    rememberCaller();
    core::ShowFormRestored(this);
    // Pending events run after the window is shown and before the record is read.
    core::RunPendingEvents();
    LastSearchWhere = {};
    tbSuche->clear();
    {
        const core::IgnoreEventsGuard ignore;
        // The filter goes back to its first entry, or to none while the list is empty.
        listCategoriesFilter->setCurrentIndex(listCategoriesFilter->count() > 0 ? 0 : -1);
        if (!core::gKeepAdrList)
            ListModel->clear();
    }
    // Another person, or the shown one read again, replaces the fields only after the
    // question about their edits.
    if (AdrId != 0)
        AskSaveChanges();
    // AdrId over 1 loads that record, below 0 or exactly 1 starts a new one, and 0 keeps the
    // fields as they are: ShowAdresse(0) only brings the window up with a cleared search.
    if (AdrId > 1)
        LoadAdresse(AdrId);
    else if (AdrId < 0 || AdrId == 1)
        NewAdresse();
    // A kept list marks the person shown, and nobody for a new record.
    SelectListEntry(CurrentAdrId);
    SSTab1->setCurrentIndex(0);
    tbSuche->setFocus();
}

// Any index from 0 to 17 may be asked: 9 reads the notes box, and indices without a box give "".
QString FrmAdressen::EntryText(int Index) const {
    if (Index == kNotes)
        return tbNotes->toPlainText();
    return tbEntry[Index] ? tbEntry[Index]->text() : QString();
}

// Notes are cut to 255 characters; a line edit cuts the text to its own maxLength, and indices
// without a box ignore the call.
void FrmAdressen::SetEntryText(int Index, const QString& text) {
    if (Index == kNotes)
        tbNotes->setPlainText(text.left(255));
    else if (tbEntry[Index])
        tbEntry[Index]->setText(text);
}

void FrmAdressen::tbEntry_Change(int Index) {
    // The notes cap holds even while events are ignored; setPlainText fires this handler again,
    // now with 255 characters or fewer, so it does not loop. The cursor goes to the end because
    // setPlainText puts it back at the start.
    if (Index == kNotes && tbNotes->toPlainText().size() > 255) {
        tbNotes->setPlainText(tbNotes->toPlainText().left(255));
        tbNotes->moveCursor(QTextCursor::End);
    }
    if (core::gIgnoreEvents)
        return;
    AdrChanged = true;
}

// Acts only for box 5, the place: when it is blank and box 4 holds a postcode, the place found for
// that postcode is filled in, so entering box 5 after typing 80337 in box 4 fills the place that
// GetOrtByPLZ finds.
void FrmAdressen::tbEntry_GotFocus(int Index) {
    if (core::gIgnoreEvents || Index != 5)
        return;
    if (EntryText(5).trimmed().isEmpty() && !EntryText(4).trimmed().isEmpty())
        SetEntryText(5, GetOrtByPLZ(EntryText(4)));
}

void FrmAdressen::tbEntry_LostFocus(int Index) {
    if (core::gIgnoreEvents)
        return;
    // Trimming goes through SetEntryText, whose textChanged marks the record changed, since events
    // are not being ignored here.
    const QString trimmed = EntryText(Index).trimmed();
    if (trimmed != EntryText(Index))
        SetEntryText(Index, trimmed);
    switch (Index) {
        case 0:
            SetEntryText(0, core::CapitalizeName(EntryText(0), true));
            // -1 selects no option and only updates whether the salutation frame is shown.
            SetAnrede(-1);
            CheckDuplicatePat(EntryText(0), EntryText(1));
            break;
        case 1:
            SetEntryText(1, core::CapitalizeName(EntryText(1), false));
            // The gender is guessed from the first name only while option 0 is chosen, so a
            // salutation the user picked stays as it is.
            if (optAnrede[0]->isChecked()) {
                CurrentGeschlecht = core::GuessGeschlecht(EntryText(1));
                SetAnrede(CurrentGeschlecht);
            }
            CheckDuplicatePat(EntryText(0), EntryText(1));
            break;
        case 13:
            NormalizeBirthDate(tbEntry[13]);
            break;
        default:
            break;
    }
}

void FrmAdressen::optAnrede_Click(int Index) {
    if (core::gIgnoreEvents)
        return;
    AdrChanged = true;
    CurrentGeschlecht = Index;
}

// Codes 0 to 3 select that option under the ignore guard; any other code changes no option. The
// frame is hidden while both name boxes are blank.
void FrmAdressen::SetAnrede(int code) {
    if (code >= 0 && code <= 3) {
        const core::IgnoreEventsGuard ignore;
        optAnrede[code]->setChecked(true);
    }
    frameAnrede->setVisible(!(EntryText(0) + EntryText(1)).trimmed().isEmpty());
}

// Name boxes 0 to 2 get the warning colour while either flag is set, and the normal window colour
// otherwise.
void FrmAdressen::SetWarningColor() {
    const bool warn = chkDisabled->isChecked() || checkTyp[4]->isChecked();
    for (int i : {0, 1, 2})
        editor::setBackColor(tbEntry[i], warn ? kWarningColor : ui::vbcolor::kWindowBackground);
}

// Runs on toggled, so it also repaints when code sets the flag, but it marks the record changed
// only outside ignored events.
void FrmAdressen::chkDisabled_Click() {
    SetWarningColor();
    if (!core::gIgnoreEvents)
        AdrChanged = true;
}

// Only checkTyp[4] is connected to this handler.
void FrmAdressen::checkTyp_Click(int) {
    SetWarningColor();
    if (!core::gIgnoreEvents)
        AdrChanged = true;
}

void FrmAdressen::chkSMS_Reminder_Click() {
    if (core::gIgnoreEvents)
        return;
    AdrChanged = true;
    // Warns when box 12 holds fewer than 5 characters; the check stays on either way.
    if (chkSMS_Reminder->isChecked() && EntryText(12).size() < 5)
        ui::MsgBox(core::LoadText(1331) + QStringLiteral(" ?"), ui::vbQuestion);
}

void FrmAdressen::chkEmail_Reminder_Click() {
    if (core::gIgnoreEvents)
        return;
    AdrChanged = true;
    // Same rule for box 8: fewer than 5 characters gives a question, and the check stays set.
    if (chkEmail_Reminder->isChecked() && EntryText(8).size() < 5)
        ui::MsgBox(core::LoadText(1332) + QStringLiteral(" ?"), ui::vbQuestion);
}

void FrmAdressen::listCategories_Click() {
    if (!core::gIgnoreEvents)
        AdrChanged = true;
}

void FrmAdressen::CheckDuplicatePat(const QString& Nachname, const QString& Vorname) {
    // Runs once per new record, and only when both names are non-blank; DuplicateWarned is set
    // only after the message, so a save that fails lets the check run again on the next name edit.
    if (core::gIgnoreEvents || !IsNewAdresse || DuplicateWarned || Nachname.trimmed().isEmpty() ||
        Vorname.trimmed().isEmpty())
        return;
    core::RunPendingEvents();
    core::SqlCondition where;
    // Fills where with the condition for the name, which is then reused for the similar-records
    // list.
    const qint32 n = core::CountPatByName(Nachname, Vorname, where);
    if (n <= 0)
        return;
    // The new record is saved first, so it appears in the list of similar records next to the
    // matches; without a save there is no warning.
    if (!SaveAdresse(false))
        return;
    LastSearchWhere = where;
    ShowSimilarRecordsX(where, CurrentAdrId, true);
    ui::MsgBox(
        core::LoadText(1346, {QStringLiteral("%s1"),
                              QString::number(n) + QLatin1Char(' ') + refdata::gTermPersons,
                              QStringLiteral("%s2"), Vorname + QLatin1Char(' ') + Nachname}) +
            QStringLiteral("\n\n") +
            core::LoadText(1347, {QStringLiteral("%s"), refdata::gTermPerson}),
        ui::vbExclamation, core::LoadText(1345));
    DuplicateWarned = true;
}

QString FrmAdressen::GetOrtByPLZ(const QString& PLZ) {
    QString p = PLZ.trimmed();
    // Empty or blank input, or a temporary database that cannot be opened, gives "".
    if (p.isEmpty() || !core::gDB_Open_Temp())
        return QString();
    const ui::WaitCursor busy;
    // Wildcards typed into the postcode are taken literally: one pattern piece per typed
    // character, so that shortening drops exactly one of them.
    QStringList pieces;
    for (const QChar c : p) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
            c == QLatin1Char('['))
            pieces << QLatin1Char('[') + c + QLatin1Char(']');
        else
            pieces << QString(c);
    }
    bool shortened = false;
    // Tries the typed postcode as a prefix, then drops one typed character at a time: 80337 tries
    // 80337*, 8033*, and so on down to * alone. The first place found is returned, marked " (?)"
    // if it was found after shortening, and "" is returned only when even * finds nothing. A typed
    // 8*1 becomes the pieces 8, [*] and 1.
    for (;;) {
        QList<vb::Variant> params;
        const QString like = core::NameLike(QStringLiteral("PLZ"),
                                            pieces.join(QString()) + QStringLiteral("*"), params);
        const db::Recordset rows =
            core::gDB.openRecordset(QStringLiteral("SELECT TOP 1 Ort FROM Patienten WHERE ") +
                                        like + QStringLiteral(" AND Ort Is Not Null"),
                                    db::RecordsetType::ForwardOnly, params);
        if (!rows.eof())
            return rows.value(QStringLiteral("Ort")).toString() +
                   (shortened ? QStringLiteral(" (?)") : QString());
        if (pieces.isEmpty())
            return QString();
        pieces.removeLast();
        shortened = true;
    }
}

// Text that cannot be read as a date clears the box. A valid date loses its time part through
// floor, is moved back 100 years if it is later than today, and is written back in
// core::gDateFormat.
void FrmAdressen::NormalizeBirthDate(QLineEdit* box) {
    const QString t = core::FormatDateInput(box->text());
    vb::OleDate d = 0;
    if (t.isEmpty() || !vb::parseDateText(t, d)) {
        box->clear();
        return;
    }
    d = std::floor(d);
    if (d > vb::Date())
        d = vb::DateAdd(QStringLiteral("yyyy"), -100, d);
    box->setText(vb::Format(vb::Variant::fromDate(d), core::gDateFormat));
}

void FrmAdressen::showPicture(const QString& path) {
    // The placeholder goes up first, so a refused or failed load leaves the no-picture image in
    // place.
    Image1->setPixmap(imgNoPic->pixmap());
    Image1->setScaledContents(false);
    // The path comes from the shared database: only a regular file of bounded size is read.
    if (PictureFileUsable(path))
        core::LoadScaledPicture(path, Image1, PictureMaxWidth, PictureMaxHeight);
}

void FrmAdressen::imgLoadImage_Click() {
    if (LastPictureFolder.isEmpty())
        LastPictureFolder = core::gAppPath;
    const QString current = Image1->property("tag").toString();
    bool cancelled = false;
    const QString file = ui::GetOpenFileName(
        {QStringLiteral("Select image file"),
         QStringLiteral("Image files (*.jpg;*.gif)|*.jpg;*.gif"),
         core::FileExists(current) ? current : QString(), LastPictureFolder, QStringLiteral("JPG")},
        &cancelled);
    if (cancelled)
        return;
    // The folder is remembered before the empty-name check.
    LastPictureFolder = core::GetFolder(file);
    if (file.isEmpty())
        return;
    AdrChanged = true;
    // The picture path is kept in Image1's "tag" property, which SSTab1_Click reads to show it
    // again.
    Image1->setProperty("tag", file);
    Image1->setToolTip(file);
    showPicture(file);
}

void FrmAdressen::SSTab1_Click() {
    // Picture tab: shows the picture from the stored path. Tab 4: opens the appointment list, but
    // not while events are ignored. Tab 5: loads the documentation for CurrentAdrId, which is -1
    // for a new record.
    switch (SSTab1->currentIndex()) {
        case 3:
            Image1->setToolTip(Image1->property("tag").toString());
            showPicture(Image1->property("tag").toString());
            break;
        case 4:
            if (!core::gIgnoreEvents)
                btnTerminliste_Click();
            break;
        case 5:
            Documentation->LoadDocumentation(CurrentAdrId);
            break;
        default:
            break;
    }
}

void FrmAdressen::ShowNameMissing() {
    SSTab1->setCurrentIndex(0);
    tbEntry[0]->setFocus();
    ui::MsgBox(core::LoadText(1344, {QStringLiteral("%s"), refdata::gTermPerson}), ui::vbCritical,
               core::LoadText(1343, {QStringLiteral("%s"), refdata::gTermPerson}));
}

// True, after a message, when the program runs read-only; callers stop on true.
bool FrmAdressen::refuseReadOnly() {
    if (!core::gReadOnly)
        return false;
    ui::MsgBox(core::LoadText(390), ui::vbCritical);
    return true;
}

bool FrmAdressen::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A mouse release on the picture is consumed and opens the file dialog.
    if (watched == Image1 && type == QEvent::MouseButtonRelease) {
        ui::guarded([this] { imgLoadImage_Click(); });
        return true;
    }
    // For an entry box, focus in and out run the GotFocus and LostFocus handlers, and the event
    // still goes on to the box. Enter in a line edit is consumed as a take-over; the notes box is
    // left out, so Enter still breaks a line there.
    for (int i = 0; i < 18; ++i) {
        QWidget* box = i == kNotes ? static_cast<QWidget*>(tbNotes) : tbEntry[i];
        if (!box || watched != box)
            continue;
        if (type == QEvent::FocusIn)
            ui::guarded([this, i] { tbEntry_GotFocus(i); });
        else if (type == QEvent::FocusOut)
            ui::guarded([this, i] { tbEntry_LostFocus(i); });
        else if (type == QEvent::KeyPress && i != kNotes) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter takes the person over; the box is left first.
                FocusDummy->setFocus();
                ui::guarded([this] { btnPassData_Click(); });
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == tbSuche && enter) {
            ui::guarded([this] { btnSearch_Click(); });
            return true;
        }
        if (watched == ListView1 && enter) {
            ui::guarded([this] { btnPassData_Click(); });
            return true;
        }
    }
    // Selects the search text on focus in without consuming the event, so the box still takes
    // focus.
    if (watched == tbSuche && type == QEvent::FocusIn)
        core::SelectAllText(tbSuche);
    return QWidget::eventFilter(watched, event);
}

void FrmAdressen::keyPressEvent(QKeyEvent* event) {
    // Escape goes through close(), so closeEvent decides between hiding and unloading.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Ctrl+Q starts the control program for core::gSelectedPatId, the selected person, not
    // CurrentAdrId.
    if (event->key() == Qt::Key_Q && (event->modifiers() & Qt::ControlModifier)) {
        ui::guarded([] { core::StartControlProgram(core::gSelectedPatId); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmAdressen::Form_Deactivate() {
    ui::gLastFormName = QStringLiteral("FRMADRESSEN");
}

void FrmAdressen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only a loss of activation runs Form_Deactivate.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        ui::guarded([this] { Form_Deactivate(); });
}

void FrmAdressen::closeEvent(QCloseEvent* event) {
    // Moving focus away first lets the box being edited run its LostFocus handling before the
    // window goes.
    if (isVisible())
        FocusDummy->setFocus();
    // While all windows unload, the close is accepted; otherwise it is ignored and the window only
    // hides, keeping its state for the next ShowAdresse.
    if (ui::gUnloadingAll) {
        event->accept();
        return;
    }
    event->ignore();
    ui::gLastFormName = QStringLiteral("FRMADRESSEN");
    hide();
}

// The window is made by the first call and then returned again by each later call.
FrmAdressen& frmAdressen() {
    return ui::SingleWindow<FrmAdressen>::get(ui::WindowStart::DeleteOnClose);
}

bool frmAdressenLoaded() {
    return ui::SingleWindow<FrmAdressen>::loaded();
}

// Lets other modules open the person window through editor::PersonWindow; the static adapter is
// made once, and each call goes through frmAdressen(), which may create the window.
editor::PersonWindow& PersonWindowService() {
    class Service : public editor::PersonWindow {
      public:
        void ShowAdresse(qint32 AdrId) override { frmAdressen().ShowAdresse(AdrId); }
        int ShowSimilarRecordsX(const core::SqlCondition& Where, qint32 SelectAdressId,
                                bool ActivateListEntry) override {
            return frmAdressen().ShowSimilarRecordsX(Where, SelectAdressId, ActivateListEntry);
        }
    };
    static Service service;
    return service;
}

}  // namespace persons
