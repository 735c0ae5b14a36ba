#include "persons/record_encoding.h"

#include <QStringDecoder>
#include <algorithm>

#include "core/settings_file.h"

namespace persons {

namespace {

// What the record's line and the setting are called where a refusal names them.
const QLatin1String kRecordKey("ZEICHENSATZ");
const QLatin1String kEncodingsRead(
    "UTF-8, 1252, 1250, 1254, 850, 437, 865, 852, 857 or ISO-8859-1");

// How to name the encoding where a record can't be read without it.
QString namingHint() {
    return QStringLiteral("name the encoding in a line %1= of the record or set %2= in vesk.ini")
        .arg(kRecordKey, QLatin1String(core::kHandOverCodePageKey));
}

QString codePageName(os::CodePage page) {
    switch (page) {
        case os::CodePage::Windows1252:
            return QStringLiteral("Windows-1252");
        case os::CodePage::Windows1250:
            return QStringLiteral("Windows-1250");
        case os::CodePage::Windows1254:
            return QStringLiteral("Windows-1254");
        case os::CodePage::Dos850:
            return QStringLiteral("DOS code page 850");
        case os::CodePage::Dos437:
            return QStringLiteral("DOS code page 437");
        case os::CodePage::Dos865:
            return QStringLiteral("DOS code page 865");
        case os::CodePage::Dos852:
            return QStringLiteral("DOS code page 852");
        case os::CodePage::Dos857:
            return QStringLiteral("DOS code page 857");
        case os::CodePage::Latin1:
            break;
    }
    return QStringLiteral("ISO-8859-1");
}

// The text of UTF-8 bytes, none where they are not UTF-8.
std::optional<QString> fromUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// ---- The letters of Western names ----

bool isWesternLetter(QChar c) {
    static const QString letters =
        QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜŸßàáâãäåæçèéêëìíîïñòóôõöøùúûüÿŒœ");
    return letters.contains(c);
}

// "š" and "ž" after a lower-case letter, inside a word of a Central European name ("Košice",
// "Božena"), as Western programs write those names too; their bytes read as no letter there in
// DOS ("Ü" after a lower-case letter, "×"). Elsewhere they count against a reading: "Ž" at the
// start of a word is the DOS "Ä" of "Äbersold", and "Š" in capitals the DOS "è".
bool centralEuropeanLetter(QChar c, QChar before) {
    return QStringView(u"\u0161\u017E").contains(c) && before.isLower();
}

QChar baseLetter(QChar c) {
    const QString decomposed = c.decomposition();
    return (decomposed.isEmpty() ? c : decomposed.at(0)).toLower();
}

bool isVowel(QChar c) {
    return c.isLetter() && QStringView(u"aeiouy\u00E6\u00F8\u0153").contains(baseLetter(c));
}

// A Western letter where it never stands in a name or address, `before` and `after` its
// neighbours (a blank at the value's edges).
bool misplacedLetter(QChar c, QChar before, QChar after) {
    const QChar lower = c.toLower();
    const bool wordStart = !before.isLetter();
    const bool wordEnd = !after.isLetter();
    const auto nextIn = [after](const char16_t* letters) {
        return QStringView(letters).contains(after.toLower());
    };
    if (wordStart && QStringView(u"ÊËÌÏÒÙÛ").contains(c))
        return true;
    switch (lower.unicode()) {
        case u'ß':
        case u'ë':
        case u'ï':
            return !isVowel(before);
        case u'ÿ':
            return !QStringView(u"aou").contains(before.toLower());
        case u'ä':
        case u'ö':
            return isVowel(before) || nextIn(u"aeio");
        case u'ü':
            return isVowel(before);
        case u'ñ':
            return !isVowel(after);
        case u'œ':
            return !wordStart && !isVowel(after);
        case u'õ':
            return wordStart || after.toLower() != u'e';
        case u'ã':
            return wordStart || (!wordEnd && !nextIn(u"oes"));
        case u'ì':
        case u'ò':
        case u'ù':
            return !wordEnd || isVowel(before);
        case u'è':
            return isVowel(after);
        case u'â':
        case u'ê':
        case u'ô':
            return isVowel(before) || isVowel(after);
        case u'æ':
            return isVowel(before);
        case u'ø':
            return isVowel(before) || nextIn(u"aou");
        case u'ç':
            return nextIn(u"ei");
        default:
            break;
    }
    return false;
}

// A Western letter where names and addresses hardly hold it: "Í" at the start of a word
// ("Íñigo", but "Ö" of "Özdemir" reads "Í" in DOS); an upper-case letter inside a word, or
// alone, in a value written in lower case ("Rua da Sé" and "Pont-à-Mousson" read "Rua da SÚ"
// and "Pont-Ó-Mousson" in DOS).
bool rareLetter(QChar c, QChar before, QChar after, bool lowerCaseValue) {
    return (c == u'Í' && !before.isLetter()) ||
           (c.isUpper() && lowerCaseValue && (before.isLetter() || !after.isLetter()));
}

// ---- Signs ----

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Quotation marks, each with the partners that close it after it or open it before it.
struct QuotationMark {
    char16_t mark;
    const char16_t* closedBy;  // one of these after it
    const char16_t* openedBy;  // or one of these before it
    bool opens;                // never right after a letter
    bool closes;               // never right before a letter
};
constexpr QuotationMark kQuotationMarks[] = {
    {u'\u201E', u"\u201C\u201D", u"", true, false},   // „ German, closed by “ or ”
    {u'\u201C', u"\u201D", u"\u201E", false, false},  // “ English opening, German closing
    {u'\u201D', u"", u"\u201C\u201E", false, true},   // ”
    {u'\u201A', u"\u2018\u2019", u"", true, false},   // ‚
    {u'\u2018', u"\u2019", u"\u201A", false, false},  // ‘
    {u'\u00AB', u"\u00BB", u"\u00BB", false, false},  // « (French «…», German »…«)
    {u'\u00BB', u"\u00AB", u"\u00AB", false, false},  // »
    {u'\u2039', u"\u203A", u"\u203A", false, false},  // ‹
    {u'\u203A', u"\u2039", u"\u2039", false, false},  // ›
};

const QuotationMark* quotationMark(QChar c) {
    for (const QuotationMark& mark : kQuotationMarks) {
        if (c == mark.mark)
            return &mark;
    }
    return nullptr;
}

// Apostrophes as programs and typists write them, and hyphens, between letters. The accent
// "´" stands for an apostrophe before a capital ("O´Neil", "dell´Orto").
bool joinsLetters(QChar c, QChar before, QChar after) {
    if (!before.isLetter() || !after.isLetter())
        return false;
    return QStringView(u"\u2019\u02BC\u2010\u2011").contains(c) ||
           (c == u'\u00B4' && after.isUpper());
}

// A sign (no letter) at position i of the text where it never stands in an address.
bool misplacedSign(const QString& text, qsizetype i, QChar before, QChar after) {
    const QChar c = text[i];
    if (c.unicode() >= 0x2500 && c.unicode() <= 0x25FF)
        return true;  // box drawing, blocks, squares
    if (c == u'\u00A1' || c == u'\u00BF')
        return true;  // ¡ ¿: no address holds them
    if (c == u'\u2019' || c == u'\u02BC' || joinsLetters(c, before, after))
        return false;
    if (c == u'\u00B7')
        return !(before.toLower() == u'l' && after.toLower() == u'l');
    if (c == u'\u00A0')  // a no-break space beside a number or after an abbreviation
        return !(before.isDigit() || after.isDigit() || (before == u'.' && !isBlank(after)));
    if (const QuotationMark* mark = quotationMark(c)) {
        if ((mark->opens && before.isLetter()) || (mark->closes && after.isLetter()) ||
            (before.isLetter() && after.isLetter()))
            return true;
        const QStringView closers(mark->closedBy);
        const QStringView openers(mark->openedBy);
        const QStringView rest = QStringView(text).sliced(i + 1);
        const QStringView ahead = QStringView(text).first(i);
        const bool closed =
            std::any_of(closers.begin(), closers.end(), [&](QChar q) { return rest.contains(q); });
        const bool opened =
            std::any_of(openers.begin(), openers.end(), [&](QChar q) { return ahead.contains(q); });
        return !closed && !opened;
    }
    // Dashes, ellipses, daggers, currency, superscripts, fractions ...: beside numbers only.
    return before.isLetter() || after.isLetter();
}

// ---- Readings ----

// What counts against one reading of the values.
struct Faults {
    int count = 0;
    int firstLine = 0;  // the first line with a fault, 0 for none
    int rare = 0;       // letters where names hardly hold them (rareLetter)

