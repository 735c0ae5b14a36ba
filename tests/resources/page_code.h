#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "page_markup.h"

// What the pages set in code font, held against the program as built:
// - A file or folder name (a word with a "/", an extension, or a leading "~", ".", "*", "<" or
//   "$", the name of a file of the program's folder, or one that begins with the program's
//   name, "vesk-…") is made of the names and name
//   parts of the program: each run of letters in it is one of the files of the program's
//   folder as built, of the tree's top folder and scripts, of the platform's standard
//   folders, or of a name-like literal of the sources ("vesk.mdb", ".damaged", "-turn"), of a
//   word of the string table without blanks ("Vesk"), or of an example the pages give ("for
//   example `/mnt/practice`"). What stands for a part that changes ("…", "<name>", "*",
//   "$XDG_DATA_HOME") and digits may be anything. A name given as an example is not checked.
// - A line of the settings file ("MasterCode=…", in a block or section that speaks of
//   `vesk.ini` or the settings file, or in an ini block) has a key the program reads: one of its
//   literals, without regard to case as the program reads the file.
// - A command of one of the program's own programs or scripts ("bin/vesk-setup --examples
//   …", "scripts/build --run …") gives only options its usage (--help) names.
class CodeWords {
  public:
    // The examples the pages give are read from `pages`.
    explicit CodeWords(const QList<Page>& pages);

    // What is wrong with the page's words in code font, one line each: "page:line: `word` ...".
    QStringList faultsOf(const Page& page) const;

    // The words in code font and the lines of fenced blocks that the check reads, each as what.
    struct Place {
        enum Kind { File, Setting, Command };
        Kind kind = File;
        int line = 0;
        const PageSpan* span = nullptr;  // nullptr for a line of a fenced block
        QString text;
    };
    QList<Place> placesOf(const Page& page) const;

    // Whether a word in code font is a file or folder name the check reads.
    static bool isFileName(const PageSpan& span);
    // The runs of letters of a name that the check holds against the program's names.
    static QStringList lettersOf(QString name);
    // Whether a run of letters is part of a name of the program's.
    bool isNamePart(const QString& letters) const { return parts_.contains(letters); }
    // Whether the span is a name the page gives as an example.
    static bool isExample(const PageSpan& span);

  private:
    QString fileFault(const QString& name) const;
    QString settingFault(const QString& line) const;
    QString commandFault(const QString& command) const;
    QString usageOf(const QString& program) const;

    QSet<QString> parts_;   // the runs of letters of the program's names
    QStringList examples_;  // the names the pages give as examples
    QSet<QString> keys_;    // the literals of the sources in capitals: the settings' keys,
                            // which the settings file takes without regard to case
    mutable QHash<QString, QString> usages_;
};
