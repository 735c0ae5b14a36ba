#include "settings/frm_vorgaben.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/help_topics.h"
#include "core/program_end.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "settings/frm_memo.h"

namespace settings {

namespace {

QPointer<FrmVorgaben>& instance() {
    static QPointer<FrmVorgaben> window;
    return window;
}

std::function<void()>& startRunner() {
    static std::function<void()> start;
    return start;
}

// Closes the calendar, the appointment and the person window, which hold the settings
// in force, so that the start that follows the save builds them anew.
void unloadMainWindows() {
    ui::gUnloadingAll = true;
    for (const char* name : {"frmTerminliste", "frmTerminsuche", "frmAdressen"})
        ui::unloadForm(ui::findForm(QString::fromLatin1(name)));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ui::gUnloadingAll = false;
}

}  // namespace

FrmVorgaben::FrmVorgaben(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmVorgaben"));
    setModal(false);
    // A fixed dialog frame without minimise and maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    main->addWidget(SSTab1);

    auto addTab = [this](const char* name, QGridLayout*& layout) {
        auto* page = new QWidget(SSTab1);
        page->setObjectName(QString::fromLatin1(name));
        layout = new QGridLayout(page);
        layout->setAlignment(Qt::AlignTop);
        SSTab1->addTab(page, QString());
        return page;
    };
    tabGeneral = addTab("tabGeneral", layoutGeneral);
    tabWorkstation = addTab("tabWorkstation", layoutWorkstation);
    tabDataCare = addTab("tabDataCare", layoutDataCare);
    tabAppointments = addTab("tabAppointments", layoutAppointments);

    // General tab, row 1: the database path (row 0 is the installation status).
    addLabel(0, layoutGeneral, 1, 0);
    tbDBName = new QLineEdit(tabGeneral);
    tbDBName->setObjectName(QStringLiteral("tbDBName"));
    tbDBName->setMinimumWidth(360);
    tbDBName->installEventFilter(this);
    layoutGeneral->addWidget(tbDBName, 1, 1);
    btnSearchDB_Path = new QPushButton(tabGeneral);
    btnSearchDB_Path->setObjectName(QStringLiteral("btnSearchDB_Path"));
    layoutGeneral->addWidget(btnSearchDB_Path, 1, 2);
    layoutGeneral->setColumnStretch(1, 1);
    // Row 2: the company name and address that printouts put at their head.
    lbPrintHeader = new QLabel(tabGeneral);
    layoutGeneral->addWidget(lbPrintHeader, 2, 0);
    btnEditPrintHeader = new QPushButton(tabGeneral);
    btnEditPrintHeader->setObjectName(QStringLiteral("btnEditPrintHeader"));
    btnEditPrintHeader->setAutoDefault(false);
    layoutGeneral->addWidget(btnEditPrintHeader, 2, 2);

    auto* buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // Enter in a box must not press a button (the database box swallows it).
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    btnHelp = makeButton("btnHelp");
    buttons->addStretch(1);
    btnSave = makeButton("btnSave");
    btnClose = makeButton("btnClose");
    main->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSave_Click(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelp_Click(); });
    connect(btnSearchDB_Path, &QPushButton::clicked, this, [this] { btnSearchDB_Path_Click(); });
    connect(btnEditPrintHeader, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { btnEditPrintHeader_Click(); }); });
    btnSearchDB_Path->setAutoDefault(false);
}

FrmVorgaben::~FrmVorgaben() = default;

void FrmVorgaben::btnEditPrintHeader_Click() {
    frmMemo().ShowMemo(kMemoCompanyHeader);
}

QLabel* FrmVorgaben::addLabel(int index, QGridLayout* layout, int row, int column) {
    auto* label = new QLabel(layout->parentWidget());
    label->setObjectName(QStringLiteral("Label1_%1").arg(index));
    Label1[index] = label;
    layout->addWidget(label, row, column);
    return label;
}

