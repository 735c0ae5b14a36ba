/*
 * Checks the words a page sets in code font against the program as built. The constructor gathers
 * runs of letters into parts_ from several sources: the build folder, the source tree, its scripts
 * and the build folders those scripts name, the platform's standard folders, source literals, the
 * string table and the pages' own examples. It also stores the source literals in capitals in
 * keys_. placesOf sorts a page's code spans and fenced lines into file, setting and command
 * places, and faultsOf sends each to fileFault, settingFault or commandFault, prefixing page and
 * line. commandFault runs each program with --help once and keeps its output in usages_.
 */
#include "page_code.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/string_table.h"
#include "source_texts.h"

namespace {

// The files of the program's folder as built: the folder of this test program, beside which
// the build puts the program, the programs beside it, the help and the templates.
const QStringList& programFolder() {
    // Listed once, on the first call; later changes to the folder are not seen for the rest of the
    // run.
    static const QStringList names =
        QDir(QCoreApplication::applicationDirPath())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    return names;
}

// A command's program: one of the program's own programs beside it, or a script of the tree;
// "" for another (cp, mount, sqlite3) and for the program itself, whose start is no usage.
QString programOf(const QString& command) {
    // The first blank-separated word is the program, leading blanks skipped; "./scripts/build
    // --run" gives "scripts/build".
    QString first = command.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (first.startsWith(QLatin1String("./")))
        first = first.mid(2);
    // A script counts only if that file exists in the source tree, so a mistyped script path gives
    // "" and its command is not checked.
    if (first.startsWith(QLatin1String("scripts/")) &&
        QFileInfo::exists(QStringLiteral(VESK_SOURCE_DIR "/") + first))
        return first;
    const QString name = first.section(u'/', -1);
    // Only the last path part is compared, so "bin/vesk-setup" gives "vesk-setup"; it must be
    // listed in the build folder and be executable there.
    if (name != QLatin1String("vesk") && name.startsWith(QLatin1String("vesk")) &&
        programFolder().contains(name) &&
        QFileInfo(QCoreApplication::applicationDirPath() + u'/' + name).isExecutable())
        return name;
    return QString();
}

}  // namespace

bool CodeWords::isFileName(const PageSpan& span) {
    const QString& text = span.text;
    static const QRegularExpression blank(QStringLiteral("\\s"));
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z][A-Za-z0-9]*$"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    // Rejects spans that read as prose, settings, options or addresses: any blank, "=", a leading
    // "--", "://", or no letter at all, as in "42".
    if (span.kind != PageSpan::Code || text.contains(blank) || text.contains(u'=') ||
        text.startsWith(QLatin1String("--")) || text.contains(QLatin1String("://")) ||
        !text.contains(letter))
        return false;
    // The first character is tested against this set: "~/x", ".damaged", "*.mdb", "<name>",
    // "$XDG_DATA_HOME".
    static const QString leading = QStringLiteral("~.*<$");
    // The program's own name, as its title reads in lower case: "vesk-setup" is a file of it.
    static const QString program = core::stringTable(QStringLiteral("EN")).value(102).toLower();
    // Matches the name alone or followed by "-", "_" or "."; escaping keeps any special characters
    // of the name literal.
    static const QRegularExpression own(
        QStringLiteral("^%1(?:$|[-_.])").arg(QRegularExpression::escape(program)));
    // text.front() cannot meet an empty text, since the letter test has already failed those; with
    // an empty name the pattern would match any word starting with "-", "_" or ".", hence the
    // guard.
    return text.contains(u'/') || extension.match(text).hasMatch() ||
           leading.contains(text.front()) || programFolder().contains(text) ||
           (!program.isEmpty() && own.match(text).hasMatch());
}

QStringList CodeWords::lettersOf(QString name) {
    // Placeholders go before splitting: "…", one "<…>" without nested brackets, "$" plus capitals
    // or underscores, and "*". "~/.local/share/<name>.mdb" gives "local", "share", "mdb"; digits
    // split runs too, so "vesk-2.log" gives "vesk", "log".
    static const QRegularExpression changing(QStringLiteral("\u2026|<[^<>]*>|\\$[A-Z_]+|\\*"));
    name.remove(changing);
    static const QRegularExpression notLetters(QStringLiteral("[^\\p{L}]+"));
    return name.split(notLetters, Qt::SkipEmptyParts);
}

