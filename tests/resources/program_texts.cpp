#include "program_texts.h"

#include <sqlite3.h>
#include <QStringList>
#include <algorithm>

#include "core/string_table.h"
#include "messages_page_quotes.h"
#include "source_texts.h"

namespace {

// Every text of the program: the English string table, the literals of the sources and the
// database engine's messages.
QStringList programTexts() {
    QStringList texts;
    for (const QString& text : core::stringTable(QStringLiteral("EN")))
        texts << text;
    // A statement of the database's language is never a text the program shows.
    for (const QString& literal : literalsBelow(QStringLiteral("src"))) {
        if (!isStatement(literal))
            texts << literal;
    }
    for (int code = 0; code < 256; ++code)
        texts << QString::fromUtf8(sqlite3_errstr(code));
    return texts;
}

const QRegularExpression& placeholder() {
    static const QRegularExpression mark(QStringLiteral("%s[1-9]?|%[1-9][0-9]?"));
    return mark;
}

// The units a quote may begin and end with: the lines of a text, each cut after every
// sentence's end.
QStringList sentencesOf(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]+"));
    static const QRegularExpression sentenceEnd(QStringLiteral("(?<=[.?!])\\s+"));
    QStringList units;
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        for (const QString& sentence : line.split(sentenceEnd, Qt::SkipEmptyParts)) {
            if (!oneLine(sentence).isEmpty())
                units << oneLine(sentence);
        }
    }
    return units;
}

// A run of sentences with placeholders as a pattern that a quote must match whole: each
// placeholder filled with "…", with one word (a value: "Clients"), or with "…" and the words of
// a text of the program that begins with a placeholder (a count the program fills in with its
// words: "… records saved"), `filled` matching those words. Empty where the run has no word of
// its own, as "%1: %2", which would take any quote.
QString fillPattern(const QString& run, const QString& filled) {
    QString pattern;
    QString own;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& mark : placeholder().globalMatch(run)) {
        own += run.mid(at, mark.capturedStart() - at) + QLatin1Char(' ');
        pattern += QRegularExpression::escape(run.mid(at, mark.capturedStart() - at)) +
                   QStringLiteral("(?:\u2026(?:%1)?|[\\p{L}\\p{N}-]+)").arg(filled);
        at = mark.capturedEnd();
    }
    own += run.mid(at);
    pattern += QRegularExpression::escape(run.mid(at));
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    int words = 0;
    for (QRegularExpressionMatchIterator each = word.globalMatch(own); each.hasNext(); each.next())
        ++words;
    if (words < 1)
        return QString();
    return QRegularExpression::anchoredPattern(pattern);
}

}  // namespace

ProgramTexts::ProgramTexts() {
    QList<QStringList> texts;
    // The words after the placeholder a text begins with: what such a text adds to the
    // value it is filled with.
    QStringList fillings;
    for (const QString& text : programTexts()) {
        texts_ << oneLine(text);
        texts << sentencesOf(text);
        for (const QString& unit : texts.last()) {
            const auto mark = placeholder().match(unit);
            const QString rest = unit.mid(mark.capturedEnd());
            if (mark.hasMatch() && mark.capturedStart() == 0 &&
                !placeholder().match(rest).hasMatch() &&
                rest.contains(QRegularExpression(QStringLiteral("\\p{L}{2,}"))))
                fillings << QRegularExpression::escape(rest);
        }
    }
    fillings.removeDuplicates();
    const QString filled = fillings.join(u'|');
    for (const QStringList& units : texts) {
        for (qsizetype from = 0; from < units.size(); ++from) {
            QString run;
            for (qsizetype to = from; to < units.size(); ++to) {
                run += (to > from ? QStringLiteral(" ") : QString()) + units[to];
                if (!placeholder().match(run).hasMatch()) {
                    plain_.insert(run);
                } else if (const QString pattern = fillPattern(run, filled); !pattern.isEmpty()) {
                    filled_.append(QRegularExpression(pattern));
                }
            }
        }
    }
}

bool ProgramTexts::holds(const QString& quote) const {
    if (plain_.contains(quote))
        return true;
    return std::any_of(filled_.begin(), filled_.end(), [&](const QRegularExpression& text) {
        return text.match(quote).hasMatch();
    });
}

bool ProgramTexts::partOf(const QString& quote) const {
    static const QRegularExpression anything(QStringLiteral("\u2026|\\.\\.\\."));
    QStringList pieces = quote.trimmed().split(anything);
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece.trimmed());
    QString pattern = pieces.join(QStringLiteral(".*?"));
    if (pattern.isEmpty())
        return false;
    // Its first letter in either case: a page begins a sentence with a part of a text.
    if (const QChar first = quote.trimmed().front(); first.isLetter())
        pattern = QStringLiteral("[%1%2]").arg(first.toLower(), first.toUpper()) + pattern.mid(1);
    const QRegularExpression words(QStringLiteral("(?<![\\p{L}\\p{N}])") + pattern +
                                   QStringLiteral("(?![\\p{L}\\p{N}])"));
    return std::any_of(texts_.begin(), texts_.end(),
                       [&](const QString& text) { return words.match(text).hasMatch(); });
}
