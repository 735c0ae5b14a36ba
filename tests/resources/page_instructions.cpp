/*
 * Holds a parsed documentation page against facts measured from the program: the lines and buttons
 * of its message boxes, what each button, key or tick does, its numbers of seconds and exit
 * statuses, the names of files beside its database, quotes in running text and the steps of a
 * procedure. Box lines and button texts come from a QMessageBox set up by ui::setUpMessageBox, so
 * they are the texts the program shows. actorFaults first gathers Mentions of boxes (after a run
 * of block quotes, or in a sentence quoting a box line) and checks the bold buttons in them, then
 * walks every block for keys and ticks. Each check returns one fault line per finding, prefixed
 * "page:line: " by where.
 */
#include "page_instructions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSet>
#include <algorithm>
#include <functional>

#include "messages_page_quotes.h"
#include "page_code.h"
#include "page_words.h"
#include "shown_program.h"

// Splits on any run of CR or LF and keeps only pieces that are still non-empty after oneLine, so
// line indices count kept lines only.
QStringList linesOf(const ui::PromptRequest& box) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList lines;
    for (const QString& line : box.text.split(lineBreaks, Qt::SkipEmptyParts)) {
        if (!oneLine(line).isEmpty())
            lines << oneLine(line);
    }
    return lines;
}

// The box is set up but never shown; the texts come in the order QMessageBox::buttons() gives,
// each passed through shownText.
QStringList buttonsOf(const ui::PromptRequest& box) {
    QMessageBox shown;
    ui::setUpMessageBox(shown, box);
    QStringList texts;
    for (QAbstractButton* button : shown.buttons())
        texts << shownText(button->text());
    return texts;
}

// A result missing from the table maps to NoButton, for which button() finds nothing, so the text
// is "". Example: vbYes maps to QMessageBox::Yes, and that button's shown text is returned.
QString buttonTextOf(const ui::PromptRequest& box, int result) {
    static const QHash<int, QMessageBox::StandardButton> standard = {
        {ui::vbOK, QMessageBox::Ok},         {ui::vbCancel, QMessageBox::Cancel},
        {ui::vbAbort, QMessageBox::Abort},   {ui::vbRetry, QMessageBox::Retry},
        {ui::vbIgnore, QMessageBox::Ignore}, {ui::vbYes, QMessageBox::Yes},
        {ui::vbNo, QMessageBox::No}};
    QMessageBox shown;
    ui::setUpMessageBox(shown, box);
    QAbstractButton* button = shown.button(standard.value(result, QMessageBox::NoButton));
    return button != nullptr ? shownText(button->text()) : QString();
}

