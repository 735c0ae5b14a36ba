/*
 * Turns a Markdown page into blocks for tests. readPage walks the lines and groups them into
 * fences, paragraphs, list items, quotes and table rows under the current heading, then hands each
 * group to finishBlock. finishBlock joins a group's lines while keeping the source line of every
 * character, and drops link targets. It then lifts out code and bold spans and cuts the rest into
 * sentences, placing each span in its sentence. pageText and userPages load pages from the source
 * tree, and withSpanReplaced uses a parsed span's line to find it again in the raw text.
 */
#include "page_markup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

// A block's lines as they are gathered: each piece of text with the line it stands on.
struct Piece {
    int line = 0;
    QString text;
};

// A block still being collected by readPage: its kind, the line it starts on, the language after
// an opening fence, and its pieces in order.
struct Gathered {
    PageBlock::Kind kind = PageBlock::Paragraph;
    int line = 0;
    QString fenceLanguage;
    QList<Piece> pieces;
};

// The text of the pieces on one line, each character with its line.
void joinPieces(const QList<Piece>& pieces, bool asLines, QString& text, QList<int>& lines) {
    for (const Piece& piece : pieces) {
        // Fence lines keep their breaks, while other pieces are trimmed and joined with one space.
        // The separator takes the line of the character before it, so lines stays exactly as long
        // as text.
        if (!text.isEmpty()) {
            text += asLines ? QLatin1Char('\n') : QLatin1Char(' ');
            lines << lines.last();
        }
        const QString part = asLines ? piece.text : piece.text.trimmed();
        text += part;
        for (qsizetype i = 0; i < part.size(); ++i)
            lines << piece.line;
    }
}

