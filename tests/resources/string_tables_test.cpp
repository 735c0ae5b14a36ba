/*
 * Checks the compiled-in string tables. Each language's data must parse without problems into ids
 * in the allowed ranges with non-blank texts. The German and Spanish tables must hold exactly the
 * English ids, with the same placeholders and accelerators. Every id that the code under src loads
 * with a literal number must be in every table, and those ids are read from the sources when the
 * tests run.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/string_table.h"

// Checks of the compiled-in string tables against each other and against the code.

namespace {

// Returns the distinct placeholders sorted, so "%s2 then %s1 and %s1" gives ["%s1", "%s2"]; order
// and repeats in a text do not count.
QStringList placeholdersOf(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%s[1-4]?"));
    QSet<QString> found;
    for (const auto& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    QStringList sorted(found.begin(), found.end());
    sorted.sort();
    return sorted;
}

// Text ids that the program's code loads with a literal id.
QMap<int, QString> idsUsedInCode() {
    // Only calls with a number written right after the bracket are found; an id passed as a
    // variable or constant is not seen.
    static const QRegularExpression call(QStringLiteral("\\bLoadText\\(\\s*(\\d+)"));
    QMap<int, QString> ids;
    QDirIterator files(QStringLiteral(VESK_SOURCE_DIR "/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        for (const auto& match : call.globalMatch(code))
            ids.insert(match.captured(1).toInt(), path);
    }
    return ids;
}

TEST(StringTablesTest, EveryTableReadsWithoutProblems) {
    for (const QString& language : core::stringTableLanguages()) {
        const QByteArray data = core::stringTableData(language);
        // Raw data is checked first, because an empty table would let the loop below pass without
        // checking anything.
        ASSERT_FALSE(data.isEmpty()) << language.toStdString();
        QStringList problems;
        const core::StringTable table = core::parseStringTable(data, &problems);
        EXPECT_TRUE(problems.isEmpty())
            << language.toStdString() << ": " << problems.join(u'\n').toStdString();
        for (auto it = table.begin(); it != table.end(); ++it) {
            EXPECT_GE(it.key(), 100) << language.toStdString();
            // The quoted texts end at 2021; texts of the program's own use ids from 3000.
            EXPECT_TRUE(it.key() <= 2021 || (it.key() >= 3000 && it.key() <= 4999))
                << language.toStdString() << " " << it.key();
            EXPECT_FALSE(it.value().trimmed().isEmpty())
                << language.toStdString() << " " << it.key();
        }
    }
}

TEST(StringTablesTest, AllTablesHoldTheSameIdsWithTheSamePlaceholders) {
    const core::StringTable& english = core::stringTable(QStringLiteral("EN"));
    // The size floor guards the comparison below, since an empty or truncated English table would
    // make it pass trivially.
    ASSERT_GT(english.size(), 500);
    // Only German and Spanish are compared here, against English as the reference.
    for (const QString& language : {QStringLiteral("DE"), QStringLiteral("SP")}) {
        const core::StringTable& other = core::stringTable(language);
        for (auto it = english.begin(); it != english.end(); ++it) {
            ASSERT_TRUE(other.contains(it.key())) << language.toStdString() << " " << it.key();
            EXPECT_EQ(placeholdersOf(other.value(it.key())), placeholdersOf(it.value()))
                << language.toStdString() << " " << it.key();
            // a menu accelerator in one language has one in every language
            EXPECT_EQ(other.value(it.key()).contains(u'&'), it.value().contains(u'&'))
                << language.toStdString() << " " << it.key();
        }
        // Together with the loop above, this makes the two tables' id sets equal, not just one
        // contained in the other.
        for (auto it = other.begin(); it != other.end(); ++it)
            EXPECT_TRUE(english.contains(it.key())) << language.toStdString() << " " << it.key();
    }
}

TEST(StringTablesTest, NoTextMixesTheBareAndTheNumberedPlaceholder) {
    for (const QString& language : core::stringTableLanguages()) {
        const core::StringTable& table = core::stringTable(language);
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QStringList found = placeholdersOf(it.value());
            // A text fails when the bare %s appears with any other placeholder: "%s and %s1" gives
            // two entries and fails, while "%s" alone or "%s1 %s2" passes.
            EXPECT_FALSE(found.contains(QStringLiteral("%s")) && found.size() > 1)
                << language.toStdString() << " " << it.key();
        }
    }
}

TEST(StringTablesTest, LanguageNameCodeAndTitle) {
    const struct {
        const char* language;
        const char* name;
    } cases[] = {{"DE", "Deutsch"}, {"EN", "English"}, {"SP", "Español"}};
    for (const auto& c : cases) {
        const core::StringTable& table = core::stringTable(QString::fromLatin1(c.language));
        // Ids 100, 101 and 102 hold each table's language name, its code and the program's name.
        EXPECT_EQ(table.value(100), QString::fromUtf8(c.name));
        EXPECT_EQ(table.value(101), QString::fromLatin1(c.language));
        EXPECT_EQ(table.value(102), QStringLiteral("Vesk"));
    }
}

TEST(StringTablesTest, EveryIdLoadedByTheCodeIsInEveryTable) {
    const QMap<int, QString> used = idsUsedInCode();
    // An empty scan, for instance from a wrong source folder, would make every table pass, so it
    // fails here instead.
    ASSERT_FALSE(used.isEmpty());
    for (const QString& language : core::stringTableLanguages()) {
        const core::StringTable& table = core::stringTable(language);
        for (auto it = used.begin(); it != used.end(); ++it) {
            EXPECT_TRUE(table.contains(it.key())) << language.toStdString() << " lacks " << it.key()
                                                  << " used in " << it.value().toStdString();
        }
    }
}

}  // namespace