    void add(int line) {
        ++count;
        firstLine = firstLine == 0 ? line : std::min(firstLine, line);
    }
};

// Adds the faults of one value in one reading, judged at the characters that its bytes
// beyond ASCII give; ASCII reads alike in every reading and decides nothing.
void judge(const EncodedValue& value, const QString& text, Faults& faults) {
    const qsizetype n = text.size();  // one character for each byte
    const auto at = [&](qsizetype i) { return i >= 0 && i < n ? text[i] : QChar(u' '); };
    const auto beyondAscii = [&](qsizetype i) {
        return i >= 0 && i < n && (value.bytes[i] & 0x80) != 0;
    };
    const bool name = value.kind == ValueKind::Name;
    const bool lowerCaseValue =
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLower(); });
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar before = at(i - 1);
        const QChar after = at(i + 1);
        if (!beyondAscii(i)) {
            // An ASCII capital after a lower-case letter that a byte beyond ASCII gave.
            if (beyondAscii(i - 1) && c.isUpper() && before.isLower())
                faults.add(value.line);
            continue;
        }
        bool fault = false;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            fault = true;
        } else if (c.isLetter()) {
            fault = !(isWesternLetter(c) || centralEuropeanLetter(c, before)) ||
                    misplacedLetter(c, before, after) ||
                    (c.isUpper() && before.isLetter() && (before.isLower() || after.isLower())) ||
                    (c.isLower() && before.isUpper() && after.isUpper()) ||
                    (c.isUpper() && after.isUpper() && at(i + 2).isLower()) ||
                    (i == 0 && !c.isUpper() && (name || value.kind == ValueKind::Town));
            faults.rare += rareLetter(c, before, after, lowerCaseValue) ? 1 : 0;
        } else if (name) {
            fault = !joinsLetters(c, before, after);
        } else {
            fault = misplacedSign(text, i, before, after);
        }
        if (fault)
            faults.add(value.line);
    }
}

