/*
 * A non-modal dialog for printing the calendar window's current view. The user chooses the
 * printer, paper bin and size, print mode, table orientation, copy count and header or gap
 * options, and a preview picture is redrawn as they change. frmPrintOptions() creates the single
 * instance and runs Form_Load. InitPrinterOptions then reads the saved settings once, fills the
 * printer list (whose handler refills the bin and size lists), chooses the print modes to offer
 * and draws the first preview. Print_Parser does all rendering, whether to the preview, the
 * printer or mail. While core::gIgnoreEvents is set, control handlers skip the preview redraw, so
 * bulk changes run under IgnoreEventsGuard and the preview is drawn once at the end. Printing,
 * Cancel, Esc and the close box all end in unload.
 */
#include "output/frm_print_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/pending_events.h"
#include "core/person_helpers.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "output/print_column.h"
#include "output/print_options.h"
#include "output/print_parser.h"
#include "platform/print/cups_destinations.h"
#include "platform/print/output_printer.h"
#include "platform/print/paper_sizes.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/ui/window_placement.h"
#include "platform/vb/conversions.h"
#include "platform/vb/val.h"

namespace output {

namespace {

// Gives the index of the first checked button, or 0 when none is checked, so mode or orientation 0
// is the fallback. For example, with only buttons 1 and 3 checked it gives 1.
template <size_t N>
int firstChecked(const std::array<QRadioButton*, N>& options) {
    for (size_t i = 0; i < N; ++i) {
        if (options[i]->isChecked())
            return static_cast<int>(i);
    }
    return 0;
}

// A list's entries replaced without running its handler; none selected afterwards.
void clearList(QComboBox* list) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->setCurrentIndex(-1);
}

void addEntry(QComboBox* list, const QString& text, int data) {
    const QSignalBlocker quiet(list);
    list->addItem(text, data);
    // Adding to an empty combo box makes its first item current, so the selection is cleared again
    // after every add, and the lists start with nothing selected.
    list->setCurrentIndex(-1);
}

// Fills a bin or size list: the blank entry (code 0), then one entry per code and text
// (none when there are more than 100), and selects the last entry of code `selected`, which
// runs the list's handler.
void fillCodeList(QComboBox* list, const QList<QPair<int, QString>>& entries, int selected) {
    // The selection is made only after the block, outside the signal blocker and the guard, so the
    // list's handler runs and applies the code to the printer.
    int found = -1;
    {
        const core::IgnoreEventsGuard quiet;
        clearList(list);
        addEntry(list, QString(), 0);
        // With more than 100 entries the list keeps only the blank entry, and nothing is selected.
        if (entries.size() > 100)
            return;
        for (const auto& [code, text] : entries) {
            addEntry(list, text, code);
            // The blank entry is added before this loop and is never compared. So `selected` 0
            // selects nothing unless the printer itself reports code 0.
            if (code == selected)
                found = list->count() - 1;
        }
    }
    if (found >= 0)
        list->setCurrentIndex(found);
}

// Applies the chosen bin or size code to the output printer; a refusal is shown with
// `what` unless gIgnoreEvents is set.
void applyCodeChoice(QComboBox* list, void (*apply)(int), const QString& what) {
    // Without a selection nothing is applied. The blank entry, when selected, does apply code 0.
    if (list->currentIndex() < 0)
        return;
    try {
        apply(list->currentData().toInt());
    } catch (const print::PrintError& error) {
        if (!core::gIgnoreEvents) {
            ui::MsgBox(what + QStringLiteral("\r\n\r\n") + error.text(), ui::vbOKOnly,
                       QStringLiteral("Drucker-Einstellung"));
        }
    }
}

}  // namespace

