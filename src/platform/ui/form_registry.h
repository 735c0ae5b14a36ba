#pragma once

#include <QList>
#include <QString>

class QWidget;

// The program's windows that the rest of the program addresses by name. A registered
// window is remembered until it is destroyed; the registry notes which of them was
// activated and which was left last, and unloads all of them at once when the program
// closes its windows.
namespace ui {

// Set while unloadAllForms() runs: windows that only hide themselves when closed really
// close while it is set.
extern bool gUnloadingAll;
// The upper-case name of the window deactivated, hidden or unloaded last ("FRMCALENDAR"):
// the registry sets it when a registered window is deactivated, windows that hide or close
// set it themselves; empty before the first.
extern QString gLastFormName;
// The registered window activated last; nullptr once it is destroyed.
extern QWidget* gActiveMainForm;

// Registers a window: its activations set gActiveMainForm, its deactivations
// gLastFormName, and it is forgotten when it is destroyed. Registering a window twice changes
// nothing.
void registerForm(QWidget* form);

// The registered windows, in the order of registration.
QList<QWidget*> registeredForms();

// The registered window with that object name (compared without regard to case);
// nullptr when none.
QWidget* findForm(const QString& objectName);

// Closes and deletes one registered window with gUnloadingAll set, as unloadAllForms()
// does for all; nothing when the window is not registered.
void unloadForm(QWidget* form);

// Sets gUnloadingAll, closes and deletes every registered window (the last registered
// first) and clears the flag again.
void unloadAllForms();

// Forgets every registered window without closing it and clears the values above.
void resetFormRegistry();

}  // namespace ui
