#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

// The lines that docs/messages.md quotes ("> " at the start of a line, also inside a list):
// the boxes of the program as the English program shows them. "…" in a quote stands for what
// changes from box to box; kJointMark stands where the program puts two of its texts together
// in one line.
struct MessagesPageQuote {
    int line = 0;
    QString text;
    QString title;  // the box's title where the page names it before the quote ("A box titled")
};
QList<MessagesPageQuote> quotesOfMessagesPage();
// The same of a copy of the page.
QList<MessagesPageQuote> quotesOf(const QString& pageText);

inline const QString kJointMark = QStringLiteral("<!-- joint -->");

// A text with each run of spaces and line breaks made one space, trimmed.
QString oneLine(QString text);

// A quote (or one side of a joint) as a pattern that a line the program shows matches whole:
// any text where the quote writes "…", the joint marks left out.
QRegularExpression shownLinePattern(const QString& quote);
