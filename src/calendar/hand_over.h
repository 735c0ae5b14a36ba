#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace os {
class LocalInstance;
}

namespace calendar {

// Makes the calendar window answer the hand-over records that other programs send to the
// running copy: "BUSY" while the window is not loaded or not ready for a command, else
// the person import's answer ("OK", or a refusal with its reason), given as soon as the
// import has taken or refused the record. A record refused before it is read (too large, in
// an encoding not read) is told at the desk as well (TellRefusedHandOver).
void InstallHandOver(os::LocalInstance& instance);

// A reading of a hand-over record that the desk may choose.
struct HandOverReading {
    QString page;        // the code page, in words a practice knows ("DOS (Western Europe)")
    QString setting;     // the code page as the line HandOverCodePage= names it ("850")
    QStringList fields;  // the values shown, one for each column of the question
};

// A hand-over record put before the desk, whose letters read as different names.
struct HandOverQuestion {
    QString key;                      // the same record sent again has the same key
    QString text;                     // what the desk is asked, in the user's language
    QStringList columns;              // the headers of the values shown
    QList<HandOverReading> readings;  // the choices, in the order shown
    // Stores the record in the reading chosen (its index) and opens its appointment.
    std::function<void(int reading)> take;
};

// The desk: a box of the calendar window that neither blocks the window nor takes its focus,
// opened beside the calendar (where the screen has no room beside it, inside it below its menu
// bar), which keeps every question and refusal of the run told while it is open, the newest
// first, until the question is answered or the box closed. It never keeps the calendar window
// from closing, and goes with it.
//
// Puts a record before the desk: its readings side by side, each with its code page, for the
// user to pick the one that is right, or none. The pick stores the record in that reading
// (`take`); where the user also ticks the offer, unticked at first, to read the hand-overs in
// that code page from now on, the line HandOverCodePage= of the settings file that the program
// read is kept (core::KeepHandOverCodePage) after the administrator password where one is set
// (refused, nothing happens and the question stays); a file that can't be written is told with
// the line to add. A question with the key of one still open joins it.
void PutBeforeTheDesk(HandOverQuestion question);

// Tells the user of this workstation that a hand-over was refused, in words of the user's
// language (`text`), at the desk.
void TellRefusedHandOver(const QString& text);

}  // namespace calendar
