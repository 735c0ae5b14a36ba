/*
 * Reads the lines a page quotes and turns a quote into a pattern for a shown line. quotesOf walks
 * the page once, keeping each non-empty "> " line with its 1-based line number and the title that
 * the paragraph before its group names. oneLine collapses whitespace, and shownLinePattern builds
 * on it.
 */
#include "messages_page_quotes.h"

#include "page_markup.h"

#include <QRegularExpression>
#include <QStringList>

QList<MessagesPageQuote> quotesOfMessagesPage() {
    return quotesOf(pageText(QStringLiteral("docs/messages.md")));
}

QList<MessagesPageQuote> quotesOf(const QString& pageText) {
    const QStringList lines = pageText.split(u'\n');
    QList<MessagesPageQuote> quotes;
    static const QRegularExpression quoted(QStringLiteral("^\\s*> ?(.*)$"));
    static const QRegularExpression titled(QStringLiteral("\\btitled \"([^\"]+)\""));
    QString title;      // the title the paragraph before the current group of quotes names
    QString paragraph;  // the paragraph of text read last
    bool inQuotes = false;
    bool blankBefore = true;
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = quoted.match(lines[i]);
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty()) {
            // The title is looked up once per group of quotes, so every quote of a group gets the
            // title from the paragraph before the group's first line.
            if (!inQuotes) {
                const auto named = titled.match(paragraph);
                title = named.hasMatch() ? named.captured(1) : QString();
                inQuotes = true;
            }
            quotes.append({i + 1, match.captured(1).trimmed(), title});
            blankBefore = false;
            continue;
        }
        if (lines[i].trimmed().isEmpty()) {
            blankBefore = true;
            continue;
        }
        // A text line after a quote group or a blank line starts a new paragraph; any other text
        // line joins the one before it with a space.
        if (inQuotes || blankBefore)
            paragraph.clear();
        inQuotes = false;
        blankBefore = false;
        paragraph += QLatin1Char(' ') + lines[i].trimmed();
    }
    return quotes;
}

QString oneLine(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

QRegularExpression shownLinePattern(const QString& quote) {
    // "No … found" becomes the anchored pattern "No .+ found", which matches "No Client found" but
    // not "No found".
    QStringList pieces = oneLine(QString(quote).remove(kJointMark)).split(QChar(0x2026));
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece);
    return QRegularExpression(
        QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".+"))));
}
