#include "config/editor_support.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"

namespace config {

namespace {
std::function<void()>& appointmentOpener() {
    static std::function<void()> open;
    return open;
}
}  // namespace

void LostFocusHandlers::add(QWidget* field, std::function<void()> handler) {
    handlers_.insert(field, std::move(handler));
    field->installEventFilter(this);
}

void LostFocusHandlers::commit(QWidget* window, QWidget* dummy) {
    QWidget* focused = window->focusWidget();
    // The handlers store the field's text as it stands, so running one again when the
    // focus change reports it as well changes nothing.
    if (focused != nullptr && handlers_.contains(focused))
        handlers_.value(focused)();
    dummy->setFocus();
    QApplication::processEvents();
}

bool LostFocusHandlers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && handlers_.contains(watched)) {
        const std::function<void()> handler = handlers_.value(watched);
        ui::guarded([&handler] { handler(); });
    }
    return QObject::eventFilter(watched, event);
}

void unloadWindows(const QStringList& names) {
    const bool previous = ui::gUnloadingAll;
    ui::gUnloadingAll = true;
    for (const QString& name : names)
        ui::unloadForm(ui::findForm(name));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ui::gUnloadingAll = previous;
}

void setNewAppointmentOpener(std::function<void()> open) {
    appointmentOpener() = std::move(open);
}

void openNewAppointment() {
    if (appointmentOpener())
        appointmentOpener()();
}

}  // namespace config
