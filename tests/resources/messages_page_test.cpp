// The boxes that docs/messages.md quotes against the program: each quoted line ("> " at the
// start of a line, also inside a list) is one text that the English program shows in a box.
// One text is a text of the English string table, a string of the program's sources or one
// of the database engine's messages: whole, or whole sentences or lines of it, where "…" or a
// value without punctuation ("Client") stands for each of its placeholders (%s, %s1, %1 ...).
// Two texts run together ("The repair … is completed. Nothing was changed.") are no text of
// the program, also where they meet at punctuation. Where the program itself puts two texts
// together in one line, the page marks the joint with "<!-- joint -->" between them; each
// side is then one text, apart from the spaces, colons and brackets the program puts between
// them. A quote that is the label of a control of Program preferences (an option, not a box)
// is found as well.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

#include "app/running_program.h"
#include "messages_page_quotes.h"
#include "page_markup.h"
#include "program_texts.h"
#include "settings/frm_vorgaben.h"
#include "shown_program.h"
#include "source_texts.h"
#include "support/prompt_script.h"

namespace {

// One text of the program, or a joint marked as such whose every side is one.
bool isOneTextOrAMarkedJoint(const QString& quote, const ProgramTexts& texts) {
    if (!quote.contains(kJointMark))
        return texts.holds(oneLine(quote));
    const QStringList sides = quote.split(kJointMark);
    return std::all_of(sides.begin(), sides.end(), [&](const QString& side) {
        static const QRegularExpression glue(QStringLiteral("^[\\s:()\\[\\]-]+|[\\s:()\\[\\]-]+$"));
        return texts.holds(oneLine(side)) || texts.holds(oneLine(QString(side).remove(glue)));
    });
}

// A text the program shows in a window, not in a box, and what it is there.
struct WindowText {
    QString text;
    QString what;
};

// Every text of the windows as built: titles, menus, tabs, buttons, check boxes, labels and
// frame titles, and the tool tips.
QList<WindowText> windowTexts(const ShownProgram& program) {
    QList<WindowText> texts;
    for (const ShownWindow& window : program.windows()) {
        if (window.boxes)
            continue;
        for (const ShownWord& word : window.words)
            texts << WindowText{word.text, QStringLiteral("shown in %1").arg(window.name)};
        for (const QString& tip : window.tips) {
            for (const QString& line : tip.split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
                if (!oneLine(line).isEmpty())
                    texts << WindowText{oneLine(line),
                                        QStringLiteral("a tool tip of %1").arg(window.name)};
            }
        }
    }
    return texts;
}

// The text of a window that `quote` is, or none.
std::optional<WindowText> windowTextQuoted(const QString& quote, const QList<WindowText>& shown) {
    for (const QString& side : quote.split(kJointMark)) {
        const QRegularExpression asShown = shownLinePattern(side);
        for (const WindowText& text : shown) {
            if (asShown.match(text.text).hasMatch())
                return text;
        }
    }
    return std::nullopt;
}

// What is wrong with a quote of a box: "" where it is one box text of the program.
QString faultOf(const QString& quote, const ProgramTexts& texts, const QList<WindowText>& shown) {
    if (const auto text = windowTextQuoted(quote, shown))
        return QStringLiteral("is \"%1\", %2, not a box").arg(text->text, text->what);
    if (!isOneTextOrAMarkedJoint(quote, texts))
        return QStringLiteral("is no one text of the program, nor a joint marked as such");
    return QString();
}

class MessagesPage : public RunningProgram {
  protected:
    // The texts of the windows of the English program, each window opened as the pages open it.
    QList<WindowText> shownTexts() {
        QList<QStringList> paths;
        for (const QString& name : userPages()) {
            for (const PageBlock& block : readPage(name, pageText(name)).blocks) {
                for (const PageSpan& span : block.spans) {
                    if (span.kind == PageSpan::Bold && span.text.contains(kMenuStep))
                        paths << span.text.split(kMenuStep);
                }
            }
        }
        const ShownProgram program([this] { start(QStringLiteral("EN"), true); }, paths);
        return windowTexts(program);
    }
};

TEST_F(MessagesPage, EveryQuotedBoxIsOneTextOfTheProgram) {
    const QList<MessagesPageQuote> quotes = quotesOfMessagesPage();
    ASSERT_GE(quotes.size(), 20);
    const ProgramTexts texts;
    const QList<WindowText> shown = shownTexts();
    ASSERT_FALSE(shown.isEmpty());
    for (const MessagesPageQuote& quote : quotes) {
        const QString fault = faultOf(quote.text, texts, shown);
        EXPECT_TRUE(fault.isEmpty()) << "docs/messages.md:" << quote.line << ": \""
                                     << quote.text.toStdString() << "\" " << fault.toStdString();
    }
}

// The check itself: a word changed in a quoted text, two texts run together (also at
// punctuation, and where a placeholder's value holds the other), a part of a sentence, and a
// setting's label quoted as a box are found; a text with its placeholders filled (also with a
// count and its words) and a joint the page marks pass.
TEST_F(MessagesPage, AQuoteThatIsNotOneBoxOfTheProgramIsFound) {
    const ProgramTexts texts;
    const QList<WindowText> shown = shownTexts();
    enum Verdict { Box, NoText, Window };
    struct Case {
        const char* quote;
        Verdict verdict;
    };
    const Case cases[] = {
        {"Wrong password", Box},
        {"Wrong passwort", NoText},
        {"Wrong password Save changes", NoText},
        {"The database file '…' can't be reached at the moment; the network may be down.", Box},
        {"The database file '…' can't be reached at the moment; the network might be down.",
         NoText},
        {"every record that could be read was saved.", NoText},
        {"The repair of the database \"…\" is completed. Nothing was changed.", NoText},
        {"Do you want to change the Clients for this appointment to … instead?", Box},
        {"Do you want to book the selected appointment for Nothing. Saving is not possible?",
         NoText},
        {"Do you want to book the selected appointment for the person typed?", NoText},
        {"The database \"…\" can't be defragmented or repaired while other workstations are "
         "logged in: … none of them needs to end",
         NoText},
        {"Unrecognized database format '…'. (database disk image is malformed)", NoText},
        {"Unrecognized database format '…'.<!-- joint --> (database disk image is malformed)", Box},
        {"ATTENTION : <!-- joint -->Do you want to change the Clients for this appointment to … "
         "instead?",
         Box},
        {"Table \"…\": … records saved, … records lost.", Box},
        {"Table \"…\": … records saved. Saving is not possible, … records lost.", NoText},
        {"Table \"…\": … records kept, … records lost.", NoText},
        {"An operator must be selected to save an appointment", Window},
        {"When a basic design appointment is deleted, keep the slot and remove only the …", Window},
    };
    for (const Case& c : cases) {
        const QString quote = QString::fromUtf8(c.quote);
        EXPECT_EQ(isOneTextOrAMarkedJoint(quote, texts), c.verdict != NoText) << c.quote;
        EXPECT_EQ(windowTextQuoted(quote, shown).has_value(), c.verdict == Window) << c.quote;
    }
}

// Broken copies of the real page, each with one quote changed next to a placeholder: words
// added after a "…" ("logged in: … none of them needs to end"), the word before it changed,
// and the "…" written as words of a value ("for the person typed"). Each is found.
TEST_F(MessagesPage, AQuoteChangedNextToAPlaceholderIsFound) {
    const ProgramTexts texts;
    const QList<WindowText> shown = shownTexts();
    const QString page = pageText(QStringLiteral("docs/messages.md"));
    const QStringList lines = page.split(u'\n');
    int broken = 0;
    for (const MessagesPageQuote& quote : quotesOfMessagesPage()) {
        const qsizetype at = quote.text.indexOf(QChar(0x2026));
        if (at < 0)
            continue;
        static const QRegularExpression wordBefore(QStringLiteral("(\\p{L}+)(\\W*)$"));
        const auto before = wordBefore.match(quote.text.left(at));
        QStringList changed{
            quote.text.left(at + 1) + QStringLiteral(" none of them needs to end") +
                quote.text.mid(at + 1),
            quote.text.left(at) + QStringLiteral("the one typed here") + quote.text.mid(at + 1)};
        if (before.hasMatch())
            changed << quote.text.left(before.capturedStart(1)) + QStringLiteral("another") +
                           quote.text.mid(before.capturedStart(2));
        for (const QString& text : changed) {
            QStringList copy = lines;
            copy[quote.line - 1].replace(quote.text, text);
            const QList<MessagesPageQuote> copied = quotesOf(copy.join(u'\n'));
            const auto edited =
                std::find_if(copied.begin(), copied.end(),
                             [&](const MessagesPageQuote& q) { return q.line == quote.line; });
            ASSERT_NE(edited, copied.end());
            EXPECT_FALSE(faultOf(edited->text, texts, shown).isEmpty())
                << "docs/messages.md:" << quote.line << " written \"" << text.toStdString()
                << "\" passes";
            ++broken;
        }
    }
    RecordProperty("broken copies", broken);
    EXPECT_GT(broken, 40);
}

// Broken copies of the real page, each with a quote added that is no box: a tool tip of a
// window as built that is one of the program's texts, and a statement of the database's
// language among the program's literals. Each is found.
TEST_F(MessagesPage, AToolTipOrAStatementQuotedAsABoxIsFound) {
    const ProgramTexts texts;
    const QList<WindowText> shown = shownTexts();
    QStringList notBoxes;
    for (const WindowText& text : shown) {
        if (text.what.startsWith(QLatin1String("a tool tip")) && texts.holds(text.text) &&
            notBoxes.size() < 10)
            notBoxes << text.text;
    }
    ASSERT_FALSE(notBoxes.isEmpty()) << "no tool tip of the windows is a text of the program";
    int statements = 0;
    for (const QString& literal : literalsBelow(QStringLiteral("src"))) {
        if (isStatement(literal) && !literal.contains(u'\n') && statements++ < 10)
            notBoxes << oneLine(literal);
    }
    ASSERT_GT(statements, 0);
    const QString page = pageText(QStringLiteral("docs/messages.md"));
    for (const QString& added : notBoxes) {
        const QList<MessagesPageQuote> copied =
            quotesOf(page + QStringLiteral("\n> ") + added + QStringLiteral("\n"));
        ASSERT_FALSE(copied.isEmpty());
        EXPECT_FALSE(faultOf(copied.last().text, texts, shown).isEmpty())
            << "\"" << added.toStdString() << "\" quoted as a box passes";
    }
    RecordProperty("broken copies", static_cast<int>(notBoxes.size()));
}

}  // namespace
