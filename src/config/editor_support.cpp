/*
 * Shared by the configuration windows. `LostFocusHandlers` maps each field to a handler that
 * stores it, and runs that handler from a FocusOut filter or on demand through `commit`. The
 * control factories give widgets the object names the program looks them up by. The save helpers
 * ask the user, store the pending edit and check the read-only state, then either report the
 * outcome or put the reference model back. `unloadWindows` closes windows with `gUnloadingAll`
 * set, so their close handlers really unload instead of hiding. A function held by this file, set
 * once, opens a new appointment.
 */
#include "config/editor_support.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "core/pending_events.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/prompts.h"
#include "refdata/reference_loader.h"

#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"

namespace config {

namespace {
// A function-local static is created on first use, so the hook exists whatever the start-up order;
// it stays empty until `setNewAppointmentOpener` fills it.
std::function<void()>& appointmentOpener() {
    static std::function<void()> open;
    return open;
}
}  // namespace

void LostFocusHandlers::add(QWidget* field, std::function<void()> handler) {
    // A second `add` for the same field replaces its handler, because `QHash::insert` overwrites
    // the entry.
    handlers_.insert(field, std::move(handler));
    field->installEventFilter(this);
}

void LostFocusHandlers::commit(QWidget* window, QWidget* dummy) {
    // The focused field is stored directly. The focus then moves to the dummy, and pending events
    // run so the resulting FocusOut is handled before the caller reads the stored values.
    QWidget* focused = window->focusWidget();
    // The handlers store the field's text as it stands, so running one again when the
    // focus change reports it as well changes nothing.
    if (focused != nullptr && handlers_.contains(focused))
        handlers_.value(focused)();
    dummy->setFocus();
    core::RunPendingEvents();
}

bool LostFocusHandlers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && handlers_.contains(watched)) {
        // The handler is copied before it runs, so a handler that changes `handlers_` can't
        // invalidate the function being called.
        const std::function<void()> handler = handlers_.value(watched);
        ui::guarded([&handler] { handler(); });
    }
    // The base result is returned, so the focus event still reaches the field.
    return QObject::eventFilter(watched, event);
}

void setFixedDialog(QDialog* dialog, const char* name) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setModal(false);
    // These flags replace all previous window flags: a titled dialog with a system menu and close
    // box, and no resizing border.
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

QToolButton* newToolButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    return button;
}

QPushButton* newPushButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Without auto-default, pressing Enter in a box of the editor does not click this button.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* newLineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    return box;
}

QWidget* newFocusDummy(QWidget* parent) {
    auto* dummy = new QWidget(parent);
    dummy->setObjectName(QStringLiteral("FocusDummy"));
    // Strong focus at one pixel square lets this widget take the focus away from a field while
    // staying practically invisible.
    dummy->setFocusPolicy(Qt::StrongFocus);
    dummy->setFixedSize(1, 1);
    return dummy;
}

void onClick(QAbstractButton* button, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [handler] { ui::guarded([&handler] { handler(); }); });
}

QListWidgetItem* newListItem(const QString& text, int data) {
    auto* item = new QListWidgetItem(text);
    item->setData(core::kItemDataRole, data);
    return item;
}

int listItemData(const QListWidgetItem* item) {
    // A null item gives -1, the same value list headers carry, so callers can treat any negative
    // value as no record.
    return item == nullptr ? -1 : item->data(core::kItemDataRole).toInt();
}

bool confirmRawTable(const QString& caption) {
    return ui::MsgBox(core::LoadText(1316) + QStringLiteral(" : ") +
                          core::LoadText(552, {QStringLiteral("%s"), caption}),
                      ui::vbQuestion | ui::vbOKCancel, caption) == ui::vbOK;
}

void hideUnlessUnloadingAll(QWidget* window, QCloseEvent* event) {
    if (ui::gUnloadingAll) {
        event->accept();
        return;
    }
    // Ignoring the close keeps the window object and its working copy alive; only an unload-all
    // really closes it.
    event->ignore();
    ui::gLastFormName = window->objectName().toUpper();
    window->hide();
}

bool beginSave(QWidget* window, LostFocusHandlers& lostFocus, QWidget* focusDummy) {
    using core::LoadText;
    // The pending edit is stored only after the user agrees, and before the read-only check, so a
    // refused save still keeps what was typed in the window.
    if (ui::MsgBox(LoadText(551), ui::vbQuestion | ui::vbOKCancel, LoadText(549)) != ui::vbOK)
        return false;
    lostFocus.commit(window, focusDummy);
    if (core::gReadOnly) {
        ui::MsgBox(LoadText(390), ui::vbCritical);
        return false;
    }
    return true;
}

bool reportSaveOutcome(const SaveOutcome& outcome, const QString& subject) {
    if (outcome.kind == SaveOutcome::Kind::Conflict) {
        ui::MsgBox(core::LoadText(1666, {QStringLiteral("%s"), outcome.table}), ui::vbExclamation,
                   core::LoadText(1667));
    } else if (outcome.kind == SaveOutcome::Kind::Failed) {
        ui::MsgBox(saveErrorText(subject, outcome), ui::vbExclamation);
    }
    // A saved outcome shows nothing.
    return outcome.saved();
}

bool settleSaveOutcome(const SaveOutcome& outcome, const QString& subject,
                       const refdata::ReferenceModel& beforeSave) {
    if (outcome.saved())
        return true;
    // The model is restored from the copy taken before the save, and the resource arrays are
    // rebuilt from it, before the reason is shown.
    refdata::gReferenceModel = beforeSave;
    refdata::FillResourceArrays();
    return reportSaveOutcome(outcome, subject);
}

void unloadWindows(const QStringList& names) {
    // The previous flag is kept and restored at the end, so a call made while an unload-all is
    // already running leaves it set.
    const bool previous = ui::gUnloadingAll;
    ui::gUnloadingAll = true;
    for (const QString& name : names)
        ui::unloadForm(ui::findForm(name));
    // Three rounds of pending events give the events queued by the unloads a chance to run before
    // the caller reopens windows.
    for (int i = 0; i < 3; ++i)
        core::RunPendingEvents();
    ui::gUnloadingAll = previous;
}

void setNewAppointmentOpener(std::function<void()> open) {
    appointmentOpener() = std::move(open);
}

void openNewAppointment() {
    // Nothing happens until an opener has been installed.
    if (appointmentOpener())
        appointmentOpener()();
}

}  // namespace config
