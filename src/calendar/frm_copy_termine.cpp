/*
 * A window that copies the appointments of a pattern week or day onto one or more target dates.
 * Form_Load sets the texts and defaults. The step buttons, calendar buttons and focus handlers
 * keep the two date fields filled, and Request turns all fields into a
 * booking::PatternCopyRequest. btnKopieren_Click checks read-only mode and both dates, asks the
 * Question built from that request, and plans the copy with booking::PlanPatternCopy. It then
 * shows any refusal or pattern notice, runs booking::RunPatternCopy on core::gDB under a wait
 * cursor, and refreshes the calendar table. Closing the window only hides it unless all forms are
 * being unloaded.
 */
#include "calendar/frm_copy_termine.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/date_picker.h"
#include "core/db_connection.h"
#include "core/help_topics.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/single_window.h"
#include "platform/ui/text_box_width.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// A date as the window's date fields show it.
QString dateFieldText(vb::OleDate date) {
    // Every date written into the two fields or into a message goes through here, so they all use
    // core::gDateFormat.
    return vb::Format(vb::Variant::fromDate(date), core::gDateFormat);
}

bool holdsDate(const QLineEdit* field) {
    // A blank or whitespace-only field never counts as a date, whatever IsDate makes of it.
    return !field->text().trimmed().isEmpty() && vb::IsDate(vb::Variant(field->text()));
}

vb::OleDate dateOf(const QLineEdit* field) {
    // Every caller here checks holdsDate before calling this.
    return vb::CDate(vb::Variant(field->text()));
}

