/*
 * Text functions on person names that use no database or program state. One swaps the umlaut
 * spelling to widen searches, one capitalises a typed name and can skip a name prefix, and one
 * maps DOS umlauts read as Windows-1252 back to the letters.
 */
#include "core/person_names.h"

#include <QChar>

namespace core {

QString SwapUmlautSpelling(const QString& name) {
    // Lower-casing first makes the result always lower case and finds the two-letter spellings
    // whatever case was typed.
    QString text = name.toLower();
    struct Pair {
        QChar umlaut;
        const char* letters;
    };
    static const Pair pairs[] = {
        {QChar(0x00E4), "ae"},
        {QChar(0x00F6), "oe"},
        {QChar(0x00FC), "ue"},
    };
    for (const Pair& pair : pairs) {
        const QString letters = QString::fromLatin1(pair.letters);
        // Each pair changes at most one place and in one direction only; a name holding ä never
        // has an "ae" turned into ä.
        const qsizetype umlaut = text.indexOf(pair.umlaut);
        if (umlaut >= 0) {
            text.replace(umlaut, 1, letters);
        } else {
            const qsizetype spelled = text.indexOf(letters);
            if (spelled >= 0)
                text.replace(spelled, letters.size(), QString(pair.umlaut));
        }
    }
    return text;
}

QString CapitalizeName(const QString& text, bool afterPrefix) {
    QString prefix;
    QString rest = text;
    if (afterPrefix &&
        (text.startsWith(QLatin1String("v.")) || text.startsWith(QLatin1String("von ")) ||
         text.startsWith(QLatin1String("van ")))) {
        // Without a blank (as in "v.stein") the split falls back to the last dot, and end + 1
        // keeps that dot in the prefix.
        qsizetype end = text.lastIndexOf(QLatin1Char(' '));
        if (end < 0)
            end = text.lastIndexOf(QLatin1Char('.'));
        prefix = text.left(end + 1);
        rest = text.mid(end + 1);
    }
    if (!rest.isEmpty())
        rest = rest.left(1).toUpper() + rest.mid(1);
    return prefix + rest;
}

QString ConvertDosUmlauts(const QString& text) {
    // The Windows-1252 reading of the DOS bytes 132, 148, 129, 142, 153, 154 and 225.
    struct Repair {
        char16_t dos;
        char16_t letter;
    };
    static const Repair repairs[] = {
        {u'\u201E', u'\u00E4'},  // 132: ä
        {u'\u201D', u'\u00F6'},  // 148: ö
        {u'\u0081', u'\u00FC'},  // 129 (unassigned in Windows-1252, kept as is): ü
        {u'\u017D', u'\u00C4'},  // 142: Ä
        {u'\u2122', u'\u00D6'},  // 153: Ö
        {u'\u0161', u'\u00DC'},  // 154: Ü
        {u'\u00E1', u'\u00DF'},  // 225: ß
    };
    QString result = text;
    // Each character is changed at most once: the inner loop stops at the first match, so a
    // replaced letter is never looked up again.
    for (QChar& c : result) {
        for (const Repair& repair : repairs) {
            if (c.unicode() == repair.dos) {
                c = QChar(repair.letter);
                break;
            }
        }
    }
    return result;
}

}  // namespace core