// ---- The language of street and town ----

enum Language : unsigned {
    German = 1,
    French = 2,
    Spanish = 4,
    Portuguese = 8,
    Italian = 16,
    Nordic = 32,  // Danish, Norwegian, Swedish
    Polish = 64,
    Turkish = 128,
};
constexpr unsigned kRomance = French | Spanish | Portuguese | Italian;
// Languages whose letters neither Windows-1252 nor DOS 850 hold.
constexpr unsigned kNotWestern = Polish | Turkish;

// The letters beyond ASCII of each Western language, in lower case.
struct LanguageLetters {
    Language language;
    const char16_t* letters;
};
constexpr LanguageLetters kLanguageLetters[] = {
    {German, u"äöüßé"},       {French, u"àâæçéèêëîïôœùûüÿ"},
    {Spanish, u"áéíóúñü"},    {Portuguese, u"áâãàçéêíóôõú"},
    {Italian, u"àèéìíîòóùú"}, {Nordic, u"åäöæøé"},
};

// Words of streets and towns, in lower case, separated by blanks, and the languages they are
// words of.
struct Cue {
    const char* words;
    unsigned languages;
};
constexpr Cue kCueWords[] = {
    {"str strasse weg gasse platz allee ring damm ufer markt steig am an auf im zum zur der bei "
     "bad hof",
     German},
    {"rue avenue boulevard bd chemin impasse quai route place le les du des sur saint sainte",
     French},
    {"calle avda plaza paseo camino carretera ronda el los las", Spanish},
    {"rua travessa estrada do dos das", Portuguese},
    {"via viale piazza corso vicolo della di", Italian},
    {"avenida alameda", Spanish | Portuguese},
    {"largo", Portuguese | Italian},
    {"del san", Spanish | Italian},
    {"da", Portuguese | Italian},
    {"santo", Spanish | Portuguese | Italian},
    {"la", French | Spanish | Italian},
    {"de santa", kRomance},
    {"gatan gata gade vej vei veien vagen plads torg torget", Nordic},
    {"ul ulica aleja osiedle plac", Polish},
    {"sokak sok cadde caddesi cad mahalle mahallesi mah bulvar bulvari", Turkish},
};
// Endings of longer words (compounds: "Hauptstr", "Neudorf", "Storgatan").
constexpr Cue kCueEndings[] = {
    {"strasse str weg gasse platz allee ring damm dorf hausen heim stadt burg feld bach ingen "
     "hofen kirchen furt leben stedt hagen wil ikon",
     German},
    {"berg", German | Nordic},
    {"ville court", French},
    {"gatan vagen gade veien vej borg holm", Nordic},
};

