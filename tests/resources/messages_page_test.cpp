// The boxes that docs/messages.md quotes against the program: each quoted line ("> " at the
// start of a line, also inside a list) is a text the English program shows. A "…" in it
// stands for what changes from box to box. The rest must be the program's own words: the
// pieces between the "…" must stand in the English string table, in a string of the
// program's sources, or in the database engine's own messages. A piece may join several of
// those where they meet at punctuation ("'. (" before the engine's words in brackets), as
// the program joins them in one box.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "core/string_table.h"

namespace {

const QChar kVaries(0x2026);   // "…"
const QChar kSeparator(0x1f);  // between two texts of the corpus

QString normalised(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" "));
}

// The string literals of one source file, adjacent literals joined as the compiler joins
// them, with their escapes read.
QStringList literalsOf(const QString& code) {
    QStringList literals;
    QString current;
    bool open = false;  // a literal whose successor may still follow
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'/') {
            i = code.indexOf(u'\n', i);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'*') {
            i = code.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
            continue;
        }
        if (c == u'\'') {  // a character literal
            i += code[i + 1] == u'\\' ? 3 : 2;
            while (i < code.size() && code[i] != u'\'')
                ++i;
            continue;
        }
        if (c == u'"') {
            for (++i; i < code.size() && code[i] != u'"'; ++i) {
                if (code[i] == u'\\' && i + 1 < code.size()) {
                    const QChar escaped = code[++i];
                    current += escaped == u'n' || escaped == u'r' || escaped == u't' ? QChar(u' ')
                                                                                     : escaped;
                } else {
                    current += code[i];
                }
            }
            open = true;
            continue;
        }
        if (open && !c.isSpace()) {
            literals << current;
            current.clear();
            open = false;
        }
    }
    if (open)
        literals << current;
    return literals;
}

// Every text the check accepts, normalised, one after another between separators.
QString corpus() {
    QStringList texts;
    const core::StringTable& english = core::stringTable(QStringLiteral("EN"));
    for (const QString& text : english)
        texts << text;
    QDirIterator files(QStringLiteral(VESK_SOURCE_DIR "/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            texts << literalsOf(QString::fromUtf8(file.readAll()));
    }
    for (int code = 0; code < 256; ++code)
        texts << QString::fromUtf8(sqlite3_errstr(code));
    QString all;
    for (const QString& text : texts)
        all += kSeparator + normalised(text);
    return all + kSeparator;
}

bool hasLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Whether `piece` is the words of the corpus, where need be joined at punctuation: every
// part between two cuts (made only beside a punctuation mark) stands in one text, or is
// punctuation and space alone.
bool isProgramText(const QString& piece, const QString& all) {
    QList<qsizetype> cuts{0};
    for (qsizetype i = 1; i < piece.size(); ++i) {
        if (piece[i].isPunct() || piece[i - 1].isPunct())
            cuts << i;
    }
    cuts << piece.size();
    QList<bool> reached(cuts.size(), false);
    reached[0] = true;
    for (qsizetype from = 0; from < cuts.size(); ++from) {
        if (!reached[from])
            continue;
        for (qsizetype to = cuts.size() - 1; to > from; --to) {
            if (reached[to])
                continue;
            const QString part = piece.mid(cuts[from], cuts[to] - cuts[from]);
            if (!hasLetters(part) || all.contains(part))
                reached[to] = true;
        }
    }
    return reached.last();
}

struct Quote {
    int line = 0;
    QString text;
};

QList<Quote> quotesOfThePage() {
    QFile page(QStringLiteral(VESK_SOURCE_DIR "/docs/messages.md"));
    EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    QList<Quote> quotes;
    static const QRegularExpression quoted(QStringLiteral("^\\s*> ?(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = quoted.match(lines[i]);
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
            quotes.append({i + 1, normalised(match.captured(1)).trimmed()});
    }
    return quotes;
}

TEST(MessagesPage, EveryQuotedBoxIsTheProgramsOwnText) {
    const QList<Quote> quotes = quotesOfThePage();
    ASSERT_GE(quotes.size(), 20);
    const QString all = corpus();
    for (const Quote& quote : quotes) {
        for (const QString& piece : quote.text.split(kVaries, Qt::SkipEmptyParts)) {
            EXPECT_TRUE(isProgramText(piece, all))
                << "docs/messages.md:" << quote.line << ": \"" << piece.toStdString()
                << "\" is no text of the program";
        }
    }
}

// The check itself: a word changed in a quoted text, or two texts run together without
// punctuation between them, is found.
TEST(MessagesPage, AQuoteThatIsNotTheProgramsIsFound) {
    const QString all = corpus();
    struct Case {
        const char* piece;
        bool program;
    };
    const Case cases[] = {
        {"Wrong password", true},
        {"Wrong passwort", false},
        {"'. (database disk image is malformed)", true},
        {"The database file '", true},
        {"' can't be reached at the moment; the network may be down.", true},
        {"' can't be reached at the moment; the network might be down.", false},
        {"Wrong password Save changes", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isProgramText(QString::fromUtf8(c.piece), all), c.program) << c.piece;
}

}  // namespace
