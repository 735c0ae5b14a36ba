#pragma once

// Connects the subsystems through the functions and interfaces that the lower levels
// offer for it: the interface words of the reference data for the table seeding and the
// person names; the settings window for the database connection, the key check and the
// backup reminder; the calendar window's start view; the time-slot views; the program
// start that a save of the settings runs again; the reference data's environment; the
// alarm check of the refresh timer; the calendar's list of a person's appointments that a
// double booking offers. It also has every window fitted into its screen.
namespace app {

void InstallSubsystems();

// Removes what InstallSubsystems installed (tests).
void UninstallSubsystems();

}  // namespace app