// The languages that the ASCII words of a street or town are words of: runs of ASCII letters
// between ASCII characters that are no letters (a word touching a byte beyond ASCII reads
// differently in each reading and tells nothing).
unsigned languagesOf(const QByteArray& bytes) {
    unsigned languages = 0;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (!isLetter(bytes[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < bytes.size() && isLetter(bytes[i]))
            ++i;
        const bool bounded = (start == 0 || static_cast<unsigned char>(bytes[start - 1]) < 0x80) &&
                             (i == bytes.size() || static_cast<unsigned char>(bytes[i]) < 0x80);
        if (!bounded)
            continue;
        const QByteArray word = bytes.mid(start, i - start).toLower();
        for (const Cue& cue : kCueWords) {
            if (QByteArray(cue.words).split(' ').contains(word))
                languages |= cue.languages;
        }
        for (const Cue& cue : kCueEndings) {
            for (const QByteArray& ending : QByteArray(cue.words).split(' ')) {
                if (word.size() >= ending.size() + 2 && word.endsWith(ending))
                    languages |= cue.languages;
            }
        }
    }
    return languages;
}

// The letters of a reading's values, given by bytes beyond ASCII, that none of the languages
// writes.
int lettersBeyond(const QList<EncodedValue>& values, const QStringList& texts, unsigned languages) {
    QString letters;
    for (const LanguageLetters& language : kLanguageLetters) {
        if (languages & language.language)
            letters += QStringView(language.letters);
    }
    int count = 0;
    for (qsizetype v = 0; v < values.size(); ++v) {
        for (qsizetype i = 0; i < texts[v].size(); ++i) {
            const QChar c = texts[v][i];
            if (static_cast<unsigned char>(values[v].bytes[i]) > 0x7F && c.isLetter() &&
                !letters.contains(c.toLower()))
                ++count;
        }
    }
    return count;
}

// The byte 0xE1 after a vowel is "á" in Windows-1252 ("Suárez") and "ß" in DOS ("Weiß"). "ß"
// after a pair of vowels or an umlaut ("Weiß", "Gießen", "Strauß", "Rößler"); after a vowel
// alone "á" before "n" or "r", as Spanish writes it ("Adrián", "Suárez") and German does not
// write "ß", else "ß" ("Straße", "Groß", "Nußbaum"). The votes for Windows-1252 less those for
// DOS.
int sharpSVotes(const QList<EncodedValue>& values) {
    const auto vowel = [](char c) { return QByteArrayView("aeiouyAEIOUY").contains(c); };
    int votes = 0;
    for (const EncodedValue& value : values) {
        const QByteArray& b = value.bytes;
        for (qsizetype i = 1; i < b.size(); ++i) {
            if (static_cast<unsigned char>(b[i]) != 0xE1 || !vowel(b[i - 1]))
                continue;
            const bool pair =
                i >= 2 && (vowel(b[i - 2]) || static_cast<unsigned char>(b[i - 2]) > 0x7F);
            const char next = i + 1 < b.size() ? b[i + 1] : ' ';
            votes += !pair && QByteArrayView("nrNR").contains(next) ? 1 : -1;
        }
    }
    return votes;
}

struct Reading {
    QStringList texts;
    Faults faults;
};

Reading readIn(const QList<EncodedValue>& values, os::CodePage page) {
    Reading reading;
    for (const EncodedValue& value : values) {
        reading.texts << os::FromCodePage(value.bytes, page);
        judge(value, reading.texts.last(), reading.faults);
    }
    return reading;
}

// The values told from their letters (see DecodeRecordValues).
DecodedValues tellFromValues(const QList<EncodedValue>& values) {
    DecodedValues result;
    unsigned languages = 0;
    int firstBeyondAscii = 0;
    for (const EncodedValue& value : values) {
        if (value.kind == ValueKind::Street || value.kind == ValueKind::Town)
            languages |= languagesOf(value.bytes);
        if (firstBeyondAscii == 0 && !isAscii(value.bytes))
            firstBeyondAscii = value.line;
    }
    if (languages & kNotWestern) {
        result.refusal = QStringLiteral(
                             "line %1 is written in a code page whose letters can't be told from "
                             "the values: %2")
                             .arg(firstBeyondAscii)
                             .arg(namingHint());
        return result;
    }
    const Reading windows = readIn(values, os::CodePage::Windows1252);
    const Reading dos = readIn(values, os::CodePage::Dos850);
    const Reading& better = windows.faults.count < dos.faults.count ? windows : dos;
    if (better.faults.count > 0) {
        result.refusal = QStringLiteral(
                             "line %1 reads as the letters of a name in neither "
                             "Windows-1252 nor DOS code page 850: %2")
                             .arg(better.faults.firstLine)
                             .arg(namingHint());
        return result;
    }
    if (windows.faults.count != dos.faults.count) {
        result.texts = better.texts;
        return result;
    }
    int windowsAhead = 0;  // > 0: Windows-1252 reads the record better
    if (languages != 0) {
        windowsAhead = lettersBeyond(values, dos.texts, languages) -
                       lettersBeyond(values, windows.texts, languages);
    }
    if (windowsAhead == 0)
        windowsAhead = dos.faults.rare - windows.faults.rare;
    if (windowsAhead == 0)
        windowsAhead = sharpSVotes(values);
    result.texts = windowsAhead > 0 ? windows.texts : dos.texts;
    return result;
}

DecodedValues readAll(const QList<EncodedValue>& values, const NamedEncoding& encoding) {
    DecodedValues result;
    for (const EncodedValue& value : values) {
        if (encoding.utf8)
            result.texts << fromUtf8(value.bytes).value_or(QString());
        else
            result.texts << os::FromCodePage(value.bytes, encoding.codePage);
    }
    return result;
}

// The first line of the values that is not UTF-8, 0 for none.
int firstLineNotUtf8(const QList<EncodedValue>& values) {
    for (const EncodedValue& value : values) {
        if (!fromUtf8(value.bytes))
            return value.line;
    }
    return 0;
}

// The first line of the values that holds a byte beyond ASCII, 0 for none.
int firstLineBeyondAscii(const QList<EncodedValue>& values) {
    for (const EncodedValue& value : values) {
        if (!isAscii(value.bytes))
            return value.line;
    }
    return 0;
}

DecodedValues refused(const QString& why) {
    DecodedValues result;
    result.refusal = why;
    return result;
}

}  // namespace