// Each control's object name matches its handler's name. WA_DeleteOnClose makes the close in
// unload also delete the dialog.
FrmPrintOptions::FrmPrintOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPrintOptions"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left);

    auto* printerRow = new QHBoxLayout;
    listPrinters = new QComboBox(this);
    listPrinters->setObjectName(QStringLiteral("listPrinters"));
    chkWMI = new QCheckBox(QStringLiteral("WMI"), this);
    chkWMI->setObjectName(QStringLiteral("chkWMI"));
    chkWMI->setToolTip(QStringLiteral("Fill printers list using WMI query"));
    cmdSavePrinterOptions = new QToolButton(this);
    cmdSavePrinterOptions->setObjectName(QStringLiteral("cmdSavePrinterOptions"));
    cmdSavePrinterOptions->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdSavePrinterOptions->setToolTip(QStringLiteral("Save print settings"));
    printerRow->addWidget(listPrinters, 1);
    printerRow->addWidget(chkWMI);
    printerRow->addWidget(cmdSavePrinterOptions);
    left->addLayout(printerRow);

    auto* paperRow = new QHBoxLayout;
    Label1[1] = new QLabel(QStringLiteral("Paper"), this);
    listPaperBin = new QComboBox(this);
    listPaperBin->setObjectName(QStringLiteral("listPaperBin"));
    listPaperSize = new QComboBox(this);
    listPaperSize->setObjectName(QStringLiteral("listPaperSize"));
    paperRow->addWidget(Label1[1]);
    paperRow->addWidget(listPaperBin, 1);
    paperRow->addWidget(listPaperSize, 1);
    left->addLayout(paperRow);

    auto* modes = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        optPrintMode[i] = new QRadioButton(this);
        optPrintMode[i]->setObjectName(QStringLiteral("optPrintMode%1").arg(i));
        modes->addButton(optPrintMode[i], i);
        left->addWidget(optPrintMode[i]);
        // The table options frame is inserted right after the first mode button, so it sits
        // beneath that option, indented by 20 pixels.
        if (i == 0) {
            frameGrafikTabelleOptions = new QFrame(this);
            frameGrafikTabelleOptions->setObjectName(QStringLiteral("frameGrafikTabelleOptions"));
            auto* frame = new QVBoxLayout(frameGrafikTabelleOptions);
            frame->setContentsMargins(20, 0, 0, 0);
            chkTableWithoutColor = new QCheckBox(frameGrafikTabelleOptions);
            chkTableWithoutColor->setObjectName(QStringLiteral("chkTableWithoutColor"));
            frame->addWidget(chkTableWithoutColor);
            auto* orientations = new QButtonGroup(frameGrafikTabelleOptions);
            for (int o = 0; o < 3; ++o) {
                optOrientation[o] = new QRadioButton(frameGrafikTabelleOptions);
                optOrientation[o]->setObjectName(QStringLiteral("optOrientation%1").arg(o));
                orientations->addButton(optOrientation[o], o);
                frame->addWidget(optOrientation[o]);
            }
            optOrientation[0]->setChecked(true);
            left->addWidget(frameGrafikTabelleOptions);
        }
    }
    // This is only the starting state; InitPrinterOptions checks the mode it offers.
    optPrintMode[3]->setChecked(true);
    chkPrintGaps = new QCheckBox(this);
    chkPrintGaps->setObjectName(QStringLiteral("chkPrintGaps"));
    chkPrintHeader = new QCheckBox(this);
    chkPrintHeader->setObjectName(QStringLiteral("chkPrintHeader"));
    left->addWidget(chkPrintGaps);
    left->addWidget(chkPrintHeader);

    auto* copiesRow = new QHBoxLayout;
    Label1[0] = new QLabel(this);
    tbCopyCount = new QLineEdit(QStringLiteral("1"), this);
    tbCopyCount->setObjectName(QStringLiteral("tbCopyCount"));
    tbCopyCount->setMaximumWidth(50);
    copiesRow->addWidget(Label1[0]);
    copiesRow->addWidget(tbCopyCount);
    for (int i = 0; i < 2; ++i) {
        btnCopiesStep[i] =
            new QPushButton(i == 0 ? QStringLiteral("+") : QStringLiteral("-"), this);
        btnCopiesStep[i]->setObjectName(QStringLiteral("btnCopiesStep%1").arg(i));
        btnCopiesStep[i]->setAutoDefault(false);
        btnCopiesStep[i]->setMaximumWidth(30);
        copiesRow->addWidget(btnCopiesStep[i]);
    }
    copiesRow->addStretch();
    left->addLayout(copiesRow);

    frameMail = new QFrame(this);
    frameMail->setObjectName(QStringLiteral("frameMail"));
    auto* mail = new QHBoxLayout(frameMail);
    mail->setContentsMargins(0, 0, 0, 0);
    lbMailCaption = new QLabel(frameMail);
    lbMailRecipient = new QLabel(frameMail);
    lbMailRecipient->setObjectName(QStringLiteral("lbMailRecipient"));
    lbMailRecipient->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lbMailRecipient->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so releases on the address label are caught in eventFilter.
    lbMailRecipient->installEventFilter(this);
    btnSendMail = new QToolButton(frameMail);
    btnSendMail->setObjectName(QStringLiteral("btnSendMail"));
    btnSendMail->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    mail->addWidget(lbMailCaption);
    mail->addWidget(lbMailRecipient, 1);
    mail->addWidget(btnSendMail);
    left->addWidget(frameMail);
    // The mail frame stays hidden until InitPrinterOptions finds an e-mail address for the
    // selected person.
    frameMail->hide();

    left->addStretch();
    auto* buttons = new QHBoxLayout;
    btnPrint = new QPushButton(this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    left->addLayout(buttons);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* previewBox = new QVBoxLayout(Frame2);
    Picture1 = new QLabel(Frame2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(preview_.image().size());
    Picture1->setStyleSheet(QStringLiteral("background: white;"));
    previewBox->addWidget(Picture1);
    root->addWidget(Frame2);

    // Must run last: it connects to every control created above.
    connectControls();
}

FrmPrintOptions::~FrmPrintOptions() = default;

void FrmPrintOptions::connectControls() {
    // Each handler runs inside ui::guarded.
    const auto guard = [](auto handler) { return [handler] { ui::guarded(handler); }; };
    connect(listPrinters, &QComboBox::currentIndexChanged, this,
            guard([this] { listPrinters_Click(); }));
    connect(listPaperBin, &QComboBox::currentIndexChanged, this,
            guard([this] { listPaperBin_Click(); }));
    connect(listPaperSize, &QComboBox::currentIndexChanged, this,
            guard([this] { listPaperSize_Click(); }));
    connect(chkWMI, &QCheckBox::toggled, this, guard([this] { chkWMI_Click(); }));
    connect(cmdSavePrinterOptions, &QToolButton::clicked, this,
            guard([this] { cmdSavePrinterOptions_Click(); }));
    for (int i = 0; i < 4; ++i) {
        // toggled fires for the button going off as well as the one going on; only the one going
        // on passes, so a mode change runs optPrintMode_Click once.
        connect(optPrintMode[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                ui::guarded([this, i] { optPrintMode_Click(i); });
        });
    }
    connect(chkPrintGaps, &QCheckBox::toggled, this, guard([this] { chkPrintGaps_Click(); }));
    connect(chkPrintHeader, &QCheckBox::toggled, this, guard([this] { chkPrintHeader_Click(); }));
    connect(chkTableWithoutColor, &QCheckBox::toggled, this,
            guard([this] { chkTableWithoutColor_Click(); }));
    for (int i = 0; i < 2; ++i) {
        connect(btnCopiesStep[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([this, i] { btnCopiesStep_Click(i); }); });
    }
    connect(tbCopyCount, &QLineEdit::textChanged, this, guard([this] { tbCopyCount_Change(); }));
    connect(btnPrint, &QPushButton::clicked, this, guard([this] { btnPrint_Click(); }));
    connect(btnCancel, &QPushButton::clicked, this, guard([this] { btnCancel_Click(); }));
    connect(btnSendMail, &QToolButton::clicked, this, guard([this] { btnSendMail_Click(); }));
}

calendar::FrmTerminliste& FrmPrintOptions::calendarWindow() {
    // Without calendarWindow_ set, the shared calendar window is used.
    return calendarWindow_ ? *calendarWindow_ : calendar::frmTerminliste();
}

void FrmPrintOptions::setTexts() {
    using core::LoadText;
    // Text ids run in blocks: modes 1601 to 1604 and orientations 1609 to 1611, so mode 2 shows
    // text 1603.
    setWindowTitle(LoadText(1600));
    for (int i = 0; i < 4; ++i)
        optPrintMode[i]->setText(LoadText(1601 + i));
    chkTableWithoutColor->setText(LoadText(1606));
    for (int o = 0; o < 3; ++o)
        optOrientation[o]->setText(LoadText(1609 + o));
    chkPrintGaps->setText(LoadText(1605));
    chkPrintHeader->setText(LoadText(1608));
    Label1[0]->setText(LoadText(1612));
    btnPrint->setText(LoadText(274));
    btnCancel->setText(LoadText(270));
    lbMailCaption->setText(LoadText(1613) + QStringLiteral(" ") + LoadText(337));
    btnSendMail->setToolTip(LoadText(1613));
    Frame2->setTitle(LoadText(1607));
}

void FrmPrintOptions::Form_Load() {
    core::ShowFormRestored(this);
    constexpr int kOffset = 20;  // 300 twips
    // The dialog is placed 20 pixels right of the calendar window's left edge and 20 from the top
    // of the screen. Without both windows it only moves to the top.
    if (core::gMainWindowLoaded && calendar::frmTerminlisteLoaded())
        move(calendarWindow().x() + kOffset, kOffset);
    else
        move(x(), kOffset);
    setTexts();
    // Lets a list open about 300 pixels tall; with a font 15 pixels high that is 20 rows. qMax
    // keeps a zero height from dividing by zero.
    listPrinters->setMaxVisibleItems(300 / qMax(1, listPrinters->fontMetrics().height()));
    listPaperSize->setMaxVisibleItems(300 / qMax(1, listPaperSize->fontMetrics().height()));
}

void FrmPrintOptions::InitPrinterOptions(int TableMode) {
    // An empty printer list marks the first call on this dialog, so preferences are read only
    // once. Later calls use the Saved values, which cmdSavePrinterOptions keeps current.
    if (listPrinters->count() == 0) {
        SavedPrinterName =
            core::GetPreference(QStringLiteral("PrinterName"), 10, vb::Variant()).toString();
        SavedPaperBin = vb::CInt(
            core::GetPreference(QStringLiteral("PrinterPaperBin"), 4, vb::Variant::fromLong(0)));
        SavedPaperSize = vb::CInt(
            core::GetPreference(QStringLiteral("PrinterPaperSize"), 4, vb::Variant::fromLong(0)));
        SavedPrintMode = RestoredPrintMode(vb::CInt(
            core::GetPreference(QStringLiteral("PrinterMode"), 4, vb::Variant::fromLong(0))));
        // Runs outside the guard below, so selecting the restored printer runs listPrinters_Click,
        // which fills the bin and size lists with the saved codes.
        FillPrinterList(SavedPrinterName);
    }
    {
        // Inside the guard, checking a mode or box does not redraw the preview; it is drawn once
        // after the block.
        const core::IgnoreEventsGuard quiet;
        tbCopyCount->setText(QStringLiteral("1"));
        chkPrintHeader->setChecked(core::gPrintHeaderEnabled);
        chkPrintGaps->hide();
        // The offer is computed from which modes are visible before this call changes them.
        std::array<bool, 4> visible{};
        for (int i = 0; i < 4; ++i)
            visible[i] = !optPrintMode[i]->isHidden();
        const PrintOffer offer = OfferForView(TableMode, visible, SavedPrintMode);
        optPrintMode[3]->show();
        optPrintMode[offer.selected]->setChecked(true);
        ShowPrintModeOptions();
        frameMail->hide();
        for (int i = 0; i < 4; ++i)
            optPrintMode[i]->setVisible(offer.visible[i]);
        // In table mode 0 the second mode's caption names the column it prints, as "<text 1602>
        // (<column name>)", and the gaps option is offered.
        if (TableMode == 0) {
            optPrintMode[1]->setText(core::LoadText(1602) + QStringLiteral(" (") +
                                     ActualPrintColName(calendarWindow()) + QStringLiteral(")"));
            chkPrintGaps->show();
        }
        if (TableMode == -1)
            chkPrintGaps->hide();
        // Loads the selected person into core::gPerson. The mail row appears only when that record
        // has an e-mail address.
        if (offer.mail) {
            core::GetAdresse(0, core::gPerson, QString::fromLatin1(core::kPersonTable),
                             core::gSelectedPatId);
            if (!core::gPerson.eMail.isEmpty()) {
                lbMailRecipient->setText(core::gPerson.eMail);
                frameMail->show();
            }
        }
        // Remembers the view and person the mail row was made for; mailStillMatchesView compares
        // against them.
        shownTableMode_ = TableMode;
        shownPersonId_ = core::gSelectedPatId;
    }
    core::ShowFormRestored(this);
    Print_Output(kOutputPreview);
    // The preview may have widened the window: it stays whole on the screen.
    ui::fitWindowIntoScreen(this);
}

void FrmPrintOptions::ShowPrintModeOptions() {
    const int mode = firstChecked(optPrintMode);
    frameGrafikTabelleOptions->setVisible(optPrintMode[0]->isChecked());
    chkPrintGaps->setVisible(optPrintMode[1]->isChecked());
    // In mode 0 the header box is hidden, but Print_Output still reads its state.
    chkPrintHeader->setVisible(mode >= 1);
}

void FrmPrintOptions::Print_Output(int OutputDevice) {
    // Stored globally before rendering, so the next InitPrinterOptions starts with the same
    // setting.
    core::gPrintHeaderEnabled = chkPrintHeader->isChecked();
    const int mode = firstChecked(optPrintMode);
    const int orientation = firstChecked(optOrientation);
    // For the printer the dialog is hidden first and unloaded after Print_Parser. Preview and mail
    // leave it open.
    if (OutputDevice == kOutputPrinter)
        hide();
    else if (OutputDevice == kOutputPreview)
        preview_.clear();
    Print_Parser(calendarWindow(), &preview_, OutputDevice, mode, orientation,
                 CopyCountOf(tbCopyCount->text()), chkPrintGaps->isChecked(), 0);
    if (OutputDevice == kOutputPrinter) {
        unload();
        return;
    }
    if (OutputDevice == kOutputPreview)
        Picture1->setPixmap(QPixmap::fromImage(preview_.image()));
}

// --- Printer, bin and size lists ----------------------------------------------------------

void FrmPrintOptions::FillPrinterList(const QString& PrinterName) {
    // An empty name means the current output printer.
    const QString wanted = PrinterName.isEmpty() ? print::outputPrinterName() : PrinterName;
    int found = -1;
    {
        const core::IgnoreEventsGuard quiet;
        clearList(listPrinters);
        // The WMI box chooses between CUPS destinations and the installed printers.
        const QStringList names =
            chkWMI->isChecked() ? print::cupsDestinationNames() : print::installedPrinterNames();
        for (const QString& name : names) {
            addEntry(listPrinters, name, 0);
            // The match ignores case; when a name appears twice, the last match is selected.
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                found = listPrinters->count() - 1;
        }
    }
    // Without a default destination no printer is the output printer: the first one listed
    // takes its place rather than an empty box and a job that can go nowhere.
    if (found < 0 && listPrinters->count() > 0 && print::outputPrinterName().isEmpty())
        found = 0;
    // The restored printer becomes the output printer, so the job goes where the list says.
    if (found >= 0)
        listPrinters->setCurrentIndex(found);
}

void FrmPrintOptions::listPrinters_Click() {
    // Under gIgnoreEvents the output printer is not switched, but the bin and size lists are still
    // refilled for the current output printer.
    if (!core::gIgnoreEvents && listPrinters->currentIndex() >= 0) {
        print::selectOutputPrinter(listPrinters->currentText());
        core::RunPendingEvents();
    }
    // The lists are refilled with the saved codes, not with the choice shown before the printer
    // changed.
    FillPaperBinList(SavedPaperBin);
    FillPaperSizeList(SavedPaperSize);
}

void FrmPrintOptions::FillPaperBinList(int SelBin) {
    QList<QPair<int, QString>> entries;
    for (const print::PaperBin& bin : print::cupsPaperBins(print::outputPrinterName()))
        entries.append(
            {bin.code, (QString::number(bin.code) + QStringLiteral("  ") + bin.name).trimmed()});
    fillCodeList(listPaperBin, entries, SelBin);
}

void FrmPrintOptions::FillPaperSizeList(int SelSize) {
    QList<QPair<int, QString>> entries;
    for (const print::PaperSize& size : print::printerPaperSizes(print::outputPrinterName()))
        entries.append({size.code, QString::number(size.code) + QStringLiteral("   ") + size.name});
    fillCodeList(listPaperSize, entries, SelSize);
}

void FrmPrintOptions::listPaperBin_Click() {
    applyCodeChoice(listPaperBin, print::setOutputPaperBin,
                    QStringLiteral("Fehler bei Drucker-Eigenschaft Papierzufuhr (PaperBin)"));
}

void FrmPrintOptions::listPaperSize_Click() {
    applyCodeChoice(listPaperSize, print::setOutputPaperSize,
                    QStringLiteral("Fehler bei Zuweisung der Drucker-Eigenschaft PaperSize"));
}

void FrmPrintOptions::chkWMI_Click() {
    // An empty name keeps the current output printer selected when the new list contains it.
    FillPrinterList(QString());
}

// --- Commands -----------------------------------------------------------------------------

void FrmPrintOptions::btnPrint_Click() {
    Print_Output(kOutputPrinter);
}

bool FrmPrintOptions::mailStillMatchesView() const {
    // True only while the calendar shows the same table mode and person as when the mail row was
    // built.
    return calendar::gTableMode == shownTableMode_ && core::gSelectedPatId == shownPersonId_;
}

void FrmPrintOptions::btnSendMail_Click() {
    // The dialog is rebuilt for the current view and nothing is sent; the user must click again.
    if (!mailStillMatchesView()) {
        // Another view or person is shown now: its lines must not go to this address.
        InitPrinterOptions(calendar::gTableMode);
        return;
    }
    Print_Output(kOutputMail);
}

void FrmPrintOptions::lbMailRecipient_Click() {
    btnSendMail_Click();
}

void FrmPrintOptions::btnCancel_Click() {
    unload();
}

void FrmPrintOptions::optPrintMode_Click(int) {
    ShowPrintModeOptions();
    // Pending events run before the preview is redrawn, after the option frames were shown or
    // hidden.
    core::RunPendingEvents();
    if (!core::gIgnoreEvents)
        Print_Output(kOutputPreview);
}

void FrmPrintOptions::chkPrintGaps_Click() {
    if (!core::gIgnoreEvents)
        Print_Output(kOutputPreview);
}

void FrmPrintOptions::chkPrintHeader_Click() {
    if (!core::gIgnoreEvents)
        Print_Output(kOutputPreview);
}

void FrmPrintOptions::chkTableWithoutColor_Click() {
    if (core::gIgnoreEvents)
        return;
    // Removing colors changes the calendar window's table itself. Unchecking rebuilds the table
    // with ActualizeTable(0), and the preview then follows it.
    if (chkTableWithoutColor->isChecked())
        RemoveTableColors(calendarWindow());
    else
        calendarWindow().ActualizeTable(0);
    Print_Output(kOutputPreview);
}

void FrmPrintOptions::btnCopiesStep_Click(int Index) {
    // Val reads the leading number, so "3" plus becomes "4", and "abc" minus becomes "-1". The
    // textChanged handler then clamps the result.
    const double value = vb::Val(tbCopyCount->text());
    tbCopyCount->setText(vb::CStr(vb::Variant::fromDouble(Index == 0 ? value + 1 : value - 1)));
}

void FrmPrintOptions::tbCopyCount_Change() {
    const QString clamped = ClampCopyText(tbCopyCount->text());
    // setText fires textChanged again; the second pass finds the text already clamped and stops.
    if (clamped != tbCopyCount->text())
        tbCopyCount->setText(clamped);
}

void FrmPrintOptions::cmdSavePrinterOptions_Click() {
    // Each setting that can't be stored says so in its own box, and the settings after it are
    // not tried (the database does not answer, or refuses); the box that says they were saved
    // comes only when all of them were.
    const auto store = [](const char* name, const vb::Variant& value, int type) {
        return core::StorePreference(QLatin1String(name), value, type, false, false) !=
               core::Stored::Failed;
    };
    // A list with nothing selected is not stored, and its Saved value stays as it was.
    if (listPrinters->currentIndex() >= 0) {
        if (!store("PrinterName", vb::Variant(listPrinters->currentText()), 10))
            return;
        SavedPrinterName = listPrinters->currentText();
    }
    if (listPaperBin->currentIndex() >= 0) {
        const int bin = listPaperBin->currentData().toInt();
        if (!store("PrinterPaperBin", vb::Variant::fromLong(bin), 4))
            return;
        SavedPaperBin = bin;
    }
    if (listPaperSize->currentIndex() >= 0) {
        const int size = listPaperSize->currentData().toInt();
        if (!store("PrinterPaperSize", vb::Variant::fromLong(size), 4))
            return;
        SavedPaperSize = size;
    }
    const int mode = firstChecked(optPrintMode);
    // The mode is stored as the index of the first checked mode button.
    if (!store("PrinterMode", vb::Variant::fromLong(mode), 4))
        return;
    SavedPrintMode = mode;
    ui::MsgBox(QStringLiteral("Your Print settings have been saved."), ui::vbInformation);
}

// --- Window events --------------------------------------------------------------------------

bool FrmPrintOptions::event(QEvent* event) {
    // When this dialog is activated, the main window no longer counts as active.
    if (event->type() == QEvent::WindowActivate)
        core::gMainWindowActive = false;
    return QDialog::event(event);
}

bool FrmPrintOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbMailRecipient && event->type() == QEvent::MouseButtonRelease) {
        ui::guarded([this] { lbMailRecipient_Click(); });
        // Returning true consumes the release, so the label does nothing else with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmPrintOptions::keyPressEvent(QKeyEvent* event) {
    // Esc closes through unload rather than through QDialog's reject path.
    if (event->key() == Qt::Key_Escape) {
        unload();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Overridden so that every close through reject ends in unload.
void FrmPrintOptions::reject() {
    unload();
}

void FrmPrintOptions::unload() {
    // Forgotten before closing, so a later frmPrintOptions() builds a new window instead of
    // returning this one, which WA_DeleteOnClose deletes.
    ui::SingleWindow<FrmPrintOptions>::forget();
    // Not close(): its close event makes the dialog call reject(), which lands here again
    // inside that close, where a second close() does nothing, and the dialog then refuses
    // the close for being still shown. done() hides the dialog first and closes it, from
    // Cancel, Esc and printing as from the close box.
    QDialog::done(QDialog::Rejected);
}

FrmPrintOptions& frmPrintOptions() {
    // Creates the dialog on the first call, running Form_Load then, and returns the same instance
    // until unload or resetPrintOptions.
    return ui::SingleWindow<FrmPrintOptions>::get(ui::WindowStart::Registered,
                                                  &FrmPrintOptions::Form_Load);
}

bool frmPrintOptionsLoaded() {
    return ui::SingleWindow<FrmPrintOptions>::loaded();
}

void resetPrintOptions() {
    ui::SingleWindow<FrmPrintOptions>::destroy();
}

}  // namespace output
