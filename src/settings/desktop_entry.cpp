/*
 * Implements desktop entry text: escaping and unescaping values, quoting and splitting Exec
 * command lines, and editing the "[Desktop Entry]" group line by line. DesktopEntry::parse splits
 * the text into lines and records the group's bounds in groupStart_ and groupEnd_. lineOfKey
 * searches only between those bounds, and value, hasKey and setValue all go through it, so a group
 * exists only after parse or a first setValue. setValue keeps groupEnd_ in step with each line it
 * inserts, and text joins the lines again. desktopCommandLine and splitDesktopCommandLine share
 * the quoting rules of isReserved and escapedInQuotes.
 */
#include "settings/desktop_entry.h"

namespace settings {

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");

// Characters that make a word of the command line need quoting.
bool isReserved(QChar c) {
    // A word holding any of these, such as the blank in "my app", is written in double quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// Characters escaped with "\" inside a quoted word.
bool escapedInQuotes(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
           c == QLatin1Char('\\');
}

QString quoteWord(const QString& word) {
    QString written;
    // An empty word is quoted as "" so that it stays a word of its own instead of vanishing
    // between blanks.
    const bool quoted = word.isEmpty() || std::any_of(word.begin(), word.end(), isReserved);
    if (quoted)
        written += QLatin1Char('"');
    for (const QChar c : word) {
        // '%' is doubled whether or not the word is quoted: "50%" becomes 50%%.
        if (c == QLatin1Char('%'))
            written += QLatin1Char('%');
        else if (quoted && escapedInQuotes(c))
            written += QLatin1Char('\\');
        written += c;
    }
    if (quoted)
        written += QLatin1Char('"');
    return written;
}

// The key of a "key=value" line (blanks around it dropped); "" for other lines.
QString keyOfLine(const QString& line) {
    // Only a '#' in the very first column marks a comment, which has no key even if it holds '='.
    if (line.startsWith(QLatin1Char('#')))
        return QString();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // For example, "  Name = App" gives "Name"; a group header or any line without '=' gives "".
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

}  // namespace

QString escapeDesktopValue(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A blank becomes "\s" only at index 0, because value() trims the text after '=' and would
        // lose a leading blank; later blanks stay as they are.
        if (c == QLatin1Char('\\'))
            text += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            text += QStringLiteral("\\t");
        else if (c == QLatin1Char(' ') && i == 0)
            text += QStringLiteral("\\s");
        else
            text += c;
    }
    return text;
}

QString unescapeDesktopValue(const QString& text) {
    QString value;
    value.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone '\' at the very end is kept as it stands.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            value += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
            case u's':
                value += QLatin1Char(' ');
                break;
            case u'n':
                value += QLatin1Char('\n');
                break;
            case u't':
                value += QLatin1Char('\t');
                break;
            case u'r':
                value += QLatin1Char('\r');
                break;
            case u'\\':
                value += QLatin1Char('\\');
                break;
            default:
                // An unknown escape such as "\x" keeps both characters, so the text passes through
                // unchanged.
                value += c;
                value += next;
                break;
        }
    }
    return value;
}

QString desktopCommandLine(const QString& program, const QStringList& arguments) {
    // For example, "/opt/my app" with {"-x"} gives "/opt/my app" in double quotes, then " -x".
    QString line = quoteWord(program);
    for (const QString& argument : arguments)
        line += QLatin1Char(' ') + quoteWord(argument);
    return line;
}

QStringList splitDesktopCommandLine(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        // Inside quotes, '\' is dropped only before '"', '`', '$' or '\', and "%%" reads as one
        // '%'; blanks belong to the word.
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < commandLine.size() &&
                       escapedInQuotes(commandLine.at(i + 1))) {
                word += commandLine.at(++i);
            } else if (c == QLatin1Char('%') && i + 1 < commandLine.size() &&
                       commandLine.at(i + 1) == QLatin1Char('%')) {
                word += commandLine.at(++i);
            } else {
                word += c;
            }
        } else if (c == QLatin1Char(' ')) {
            // Runs of blanks yield no empty words; an empty word survives only as "", because the
            // opening quote sets inWord.
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else {
            // Outside quotes, "%%" also reads as one '%', undoing the doubling done by quoteWord.
            if (c == QLatin1Char('%') && i + 1 < commandLine.size() &&
                commandLine.at(i + 1) == QLatin1Char('%'))
                ++i;
            word += c;
            inWord = true;
        }
    }
    // A quote left open at the end discards every word, not only the last one.
    if (quoted)
        return {};
    if (inWord)
        words << word;
    return words;
}

bool DesktopEntry::parse(const QString& text) {
    lines_ = text.split(QLatin1Char('\n'));
    // Text ending in '\n' leaves an empty last element; dropping it keeps text(), which appends
    // '\n', from adding another break on each round trip.
    if (!lines_.isEmpty() && lines_.last().isEmpty())
        lines_.removeLast();
    groupStart_ = -1;
    groupEnd_ = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString line = lines_.at(i).trimmed();
        // Checked before the header comparison, so any later line starting with '[', even a second
        // "[Desktop Entry]", ends the first group.
        if (groupStart_ >= 0 && line.startsWith(QLatin1Char('['))) {
            groupEnd_ = i;
            break;
        }
        if (line == kGroup)
            groupStart_ = i;
    }
    if (groupStart_ < 0)
        return false;
    if (groupEnd_ < 0)
        groupEnd_ = lines_.size();
    return true;
}

qsizetype DesktopEntry::lineOfKey(const QString& key) const {
    // Only the first matching line is found, and keys compare case-sensitively; an entry without a
    // group finds nothing.
    for (qsizetype i = groupStart_ + 1; groupStart_ >= 0 && i < groupEnd_; ++i) {
        if (keyOfLine(lines_.at(i)) == key)
            return i;
    }
    return -1;
}

bool DesktopEntry::hasKey(const QString& key) const {
    return lineOfKey(key) >= 0;
}

QString DesktopEntry::value(const QString& key) const {
    const qsizetype line = lineOfKey(key);
    if (line < 0)
        return QString();
    const QString& text = lines_.at(line);
    // Takes the text after the first '=', trims it, then unescapes it: "Name = \sApp" gives "
    // App".
    return unescapeDesktopValue(text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed());
}

void DesktopEntry::setValue(const QString& key, const QString& value) {
    if (groupStart_ < 0) {
        // Starting empty, as ShortcutText does, this gives lines ["[Desktop Entry]"], groupStart_
        // 0 and groupEnd_ 1.
        lines_ << kGroup;
        groupStart_ = lines_.size() - 1;
        groupEnd_ = lines_.size();
    }
    const QString line = key + QLatin1Char('=') + escapeDesktopValue(value);
    const qsizetype existing = lineOfKey(key);
    if (existing >= 0) {
        lines_[existing] = line;
        return;
    }
    // After the group's last key, ahead of the blank lines that part it from the next.
    qsizetype at = groupEnd_;
    // With lines [header, "A=1", "", "[Other]"], groupEnd_ 3 steps back to 2, so the key goes
    // after "A=1" and the blank still separates the groups.
    while (at > groupStart_ + 1 && lines_.at(at - 1).trimmed().isEmpty())
        --at;
    lines_.insert(at, line);
    // Keeps later lookups reaching the group's last line.
    ++groupEnd_;
}

QString DesktopEntry::text() const {
    // The result always ends with one line break; no lines give "\n".
    return lines_.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace settings