bool CodeWords::isExample(const PageSpan& span) {
    // The phrase may stand anywhere in the text before the span, not only just ahead of it.
    static const QRegularExpression example(QStringLiteral("\\b(?:for example|e\\.g\\.)"));
    return example.match(span.before).hasMatch();
}

CodeWords::CodeWords(const QList<Page>& pages) {
    // Every source adds its runs of letters, not whole names: "vesk-setup" adds "vesk" and
    // "setup".
    const auto take = [this](const QString& name) {
        for (const QString& letters : lettersOf(name))
            parts_.insert(letters);
    };
    for (const QString& name : programFolder())
        take(name);
    const QDir tree(QStringLiteral(VESK_SOURCE_DIR));
    for (const QString& name : tree.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        take(name);
    for (const QString& name :
         QDir(tree.filePath(QStringLiteral("scripts"))).entryList(QDir::Files))
        take(name);
    // The build folders the scripts name.
    for (const QString& script :
         QDir(tree.filePath(QStringLiteral("scripts"))).entryList(QDir::Files)) {
        QFile file(tree.filePath(QStringLiteral("scripts/") + script));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "build-release/bin" captures "build-release", which take then splits into "build" and
        // "release".
        static const QRegularExpression folder(QStringLiteral("\\b(build[\\w-]*)/"));
        for (const auto& match : folder.globalMatch(QString::fromUtf8(file.readAll())))
            take(match.captured(1));
    }
    // Writing the home prefix as "~" keeps the letters of the home path itself out of parts_; only
    // the parts below it are added.
    const QString home = QDir::homePath();
    for (const auto location :
         {QStandardPaths::DesktopLocation, QStandardPaths::ApplicationsLocation,
          QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation,
          QStandardPaths::RuntimeLocation, QStandardPaths::TempLocation,
          QStandardPaths::GenericCacheLocation}) {
        QString path = QStandardPaths::writableLocation(location);
        if (path.startsWith(home))
            path = QStringLiteral("~") + path.mid(home.size());
        take(path);
    }
    // Every literal goes into keys_ in capitals, blanks or not; only literals without blanks give
    // name parts.
    for (const char* folder : {"src", "tools"}) {
        for (const QString& literal : literalsBelow(QString::fromLatin1(folder))) {
            keys_.insert(literal.toUpper());
            if (!literal.contains(QRegularExpression(QStringLiteral("\\s"))))
                take(literal);
        }
    }
    for (const QString& text : core::stringTable(QStringLiteral("EN"))) {
        if (!text.contains(QRegularExpression(QStringLiteral("\\s"))))
            take(text);
    }
    // An example goes into both examples_ and parts_, so its runs also pass where a page uses them
    // outside an example.
    for (const Page& page : pages) {
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                if (isFileName(span) && isExample(span)) {
                    examples_ << span.text;
                    take(span.text);
                }
            }
        }
    }
}

QString CodeWords::fileFault(const QString& name) const {
    QStringList unknown;
    // Each run missing from parts_ is named; "vesk.bak" with "bak" unknown gives one fault naming
    // "bak". A name with no letters passes.
    for (const QString& letters : lettersOf(name)) {
        if (!parts_.contains(letters))
            unknown << letters;
    }
    if (unknown.isEmpty())
        return QString();
    return QStringLiteral(
               "`%1` names no file of the program: \"%2\" is no part of the names of "
               "its files, its folders or its sources")
        .arg(name, unknown.join(QStringLiteral("\", \"")));
}

QString CodeWords::usageOf(const QString& program) const {
    // One run per program for the life of the object; usages_ is mutable so these const checks can
    // fill it. Merged channels catch usage printed on stderr.
    if (!usages_.contains(program)) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program.startsWith(QLatin1String("scripts/"))
                          ? QStringLiteral(VESK_SOURCE_DIR "/") + program
                          : QCoreApplication::applicationDirPath() + u'/' + program,
                      {QStringLiteral("--help")});
        // A timeout records a test failure, but whatever output came is still cached and used.
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        usages_.insert(program, QString::fromUtf8(process.readAll()));
    }
    return usages_.value(program);
}