void FrmVorgaben::Form_Load() {
    setWindowTitle(core::LoadText(1710) + QLatin1Char(' ') + core::gTitle + QLatin1Char(' ') +
                   core::gVersion);
    SSTab1->setTabText(kTabGeneral, core::LoadText(1311));
    SSTab1->setTabText(kTabWorkstation, core::LoadText(1017));
    SSTab1->setTabText(kTabDataCare, core::LoadText(1711));
    SSTab1->setTabText(kTabAppointments, core::LoadText(293));
    btnHelp->setText(core::LoadText(177));
    btnSave->setText(core::LoadText(271));
    btnClose->setText(core::LoadText(270));
    Label1[0]->setText(core::LoadText(1756));
    btnSearchDB_Path->setText(core::LoadText(184));
    lbPrintHeader->setText(core::LoadText(341));
    btnEditPrintHeader->setText(QStringLiteral("..."));
    SSTab1->setCurrentIndex(kTabGeneral);

    const bool previous = core::gIgnoreEvents;
    core::gIgnoreEvents = true;
    // Without a database only the file name of the configured name is offered.
    tbDBName->setText(core::gDBOpenOK ? core::gDBPath : core::GetFileName(core::gDBName));
    core::gIgnoreEvents = previous;
}

void FrmVorgaben::btnSave_Click() {
    if (core::gDBOpenOK)
        unloadMainWindows();
    core::SetDatabaseFromInput(tbDBName->text());
    // Always the file under the program's own name, also after the fallback was read.
    core::WriteIniFile(core::SettingsFilePath());
    if (core::gDBOpenOK && !core::gDB_Open_Temp())
        return;  // reported; the window stays open
    SettingsSaved = true;
    close();
}

void FrmVorgaben::btnClose_Click() {
    close();
}

QString HelpTopicOfTab(int tab) {
    switch (tab) {
        case kTabWorkstation:
            return QStringLiteral("frmVorgaben.htm#arbeitsplatz");
        case kTabDataCare:
            return QStringLiteral("frmVorgaben.htm#datenpflege");
        case kTabAppointments:
            return QStringLiteral("frmVorgaben.htm#termine");
        default:
            return QStringLiteral("frmVorgaben.htm");
    }
}

void FrmVorgaben::btnHelp_Click() {
    core::ShowHelpTopic(HelpTopicOfTab(SSTab1->currentIndex()));
}

void FrmVorgaben::btnSearchDB_Path_Click() {
    ui::FileDialogOptions options;
    options.title = core::LoadText(1756);
    options.filter = QStringLiteral("MS Access Datenbank (*.mdb)|*.mdb");
    options.defaultSuffix = QStringLiteral("mdb");
    options.directory = core::gAppPath;
    const QString typed = tbDBName->text();
    if (!typed.isEmpty()) {
        const bool hasFolder =
            typed.contains(QLatin1Char('\\')) || typed.contains(QLatin1Char('/'));
        options.fileName = hasFolder ? typed : core::gAppPath + typed;
    }
    bool cancelled = false;
    const QString chosen = ui::GetOpenFileName(options, &cancelled);
    if (cancelled || chosen.isEmpty())
        return;
    tbDBName->setText(chosen);
}

void FrmVorgaben::reject() {
    close();
}

bool FrmVorgaben::event(QEvent* event) {
    // While this window is active the calendar window does not refresh itself.
    if (event->type() == QEvent::WindowActivate)
        core::gMainWindowActive = false;
    return QDialog::event(event);
}

bool FrmVorgaben::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tbDBName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;  // Enter does nothing
    }
    return QDialog::eventFilter(watched, event);
}

void FrmVorgaben::closeEvent(QCloseEvent* event) {
    event->accept();
    if (unloaded_)
        return;
    unloaded_ = true;
    Form_Unload();
}

void FrmVorgaben::Form_Unload() {
    ui::gLastFormName = QStringLiteral("FRMVORGABEN");
    // The window is released: the next opening creates it anew.
    if (instance() == this)
        instance() = nullptr;
    hide();
    deleteLater();
    if (SettingsSaved) {
        if (startRunner())
            startRunner()();
    } else if (core::gDBOpenOK) {
        core::ShowStartView();
    } else {
        core::EndProgramAtOnce();
    }
}

FrmVorgaben& frmVorgaben() {
    if (instance().isNull()) {
        auto* window = new FrmVorgaben;
        instance() = window;
        ui::registerForm(window);
        window->Form_Load();
    }
    return *instance();
}

bool frmVorgabenLoaded() {
    return !instance().isNull();
}

void ShowSettingsWindow(int tab) {
    FrmVorgaben& window = frmVorgaben();
    window.show();
    window.raise();
    window.activateWindow();
    if (tab >= 0)
        window.SSTab1->setCurrentIndex(tab);
}

void setStartRunner(std::function<void()> start) {
    startRunner() = std::move(start);
}

void resetSettingsWindow() {
    if (!instance().isNull()) {
        FrmVorgaben* window = instance();
        instance() = nullptr;
        window->unloaded_ = true;
        delete window;
    }
    startRunner() = nullptr;
}

}  // namespace settings
