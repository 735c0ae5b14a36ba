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

#include <sqlite3.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "app/running_program.h"
#include "core/string_table.h"
#include "messages_page_quotes.h"
#include "settings/frm_vorgaben.h"
#include "source_texts.h"
#include "support/prompt_script.h"

namespace {

// Every text of the program: the English string table, the literals of the sources and the
// database engine's messages.
QStringList programTexts() {
    QStringList texts;
    for (const QString& text : core::stringTable(QStringLiteral("EN")))
        texts << text;
    texts << literalsBelow(QStringLiteral("src"));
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
// placeholder filled with "…", with a value without punctuation, or with "…" and such words
// after it (a count the program fills in with its words: "… records saved"). Empty where the run
// has no word of its own, as "%1: %2", which would take any quote.
QString fillPattern(const QString& run) {
    QString pattern;
    QString own;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& mark : placeholder().globalMatch(run)) {
        own += run.mid(at, mark.capturedStart() - at) + QLatin1Char(' ');
        pattern +=
            QRegularExpression::escape(run.mid(at, mark.capturedStart() - at)) +
            QStringLiteral("(?:\u2026(?: [\\p{L}\\p{N} -]+)?|[\\p{L}\\p{N}][\\p{L}\\p{N} -]*)");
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

// The texts a quote may be: every run of whole sentences of every text of the program.
class ProgramTexts {
  public:
    ProgramTexts() {
        for (const QString& text : programTexts()) {
            const QStringList units = sentencesOf(text);
            for (qsizetype from = 0; from < units.size(); ++from) {
                QString run;
                for (qsizetype to = from; to < units.size(); ++to) {
                    run += (to > from ? QStringLiteral(" ") : QString()) + units[to];
                    if (!placeholder().match(run).hasMatch()) {
                        plain_.insert(run);
                    } else if (const QString pattern = fillPattern(run); !pattern.isEmpty()) {
                        filled_.append(QRegularExpression(pattern));
                    }
                }
            }
        }
    }

    bool holds(const QString& quote) const {
        if (plain_.contains(quote))
            return true;
        return std::any_of(filled_.begin(), filled_.end(), [&](const QRegularExpression& text) {
            return text.match(quote).hasMatch();
        });
    }

  private:
    QSet<QString> plain_;
    QList<QRegularExpression> filled_;
};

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

// The lines of every label, check box, button and frame title of Program preferences, as
// the program shows them.
QStringList labelsOfProgramPreferences() {
    QStringList labels;
    QWidget& preferences = settings::frmVorgaben();
    QStringList shown;
    for (const QAbstractButton* button : preferences.findChildren<const QAbstractButton*>())
        shown << button->text().remove(QLatin1Char('&'));
    for (const QLabel* label : preferences.findChildren<const QLabel*>())
        shown << label->text();
    for (const QGroupBox* box : preferences.findChildren<const QGroupBox*>())
        shown << box->title();
    for (const QString& text : shown) {
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]+"))))
            if (!oneLine(line).isEmpty())
                labels << oneLine(line);
    }
    return labels;
}

// The label that `quote` is, or "".
QString labelQuoted(const QString& quote, const QStringList& labels) {
    for (const QString& side : quote.split(kJointMark)) {
        const QRegularExpression asLabel = shownLinePattern(side);
        for (const QString& label : labels) {
            if (asLabel.match(label).hasMatch())
                return label;
        }
    }
    return QString();
}

// What is wrong with a quote of a box: "" where it is one box text of the program.
QString faultOf(const QString& quote, const ProgramTexts& texts, const QStringList& labels) {
    if (const QString label = labelQuoted(quote, labels); !label.isEmpty())
        return QStringLiteral("is the label \"%1\" of Program preferences, not a box").arg(label);
    if (!isOneTextOrAMarkedJoint(quote, texts))
        return QStringLiteral("is no one text of the program, nor a joint marked as such");
    return QString();
}

class MessagesPage : public RunningProgram {
  protected:
    // The labels of Program preferences, opened from the menu in the English program.
    QStringList labels() {
        start(QStringLiteral("EN"), true);
        PromptScript prompts;  // Program preferences opens without asking
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(settings::frmVorgaben().isVisible());
        return labelsOfProgramPreferences();
    }
};

TEST_F(MessagesPage, EveryQuotedBoxIsOneTextOfTheProgram) {
    const QList<MessagesPageQuote> quotes = quotesOfMessagesPage();
    ASSERT_GE(quotes.size(), 20);
    const ProgramTexts texts;
    const QStringList shownLabels = labels();
    ASSERT_FALSE(shownLabels.isEmpty());
    for (const MessagesPageQuote& quote : quotes) {
        const QString fault = faultOf(quote.text, texts, shownLabels);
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
    const QStringList shownLabels = labels();
    enum Verdict { Box, NoText, Label };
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
        {"Unrecognized database format '…'. (database disk image is malformed)", NoText},
        {"Unrecognized database format '…'.<!-- joint --> (database disk image is malformed)", Box},
        {"ATTENTION : <!-- joint -->Do you want to change the Clients for this appointment to … "
         "instead?",
         Box},
        {"Table \"…\": … records saved, … records lost.", Box},
        {"Table \"…\": … records saved. Saving is not possible, … records lost.", NoText},
        {"An operator must be selected to save an appointment", Label},
        {"When a basic design appointment is deleted, keep the slot and remove only the …", Label},
    };
    for (const Case& c : cases) {
        const QString quote = QString::fromUtf8(c.quote);
        EXPECT_EQ(isOneTextOrAMarkedJoint(quote, texts), c.verdict != NoText) << c.quote;
        EXPECT_EQ(labelQuoted(quote, shownLabels).isEmpty(), c.verdict != Label) << c.quote;
    }
}

}  // namespace
