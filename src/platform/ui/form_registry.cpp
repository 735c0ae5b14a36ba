#include "platform/ui/form_registry.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

bool gUnloadingAll = false;
QString gLastFormName;
QWidget* gActiveMainForm = nullptr;

namespace {

// Watches the registered windows for their activation and their deactivation. The name
// is that of the window left, not the one entered: a window that becomes active reads it
// to learn where the user comes from (the date picker's hand-back), so its own
// activation must not overwrite it.
class ActivationWatcher : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* form = qobject_cast<QWidget*>(watched);
        if (form && event->type() == QEvent::WindowActivate) {
            gActiveMainForm = form;
        } else if (form && event->type() == QEvent::WindowDeactivate) {
            gLastFormName = form->objectName().toUpper();
        }
        return false;
    }
};

ActivationWatcher& watcher() {
    static ActivationWatcher instance;
    return instance;
}

QList<QPointer<QWidget>>& forms() {
    static QList<QPointer<QWidget>> list;
    return list;
}

void forget(QObject* object) {
    auto& list = forms();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list[i].isNull() || list[i].data() == object)
            list.removeAt(i);
    }
    if (gActiveMainForm == object)
        gActiveMainForm = nullptr;
}

void closeAndDelete(QWidget* form) {
    form->close();
    delete form;
}

}  // namespace

void registerForm(QWidget* form) {
    if (form == nullptr)
        return;
    for (const auto& known : forms()) {
        if (known.data() == form)
            return;
    }
    forms().append(form);
    form->installEventFilter(&watcher());
    QObject::connect(form, &QObject::destroyed, &watcher(),
                     [](QObject* object) { forget(object); });
}

QList<QWidget*> registeredForms() {
    QList<QWidget*> result;
    for (const auto& form : forms()) {
        if (!form.isNull())
            result.append(form.data());
    }
    return result;
}

QWidget* findForm(const QString& objectName) {
    for (QWidget* form : registeredForms()) {
        if (form->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return form;
    }
    return nullptr;
}

void unloadForm(QWidget* form) {
    if (form == nullptr || !registeredForms().contains(form))
        return;
    const bool previous = gUnloadingAll;
    gUnloadingAll = true;
    closeAndDelete(form);
    gUnloadingAll = previous;
}

void unloadAllForms() {
    gUnloadingAll = true;
    const QList<QWidget*> list = registeredForms();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        // A window deleted by an earlier one (a child window) is gone from the registry.
        if (registeredForms().contains(list[i]))
            closeAndDelete(list[i]);
    }
    gUnloadingAll = false;
}

void resetFormRegistry() {
    for (QWidget* form : registeredForms()) {
        form->removeEventFilter(&watcher());
        QObject::disconnect(form, &QObject::destroyed, &watcher(), nullptr);
    }
    forms().clear();
    gUnloadingAll = false;
    gLastFormName.clear();
    gActiveMainForm = nullptr;
}

}  // namespace ui
