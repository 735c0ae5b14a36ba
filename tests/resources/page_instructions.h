#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <utility>

#include "page_markup.h"
#include "platform/ui/prompts.h"

// What the pages tell the user to do, and what they say the program does then, read so that the
// test can hold it against what the program does.

// Something the pages name with what the user does to it: a box with its buttons, a check box
// with its two states ("ticked", "unticked"), or a thing the keys act on (a pattern appointment
// in the day plan) with the keys as the pages write them ("Alt+Delete"). For each of those
// actors the outcome the test saw the program give (a name of the test's: "books",
// "refused"), and the words with which the pages tell each outcome.
struct Actors {
    enum Kind { Box, Tick, Keys };
    Kind kind = Box;
    QString name;                 // for the reports
    ui::PromptRequest box;        // a box, as the program showed it
    QString tick;                 // a check box, its text as the program shows it
    QHash<QString, QString> did;  // each actor and its outcome
    QList<std::pair<QRegularExpression, QString>> told;  // words of the pages, and the outcome
    // A box: the outcome that the explanation after its quote tells (what the box means), one
    // of `told`; "" where the check does not read it.
    QString means;
};

// The lines of a box, each on one line.
QStringList linesOf(const ui::PromptRequest& box);
// The texts of a box's buttons, as the English program shows them.
QStringList buttonsOf(const ui::PromptRequest& box);
// The text of the box's button that gives the result `result` (ui::vbOK ...).
QString buttonTextOf(const ui::PromptRequest& box, int result);

// What is wrong with what the page says of the actors, one line each ("page:line: ..."):
// - the lines that a quote of a box's first line and the quotes right after it give are lines
//   of that box as the program shows it, not of another box of the list;
// - each button the page names for a box (in the text right after its quotes, or after a quote
//   of its first line in running text) is a button of that box;
// - where the words after an actor (to the end of its clause, or the next actor named) tell an
//   outcome, it is the outcome that actor has;
// - the explanation after the quotes of a box tells what the box means.
QStringList actorFaults(const Page& page, const QList<Actors>& subjects);

// A number the program has, and the words of a sentence (or a row of a table) of the pages that
// speak of it: a time in seconds ("every 20 seconds", "within 10 s", "ten seconds") or the exit
// status of one of its programs ("exit status 75", a row of a table whose column "exit status"
// holds it).
struct ProgramNumber {
    enum Unit { Seconds, ExitStatus };
    Unit unit = Seconds;
    QString name;  // for the reports
    QRegularExpression about;
    int value = 0;
};

// What is wrong with the numbers of seconds and exit statuses the page gives: each is the value
// of a number of the program that its sentence speaks of; a number of which the program has
// none is wrong too, unless its sentence tells a measurement ("took", "measured").
QStringList numberFaults(const Page& page, const QList<ProgramNumber>& numbers);

// What is wrong with the names in code font that name a file beside the database `database`
// ("vesk.mdb-journal", "vesk.mdb.damaged.2"): each is one of `names`, the names the program
// gives the files beside it, where "…", a part in angle brackets and digits stand for anything.
// Names given as examples are not read.
QStringList databaseNameFaults(const Page& page, const QString& database, const QStringList& names);

// The texts the page quotes in double quotes in running text (a "…" inside one kept), each with
// the line it begins on and the words on each side of it.
struct RunningQuote {
    int line = 0;
    QString text;
    QString before;
    QString after;
};
QList<RunningQuote> runningQuotesOf(const Page& page);

// A numbered procedure of a section of the pages, its steps read as the actions that the words
// of each name ("" for a step that names none of them), in the page's order.
struct ProcedureStep {
    int line = 0;
    QString action;
};
QList<ProcedureStep> procedureOf(const Page& page, const QString& section,
                                 const QList<std::pair<QRegularExpression, QString>>& actions);
