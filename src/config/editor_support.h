#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>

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

// Unloads the named windows in this order (windows that are not loaded are skipped) with
// gUnloadingAll set, and lets pending events run three times.
void unloadWindows(const QStringList& names);

// Opens a new, unsaved appointment for today in the appointment window (the Test button
// of the resource and service editor); installed by the program.
void setNewAppointmentOpener(std::function<void()> open);
void openNewAppointment();

}  // namespace config
