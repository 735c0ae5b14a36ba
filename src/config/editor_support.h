#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

#include "config/definition_save.h"

class QAbstractButton;
class QCloseEvent;
class QDialog;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QWidget;

// What the configuration windows share: the handlers that store a field when it loses
// the focus, the reload of the windows that hold the old definitions, and the hook that
// opens a new appointment for the Test buttons.
namespace config {

// Runs a field's handler when the field loses the focus, and on demand before a save or
// test stores the field that is being edited.
class LostFocusHandlers : public QObject {
  public:
    explicit LostFocusHandlers(QObject* parent) : QObject(parent) {}
    void add(QWidget* field, std::function<void()> handler);
    // Stores the edit of the window's focused field and moves the focus to `dummy`.
    void commit(QWidget* window, QWidget* dummy);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QHash<QObject*, std::function<void()>> handlers_;
};

// Makes the dialog a modeless, fixed-size window with a close box, named as the program
// addresses it.
void setFixedDialog(QDialog* dialog, const char* name);

// Controls of the editors, named as the program addresses them.
QToolButton* newToolButton(QWidget* parent, const char* name, const QString& text);
QPushButton* newPushButton(QWidget* parent, const char* name, const QString& text = {});
QLineEdit* newLineEdit(QWidget* parent, const char* name, int maxLength = 32767);
// The invisible control that takes the focus before a save or test.
QWidget* newFocusDummy(QWidget* parent);
// Runs the handler, inside the error boundary, when the button is clicked.
void onClick(QAbstractButton* button, std::function<void()> handler);

// A list entry with its record id as item data, and the item data of an entry (-1 for
// none).
QListWidgetItem* newListItem(const QString& text, int data);
int listItemData(const QListWidgetItem* item);

// Asks whether to open a raw definition table in the table editor after all (texts 1316
// and 552), titled with the caption of the button that asks; true for OK.
bool confirmRawTable(const QString& caption);

// The close handling of a configuration window: while gUnloadingAll is set it unloads;
// otherwise it only hides, recording the window's upper-case name in gLastFormName.
void hideUnlessUnloadingAll(QWidget* window, QCloseEvent* event);

// The common start of an editor's save: asks whether to save (text 551), stores the
// field being edited and refuses on a read-only workstation. True when the save goes on.
bool beginSave(QWidget* window, LostFocusHandlers& lostFocus, QWidget* focusDummy);

// Shows why a save was refused (another workstation's change, or the entry that failed,
// `subject` naming what the editor saves); true when the outcome is a save.
bool reportSaveOutcome(const SaveOutcome& outcome, const QString& subject);

// After a save that was refused or failed: the reference model becomes again what the
// tables hold, read anew (a table that can't be read gets back what the model held before
// the save), so that no window works with definitions that nobody stored. The editor keeps
// its working copy; `outcome` is then shown, and the function returns false. For a saved
// outcome it does nothing and returns true.
bool settleSaveOutcome(const SaveOutcome& outcome, const QString& subject,
                       const refdata::ReferenceModel& beforeSave);

// Unloads the named windows in this order (windows that are not loaded are skipped) with
// gUnloadingAll set, and lets pending events run three times.
void unloadWindows(const QStringList& names);

// Opens a new, unsaved appointment for today in the appointment window (the Test button
// of the resource and service editor); installed by the program.
void setNewAppointmentOpener(std::function<void()> open);
void openNewAppointment();

}  // namespace config
