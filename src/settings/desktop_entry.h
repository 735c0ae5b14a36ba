#pragma once

#include <QString>
#include <QStringList>

// The text of XDG Desktop Entry files (the desktop's and the session start's launchers):
// value escaping, the quoting of the command line, and reading and changing the keys
// of the "[Desktop Entry]" group.
namespace settings {

// A value of type string as a file writes it: "\" as "\\", line breaks and tabs as
// "\n", "\r" and "\t", a leading blank as "\s".
QString escapeDesktopValue(const QString& value);
// The value that an escaped text stands for.
QString unescapeDesktopValue(const QString& text);

// The Exec value that runs program with arguments, before the value escaping: every
// word that holds a blank or another reserved character is put in double quotes (with
// '"', '`', '$' and '\' escaped inside them), and '%' is doubled so that nothing reads
// as a field code.
QString desktopCommandLine(const QString& program, const QStringList& arguments);
// The words of an Exec value (already unescaped); empty when its quoting is broken.
QStringList splitDesktopCommandLine(const QString& commandLine);

// The lines of a desktop entry file, kept as they stand so that a change of one key
// leaves the rest of the file as it was.
class DesktopEntry {
  public:
    DesktopEntry() = default;
    // Reads the text of a file; false when it has no "[Desktop Entry]" group.
    bool parse(const QString& text);

    // The unescaped value of a key of the "[Desktop Entry]" group; "" when it is missing.
    QString value(const QString& key) const;
    bool hasKey(const QString& key) const;
    // Sets a key of the group (escaping the value), adding it at the group's end when
    // missing.
    void setValue(const QString& key, const QString& value);

    QString text() const;

  private:
    qsizetype lineOfKey(const QString& key) const;
    QStringList lines_;
    qsizetype groupStart_ = -1;  // the line of "[Desktop Entry]"
    qsizetype groupEnd_ = -1;    // the line after the group's last line
};

}  // namespace settings