// Links reduced to their text ("[daily tasks](daily-tasks.md#keys)" to "daily tasks"),
// outside code spans; the lines of the characters kept.
void reduceLinks(QString& text, QList<int>& lines) {
    QString out;
    QList<int> outLines;
    // Link text may not hold ']' or a backtick, and the target may not hold ')' or whitespace;
    // anything else is left as written.
    static const QRegularExpression link(QStringLiteral("^!?\\[([^\\]`]*)\\]\\([^)\\s]*\\)"));
    for (qsizetype i = 0; i < text.size();) {
        // A code span is copied whole, including any link syntax inside it. With no closing
        // backtick, only the backtick itself is copied and scanning resumes after it.
        if (text[i] == u'`') {
            const qsizetype end = text.indexOf(u'`', i + 1);
            const qsizetype stop = end < 0 ? i + 1 : end + 1;
            out += text.mid(i, stop - i);
            outLines += lines.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (text[i] == u'[' || (text[i] == u'!' && i + 1 < text.size() && text[i + 1] == u'[')) {
            const auto match = link.match(text.mid(i));
            if (match.hasMatch()) {
                const qsizetype inner = match.capturedStart(1);
                out += match.captured(1);
                // Only the link text's characters keep their lines, taken at their offset in the
                // original, so outLines stays aligned with out.
                outLines += lines.mid(i + inner, match.capturedLength(1));
                i += match.capturedLength(0);
                continue;
            }
        }
        out += text[i];
        outLines << lines[i];
        ++i;
    }
    text = out;
    lines = outLines;
}

// Where the block's sentences end in its plain text: after ".", "?" or "!" followed by a
// blank and a capital, a quote, a bracket or a word in bold or code. Marks inside a span
// ("e.g." in a label) end nothing.
QList<qsizetype> sentenceEnds(const QString& plain, const QList<PageSpan>& spans,
                              const QList<qsizetype>& starts) {
    // Span characters are masked so their punctuation ends no sentence, but the character after
    // the blank is still read from plain, and a span starting there counts.
    QString masked = plain;
    QList<bool> spanStart(plain.size() + 1, false);
    for (qsizetype s = 0; s < spans.size(); ++s) {
        for (qsizetype i = 0; i < spans[s].text.size(); ++i)
            masked[starts[s] + i] = u'x';
        spanStart[starts[s]] = true;
    }
    QList<qsizetype> ends;
    // Each end is the index just after the mark, so the blank goes to the next sentence and is
    // trimmed later. In "Press Save. Then quit." the '.' at 10 and the 'T' at 12 give an end at
    // 11.
    for (qsizetype i = 0; i + 2 < masked.size(); ++i) {
        if (!QStringLiteral(".?!").contains(masked[i]) || masked[i + 1] != u' ')
            continue;
        const QChar next = plain[i + 2];
        if (next.isUpper() || next == u'"' || next == u'(' || spanStart[i + 2])
            ends << i + 1;
    }
    // The text's length always closes the last sentence, so ends is never empty and lies beyond
    // every span start.
    ends << plain.size();
    return ends;
}

PageBlock finishBlock(const Gathered& gathered, int section) {
    PageBlock block;
    block.kind = gathered.kind;
    block.line = gathered.line;
    block.section = section;
    block.fenceLanguage = gathered.fenceLanguage;
    QString text;
    QList<int> lines;
    joinPieces(gathered.pieces, gathered.kind == PageBlock::Fence, text, lines);
    // Fence text stays verbatim, newlines included, as a single sentence with no spans.
    if (gathered.kind == PageBlock::Fence) {
        block.text = text;
        block.sentences << text;
        return block;
    }
    reduceLinks(text, lines);
    block.text = text;

    // The spans, and the text without their marks.
    QString plain;
    QList<qsizetype> starts;
    // A span needs at least one character between its marks, so a lone or empty mark such as "``"
    // stays plain text. A span's line is the line of its opening mark.
    for (qsizetype i = 0; i < text.size();) {
        const bool code = text[i] == u'`';
        const bool bold = text.mid(i, 2) == QLatin1String("**");
        const qsizetype markLength = code ? 1 : 2;
        const qsizetype end = code   ? text.indexOf(u'`', i + 1)
                              : bold ? text.indexOf(QStringLiteral("**"), i + 2)
                                     : -1;
        if ((code || bold) && end > i + markLength) {
            PageSpan span;
            span.kind = code ? PageSpan::Code : PageSpan::Bold;
            span.text = text.mid(i + markLength, end - i - markLength);
            span.line = lines[i];
            // starts records each span's offset in plain; sentenceEnds and the placement below
            // rely on it.
            starts << plain.size();
            plain += span.text;
            block.spans << span;
            i = end + markLength;
            continue;
        }
        plain += text[i];
        ++i;
    }
    const QList<qsizetype> ends = sentenceEnds(plain, block.spans, starts);
    qsizetype from = 0;
    for (const qsizetype end : ends) {
        block.sentences << plain.mid(from, end - from).trimmed();
        from = end;
    }
    for (qsizetype s = 0; s < block.spans.size(); ++s) {
        PageSpan& span = block.spans[s];
        const qsizetype start = starts[s];
        int sentence = 0;
        // The span belongs to the first sentence whose end lies beyond its start. before and after
        // are the rest of that sentence on either side, untrimmed.
        while (ends[sentence] <= start)
            ++sentence;
        span.sentence = sentence;
        const qsizetype sentenceStart = sentence == 0 ? 0 : ends[sentence - 1];
        span.before = plain.mid(sentenceStart, start - sentenceStart);
        span.after = plain.mid(start + span.text.size(), ends[sentence] - start - span.text.size());
        // opensBlock is set only for a span at offset 0 of the plain text, such as a bold label
        // leading an item.
        span.opensBlock = start == 0;
    }
    return block;
}

}  // namespace

