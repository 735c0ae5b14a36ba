// What the pages set in code font against the program as built, as page_code.h tells: each
// file or folder name is one of the program's, each line of the settings file has a key the
// program reads, each command of the program's own programs and scripts gives options their
// usage names; and the check itself, on broken copies of the real pages.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

#include "page_code.h"
#include "page_markup.h"

namespace {

class PageCode : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const QString& name : userPages())
            pages_ << readPage(name, pageText(name));
        code_ = std::make_unique<CodeWords>(pages_);
    }
    // Whether the broken copy `text` of the page has a fault at that line.
    bool foundAt(const Page& page, const QString& text, int line) const {
        const QStringList faults = code_->faultsOf(readPage(page.name, text));
        const QString where = QStringLiteral("%1:%2:").arg(page.name).arg(line);
        return std::any_of(faults.begin(), faults.end(),
                           [&](const QString& fault) { return fault.startsWith(where); });
    }

    QList<Page> pages_;
    std::unique_ptr<CodeWords> code_;
};

TEST_F(PageCode, EveryNameSettingAndOptionInCodeFontIsOneOfTheProgram) {
    for (const Page& page : pages_) {
        const QStringList faults = code_->faultsOf(page);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
}

// Broken copies of the real pages, each with one file or folder name made wrong: its last run
// of letters (its extension, its suffix, its own name) written as a word that no name of the
// program holds. Each is found at its line.
TEST_F(PageCode, AWrongFileNameIsFound) {
    QString wrong;
    for (const QString& word : {QStringLiteral("bak"), QStringLiteral("orig"),
                                QStringLiteral("lck"), QStringLiteral("corrupt")}) {
        if (!code_->isNamePart(word)) {
            wrong = word;
            break;
        }
    }
    ASSERT_FALSE(wrong.isEmpty());
    int broken = 0;
    for (const Page& page : pages_) {
        const QString text = pageText(page.name);
        for (const PageBlock& block : page.blocks) {
            for (const PageSpan& span : block.spans) {
                const QStringList letters = CodeWords::lettersOf(span.text);
                if (!CodeWords::isFileName(span) || CodeWords::isExample(span) || letters.isEmpty())
                    continue;
                // A name of one word gets the wrong one as its extension.
                QString name = span.text;
                if (letters.size() == 1 && name == letters.first())
                    name += u'.' + wrong;
                else
                    name.replace(name.lastIndexOf(letters.last()), letters.last().size(), wrong);
                EXPECT_TRUE(foundAt(page, withSpanReplaced(text, span, name), span.line))
                    << page.name.toStdString() << ":" << span.line << ": `"
                    << span.text.toStdString() << "` written `" << name.toStdString() << "` passes";
                ++broken;
            }
        }
    }
    RecordProperty("broken copies", broken);
    EXPECT_GT(broken, 50);
}

// Broken copies of the real pages, each with the key of one line of the settings file misspelt
// ("MasterCodes="), and each with one option of a command of the program's own programs and
// scripts misspelt ("--example"). Each is found at its line.
TEST_F(PageCode, AWrongSettingOrOptionIsFound) {
    static const QRegularExpression option(QStringLiteral("--[A-Za-z][\\w-]*"));
    int settings = 0;
    int options = 0;
    for (const Page& page : pages_) {
        const QString text = pageText(page.name);
        for (const CodeWords::Place& place : code_->placesOf(page)) {
            QStringList wrong;
            if (place.kind == CodeWords::Place::Setting) {
                wrong << QString(place.text).insert(place.text.indexOf(u'='), u's');
                ++settings;
            }
            if (place.kind == CodeWords::Place::Command) {
                for (const auto& given : option.globalMatch(place.text)) {
                    wrong << QString(place.text).remove(given.capturedEnd() - 1, 1);
                    ++options;
                }
            }
            for (const QString& changed : wrong) {
                QString copy;
                if (place.span != nullptr) {
                    copy = withSpanReplaced(text, *place.span, changed);
                } else {
                    QStringList lines = text.split(u'\n');
                    lines[place.line - 1].replace(place.text, changed);
                    copy = lines.join(u'\n');
                }
                EXPECT_TRUE(foundAt(page, copy, place.line))
                    << page.name.toStdString() << ":" << place.line << ": `"
                    << place.text.toStdString() << "` written `" << changed.toStdString()
                    << "` passes";
            }
        }
    }
    RecordProperty("settings", settings);
    RecordProperty("options", options);
    EXPECT_GE(settings, 5);
    EXPECT_GE(options, 4);
}

}  // namespace