QString CodeWords::commandFault(const QString& command) const {
    const QString program = programOf(command);
    if (program.isEmpty())
        return QString();
    const QString usage = usageOf(program);
    static const QRegularExpression option(QStringLiteral("--[A-Za-z][\\w-]*"));
    QStringList unknown;
    // Each option is sought in the whole usage text; the lookahead keeps "--example" from matching
    // inside "--examples". Option order and arguments are not checked.
    for (const auto& match : option.globalMatch(command)) {
        const QRegularExpression whole(QRegularExpression::escape(match.captured(0)) +
                                       QStringLiteral("(?![\\w-])"));
        if (!whole.match(usage).hasMatch())
            unknown << match.captured(0);
    }
    if (unknown.isEmpty())
        return QString();
    return QStringLiteral("`%1`: %2 takes no %3 (its usage: %4)")
        .arg(command, program, unknown.join(QStringLiteral(", ")), usage.trimmed());
}

QList<CodeWords::Place> CodeWords::placesOf(const Page& page) const {
    QList<Place> places;
    // Both must hold: "MasterCode=1" is a setting, while "path=x" (no capital before "=") and
    // "1a=b" are not.
    static const QRegularExpression setting(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*="));
    static const QRegularExpression capital(QStringLiteral("^[^=]*[A-Z]"));
    const auto isSetting = [](const QString& text) {
        return setting.match(text.trimmed()).hasMatch() && capital.match(text.trimmed()).hasMatch();
    };
    for (const PageBlock& block : page.blocks) {
        if (block.kind == PageBlock::Fence) {
            const QStringList lines = block.text.split(u'\n');
            for (int i = 0; i < lines.size(); ++i) {
                // Fence lines are numbered from the line after block.line.
                const int line = block.line + 1 + i;
                // In fences only ini lines can be settings and only sh lines commands; other
                // languages give no places, and the continue keeps fence spans unread.
                if (block.fenceLanguage == QLatin1String("ini") && isSetting(lines[i]))
                    places << Place{Place::Setting, line, nullptr, lines[i]};
                else if (block.fenceLanguage == QLatin1String("sh") &&
                         !programOf(lines[i]).isEmpty())
                    places << Place{Place::Command, line, nullptr, lines[i]};
            }
            continue;
        }
        const QString section = page.sections.value(block.section);
        // A setting span counts only where the block or its section speaks of the settings file.
        const bool aboutSettings = block.text.contains(QLatin1String("vesk.ini")) ||
                                   block.text.contains(QLatin1String("settings file")) ||
                                   section.contains(QLatin1String("settings file"));
        for (const PageSpan& span : block.spans) {
            if (span.kind != PageSpan::Code)
                continue;
            if (aboutSettings && isSetting(span.text))
                places << Place{Place::Setting, span.line, &span, span.text};
            // A command needs a blank, so a lone "vesk-setup" is read only as a file name. One
            // span can give several places; &span points into page, so a Place is only valid while
            // that page lives.
            if (span.text.contains(u' ') && !programOf(span.text).isEmpty())
                places << Place{Place::Command, span.line, &span, span.text};
            if (isFileName(span) && !isExample(span))
                places << Place{Place::File, span.line, &span, span.text};
        }
    }
    return places;
}

QString CodeWords::settingFault(const QString& line) const {
    // The key is the text before the first "=", compared in capitals against keys_.
    const QString key = line.trimmed().section(u'=', 0, 0);
    if (keys_.contains(key.toUpper()))
        return QString();
    return QStringLiteral("`%1`: the program reads no setting \"%2\"").arg(line.trimmed(), key);
}

QStringList CodeWords::faultsOf(const Page& page) const {
    QStringList faults;
    for (const Place& place : placesOf(page)) {
        QString fault;
        switch (place.kind) {
            case Place::Setting:
                fault = settingFault(place.text);
                break;
            case Place::Command:
                fault = commandFault(place.text);
                break;
            case Place::File: {
                QString name = place.text;
                // With example "/mnt/practice", "/mnt/practice/vesk.mdb" is checked as
                // "/vesk.mdb". Examples are tried in order, so a shortened name can be shortened
                // again by a later one.
                for (const QString& example : examples_) {
                    if (name.startsWith(example + u'/'))
                        name = name.mid(example.size());
                }
                fault = fileFault(name);
                break;
            }
        }
        if (!fault.isEmpty())
            faults << QStringLiteral("%1:%2: %3").arg(page.name).arg(place.line).arg(fault);
    }
    return faults;
}
