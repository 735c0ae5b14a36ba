/*
 * Implements the text procedures of the header on plain QString copies, so no argument is ever
 * changed. Positions that come back count from 1, as in the header. TrimBlanks is the shared step
 * that TrimCrLf and TrimNullChar finish with; every other procedure works on its argument alone.
 */
#include "core/text_utils.h"

namespace core {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    // This loop stops at first, so a text of blanks only gives "" and the two loops never cross.
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return text.mid(first, last - first);
}

QString ReplaceText(const QString& text, const QString& find, const QString& replacement) {
    if (text.isEmpty()) {
        return QString();
    }
    if (find.isEmpty()) {
        return text;
    }
    QString result = text;
    result.replace(find, replacement, Qt::CaseSensitive);
    return result;
}

QStringList SplitText(const QString& text, const QString& separator) {
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

int InStrReverse(int start, const QString& text, const QString& find) {
    if (find.isEmpty() || text.isEmpty()) {
        return 0;
    }
    // Example: text "abcabc" and find "bc" give last 5. A start of 4 searches back from index 3
    // and finds index 1, so the result is 2. The match at position 5 lies after start and is not
    // seen.
    const qsizetype last = text.size() - find.size() + 1;  // last position find fits at
    qsizetype from = start < 0 ? last : qMin<qsizetype>(start, last);
    // A find longer than the text, or a start of 0, leaves no position to search from.
    if (from < 1) {
        return 0;
    }
    const qsizetype index = text.lastIndexOf(find, from - 1, Qt::CaseSensitive);
    return index < 0 ? 0 : static_cast<int>(index + 1);
}

QString CutRight(const QString& text, int n) {
    if (text.isEmpty() || n <= 0) {
        return text;
    }
    // The qMax keeps an n beyond the length at a count of 0, so such an n gives "" rather than the
    // whole text that QString::left gives for a negative count.
    return text.left(qMax<qsizetype>(0, text.size() - n));
}

QString TrimCrLf(const QString& text) {
    QString result = TrimBlanks(text);
    // Each pair removed is trimmed again, so "\r\n \r\nab" becomes "ab". A lone "\r" or "\n" at
    // either end stays.
    while (result.startsWith(kCrLf)) {
        result = TrimBlanks(result.mid(2));
    }
    while (result.endsWith(kCrLf)) {
        result = TrimBlanks(result.chopped(2));
    }
    return result;
}

QString TrimNullChar(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return TrimBlanks(nul < 0 ? text : text.left(nul));
}

QString RemoveQuotes(const QString& text) {
    QString result = text;
    result.remove(QLatin1Char('"'));
    result.remove(QLatin1Char('\''));
    return result;
}

QString GetDigitsOnly(const QString& text) {
    QString result;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            result += c;
        }
    }
    return result;
}

QString ReplaceLineBreaks(const QString& text) {
    QString result = text;
    // The carriage returns are replaced before the line feeds go, so "a\r\nb" gives "a / b", a
    // lone "\n" simply disappears and a lone "\r" still gives " / ".
    result.replace(QLatin1Char('\r'), QStringLiteral(" / "));
    result.remove(QLatin1Char('\n'));
    return result;
}

}  // namespace core
