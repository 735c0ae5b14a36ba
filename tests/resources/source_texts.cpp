/*
 * Reads the program's own sources as text for the tests. literalsOf walks one file character by
 * character, skipping comments and character literals and gathering string literals. literalsBelow
 * runs it over every .cpp and .h file below a folder and keeps each folder's result for the rest
 * of the run. isStatement picks out the database statements among those literals.
 */
#include "source_texts.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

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
            // For '\'' the escape puts i on the closing quote at once; for 'x' two steps do the
            // same, and the loop only runs on for longer literals.
            i += code[i + 1] == u'\\' ? 3 : 2;
            while (i < code.size() && code[i] != u'\'')
                ++i;
            continue;
        }
        if (c == u'"') {
            for (++i; i < code.size() && code[i] != u'"'; ++i) {
                if (code[i] == u'\\' && i + 1 < code.size()) {
                    const QChar escaped = code[++i];
                    current += escaped == u'n' || escaped == u'r' ? QChar(u'\n')
                               : escaped == u't'                  ? QChar(u' ')
                                                                  : escaped;
                } else {
                    current += code[i];
                }
            }
            // The literal stays open across blanks and newlines, so a following "..." appends to
            // current, as "ab" "cd" gives "abcd".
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

const QStringList& literalsBelow(const QString& folder) {
    // The cache lives for the whole test run and the returned reference points into it, so each
    // folder is scanned once.
    static QHash<QString, QStringList> cache;
    if (!cache.contains(folder)) {
        QStringList all;
        QDirIterator files(QStringLiteral(VESK_SOURCE_DIR "/") + folder,
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that will not open is recorded as a failed expectation, and its read text
            // adds no literals.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            all << literalsOf(QString::fromUtf8(file.readAll()));
        }
        cache.insert(folder, all);
    }
    return cache[folder];
}

bool isStatement(const QString& literal) {
    // The match is case-sensitive and anchored at the start after blanks, so "SELECT id FROM t"
    // counts while "Select a file from the list" does not; DotMatchesEverything lets SELECT and
    // FROM lie on different lines of a joined literal.
    static const QRegularExpression statement(
        QStringLiteral("^\\s*(?:SELECT\\b.*\\bFROM\\b|INSERT "
                       "INTO\\b|UPDATE\\b.*\\bSET\\b|DELETE\\b.*\\bFROM\\b|"
                       "CREATE (?:UNIQUE )?(?:TABLE|INDEX|TRIGGER|VIEW)\\b|ALTER TABLE\\b|"
                       "DROP (?:TABLE|INDEX|TRIGGER|VIEW)\\b|PRAGMA\\b)"),
        QRegularExpression::DotMatchesEverythingOption);
    return statement.match(literal).hasMatch();
}
