/*
 * Turns "*" and "?" wildcards into one anchored, case-insensitive regular expression per Pattern.
 * matchesPattern builds a Pattern for each call. The folder searches build one Pattern and test it
 * against each entry name, in sorted order.
 */
#include "platform/os/file_patterns.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace os {

namespace {

// One pattern compiled once for matching many names.
class Pattern {
  public:
    explicit Pattern(const QString& pattern)
        : everything_(pattern == QLatin1String("*.*")), expression_(toExpression(pattern)) {}

    bool matches(const QString& name) const {
        return everything_ || expression_.match(name).hasMatch();
    }

  private:
    static QRegularExpression toExpression(const QString& pattern) {
        QString expression;
        for (const QChar c : pattern) {
            if (c == QLatin1Char('*')) {
                expression += QStringLiteral(".*");
            } else if (c == QLatin1Char('?')) {
                expression += QLatin1Char('.');
            } else {
                // Any other character is escaped, so "." and "[" match only themselves.
                expression += QRegularExpression::escape(QString(c));
            }
        }
        // Anchored so the whole name must match: "stat*.exe" rejects "mystat.exe".
        // DotMatchesEverything lets "*" cross line breaks too.
        return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    }

    bool everything_;
    QRegularExpression expression_;
};

}  // namespace

bool matchesPattern(const QString& name, const QString& pattern) {
    return Pattern(pattern).matches(name);
}

QStringList findEntries(const QString& folder, const QString& pattern, EntryKinds kinds) {
    // Hidden and System bring in names that start with a dot.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (kinds == EntryKinds::FilesAndFolders) {
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    }
    const Pattern matcher(pattern);
    QStringList found;
    for (const QString& name : QDir(folder).entryList(filters, QDir::Name | QDir::IgnoreCase)) {
        if (matcher.matches(name)) {
            found << name;
        }
    }
    return found;
}

QString findCompanionProgram(const QString& folder, const QString& pattern) {
    const Pattern matcher(pattern);
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Executable,
                                                            QDir::Name | QDir::IgnoreCase)) {
        const QString name = info.fileName();
        // The second test lets "stat*.exe" find "statistik", whose name with ".exe" added matches.
        // The first match in case-insensitive name order wins.
        if (matcher.matches(name) || matcher.matches(name + QStringLiteral(".exe"))) {
            return info.absoluteFilePath();
        }
    }
    return QString();
}

}  // namespace os
