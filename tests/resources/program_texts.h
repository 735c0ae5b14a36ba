#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

// The texts a page may quote as the program's: every run of whole sentences of every text of
// the program (the English string table, the literals of the sources and the database engine's
// messages), each line of a text cut after every sentence's end. A placeholder (%s, %s1, %1 ...)
// stands for "…", for one word (a value: "Clients"), or for "…" and the words of a text of the
// program that begins with a placeholder (a count the program fills in with its words: "…
// records saved"). A run without a word of its own ("%1: %2") takes no quote.
class ProgramTexts {
  public:
    ProgramTexts();

    // Whether the quote (on one line) is one such run.
    bool holds(const QString& quote) const;
    // Whether the quote (on one line) is a run of whole words of one text of the program, its
    // first letter in either case, a "…" or "..." standing for any text ("Not saved:", "can't be
    // reached at the moment", "The backup to "…" failed").
    bool partOf(const QString& quote) const;

  private:
    QSet<QString> plain_;
    QList<QRegularExpression> filled_;
    QStringList texts_;  // each text on one line
};