Page readPage(const QString& name, const QString& text) {
    Page page;
    page.name = name;
    // Section 0 is the unnamed part before any heading; each block records the index of the last
    // heading seen.
    page.sections << QString();
    std::optional<Gathered> open;
    const auto flush = [&] {
        // A group with no pieces, such as an empty fence, yields no block.
        if (open && !open->pieces.isEmpty())
            page.blocks << finishBlock(*open, static_cast<int>(page.sections.size() - 1));
        open.reset();
    };
    static const QRegularExpression listMark(QStringLiteral("^\\s*(?:[-*+]|\\d+\\.)\\s+"));
    static const QRegularExpression tableRule(QStringLiteral("^\\|[\\s|:-]*$"));
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"));
    bool inComment = false;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int number = i + 1;
        // Inside a fence every line is kept as written until a line whose trimmed text starts with
        // three backticks; comments and headings are not interpreted there.
        if (open && open->kind == PageBlock::Fence) {
            if (line.trimmed().startsWith(QLatin1String("```")))
                flush();
            else
                open->pieces << Piece{number, line};
            continue;
        }
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            flush();
            // The opening line's text after the backticks becomes the language, so "```sh" gives
            // "sh".
            open = Gathered{PageBlock::Fence, number, line.trimmed().mid(3).trimmed(), {}};
            continue;
        }
        // An HTML comment left open on an earlier line swallows lines until "-->", and only the
        // text after it is read.
        if (inComment) {
            const qsizetype end = line.indexOf(QLatin1String("-->"));
            if (end < 0)
                continue;
            line = line.mid(end + 3);
            inComment = false;
        }
        // Whole comments on the line are removed; an unclosed one cuts the line at its start and
        // stays open for the following lines.
        line.remove(comment);
        if (const qsizetype start = line.indexOf(QLatin1String("<!--")); start >= 0) {
            line.truncate(start);
            inComment = true;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            flush();
            continue;
        }
        if (trimmed.startsWith(u'#')) {
            flush();
            // The heading text after the hashes names a new section, so "## Keys" gives "Keys".
            page.sections << trimmed.section(QRegularExpression(QStringLiteral("^#+\\s*")), 1);
            continue;
        }
        if (trimmed.startsWith(u'|')) {
            flush();
            // Each table row is its own block with its pipes kept; divider rows such as
            // "|---|:-:|" are dropped.
            if (!tableRule.match(trimmed).hasMatch()) {
                open = Gathered{PageBlock::TableRow, number, {}, {Piece{number, trimmed}}};
                flush();
            }
            continue;
        }
        if (trimmed.startsWith(u'>')) {
            flush();
            // Each quoted line becomes its own block without the '>'.
            open = Gathered{PageBlock::Quote, number, {}, {Piece{number, trimmed.mid(1)}}};
            flush();
            continue;
        }
        if (trimmed.startsWith(QLatin1String("!["))) {
            flush();
            continue;
        }
        // The marker and any indent are stripped. "**Bold** text" is not an item, since the
        // pattern needs a blank after a single mark. Plain lines that follow, up to a blank line
        // or another block, continue the item.
        if (const auto mark = listMark.match(line); mark.hasMatch()) {
            flush();
            open = Gathered{
                PageBlock::Item, number, {}, {Piece{number, line.mid(mark.capturedLength())}}};
            continue;
        }
        if (!open)
            open = Gathered{PageBlock::Paragraph, number, {}, {}};
        open->pieces << Piece{number, line};
    }
    // The last open group is kept even without a trailing blank line.
    flush();
    return page;
}

QString pageText(const QString& name) {
    // Paths are relative to the source tree; a file that cannot be opened is recorded as a
    // non-fatal test failure naming it.
    QFile file(QStringLiteral(VESK_SOURCE_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

QStringList userPages() {
    QStringList pages{QStringLiteral("README.md")};
    const QDir docs(QStringLiteral(VESK_SOURCE_DIR "/docs"));
    for (const QString& name : docs.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        if (name != QLatin1String("building.md") && name != QLatin1String("speed.md"))
            pages << QStringLiteral("docs/") + name;
    }
    return pages;
}

QString withSpanReplaced(const QString& text, const PageSpan& span, const QString& replacement) {
    const QString mark = span.kind == PageSpan::Bold ? QStringLiteral("**") : QStringLiteral("`");
    // The span's words may be separated by any whitespace in the source, because a span wrapped
    // across lines was joined with one space; a line break between two words still matches.
    QStringList words = span.text.split(u' ', Qt::SkipEmptyParts);
    for (QString& word : words)
        word = QRegularExpression::escape(word);
    const QRegularExpression written(QRegularExpression::escape(mark) +
                                     words.join(QStringLiteral("\\s+")) +
                                     QRegularExpression::escape(mark));
    qsizetype offset = 0;
    // Searching from the start of the span's line keeps an identical span earlier in the page from
    // being replaced.
    for (int line = 1; line < span.line && offset >= 0; ++line)
        offset = text.indexOf(u'\n', offset) + 1;
    const auto match = written.match(text, std::max<qsizetype>(offset, 0));
    EXPECT_TRUE(match.hasMatch()) << span.text.toStdString();
    if (!match.hasMatch())
        return text;
    // Only the first match is replaced, with the marks kept around the replacement; with no match
    // the text comes back unchanged.
    return text.left(match.capturedStart()) + mark + replacement + mark +
           text.mid(match.capturedEnd());
}