namespace {

QString where(const Page& page, int line) {
    return QStringLiteral("%1:%2: ").arg(page.name).arg(line);
}

// The names that a button of a box may have: those of the program's boxes of every style, and
// those of the boxes of the list.
QSet<QString> buttonNames(const QList<Actors>& subjects) {
    // Every button text any box could show, not only the mentioned box's own, so a bold "Yes"
    // beside an OK-only box still counts as a button and is then reported as foreign to it.
    QSet<QString> names;
    for (const int style : {ui::vbOKOnly, ui::vbOKCancel, ui::vbAbortRetryIgnore, ui::vbYesNoCancel,
                            ui::vbYesNo, ui::vbRetryCancel}) {
        // Only style and buttons are set; the text stays empty, as only the buttons are read.
        ui::PromptRequest box;
        box.style = box.buttons = style;
        for (const QString& name : buttonsOf(box))
            names.insert(name);
    }
    for (const Actors& subject : subjects) {
        if (subject.kind == Actors::Box) {
            for (const QString& name : buttonsOf(subject.box))
                names.insert(name);
        }
    }
    return names;
}

// The words on each side of a span in its clause: from the last ";" before it, or the last actor
// named before it, to the next ";", or the next actor named.
void sidesOf(const PageBlock& block, qsizetype at,
             const std::function<bool(const PageSpan&)>& isActor, QString& before, QString& after) {
    // Starts from the span's own words on each side and narrows them by other actors of the same
    // sentence: an earlier actor cuts before to what follows its last occurrence, a later one cuts
    // after at its first occurrence. Example: after "**Cancel**" in "**Cancel** books the person;
    // **OK** books", after is cut at "OK" and then at ";", leaving " books the person".
    const PageSpan& span = block.spans[at];
    before = span.before;
    after = span.after;
    for (qsizetype other = 0; other < block.spans.size(); ++other) {
        const PageSpan& actor = block.spans[other];
        if (other == at || actor.sentence != span.sentence || !isActor(actor))
            continue;
        if (other < at) {
            if (const qsizetype end = before.lastIndexOf(actor.text); end >= 0)
                before = before.mid(end + actor.text.size());
        } else if (const qsizetype start = after.indexOf(actor.text); start >= 0) {
            after.truncate(start);
        }
    }
    // Cut at semicolons only after the actor cuts, so a ";" nearer than any actor still bounds the
    // clause.
    if (const qsizetype semicolon = before.lastIndexOf(u';'); semicolon >= 0)
        before = before.mid(semicolon + 1);
    if (const qsizetype semicolon = after.indexOf(u';'); semicolon >= 0)
        after.truncate(semicolon);
}

// The outcomes the text tells, by the words of the subject.
QSet<QString> toldIn(const QString& text, const Actors& subject) {
    // Collects every outcome whose words match, so one clause can tell several outcomes at once.
    QSet<QString> outcomes;
    for (const auto& [words, outcome] : subject.told) {
        if (words.match(text).hasMatch())
            outcomes.insert(outcome);
    }
    return outcomes;
}

// What is wrong where the words of a clause that follow an actor tell an outcome that is not the
// actor's; "" where they tell none or the actor's.
QString outcomeFault(const Actors& subject, const QString& actor, const QString& clause) {
    // No fault when the clause tells nothing, the actor has no recorded outcome, or any told
    // outcome is the actor's.
    const QSet<QString> told = toldIn(clause, subject);
    const QString did = subject.did.value(actor);
    if (told.isEmpty() || did.isEmpty() || told.contains(did))
        return QString();
    // The set is sorted so the report lists outcomes in a fixed order.
    QStringList said(told.begin(), told.end());
    said.sort();
    return QStringLiteral("**%1** (%2) told as what %3 does: \"%4\"; the program: %5")
        .arg(actor, subject.name, said.join(QStringLiteral(", ")), clause.trimmed(), did);
}

// The state a clause gives a check box whose text is the span: "ticked", "unticked", or "".
QString tickStateOf(const QString& before, const QString& after) {
    // "ticked" is tested first. Example: after " ticked" gives "ticked"; after " left unticked"
    // gives "unticked"; after " is not ticked" misses the ticked pattern, as "not" stands between,
    // and meets the second unticked alternative. The after patterns are case-sensitive.
    static const QRegularExpression ticks(QStringLiteral("\\b(?:tick|ticking)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ticked(QStringLiteral("^\\s*(?:is\\s+)?ticked\\b"));
    static const QRegularExpression without(QStringLiteral("\\b(?:without|untick|unticking)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unticked(
        QStringLiteral("^\\s*(?:left |is not |not )?unticked\\b|^\\s*(?:left |is )?not ticked\\b"));
    if (ticks.match(before).hasMatch() || ticked.match(after).hasMatch())
        return QStringLiteral("ticked");
    if (without.match(before).hasMatch() || unticked.match(after).hasMatch())
        return QStringLiteral("unticked");
    return QString();
}

// A place where the page speaks of a box: after the quotes of its lines (the block that follows
// them), or in the sentence of a quote of one of its lines in running text.
struct Mention {
    // Points into the subjects list given to actorFaults, which must outlive the mentions; block
    // indexes page.blocks.
    const Actors* subject = nullptr;
    qsizetype block = 0;
    int sentence = -1;  // -1: the whole block
    int line = 0;
};

// The boxes of the list one of whose lines the quote is: with the index of that line.
QList<std::pair<const Actors*, qsizetype>> boxesQuoted(const QString& quote,
                                                       const QList<Actors>& subjects) {
    // At most one entry per box: the index of the first of its lines that the quote matches
    // through shownLinePattern.
    QList<std::pair<const Actors*, qsizetype>> boxes;
    const QRegularExpression asShown = shownLinePattern(quote);
    for (const Actors& subject : subjects) {
        if (subject.kind != Actors::Box)
            continue;
        const QStringList lines = linesOf(subject.box);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (asShown.match(lines[i]).hasMatch()) {
                boxes << std::pair{&subject, i};
                break;
            }
        }
    }
    return boxes;
}

// The runs of quoted lines of boxes of the list: the faults of their lines, and where the page
// speaks of each box after them.
QList<Mention> quoteRuns(const Page& page, const QList<Actors>& subjects, QStringList& faults) {
    // Walks one past the last block so a run reaching the end is closed. A quote of a box's first
    // line opens that box; quotes of lines of an open box continue the run; a quote of another
    // listed box's line under an open run is a fault; a quote of no listed box ends the run. A
    // non-quote block in the same section as the block before it becomes a Mention of each open
    // box.
    QList<Mention> mentions;
    QList<const Actors*> open;  // the boxes whose first lines the run quoted
    // The line of the run's first quote, set only as a run opens; it is reported for the meaning
    // check.
    int runLine = 0;
    for (qsizetype b = 0; b <= page.blocks.size(); ++b) {
        const bool quote = b < page.blocks.size() && page.blocks[b].kind == PageBlock::Quote;
        if (!quote) {
            // open is non-empty only after a quote block, so b is at least 1 and b - 1 is valid
            // here.
            if (!open.isEmpty() && b < page.blocks.size() &&
                page.blocks[b].section == page.blocks[b - 1].section) {
                for (const Actors* subject : open)
                    mentions << Mention{subject, b, -1, runLine};
            }
            open.clear();
            continue;
        }
        const PageBlock& block = page.blocks[b];
        const QString text = oneLine(block.text);
        const auto quoted = boxesQuoted(text, subjects);
        // Only the first box whose first line matches is opened, even if several listed boxes
        // share it.
        const auto first = std::find_if(quoted.begin(), quoted.end(),
                                        [](const auto& box) { return box.second == 0; });
        if (first != quoted.end()) {
            if (open.isEmpty())
                runLine = block.line;
            open << first->first;
            continue;
        }
        const bool ofOpen = std::any_of(quoted.begin(), quoted.end(),
                                        [&](const auto& box) { return open.contains(box.first); });
        if (ofOpen)
            continue;
        if (!open.isEmpty() && !quoted.isEmpty()) {
            faults << where(page, block.line) +
                          QStringLiteral(
                              "quotes \"%1\", a line of the box of %2, under the "
                              "first line of the box of %3, which shows:\n%4")
                              .arg(text, quoted.first().first->name, open.last()->name,
                                   open.last()->box.text);
        }
        // A box the list does not hold begins.
        open.clear();
    }
    return mentions;
}

// The places where running text quotes a line of a box of the list: the sentence of the quote.
QList<Mention> quotesInRunningText(const Page& page, const QList<Actors>& subjects) {
    // Matches text between double quotes, keeping an inner "…" (quote, ellipsis, quote) as part of
    // it.
    static const QRegularExpression quoted(QStringLiteral("\"((?:\"\u2026\"|[^\"])+)\""));
    QList<Mention> mentions;
    for (qsizetype b = 0; b < page.blocks.size(); ++b) {
        const PageBlock& block = page.blocks[b];
        if (block.kind == PageBlock::Quote || block.kind == PageBlock::Fence)
            continue;
        for (int s = 0; s < block.sentences.size(); ++s) {
            // Each quote yields one Mention per box it quotes, with its sentence index, so only
            // bold spans of that sentence are checked.
            for (const auto& match : quoted.globalMatch(block.sentences[s])) {
                for (const auto& [subject, line] : boxesQuoted(match.captured(1), subjects))
                    mentions << Mention{subject, b, s, block.line};
            }
        }
    }
    return mentions;
}

}  // namespace

QStringList actorFaults(const Page& page, const QList<Actors>& subjects) {
    QStringList faults;
    const QSet<QString> buttons = buttonNames(subjects);
    QList<Mention> mentions = quoteRuns(page, subjects, faults);
    mentions += quotesInRunningText(page, subjects);
    for (const Mention& mention : mentions) {
        const Actors& subject = *mention.subject;
        const PageBlock& block = page.blocks[mention.block];
        const QStringList own = buttonsOf(subject.box);
        // Serves also as the actor test of sidesOf, so a clause ends at any button name, not only
        // this box's.
        const auto isButton = [&](const PageSpan& span) {
            return span.kind == PageSpan::Bold && buttons.contains(span.text);
        };
        for (qsizetype at = 0; at < block.spans.size(); ++at) {
            const PageSpan& span = block.spans[at];
            // A Mention from running text checks only its sentence; one after a quote run
            // (sentence -1) checks the whole block.
            if (!isButton(span) || (mention.sentence >= 0 && span.sentence != mention.sentence))
                continue;
            if (!own.contains(span.text)) {
                faults << where(page, span.line) +
                              QStringLiteral("**%1** named for the box of %2, whose buttons are %3")
                                  .arg(span.text, subject.name, own.join(QStringLiteral(", ")));
                continue;
            }
            QString before;
            QString after;
            sidesOf(block, at, isButton, before, after);
            // The clause is the button text plus the words after it; the words before are not used
            // for buttons.
            if (const QString fault = outcomeFault(subject, span.text, span.text + after);
                !fault.isEmpty())
                faults << where(page, span.line) + fault;
        }
        // Checked only for Mentions after quote runs, and only where the subject names a meaning;
        // all sentences of the block are read as one text.
        if (mention.sentence < 0 && !subject.means.isEmpty() &&
            !toldIn(block.sentences.join(u' '), subject).contains(subject.means))
            faults << where(page, mention.line) +
                          QStringLiteral(
                              "the text after the quotes of the box of %1 does not "
                              "tell what it means (%2): \"%3\"")
                              .arg(subject.name, subject.means, block.sentences.join(u' '));
    }
    for (const Actors& subject : subjects) {
        if (subject.kind == Actors::Box)
            continue;
        // For Keys the recorded key names go through keyOf so they can be compared with keyOfSpan
        // of the page's bold spans.
        QHash<QString, QString> did;
        for (auto it = subject.did.begin(); it != subject.did.end(); ++it)
            did.insert(subject.kind == Actors::Keys ? keyOf(it.key()) : it.key(), it.value());
        // Returns the actor a bold span names, or "": for a Tick only a span equal to the check
        // box text counts, otherwise keyOfSpan must be a key of did.
        const auto actorOf = [&](const PageSpan& span) {
            if (span.kind != PageSpan::Bold)
                return QString();
            if (subject.kind == Actors::Tick)
                return span.text == subject.tick ? span.text : QString();
            const QString key = keyOfSpan(span);
            return did.contains(key) ? key : QString();
        };
        // Keys and ticks are looked for in every block, with no quote of a box needed.
        for (const PageBlock& block : page.blocks) {
            const auto isActor = [&](const PageSpan& span) { return !actorOf(span).isEmpty(); };
            for (qsizetype at = 0; at < block.spans.size(); ++at) {
                QString actor = actorOf(block.spans[at]);
                if (actor.isEmpty())
                    continue;
                QString before;
                QString after;
                sidesOf(block, at, isActor, before, after);
                // A tick's actor becomes its state in the clause; where the clause gives none, the
                // actor is "", did holds no outcome for it and no fault follows.
                if (subject.kind == Actors::Tick)
                    actor = tickStateOf(before, after);
                // A copy carrying the normalised did, so outcomeFault looks up the actor under the
                // same key it was found with.
                Actors named = subject;
                named.did = did;
                if (const QString fault = outcomeFault(named, actor, block.spans[at].text + after);
                    !fault.isEmpty())
                    faults << where(page, block.spans[at].line) + fault;
            }
        }
    }
    return faults;
}

namespace {

// A number written as a word, as the pages write small ones.
int numberOf(const QString& text) {
    // Digits are read first, then the words zero to ten by their index, then twenty and thirty;
    // anything else gives -1. Example: "ten" gives 10, "20" gives 20.
    static const QStringList words = {
        QStringLiteral("zero"),  QStringLiteral("one"),   QStringLiteral("two"),
        QStringLiteral("three"), QStringLiteral("four"),  QStringLiteral("five"),
        QStringLiteral("six"),   QStringLiteral("seven"), QStringLiteral("eight"),
        QStringLiteral("nine"),  QStringLiteral("ten")};
    bool digits = false;
    const int value = text.toInt(&digits);
    if (digits)
        return value;
    if (const qsizetype word = words.indexOf(text.toLower()); word >= 0)
        return static_cast<int>(word);
    if (text.compare(QLatin1String("twenty"), Qt::CaseInsensitive) == 0)
        return 20;
    if (text.compare(QLatin1String("thirty"), Qt::CaseInsensitive) == 0)
        return 30;
    return -1;
}

}  // namespace

QStringList numberFaults(const Page& page, const QList<ProgramNumber>& numbers) {
    static const QRegularExpression seconds(
        QStringLiteral("\\b(\\d+|one|two|three|four|five|six|seven|eight|nine|ten|twenty|thirty)"
                       "\\s+(?:seconds?|s)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only digits and only lower case "exit status" are read here; word numbers count for seconds
    // alone.
    static const QRegularExpression exitStatus(QStringLiteral("\\bexit status\\s+(\\d+)\\b"));
    static const QRegularExpression measured(QStringLiteral("\\b(?:took|measured)\\b"));
    struct Given {
        ProgramNumber::Unit unit;
        int value;
        QString text;  // the sentence or row that gives it
        int line;
    };
    QList<Given> given;
    // Index of the " exit status " header cell among the row's cells split on "|", where the empty
    // piece before the first "|" counts too; any block that is not a table row resets it, so it
    // applies only to rows of that table.
    int exitColumn = -1;
    for (const PageBlock& block : page.blocks) {
        if (block.kind != PageBlock::TableRow) {
            exitColumn = -1;
        } else {
            const QStringList cells = block.text.split(u'|');
            if (const qsizetype header = cells.indexOf(QStringLiteral(" exit status "));
                header >= 0) {
                exitColumn = static_cast<int>(header);
                // The header row gives no number, and continue skips its sentences as well.
                continue;
            }
            if (exitColumn >= 0 && exitColumn < cells.size())
                given << Given{ProgramNumber::ExitStatus, numberOf(cells[exitColumn].trimmed()),
                               block.text, block.line};
        }
        // Table rows and other blocks have their sentences scanned too; only fenced blocks are
        // skipped.
        if (block.kind == PageBlock::Fence)
            continue;
        for (const QString& sentence : block.sentences) {
            for (const auto& match : seconds.globalMatch(sentence))
                given << Given{ProgramNumber::Seconds, numberOf(match.captured(1)), sentence,
                               block.line};
            for (const auto& match : exitStatus.globalMatch(sentence))
                given << Given{ProgramNumber::ExitStatus, numberOf(match.captured(1)), sentence,
                               block.line};
        }
    }
    QStringList faults;
    // A number is right where any program number of the same unit whose about pattern matches its
    // text has its value. Example: "every 10 seconds" matches the refresh pattern, the program's
    // refresh is 20, so the fault lists "the refresh of the views 20". A number no pattern matches
    // is passed only when its text says "took" or "measured".
    for (const Given& number : given) {
        const QString unit = number.unit == ProgramNumber::Seconds ? QStringLiteral("seconds")
                                                                   : QStringLiteral("exit status");
        QStringList spoken;
        bool right = false;
        for (const ProgramNumber& known : numbers) {
            if (known.unit != number.unit || !known.about.match(number.text).hasMatch())
                continue;
            spoken << QStringLiteral("%1 %2").arg(known.name).arg(known.value);
            right = right || known.value == number.value;
        }
        if (right || (spoken.isEmpty() && measured.match(number.text).hasMatch()))
            continue;
        faults << where(page, number.line) +
                      (spoken.isEmpty()
                           ? QStringLiteral("%1 %2: the program has no such number for \"%3\"")
                                 .arg(unit)
                                 .arg(number.value)
                                 .arg(number.text)
                           : QStringLiteral("%1 %2 in \"%3\"; the program's: %4")
                                 .arg(unit)
                                 .arg(number.value)
                                 .arg(number.text, spoken.join(QStringLiteral(", "))));
    }
    return faults;
}

QStringList databaseNameFaults(const Page& page, const QString& database,
                               const QStringList& names) {
    // Each "…", angle-bracket part or run of digits in a written name becomes ".+". Example:
    // "vesk.mdb.damaged.2" becomes the anchored pattern of "vesk.mdb.damaged." followed by ".+".
    static const QRegularExpression changing(QStringLiteral("\u2026|<[^<>]*>|\\d+"));
    QStringList faults;
    for (const PageBlock& block : page.blocks) {
        for (const PageSpan& span : block.spans) {
            // A name, also one with blanks ("vesk.mdb.damaged - lost records.txt"), not a
            // command that names the file.
            const QString name = span.text.section(u'/', -1);
            // Only code spans not marked as examples whose last path part begins with the database
            // name are read; a span whose part before the last "/" holds a blank is skipped.
            if (span.kind != PageSpan::Code || CodeWords::isExample(span) ||
                !name.startsWith(database) || span.text.section(u'/', 0, -2).contains(u' '))
                continue;
            QString pattern;
            qsizetype at = 0;
            for (const auto& part : changing.globalMatch(name)) {
                pattern += QRegularExpression::escape(name.mid(at, part.capturedStart() - at)) +
                           QStringLiteral(".+");
                at = part.capturedEnd();
            }
            pattern += QRegularExpression::escape(name.mid(at));
            const QRegularExpression written(QRegularExpression::anchoredPattern(pattern));
            if (std::none_of(names.begin(), names.end(),
                             [&](const QString& made) { return written.match(made).hasMatch(); }))
                faults << where(page, span.line) +
                              QStringLiteral(
                                  "`%1`: the program names no file beside %2 so; it "
                                  "names them %3")
                                  .arg(span.text, database, names.join(QStringLiteral(", ")));
        }
    }
    return faults;
}

QList<RunningQuote> runningQuotesOf(const Page& page) {
    // Code spans are blanked with as many spaces as they hold, backticks kept, so quotes inside
    // code are not found while positions stay those of block.text; before and after come from the
    // blanked text.
    static const QRegularExpression code(QStringLiteral("`[^`]*`"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:\"\u2026\"|[^\"])+)\""));
    QList<RunningQuote> quotes;
    for (const PageBlock& block : page.blocks) {
        if (block.kind == PageBlock::Quote || block.kind == PageBlock::Fence)
            continue;
        // What stands in code font is blanked out, its marks kept.
        QString text = block.text;
        for (const auto& span : code.globalMatch(block.text))
            text.replace(span.capturedStart() + 1, span.capturedLength() - 2,
                         QString(span.capturedLength() - 2, u' '));
        for (const auto& match : quoted.globalMatch(text))
            quotes << RunningQuote{block.line, match.captured(1), text.left(match.capturedStart()),
                                   text.mid(match.capturedEnd())};
    }
    return quotes;
}

QList<ProcedureStep> procedureOf(const Page& page, const QString& section,
                                 const QList<std::pair<QRegularExpression, QString>>& actions) {
    QList<ProcedureStep> steps;
    // Steps are the Item blocks whose section index is that of the heading with this exact text.
    const qsizetype heading = page.sections.indexOf(section);
    for (const PageBlock& block : page.blocks) {
        if (block.section != heading || block.kind != PageBlock::Item)
            continue;
        ProcedureStep step{block.line, QString()};
        const QString text = block.sentences.join(u' ');
        // The first action in list order whose words match the step's sentences wins; a step
        // matching none keeps "" and is still listed, in page order.
        for (const auto& [words, action] : actions) {
            if (words.match(text).hasMatch()) {
                step.action = action;
                break;
            }
        }
        steps << step;
    }
    return steps;
}