std::optional<NamedEncoding> EncodingNamed(const QString& name) {
    QString n;
    for (const QChar c : name) {
        if (!isBlank(c) && c != u'-' && c != u'_')
            n += c.toUpper();
    }
    if (n == QLatin1String("UTF8"))
        return NamedEncoding{true};
    if (n == QLatin1String("ISO88591") || n == QLatin1String("LATIN1"))
        return NamedEncoding{false, os::CodePage::Latin1};
    struct Page {
        const char* number;
        os::CodePage page;
        bool windows;
    };
    static const Page pages[] = {
        {"1252", os::CodePage::Windows1252, true}, {"1250", os::CodePage::Windows1250, true},
        {"1254", os::CodePage::Windows1254, true}, {"850", os::CodePage::Dos850, false},
        {"437", os::CodePage::Dos437, false},      {"865", os::CodePage::Dos865, false},
        {"852", os::CodePage::Dos852, false},      {"857", os::CodePage::Dos857, false},
    };
    for (const Page& page : pages) {
        const QLatin1String number(page.number);
        QStringList names = {number, QLatin1String("CP") + number};
        if (page.windows)
            names << QLatin1String("WINDOWS") + number;
        else
            names << QLatin1String("IBM") + number << QLatin1String("DOS") + number;
        if (names.contains(n))
            return NamedEncoding{false, page.page};
    }
    return std::nullopt;
}

