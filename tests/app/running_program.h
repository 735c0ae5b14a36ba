#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QTemporaryDir>

#include "calendar/frm_terminliste.h"
#include "editor/frm_terminsuche.h"

// The program started as a user starts it, over a new installation's database in a
// folder of its own: the subsystems wired as the program wires them, the start run to
// the calendar window. The program's end is counted instead of done.
class RunningProgram : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program in the interface language ("EN", "DE", "SP"), over a database
    // whose starting rows are in that language, with the example persons and appointments
    // around today when `examples` is set.
    void start(const QString& language = QStringLiteral("EN"), bool examples = false);
    calendar::FrmTerminliste& calendarWindow();
    // A click on the first cell of the calendar window's grid and a double-click on it, as the
    // user opens a new appointment there: the appointment window.
    editor::FrmTerminsuche& newAppointmentInTheFirstCell();
    // The centre of the first cell in view of the calendar's grid that holds no appointment.
    QPoint freeCell();
    // Presses a key at the focused control of the calendar window, as the user does.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    QTemporaryDir dir_;
    int ends_ = 0;
};