// A numeric field read as the copy reads it: its value taken to the nearest whole number,
// halves to the even one.
int wholeNumber(const QLineEdit* field) {
    // Val reads the field's leading number. The clamp to half the int range keeps the cast defined
    // for huge input; for example, 1e20 becomes INT_MAX/2.
    const double value = std::nearbyint(vb::Val(field->text()));
    return static_cast<int>(
        std::clamp(value, static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

}  // namespace

// The controls are wired before Form_Load runs, so the dates Form_Load writes already fire
// textChanged and fill the weekday labels.
FrmCopyTermine::FrmCopyTermine(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmCopyTermine"));
    createControls();
    connectControls();
    ui::registerForm(this);
    Form_Load();
}

void FrmCopyTermine::createControls() {
    auto* layout = new QVBoxLayout(this);
    // Two mode buttons: weekMode treats index 1 as the day copy and anything else as the week
    // copy.
    auto* modes = new QHBoxLayout;
    for (size_t i = 0; i < optCopyMode.size(); ++i) {
        optCopyMode[i] = new QRadioButton(this);
        optCopyMode[i]->setObjectName(QStringLiteral("optCopyMode%1").arg(i));
        modes->addWidget(optCopyMode[i]);
    }
    layout->addLayout(modes);
    chkCopyBasic = new QCheckBox(this);
    chkCopyBasic->setObjectName(QStringLiteral("chkCopyBasic"));
    layout->addWidget(chkCopyBasic);

    auto* grid = new QGridLayout;
    const auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    // Builds one date row: a label, a date field, a weekday label, the + and - step buttons and a
    // calendar button. The field's event filter handles focus, Enter and double-click.
    const auto dateRow = [&](int row, int labelIndex, QLineEdit*& field, QLabel*& weekday,
                             std::array<QPushButton*, 2>& steps, QPushButton*& calendar,
                             const QString& stem) {
        Label1[static_cast<size_t>(labelIndex)] = new QLabel(this);
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("tbCopy%1Datum").arg(stem));
        // The field's width is fitted to a ten-character sample date.
        field->setMinimumWidth(ui::textBoxWidthFor(field, QStringLiteral("00/00/0000")));
        field->installEventFilter(this);
        weekday = new QLabel(this);
        steps[0] = button(QStringLiteral("btn%1DatumStep0").arg(stem), QStringLiteral("+"));
        steps[1] = button(QStringLiteral("btn%1DatumStep1").arg(stem), QStringLiteral("-"));
        calendar = button(QStringLiteral("cmdCalendarCopy%1Datum").arg(stem), QString());
        calendar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        grid->addWidget(Label1[static_cast<size_t>(labelIndex)], row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(weekday, row, 2);
        grid->addWidget(steps[0], row, 3);
        grid->addWidget(steps[1], row, 4);
        grid->addWidget(calendar, row, 5);
    };
    // The pattern row uses Label1[1] and the target row uses Label1[0]; Form_Load assigns their
    // texts by these indexes.
    dateRow(0, 1, tbCopyMusterDatum, lbTagCopyMuster, btnMusterDatumStep,
            cmdCalendarCopyMusterDatum, QStringLiteral("Muster"));
    tbCopyMusterDatum->setObjectName(QStringLiteral("tbCopyMusterDatum"));
    // Fills the pattern date with core::gCopyMusterDatum. The button sits beside the pattern row
    // in column 6.
    btnMusterwoche = button(QStringLiteral("btnMusterwoche"), QString());
    grid->addWidget(btnMusterwoche, 0, 6);
    dateRow(1, 0, tbCopyTargetDatum, lbTagCopyTarget, btnTargetDatumStep,
            cmdCalendarCopyTargetDatum, QStringLiteral("Target"));
    tbCopyTargetDatum->setObjectName(QStringLiteral("tbCopyTargetDatum"));

    Label1[2] = new QLabel(this);
    tbCopyCount = new QLineEdit(this);
    tbCopyCount->setObjectName(QStringLiteral("tbCopyCount"));
    lbWeeks_Days = new QLabel(this);
    // Step button 0 (+) adds one to the count and step button 1 (-) takes one away.
    btnCopyWeeksStep[0] = button(QStringLiteral("btnCopyWeeksStep0"), QStringLiteral("+"));
    btnCopyWeeksStep[1] = button(QStringLiteral("btnCopyWeeksStep1"), QStringLiteral("-"));
    grid->addWidget(Label1[2], 2, 0);
    grid->addWidget(tbCopyCount, 2, 1);
    grid->addWidget(lbWeeks_Days, 2, 2);
    grid->addWidget(btnCopyWeeksStep[0], 2, 3);
    grid->addWidget(btnCopyWeeksStep[1], 2, 4);
    // The omit-weeks row is shown only in week mode with a positive count; see tbCopyCount_Change.
    lbOmitWeeks[0] = new QLabel(this);
    tbOmitWeeks = new QLineEdit(this);
    tbOmitWeeks->setObjectName(QStringLiteral("tbOmitWeeks"));
    lbOmitWeeks[1] = new QLabel(this);
    grid->addWidget(lbOmitWeeks[0], 3, 0);
    grid->addWidget(tbOmitWeeks, 3, 1);
    grid->addWidget(lbOmitWeeks[1], 3, 2);
    layout->addLayout(grid);

    // The two options below matter only when the target is erased, so chkCopyEraseTargetArea_Click
    // hides them otherwise.
    chkCopyEraseTargetArea = new QCheckBox(this);
    chkCopyEraseTargetArea->setObjectName(QStringLiteral("chkCopyEraseTargetArea"));
    chkEraseBasicOnly = new QCheckBox(this);
    chkEraseBasicOnly->setObjectName(QStringLiteral("chkEraseBasicOnly"));
    chkDeletePatLess = new QCheckBox(this);
    chkDeletePatLess->setObjectName(QStringLiteral("chkDeletePatLess"));
    layout->addWidget(chkCopyEraseTargetArea);
    layout->addWidget(chkEraseBasicOnly);
    layout->addWidget(chkDeletePatLess);

    // cmdHelp, with text, and btnHelp, with an icon, open the same help topic.
    auto* buttons = new QHBoxLayout;
    btnKopieren = button(QStringLiteral("btnKopieren"), QString());
    btnCancel = button(QStringLiteral("btnCancel"), QString());
    cmdHelp = button(QStringLiteral("cmdHelp"), QString());
    btnHelp = button(QStringLiteral("btnHelp"), QString());
    btnHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    buttons->addWidget(btnKopieren);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
}

void FrmCopyTermine::connectControls() {
    const auto onClick = [this](QPushButton* b, auto handler) {
        // Every click handler runs inside ui::guarded, the same wrapper the events and the filter
        // below use.
        connect(b, &QPushButton::clicked, this,
                [this, handler] { ui::guarded([&] { handler(); }); });
    };
    // The mode buttons and the three pairs of step buttons share the index i, which reaches each
    // handler as Index.
    for (int i = 0; i < 2; ++i) {
        connect(optCopyMode[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { ui::guarded([&] { optCopyMode_Click(i); }); });
        onClick(btnCopyWeeksStep[static_cast<size_t>(i)], [this, i] { btnCopyWeeksStep_Click(i); });
        onClick(btnMusterDatumStep[static_cast<size_t>(i)],
                [this, i] { btnMusterDatumStep_Click(i); });
        onClick(btnTargetDatumStep[static_cast<size_t>(i)],
                [this, i] { btnTargetDatumStep_Click(i); });
    }
    onClick(btnMusterwoche, [this] { btnMusterwoche_Click(); });
    onClick(cmdCalendarCopyMusterDatum, [this] { cmdCalendarCopyMusterDatum_Click(); });
    onClick(cmdCalendarCopyTargetDatum, [this] { cmdCalendarCopyTargetDatum_Click(); });
    onClick(btnKopieren, [this] { btnKopieren_Click(); });
    onClick(btnCancel, [this] { btnCancel_Click(); });
    onClick(cmdHelp, [this] { cmdHelp_Click(); });
    onClick(btnHelp, [this] { cmdHelp_Click(); });
    connect(chkCopyEraseTargetArea, &QCheckBox::clicked, this,
            [this] { ui::guarded([&] { chkCopyEraseTargetArea_Click(); }); });
    // textChanged also fires when code calls setText, so the step buttons, the focus handlers and
    // Form_Load keep the labels and rows in step too.
    connect(tbCopyCount, &QLineEdit::textChanged, this,
            [this] { ui::guarded([&] { tbCopyCount_Change(); }); });
    connect(tbCopyMusterDatum, &QLineEdit::textChanged, this,
            [this] { ui::guarded([&] { tbCopyMusterDatum_Change(); }); });
    connect(tbCopyTargetDatum, &QLineEdit::textChanged, this,
            [this] { ui::guarded([&] { tbCopyTargetDatum_Change(); }); });
}

void FrmCopyTermine::Form_Load() {
    using core::LoadText;
    setWindowTitle(LoadText(136));
    optCopyMode[0]->setText(LoadText(1431));
    optCopyMode[1]->setText(LoadText(1430));
    // Week mode starts checked, which matches the count label's text 429 set below.
    // optCopyMode_Click switches it to 427 for day mode.
    optCopyMode[0]->setChecked(true);
    chkCopyBasic->setText(LoadText(1433));
    Label1[1]->setText(LoadText(1434));
    btnMusterwoche->setText(LoadText(263) + QStringLiteral(" !"));
    Label1[0]->setText(LoadText(1435));
    Label1[2]->setText(LoadText(1436));
    lbWeeks_Days->setText(LoadText(429));
    lbOmitWeeks[0]->setText(LoadText(1042));
    lbOmitWeeks[1]->setText(LoadText(429));
    chkCopyEraseTargetArea->setText(LoadText(1437) + QStringLiteral(" (") + LoadText(1317) +
                                    QStringLiteral(")"));
    // Erasing the target starts on, and so do both of its options; setChecked emits no clicked
    // signal, so both stay visible.
    chkCopyEraseTargetArea->setChecked(true);
    chkEraseBasicOnly->setText(LoadText(2000));
    chkEraseBasicOnly->setChecked(true);
    chkDeletePatLess->setText(LoadText(1038, {QStringLiteral("%s"), refdata::gTermPersons}));
    chkDeletePatLess->setChecked(true);
    btnKopieren->setText(LoadText(135));
    btnCancel->setText(LoadText(270));
    cmdHelp->setText(LoadText(177));
    // The pattern date starts at core::gCurrentDate, while the target and the count start empty.
    tbCopyMusterDatum->setText(dateFieldText(core::gCurrentDate));
    tbCopyTargetDatum->clear();
    tbCopyCount->clear();
    // Called directly because clearing an already empty field emits no textChanged. With an empty
    // count, it hides the omit-weeks row.
    tbCopyCount_Change();
}

void FrmCopyTermine::Form_Activate() {
    // On each activation, takes a date chosen in the calendar window (core::TakeCalendarDate) and
    // writes it into whichever date field has focus. openCalendar gives that field focus before
    // the calendar opens.
    vb::OleDate picked = 0;
    if (!core::TakeCalendarDate(this, picked)) {
        return;
    }
    if (focusWidget() == tbCopyMusterDatum || focusWidget() == tbCopyTargetDatum) {
        // Both fields compared above are QLineEdits, so the cast matches the focused widget's
        // type.
        static_cast<QLineEdit*>(focusWidget())->setText(dateFieldText(picked));
    }
}

void FrmCopyTermine::closeEvent(QCloseEvent* event) {
    // The window only really closes while all forms are unloaded. Any other close is ignored and
    // only hides it, so the fields keep their values for the next showing.
    if (ui::gUnloadingAll) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

void FrmCopyTermine::keyPressEvent(QKeyEvent* event) {
    // Escape hides the window, as Cancel does.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmCopyTermine::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // ActivationChange also fires when the window loses activation; only gaining it runs
    // Form_Activate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ui::guarded([this] { Form_Activate(); });
    }
}

bool FrmCopyTermine::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on the two date fields, and `pattern` tells which of them sent
    // the event.
    const bool pattern = watched == tbCopyMusterDatum;
    if (!pattern && watched != tbCopyTargetDatum) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::FocusIn:
            ui::guarded(
                [&] { pattern ? tbCopyMusterDatum_GotFocus() : tbCopyTargetDatum_GotFocus(); });
            break;
        case QEvent::FocusOut:
            ui::guarded(
                [&] { pattern ? tbCopyMusterDatum_LostFocus() : tbCopyTargetDatum_LostFocus(); });
            break;
        case QEvent::MouseButtonDblClick:
            ui::guarded([&] {
                pattern ? cmdCalendarCopyMusterDatum_Click() : cmdCalendarCopyTargetDatum_Click();
            });
            // The double-click is consumed after it opens the calendar, so the field does not also
            // handle it.
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter is swallowed and acts as leaving the field.
                ui::guarded([&] {
                    pattern ? tbCopyMusterDatum_LostFocus() : tbCopyTargetDatum_LostFocus();
                });
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

bool FrmCopyTermine::weekMode() const {
    // Any state other than the day button checked counts as week mode, including neither button
    // checked.
    return !optCopyMode[1]->isChecked();
}

void FrmCopyTermine::btnCancel_Click() {
    hide();
}

void FrmCopyTermine::cmdHelp_Click() {
    core::ShowHelpTopic(QStringLiteral("Musterwoche.htm"));
}

void FrmCopyTermine::optCopyMode_Click(int Index) {
    // Index 1, the day mode, labels the count with text 427; index 0 uses 429.
    lbWeeks_Days->setText(core::LoadText(Index == 1 ? 427 : 429));
    tbCopyCount_Change();
}

void FrmCopyTermine::tbCopyCount_Change() {
    // Val of an empty text is 0, so an empty, zero or negative count hides the omit-weeks row, and
    // so does day mode.
    const bool show = weekMode() && vb::Val(tbCopyCount->text()) > 0;
    tbOmitWeeks->setVisible(show);
    lbOmitWeeks[0]->setVisible(show);
    lbOmitWeeks[1]->setVisible(show);
}

void FrmCopyTermine::btnCopyWeeksStep_Click(int Index) {
    // An empty count is written as 0 first, and the step then applies to it.
    if (tbCopyCount->text().trimmed().isEmpty()) {
        tbCopyCount->setText(QStringLiteral("0"));
    }
    const double value = vb::Val(tbCopyCount->text()) + (Index == 0 ? 1 : -1);
    // A result below zero is shown as 0. For example, 0 with Index 1 gives -1, shown as 0; a
    // fractional count such as 2.5 steps to 3.5.
    tbCopyCount->setText(value < 0 ? QStringLiteral("0") : QString::number(value));
}

void FrmCopyTermine::chkCopyEraseTargetArea_Click() {
    const bool erase = chkCopyEraseTargetArea->isChecked();
    chkDeletePatLess->setVisible(erase);
    chkEraseBasicOnly->setVisible(erase);
}

void FrmCopyTermine::btnMusterwoche_Click() {
    tbCopyMusterDatum->setText(dateFieldText(core::gCopyMusterDatum));
}

void FrmCopyTermine::stepDate(QLineEdit* field, int Index) {
    // A field without a date is set to core::gCurrentDate and not stepped. A field with a date
    // moves one day: forward for Index 0 (+) and back for Index 1 (-).
    const vb::OleDate date = holdsDate(field) ? dateOf(field) : core::gCurrentDate;
    field->setText(dateFieldText(holdsDate(field) ? date + (Index == 0 ? 1 : -1) : date));
}

void FrmCopyTermine::btnMusterDatumStep_Click(int Index) {
    stepDate(tbCopyMusterDatum, Index);
}

void FrmCopyTermine::btnTargetDatumStep_Click(int Index) {
    stepDate(tbCopyTargetDatum, Index);
}

void FrmCopyTermine::openCalendar(QLineEdit* field, vb::OleDate fallback) {
    core::RunPendingEvents();
    // Focus moves to the field before the calendar opens, so Form_Activate later writes the chosen
    // date into this field.
    field->setFocus();
    // The calendar opens at the field's own date. Without one, it opens at the fallback:
    // core::gCurrentDate for the pattern and the system date for the target.
    core::frmCalendar().ShowDate(holdsDate(field) ? dateOf(field) : fallback, this);
}

void FrmCopyTermine::cmdCalendarCopyMusterDatum_Click() {
    openCalendar(tbCopyMusterDatum, core::gCurrentDate);
}

void FrmCopyTermine::cmdCalendarCopyTargetDatum_Click() {
    openCalendar(tbCopyTargetDatum, vb::Date());
}

void FrmCopyTermine::tbCopyMusterDatum_Change() {
    // "Ddd" puts the weekday's short name next to the field; a field without a date clears the
    // label.
    lbTagCopyMuster->setText(
        holdsDate(tbCopyMusterDatum)
            ? vb::Format(vb::Variant::fromDate(dateOf(tbCopyMusterDatum)), QStringLiteral("Ddd"))
            : QString());
}

void FrmCopyTermine::tbCopyTargetDatum_Change() {
    lbTagCopyTarget->setText(
        holdsDate(tbCopyTargetDatum)
            ? vb::Format(vb::Variant::fromDate(dateOf(tbCopyTargetDatum)), QStringLiteral("Ddd"))
            : QString());
}

void FrmCopyTermine::tbCopyMusterDatum_GotFocus() {
    // Entering a pattern field that holds no date fills it with core::gCopyMusterDatum.
    if (!holdsDate(tbCopyMusterDatum)) {
        btnMusterwoche_Click();
    }
}

void FrmCopyTermine::tbCopyTargetDatum_GotFocus() {
    if (!holdsDate(tbCopyTargetDatum)) {
        // Entering a target field that holds no date fills it with the start of the current week,
        // from core::GetWeekStart of today.
        tbCopyTargetDatum->setText(dateFieldText(core::GetWeekStart(vb::Date())));
    }
}

void FrmCopyTermine::tbCopyMusterDatum_LostFocus() {
    // Leaving the field, or pressing Enter through the filter, rewrites it with
    // core::FormatDateInput's reading of what was typed.
    tbCopyMusterDatum->setText(core::FormatDateInput(tbCopyMusterDatum->text()));
}

void FrmCopyTermine::tbCopyTargetDatum_LostFocus() {
    tbCopyTargetDatum->setText(core::FormatDateInput(tbCopyTargetDatum->text()));
}

booking::PatternCopyRequest FrmCopyTermine::Request() const {
    booking::PatternCopyRequest request;
    request.mode = weekMode() ? booking::CopyMode::Week : booking::CopyMode::Day;
    // A field without a date gives 0, which btnKopieren_Click never sends on, since it checks both
    // fields first.
    request.patternDate = holdsDate(tbCopyMusterDatum) ? dateOf(tbCopyMusterDatum) : 0;
    request.targetDate = holdsDate(tbCopyTargetDatum) ? dateOf(tbCopyTargetDatum) : 0;
    // A negative count becomes 0. The omit-weeks distance is read as typed, even while its row is
    // hidden.
    request.count = std::max(0, wholeNumber(tbCopyCount));
    request.weekDistance = wholeNumber(tbOmitWeeks);
    request.basicOnly = chkCopyBasic->isChecked();
    request.eraseTarget = chkCopyEraseTargetArea->isChecked();
    request.eraseBasicOnly = chkEraseBasicOnly->isChecked();
    request.keepWithPersons = chkDeletePatLess->isChecked();
    return request;
}

QString FrmCopyTermine::Question() const {
    using core::LoadText;
    // Built from Request, the same function that later builds the request the copy runs with.
    const booking::PatternCopyRequest request = Request();
    QString question;
    QString separator;
    if (request.mode == booking::CopyMode::Week) {
        question = LoadText(1440, {QStringLiteral("%s1"), tbCopyMusterDatum->text(),
                                   QStringLiteral("%s2"), tbCopyTargetDatum->text()});
        // (Weekday+5)%7 is 0 only for Monday, weekday 2. A Wednesday, weekday 4, gives 2, so a
        // target that is not a Monday gets its weekday named in brackets.
        if ((vb::Weekday(request.targetDate) + 5) % 7 > 0) {
            question +=
                QStringLiteral(" (") + LoadText(1442) + QLatin1Char(' ') +
                vb::Format(vb::Variant::fromDate(request.targetDate), QStringLiteral("dddd")) +
                QLatin1Char(')');
        }
        // The week question puts the count on a new line; the day question continues it after a
        // space.
        separator = QStringLiteral("\r\n");
    } else {
        question = LoadText(1441, {QStringLiteral("%s1"), tbCopyMusterDatum->text(),
                                   QStringLiteral("%s2"), tbCopyTargetDatum->text()});
        separator = QStringLiteral(" ");
    }
    if (request.count > 0) {
        // The count uses the same unit ids as its label: 429 in week mode and 427 in day mode.
        question += separator + LoadText(1401) + QLatin1Char(' ') + tbCopyCount->text() +
                    QLatin1Char(' ') +
                    LoadText(request.mode == booking::CopyMode::Week ? 429 : 427);
    }
    question += QLatin1Char('?');
    // When erasing, the question adds text 1316 three times between asterisks and then warning
    // 1460. Text 1097 follows only when keepWithPersons is set.
    if (request.eraseTarget) {
        const QString attention = LoadText(1316);
        question += QStringLiteral("\r\n\r\n\r\n") + attention + QStringLiteral("  ********  ") +
                    attention + QStringLiteral("  ********  ") + attention +
                    QStringLiteral("\r\n") + LoadText(1460);
        if (request.keepWithPersons) {
            question += QStringLiteral("\r\n(") +
                        LoadText(1097, {QStringLiteral("%s"), refdata::gTermPersons}) +
                        QLatin1Char(')');
        }
    }
    return question;
}

void FrmCopyTermine::btnKopieren_Click() {
    using core::LoadText;
    // Read-only mode refuses with text 390, the same text a Refused run status shows.
    if (core::gReadOnly) {
        ui::MsgBox(LoadText(390), ui::vbCritical);
        return;
    }
    if (!holdsDate(tbCopyMusterDatum)) {
        ui::MsgBox(LoadText(1447), ui::vbExclamation, LoadText(1446));
        return;
    }
    if (!holdsDate(tbCopyTargetDatum)) {
        ui::MsgBox(LoadText(1448), ui::vbExclamation, LoadText(1446));
        return;
    }
    // Any answer other than OK cancels before a plan is made.
    if (ui::MsgBox(Question(), ui::vbQuestion | ui::vbOKCancel, LoadText(1446)) != ui::vbOK) {
        return;
    }
    booking::PatternCopyRequest request = Request();
    // The time is taken after the user confirmed, not when the question was built.
    request.now = vb::Now();
    booking::CopyRefusal refusal = booking::CopyRefusal::None;
    // PlanPatternCopy reports a refusal through its out parameter. Each refusal gets its own box
    // and ends the click before the database is opened.
    const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
    if (refusal == booking::CopyRefusal::SameDay) {
        ui::MsgBox(LoadText(1462), ui::vbCritical, LoadText(1461));
        return;
    }
    if (refusal == booking::CopyRefusal::OutOfRange) {
        ui::MsgBox(LoadText(1471), ui::vbExclamation, LoadText(1446));
        return;
    }
    if (refusal == booking::CopyRefusal::TooMany) {
        // Text 3300 or 3301, chosen by mode, names the limit that booking::MaxCopyTargets gives
        // for that mode.
        ui::MsgBox(LoadText(request.mode == booking::CopyMode::Week ? 3300 : 3301,
                            {QStringLiteral("%s"),
                             QString::number(booking::MaxCopyTargets(request.mode))}),
                   ui::vbExclamation, LoadText(1446));
        return;
    }
    // The notices come before the run: no prompt while its transaction is open.
    for (const booking::CopyTarget& target : plan.targets) {
        // Each planned target marked isPattern gets its own notice naming the pattern's start.
        if (target.isPattern) {
            ui::MsgBox(LoadText(1464, {QStringLiteral("%s"), dateFieldText(plan.patternStart)}),
                       ui::vbInformation, LoadText(1463));
        }
    }
    // Without an open database the click ends here, before the copy runs.
    if (!core::gDB_Open_Temp()) {
        return;
    }
    booking::PatternCopyResult result;
    {
        // The wait cursor lives only for the copy itself, so it is gone before any message box.
        ui::WaitCursor hourglass;
        result = booking::RunPatternCopy(core::gDB, request, plan);
    }
    if (result.status == booking::CopyStatus::Refused) {
        ui::MsgBox(LoadText(390), ui::vbCritical);
        return;
    }
    if (result.status == booking::CopyStatus::Failed) {
        ui::MsgBox(result.error, ui::vbCritical, LoadText(1446));
        return;
    }
    // The calendar table is refreshed only when the main window is loaded.
    if (core::gMainWindowLoaded) {
        frmTerminliste().ActualizeTable(0);
    }
    // Reports the plan's last day, then hides the window.
    ui::MsgBox(LoadText(1470, {QStringLiteral("%s"), dateFieldText(plan.lastDay)}),
               ui::vbInformation, LoadText(1446) + QStringLiteral(" : ") + LoadText(320));
    hide();
}

FrmCopyTermine& frmCopyTermine() {
    return ui::SingleWindow<FrmCopyTermine>::get(ui::WindowStart::DeleteOnClose);
}

void releaseFrmCopyTermine() {
    ui::SingleWindow<FrmCopyTermine>::destroy();
}

}  // namespace calendar