DecodedValues DecodeRecordValues(const QList<EncodedValue>& values, RecordBytes bytes,
                                 const EncodingNaming& naming) {
    const int notUtf8 = bytes == RecordBytes::Utf8 ? 0 : firstLineNotUtf8(values);
    if (naming.recordLine > 0) {
        const std::optional<NamedEncoding> named = EncodingNamed(naming.recordName);
        if (!named)
            return refused(QStringLiteral("line %1 names the encoding \"%2\", which is not read "
                                          "here: name %3")
                               .arg(naming.recordLine)
                               .arg(naming.recordName, kEncodingsRead));
        if (named->utf8) {
            if (notUtf8 > 0)
                return refused(QStringLiteral("line %1 is not UTF-8, which line %2 names")
                                   .arg(notUtf8)
                                   .arg(naming.recordLine));
        } else if (bytes == RecordBytes::MarkedUtf8) {
            return refused(QStringLiteral("line %1 names %2, but the record begins with the "
                                          "byte-order mark of UTF-8")
                               .arg(naming.recordLine)
                               .arg(codePageName(named->codePage)));
        } else if (const int line = firstLineBeyondAscii(values); line > 0 && notUtf8 == 0) {
            // Bytes that read as UTF-8 are hardly a code page's: the record can't be both.
            return refused(QStringLiteral("line %1 names %2, but line %3 reads as UTF-8")
                               .arg(naming.recordLine)
                               .arg(codePageName(named->codePage))
                               .arg(line));
        }
        return readAll(values, *named);
    }
    if (notUtf8 == 0)
        return readAll(values, NamedEncoding{true});
    if (bytes == RecordBytes::MarkedUtf8)
        return refused(QStringLiteral("the record begins with the byte-order mark of UTF-8, but "
                                      "line %1 is not UTF-8")
                           .arg(notUtf8));
    if (!naming.setting.isEmpty()) {
        const std::optional<NamedEncoding> set = EncodingNamed(naming.setting);
        if (!set)
            return refused(QStringLiteral("%1=%2 in vesk.ini names an encoding that is not read "
                                          "here: set %3")
                               .arg(QLatin1String(core::kHandOverCodePageKey), naming.setting,
                                    kEncodingsRead));
        if (set->utf8)
            return refused(QStringLiteral("line %1 is not UTF-8, which %2=%3 in vesk.ini names")
                               .arg(notUtf8)
                               .arg(QLatin1String(core::kHandOverCodePageKey), naming.setting));
        return readAll(values, *set);
    }
    return tellFromValues(values);
}

}  // namespace persons
