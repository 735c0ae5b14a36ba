/*
 * Parses string tables of numbered texts and keeps one parsed table per language code for the
 * program's run. stringTable looks a code up in a cache guarded by a mutex. On the first request
 * for a code, it reads the compiled-in resource through stringTableData and resourcePath and
 * parses it with parseStringTable, which keeps the first entry of each id.
 */
#include "core/string_table.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace core {

namespace {

QString unescape(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'n') {
                result += u'\n';
                ++i;
                continue;
            }
            if (next == u't') {
                result += u'\t';
                ++i;
                continue;
            }
            if (next == u'\\') {
                result += u'\\';
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString resourcePath(const QString& languageCode) {
    if (languageCode == u"DE")
        return QStringLiteral(":/strings/de.tsv");
    if (languageCode == u"EN")
        return QStringLiteral(":/strings/en.tsv");
    if (languageCode == u"SP")
        return QStringLiteral(":/strings/es.tsv");
    return {};
}

}  // namespace

StringTable parseStringTable(const QByteArray& data, QStringList* problems) {
    StringTable table;
    const QString all = QString::fromUtf8(data);
    const QStringList lines = all.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        // Dropping a trailing carriage return lets files with CRLF line ends parse the same way.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        // tab > 0 asks for at least one character before the tab. A line with no tab, or one that
        // starts with a tab, leaves ok false, as does an id that is not a whole number, such as
        // "12a".
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            if (problems)
                problems->append(QStringLiteral("line %1: no id and tab").arg(n + 1));
            continue;
        }
        if (table.contains(id)) {
            if (problems)
                problems->append(QStringLiteral("line %1: id %2 repeated").arg(n + 1).arg(id));
            continue;
        }
        table.insert(id, unescape(line.mid(tab + 1)));
    }
    return table;
}

QStringList stringTableLanguages() {
    return {QStringLiteral("DE"), QStringLiteral("EN"), QStringLiteral("SP")};
}

QByteArray stringTableData(const QString& languageCode) {
    const QString path = resourcePath(languageCode);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const StringTable& stringTable(const QString& languageCode) {
    static QMutex mutex;
    static QMap<QString, StringTable> tables;
    QMutexLocker lock(&mutex);
    auto it = tables.find(languageCode);
    if (it == tables.end())
        it = tables.insert(languageCode, parseStringTable(stringTableData(languageCode)));
    return it.value();
}

}  // namespace core
