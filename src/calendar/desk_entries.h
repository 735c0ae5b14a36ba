#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// What the hand-over desk holds for the run: the questions about hand-over records not yet
// answered and the refusals told since its box was last closed, kept outside the box. The box
// belongs to the calendar window and goes with it; a calendar window set up anew (a repair or a
// compaction closes every window) opens the desk again with what it held.
namespace calendar {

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

// A question or a refusal the desk holds, known by its id for the run.
struct DeskEntry {
    quint64 id = 0;
    std::optional<HandOverQuestion> question;  // none for a refusal
    QString refusal;                           // what the user is told of a refusal
};

// Keeps a question; where one with the same key is held, that one stays and its id is given
// (the record sent again joins the question that is open).
quint64 KeepDeskQuestion(HandOverQuestion question);
// Keeps a refusal told.
quint64 KeepDeskRefusal(const QString& told);
// What the desk holds, the oldest first.
QList<DeskEntry> DeskEntries();
// The entry held with the id, none where it is no longer held.
std::optional<DeskEntry> DeskEntryWith(quint64 id);
// An entry answered (a question) or every entry (the box closed) is no longer held.
void ForgetDeskEntry(quint64 id);
void ForgetDeskEntries();

}  // namespace calendar
