#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A page of README.md and docs/ as the checks of the pages read it: its blocks (paragraphs,
// list items, table rows, quoted lines and fenced code) under their section headings, each
// block's sentences, and the words it sets in bold (**...**) and in code font (`...`).

// A word a block sets in bold or in code font.
struct PageSpan {
    enum Kind { Bold, Code };
    Kind kind = Bold;
    QString text;
    int line = 0;             // the page's line on which it begins
    int sentence = 0;         // its sentence in the block
    bool opensBlock = false;  // nothing but a list mark comes before it in its block
    QString before;           // the block's text before it, without marks (at most a sentence)
    QString after;            // the block's text after it, without marks (at most a sentence)
};

struct PageBlock {
    enum Kind { Paragraph, Item, TableRow, Quote, Fence };
    Kind kind = Paragraph;
    int line = 0;
    int section = 0;        // index into Page::sections
    QString fenceLanguage;  // a fenced block's language ("ini", "sh"); its lines in text
    QString text;           // the block on one line: links as their text, comments left out
    QStringList sentences;  // its sentences, bold and code without their marks
    QList<PageSpan> spans;
};

struct Page {
    QString name;          // as the reports name it: "docs/messages.md"
    QStringList sections;  // the headings, "" for the text before the first
    QList<PageBlock> blocks;
};

// The page `name` read from its text.
Page readPage(const QString& name, const QString& text);

// The text of a page of the tree, by its path from the tree's top ("docs/messages.md").
QString pageText(const QString& name);

// The pages written for the people who use Vesk: README.md and the pages of docs/ but the
// two for those who work on it (building.md, speed.md).
QStringList userPages();

// The page's text with the span written as `replacement` (in the same marks): a broken copy
// of a page, made by a small edit of the real one.
QString withSpanReplaced(const QString& text, const PageSpan& span, const QString& replacement);
