#include "persons/record_encoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <map>

#include "core/settings_file.h"

namespace persons {

namespace {

// What the record's line and the setting are called where a refusal names them.
const QLatin1String kRecordKey("ZEICHENSATZ");
const QLatin1String kEncodingsRead(
    "UTF-8, 1252, 1250, 1254, 850, 437, 865, 852, 857, ISO-8859-1 or ISO-8859-15");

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
        case os::CodePage::Latin9:
            return QStringLiteral("ISO-8859-15");
        case os::CodePage::Latin1:
            break;
    }
    return QStringLiteral("ISO-8859-1");
}

QString encodingName(const NamedEncoding& encoding) {
    return encoding.utf8 ? QStringLiteral("UTF-8") : codePageName(encoding.codePage);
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

// ---- Letters ----

// The Central European letters that Windows-1252 holds (Š, š, Ž, ž): a reading that gives
// one shows a Central European language.
bool isCentralEuropeanWesternLetter(QChar c) {
    return QStringView(u"\u0160\u0161\u017D\u017E").contains(c);
}

// The letters of Western names, and the Central European ones that Windows-1252 holds
// ("Škodová", "Košice").
bool isWesternLetter(QChar c) {
    static const QString letters =
        QStringLiteral("ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜŸßàáâãäåæçèéêëìíîïñòóôõöøùúûüÿŒœ");
    return letters.contains(c) || isCentralEuropeanWesternLetter(c);
}

// Characters that are letters to Unicode but stand in no name: the ordinal signs ª and º
// (after a number in an address: "2º"), the micro sign µ and the florin ƒ.
bool isSignLetter(QChar c) {
    return QStringView(u"\u00AA\u00BA\u00B5\u0192").contains(c);
}

// A letter of a script: its script, or Common for a character of none (a sign, a mark that
// takes the script of its letter).
QChar::Script scriptOf(QChar c) {
    const QChar::Script script = c.script();
    return script == QChar::Script_Inherited ? QChar::Script_Common : script;
}

QChar baseLetter(QChar c) {
    const QString decomposed = c.decomposition();
    return (decomposed.isEmpty() ? c : decomposed.at(0)).toLower();
}

bool isVowel(QChar c) {
    return c.isLetter() && QStringView(u"aeiouy\u00E6\u00F8\u0153").contains(baseLetter(c));
}

// A Western letter where it never stands in a name or address, `before` and `after` its
// neighbours (a blank at the value's edges). A letter of a word in capitals is judged as the
// letter it stands for: "KÖNIG" as "König".
bool misplacedLetter(QChar c, QChar before, QChar after) {
    const QChar lower = c.toLower();
    const bool wordStart = !before.isLetter();
    const bool wordEnd = !after.isLetter();
    const auto nextIn = [after](const char16_t* letters) {
        return QStringView(letters).contains(baseLetter(after));
    };
    if (wordStart && QStringView(u"ÊËÌÏÒÙÛ").contains(c))
        return true;
    switch (lower.unicode()) {
        case u'ß':
        case u'ë':
        case u'ï':
            return !isVowel(before);
        case u'ÿ':  // "L'Haÿ", "Croÿ", "Louÿs": after a, o, u, at a word's end or before s, e
            return !QStringView(u"aou").contains(before.toLower()) || !(wordEnd || nextIn(u"se"));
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
        case u'ç':  // before a, o, u ("Garçon", "Conceição") or at a word's end ("Lluç")
            return !(wordEnd || nextIn(u"aou"));
        default:
            break;
    }
    return false;
}

// An upper-case letter inside a word, or alone, in a value written in lower case: names and
// addresses hardly hold one ("Rua da Sé" and "Pont-à-Mousson" read "Rua da SÚ" and
// "Pont-Ó-Mousson" in DOS).
bool rareLetter(QChar c, QChar before, QChar after, bool lowerCaseValue) {
    return c.isUpper() && lowerCaseValue && (before.isLetter() || !after.isLetter());
}

// ---- Signs ----

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool isBoxDrawing(QChar c) {
    return c.unicode() >= 0x2500 && c.unicode() <= 0x25FF;  // box drawing, blocks, squares
}

bool isBullet(QChar c) {
    return QStringView(u"\u2022\u2219\u2023\u2043").contains(c);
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

// The words of a text (runs of letters and marks) and its quotation marks, each looked at
// once, so that judging every character of a long value takes a time in proportion to it.
class TextShape {
  public:
    explicit TextShape(const QString& text) : wordAt_(text.size(), -1) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (quotationMark(c) != nullptr) {
                first_.try_emplace(c.unicode(), i);
                last_[c.unicode()] = i;
            }
            if (!c.isLetter() && !c.isMark())
                continue;
            if (i == 0 || wordAt_[i - 1] < 0)
                words_.append(Word());
            wordAt_[i] = words_.size() - 1;
            Word& word = words_.last();
            word.upper += c.isUpper() ? 1 : 0;
            word.lower += c.isLower() ? 1 : 0;
            const QChar::Script script = scriptOf(c);
            if (script == QChar::Script_Common)
                continue;
            word.mixed =
                word.mixed || (word.script != QChar::Script_Common && word.script != script);
            word.script = script;
        }
    }

    // The letters of the word at i in upper case and in lower case, i's own but.
    int upperBeside(const QString& text, qsizetype i) const {
        return wordAt_[i] < 0 ? 0 : words_[wordAt_[i]].upper - (text[i].isUpper() ? 1 : 0);
    }
    int lowerBeside(const QString& text, qsizetype i) const {
        return wordAt_[i] < 0 ? 0 : words_[wordAt_[i]].lower - (text[i].isLower() ? 1 : 0);
    }
    // A letter of a script among letters of another in its word ("RӯYCKI", a Cyrillic letter
    // among Latin ones).
    bool amongOtherScript(const QString& text, qsizetype i) const {
        return wordAt_[i] >= 0 && words_[wordAt_[i]].mixed &&
               scriptOf(text[i]) != QChar::Script_Common;
    }
    // Whether one of the marks stands before position i, or after it.
    bool anyBefore(QStringView marks, qsizetype i) const {
        return std::any_of(marks.begin(), marks.end(), [&](QChar q) {
            const auto at = first_.find(q.unicode());
            return at != first_.end() && at->second < i;
        });
    }
    bool anyAfter(QStringView marks, qsizetype i) const {
        return std::any_of(marks.begin(), marks.end(), [&](QChar q) {
            const auto at = last_.find(q.unicode());
            return at != last_.end() && at->second > i;
        });
    }

  private:
    struct Word {
        int upper = 0;
        int lower = 0;
        QChar::Script script = QChar::Script_Common;  // of its last letter of a script
        bool mixed = false;                           // it holds letters of two scripts
    };
    QList<qsizetype> wordAt_;  // the word of each character, -1 for none
    QList<Word> words_;
    std::map<char16_t, qsizetype> first_;  // where each quotation mark stands first
    std::map<char16_t, qsizetype> last_;   // and last
};

// A sign (no letter) at position i of the text where it never stands in an address.
bool misplacedSign(const TextShape& shape, const QString& text, qsizetype i, QChar before,
                   QChar after) {
    const QChar c = text[i];
    if (isBoxDrawing(c))
        return true;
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
        return !shape.anyAfter(mark->closedBy, i) && !shape.anyBefore(mark->openedBy, i);
    }
    // Dashes, ellipses, daggers, currency, superscripts, fractions ...: beside numbers only.
    return before.isLetter() || after.isLetter();
}

// ---- The test of names ----

// What counts against one reading of the values.
struct Faults {
    int count = 0;
    int firstLine = 0;  // the first line with a fault, 0 for none

    void add(int line) {
        ++count;
        firstLine = firstLine == 0 ? line : std::min(firstLine, line);
    }
};

// How a reading is tested.
enum class Test {
    // A code page named or set: letters of the Latin script placed as in names (see
    // DecodeRecordValues).
    Names,
    // A code page told from the values: besides, only letters of Western names, each where
    // such names hold it.
    Western,
    // A Central European or Turkish code page that a record told from its values might be in:
    // as named, the Western letters among them where Western names hold them.
    Other,
};

// The text of a value in one reading, with the characters that bytes beyond ASCII gave: all
// but ASCII read alike in every encoding and decide nothing.
struct ReadValue {
    const EncodedValue& value;
    const QString& text;
    bool utf8;  // else one character for each byte

    bool beyondAscii(qsizetype i) const {
        if (i < 0 || i >= text.size())
            return false;
        return utf8 ? text[i].unicode() >= 0x80 : (value.bytes[i] & 0x80) != 0;
    }
};

// Adds the faults of one value in one reading, judged at the characters that its bytes beyond
// ASCII give.
void judge(const ReadValue& read, Test test, Faults& faults) {
    const QString& text = read.text;
    const TextShape shape(text);
    const qsizetype n = text.size();
    const auto at = [&](qsizetype i) { return i >= 0 && i < n ? text[i] : QChar(u' '); };
    const bool name = read.value.kind == ValueKind::Name;
    const bool startsWithCapital = name || read.value.kind == ValueKind::Town;
    const int line = read.value.line;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar before = at(i - 1);
        const QChar after = at(i + 1);
        if (!read.beyondAscii(i)) {
            // An ASCII capital after a lower-case letter that a byte beyond ASCII gave ("ß" has
            // no capital: "STRAßE").
            if (read.beyondAscii(i - 1) && c.isUpper() && before.isLower() && before != u'ß')
                faults.add(line);
            continue;
        }
        bool fault = false;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            fault = true;
        } else if (c.isLetter() && !isSignLetter(c)) {
            fault =
                (test == Test::Western ? !isWesternLetter(c) : c.script() != QChar::Script_Latin) ||
                (test != Test::Names && isWesternLetter(c) && misplacedLetter(c, before, after)) ||
                // "ß", a letter of German alone, stands after a vowel in every name: "Cßdiz" is
                // none
                (c == u'ß' && !isVowel(before)) || shape.amongOtherScript(text, i) ||
                // a capital inside a word in lower case ("KoÜice"), a lower-case letter in
                // a word in capitals ("WEIá"; "STRAßE" has no capital "ß")
                (c.isUpper() && before.isLetter() && (before.isLower() || after.isLower())) ||
                (c.isUpper() && after.isUpper() && at(i + 2).isLower()) ||
                (c.isLower() && c != u'ß' && shape.upperBeside(text, i) >= 2 &&
                 shape.lowerBeside(text, i) == 0) ||
                (i == 0 && c.isLower() && startsWithCapital);
        } else if (c.isMark()) {
            fault = true;  // a code page's bytes give none
        } else if (name) {
            fault = !joinsLetters(c, before, after);
        } else {
            fault = misplacedSign(shape, text, i, before, after);
        }
        if (fault)
            faults.add(line);
    }
}

// Whether UTF-8 values read as names do: a letter among letters of another script (a code
// page's bytes that happen to be UTF-8, "Íñigo" in DOS 850 as a Hebrew accent after "I"), a
// box-drawing sign, a bullet or a quotation mark inside a word count against it. The first
// line that fails, 0 for none.
int firstLineNotNames(const QList<EncodedValue>& values, const QStringList& texts) {
    for (qsizetype v = 0; v < values.size(); ++v) {
        const QString& text = texts[v];
        const TextShape shape(text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.unicode() < 0x80)
                continue;
            const bool inWord =
                i > 0 && i + 1 < text.size() && text[i - 1].isLetter() && text[i + 1].isLetter();
            if (shape.amongOtherScript(text, i) || isBoxDrawing(c) ||
                ((isBullet(c) || quotationMark(c) != nullptr) && inWord))
                return values[v].line;
        }
    }
    return 0;
}

// ---- Readings ----

struct Reading {
    os::CodePage page = os::CodePage::Windows1252;
    QStringList texts;
    Faults faults;
};

Reading readIn(const QList<EncodedValue>& values, os::CodePage page, Test test) {
    Reading reading;
    reading.page = page;
    for (const EncodedValue& value : values) {
        reading.texts << os::FromCodePage(value.bytes, page);
        judge({value, reading.texts.last(), false}, test, reading.faults);
    }
    return reading;
}

// The first line whose value two readings read differently, 0 for none.
int firstDifferingLine(const QList<EncodedValue>& values, const QStringList& one,
                       const QStringList& other) {
    for (qsizetype v = 0; v < values.size(); ++v) {
        if (one[v] != other[v])
            return values[v].line;
    }
    return 0;
}

// ---- The languages that names and addresses show ----

enum Language : unsigned {
    German = 1,
    French = 2,
    Spanish = 4,
    Portuguese = 8,
    Italian = 16,
    Nordic = 32,           // Danish, Norwegian, Swedish
    CentralEuropean = 64,  // Polish, Czech, Slovak, Hungarian: Windows-1250, DOS 852
    Turkish = 128,         // Windows-1254, DOS 857
};
constexpr unsigned kRomance = French | Spanish | Portuguese | Italian;
constexpr unsigned kWestern = German | kRomance | Nordic;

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

// Words of names, streets and towns in lower case, separated by blanks, and the languages
// they are words of: whole ASCII words, the ASCII ends of longer words ("Hauptstr",
// "Storgatan", "Kowalski") and the ASCII starts of words that go on beyond ASCII ("Bulvar" of
// "Bulvarı", "Sz" of "Szűcs").
enum class CuePlace { Word, Ending, Start };
struct Cue {
    CuePlace place;
    const char* words;
    unsigned languages;
};
constexpr Cue kCues[] = {
    {CuePlace::Word,
     "str strasse weg gasse platz allee ring damm ufer markt steig am an auf im zum zur der bei "
     "bad hof",
     German},
    {CuePlace::Word,
     "rue avenue boulevard bd chemin impasse quai route place le les du des sur saint sainte",
     French},
    {CuePlace::Word, "calle avda plaza paseo camino carretera ronda el los las", Spanish},
    {CuePlace::Word, "rua travessa estrada do dos das", Portuguese},
    {CuePlace::Word, "via viale piazza corso vicolo della di", Italian},
    {CuePlace::Word, "avenida alameda", Spanish | Portuguese},
    {CuePlace::Word, "largo", Portuguese | Italian},
    {CuePlace::Word, "del san", Spanish | Italian},
    {CuePlace::Word, "da", Portuguese | Italian},
    {CuePlace::Word, "santo", Spanish | Portuguese | Italian},
    {CuePlace::Word, "la", French | Spanish | Italian},
    {CuePlace::Word, "de santa", kRomance},
    {CuePlace::Word, "gatan gata gate gade vej vei veien vegen plads plass torg torget", Nordic},
    {CuePlace::Word,
     "ul ulica al aleja os osiedle plac ulice namesti nam trida utca ut krt korut warszawa "
     "krakow gdansk wroclaw poznan praha brno ostrava bratislava kosice budapest debrecen "
     "szeged pecs",
     CentralEuropean},
    {CuePlace::Word,
     "sokak sok sokagi cadde caddesi cad mahalle mahallesi mah bulvar bulvari istanbul ankara "
     "izmir bursa antalya",
     Turkish},
    {CuePlace::Ending,
     "strasse str weg gasse platz allee ring damm dorf hausen stadt burg feld bach ingen hofen "
     "kirchen furt leben stedt hagen wil ikon",
     German},
    {CuePlace::Ending, "berg heim", German | Nordic},
    {CuePlace::Ending, "ville court", French},
    {CuePlace::Ending, "gatan gata gate vagen gade veien vej borg holm vik dal sund fjord", Nordic},
    {CuePlace::Ending, "ski owska ewska cki cka dzki dzka wicz czyk czak cs falva",
     CentralEuropean},
    {CuePlace::Ending, "oglu", Turkish},
    {CuePlace::Start, "sz cz", CentralEuropean},
    {CuePlace::Start, "soka cadde bulvar mahalle", Turkish},
};

// Whether a word is one of the cue's words, ends with one or starts with one.
bool cueIn(const QByteArray& word, const Cue& cue) {
    // The words of each cue, split once.
    static const std::map<const char*, QList<QByteArray>> split = [] {
        std::map<const char*, QList<QByteArray>> words;
        for (const Cue& each : kCues)
            words[each.words] = QByteArray(each.words).split(' ');
        return words;
    }();
    for (const QByteArray& cueWord : split.at(cue.words)) {
        const bool found = cue.place == CuePlace::Word ? word == cueWord
                           : cue.place == CuePlace::Ending
                               ? word.size() >= cueWord.size() + 2 && word.endsWith(cueWord)
                               : word.startsWith(cueWord);
        if (found)
            return true;
    }
    return false;
}

// The languages that the ASCII words of a value show: runs of ASCII letters between ASCII
// characters that are no letters, or at a word's end or start beside a byte beyond ASCII
// (which reads differently in each reading).
unsigned languagesOf(const QByteArray& bytes) {
    unsigned languages = 0;
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto beyond = [&bytes](qsizetype i) {
        return i >= 0 && i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80;
    };
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (!isLetter(bytes[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < bytes.size() && isLetter(bytes[i]))
            ++i;
        const bool boundedStart = !beyond(start - 1);
        const bool boundedEnd = !beyond(i);
        const QByteArray word = bytes.mid(start, i - start).toLower();
        for (const Cue& cue : kCues) {
            const bool applies = cue.place == CuePlace::Word     ? boundedStart && boundedEnd
                                 : cue.place == CuePlace::Ending ? boundedEnd
                                                                 : boundedStart && !boundedEnd;
            if (applies && cueIn(word, cue))
                languages |= cue.languages;
        }
    }
    return languages;
}

// The letters that a language writes, in lower case.
QString lettersOf(unsigned languages) {
    QString letters;
    for (const LanguageLetters& language : kLanguageLetters) {
        if (languages & language.language)
            letters += QStringView(language.letters);
    }
    return letters;
}

// ---- Telling Windows-1252 from DOS where both read names ----

// Which of two readings the evidence of a value or the record points to.
enum class Lean { None, Windows, Dos, Both };

Lean combined(Lean a, Lean b) {
    if (a == Lean::None)
        return b;
    if (b == Lean::None || a == b)
        return a;
    return Lean::Both;
}

// What a value's own letters tell of Windows-1252 against DOS 850:
// - the byte 0xE1 after a vowel, "á" in Windows-1252 and "ß" in DOS: "ß" after a pair of
//   vowels or an umlaut ("Weiß", "Gießen", "Strauß", "Rößler"), at a word's end or before "e"
//   after a vowel ("Groß", "Straße"); "á" after "i" or "u" before "n" or "r" ("Adrián",
//   "Suárez"), which German never writes with "ß"; elsewhere ("Noáin", "Großrosseln") it tells
//   nothing;
// - an upper-case letter inside a word, or alone, in a value in lower case (rareLetter) counts
//   against the reading that gives it.
Lean valueLean(const EncodedValue& value, const QString& windows, const QString& dos) {
    const QByteArray& b = value.bytes;
    const auto vowel = [](char c) { return QByteArrayView("aeiouyAEIOUY").contains(c); };
    Lean lean = Lean::None;
    for (qsizetype i = 1; i < b.size(); ++i) {
        if (static_cast<unsigned char>(b[i]) != 0xE1 || !vowel(b[i - 1]))
            continue;
        const bool pair =
            i >= 2 && (vowel(b[i - 2]) || static_cast<unsigned char>(b[i - 2]) > 0x7F);
        const char next = i + 1 < b.size() ? b[i + 1] : ' ';
        const bool wordEnd =
            !QChar::fromLatin1(next).isLetter() && static_cast<unsigned char>(next) < 0x80;
        if (pair || wordEnd || next == 'e' || next == 'E')
            lean = combined(lean, Lean::Dos);
        else if (QByteArrayView("iuIU").contains(b[i - 1]) && QByteArrayView("nrNR").contains(next))
            lean = combined(lean, Lean::Windows);
    }
    const auto rare = [](const QString& text) {
        const bool lowerCase =
            std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLower(); });
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar before = i > 0 ? text[i - 1] : QChar(u' ');
            const QChar after = i + 1 < text.size() ? text[i + 1] : QChar(u' ');
            if (text[i].unicode() >= 0x80 && rareLetter(text[i], before, after, lowerCase))
                return true;
        }
        return false;
    };
    const bool rareWindows = rare(windows);
    const bool rareDos = rare(dos);
    if (rareWindows != rareDos)
        lean = combined(lean, rareWindows ? Lean::Dos : Lean::Windows);
    return lean;
}

// The reading that the languages of street and town confirm for their own letters: where the
// two readings of a street or town differ, the one with fewer letters beyond those languages
// ("Gasthaus „zur Post“" in Windows-1252 against the DOS "äzur Postô").
Lean languageLean(const QList<EncodedValue>& values, const Reading& windows, const Reading& dos) {
    unsigned languages = 0;
    for (const EncodedValue& value : values) {
        if (value.kind == ValueKind::Street || value.kind == ValueKind::Town)
            languages |= languagesOf(value.bytes);
    }
    const QString letters = lettersOf(languages & kWestern);
    if (letters.isEmpty())
        return Lean::None;
    const auto beyond = [&letters](QChar c) {
        return c.isLetter() && !letters.contains(c.toLower());
    };
    int windowsAhead = 0;  // > 0: Windows-1252 has fewer letters beyond
    for (qsizetype v = 0; v < values.size(); ++v) {
        if (values[v].kind != ValueKind::Street && values[v].kind != ValueKind::Town)
            continue;
        const QString& w = windows.texts[v];
        const QString& d = dos.texts[v];
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (w[i] != d[i])
                windowsAhead += (beyond(d[i]) ? 1 : 0) - (beyond(w[i]) ? 1 : 0);
        }
    }
    return windowsAhead > 0 ? Lean::Windows : windowsAhead < 0 ? Lean::Dos : Lean::None;
}

DecodedValues refused(const QString& why) {
    DecodedValues result;
    result.refusal = why;
    return result;
}

DecodedValues readTwoWays(int line, os::CodePage one, os::CodePage other) {
    return refused(QStringLiteral("line %1 reads as different letters in %2 and in %3, and the "
                                  "values can't tell which: %4")
                       .arg(line)
                       .arg(codePageName(one), codePageName(other), namingHint()));
}

// Of Windows-1252 and DOS 850, both read as names: the one that the evidence points to, none
// where it points both ways or nowhere. A name that reads two ways is told by its own letters
// alone: street and town, their letters and the languages of their words, may confirm its
// reading or leave the record unread, never choose one against it ("Suárez" at "Hauptstr. 5" is
// Windows-1252, "Weiß" in a "Calle" DOS, "Noáin" at either address told by neither). A street
// or town that reads two ways is told by its letters, then by the languages of its words.
Lean weighBoth(const QList<EncodedValue>& values, const Reading& windows, const Reading& dos) {
    Lean lean = languageLean(values, windows, dos);
    Lean names = Lean::None;
    bool namesDiffer = false;
    for (qsizetype v = 0; v < values.size(); ++v) {
        const Lean own = valueLean(values[v], windows.texts[v], dos.texts[v]);
        lean = combined(lean, own);
        if (values[v].kind == ValueKind::Name) {
            names = combined(names, own);
            namesDiffer = namesDiffer || windows.texts[v] != dos.texts[v];
        }
    }
    if (lean == Lean::Both || (namesDiffer && names == Lean::None))
        return Lean::None;
    return lean;
}

// The code pages of the Central European and Turkish languages that a record shows.
QList<os::CodePage> otherCodePages(unsigned languages) {
    QList<os::CodePage> pages;
    if (languages & CentralEuropean)
        pages << os::CodePage::Windows1250 << os::CodePage::Dos852;
    if (languages & Turkish)
        pages << os::CodePage::Windows1254 << os::CodePage::Dos857;
    return pages;
}

// The values told from their letters (see DecodeRecordValues).
DecodedValues tellFromValues(const QList<EncodedValue>& values) {
    const Reading windows = readIn(values, os::CodePage::Windows1252, Test::Western);
    const Reading dos = readIn(values, os::CodePage::Dos850, Test::Western);
    const Reading* chosen = nullptr;
    if (windows.faults.count == 0 && dos.faults.count == 0) {
        const Lean lean = weighBoth(values, windows, dos);
        if (lean == Lean::None)
            return readTwoWays(firstDifferingLine(values, windows.texts, dos.texts), windows.page,
                               dos.page);
        chosen = lean == Lean::Windows ? &windows : &dos;
    } else if (windows.faults.count == 0 || dos.faults.count == 0) {
        chosen = windows.faults.count == 0 ? &windows : &dos;
    } else {
        const Reading& better = windows.faults.count < dos.faults.count ? windows : dos;
        return refused(QStringLiteral("line %1 reads as the letters of a name in neither "
                                      "Windows-1252 nor DOS code page 850: %2")
                           .arg(better.faults.firstLine)
                           .arg(namingHint()));
    }
    // A Central European or Turkish record may read as Western letters too ("Szűcs" in DOS 852
    // as Windows-1252 "Szûcs"): where its words or its letters show such a language, the
    // language's code pages must read it alike or as no names.
    unsigned languages = 0;
    for (qsizetype v = 0; v < values.size(); ++v) {
        if (values[v].kind != ValueKind::Other)
            languages |= languagesOf(values[v].bytes);
        const QString& text = chosen->texts[v];
        if (std::any_of(text.begin(), text.end(), isCentralEuropeanWesternLetter))
            languages |= CentralEuropean;
    }
    QList<os::CodePage> others = otherCodePages(languages);
    // Those of the chosen reading's kind first (DOS 852 for a DOS reading).
    std::stable_partition(others.begin(), others.end(), [chosen](os::CodePage page) {
        const auto dos = [](os::CodePage p) {
            return p == os::CodePage::Dos850 || p == os::CodePage::Dos852 ||
                   p == os::CodePage::Dos857;
        };
        return dos(page) == dos(chosen->page);
    });
    for (const os::CodePage page : others) {
        const Reading other = readIn(values, page, Test::Other);
        if (other.faults.count == 0 && other.texts != chosen->texts)
            return readTwoWays(firstDifferingLine(values, chosen->texts, other.texts), chosen->page,
                               page);
    }
    DecodedValues result;
    result.texts = chosen->texts;
    return result;
}

// The values read in the encoding that the record or the setting names, refused where they do
// not read as names in it; `who` says what named it.
DecodedValues readNamed(const QList<EncodedValue>& values, const NamedEncoding& encoding,
                        const QString& who) {
    DecodedValues result;
    Faults faults;
    for (const EncodedValue& value : values) {
        if (encoding.utf8) {
            result.texts << fromUtf8(value.bytes).value_or(QString());
        } else {
            result.texts << os::FromCodePage(value.bytes, encoding.codePage);
            judge({value, result.texts.last(), false}, Test::Names, faults);
        }
    }
    if (encoding.utf8)
        faults.firstLine = firstLineNotNames(values, result.texts);
    if (faults.firstLine > 0)
        return refused(
            QStringLiteral("line %1 does not read as the letters of a name in %2, which %3 names")
                .arg(faults.firstLine)
                .arg(encodingName(encoding), who));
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
    if (n == QLatin1String("ISO885915") || n == QLatin1String("LATIN9"))
        return NamedEncoding{false, os::CodePage::Latin9};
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
    const bool ascii = std::all_of(values.begin(), values.end(),
                                   [](const EncodedValue& value) { return isAscii(value.bytes); });
    const int notUtf8 = bytes == RecordBytes::Utf8 ? 0 : firstLineNotUtf8(values);
    if (naming.recordLine > 0) {
        const std::optional<NamedEncoding> named = EncodingNamed(naming.recordName);
        if (!named)
            return refused(QStringLiteral("line %1 names the encoding \"%2\", which is not read "
                                          "here: name %3")
                               .arg(naming.recordLine)
                               .arg(naming.recordName, kEncodingsRead));
        if (named->utf8 && notUtf8 > 0)
            return refused(QStringLiteral("line %1 is not UTF-8, which line %2 names")
                               .arg(notUtf8)
                               .arg(naming.recordLine));
        if (!named->utf8 && bytes == RecordBytes::MarkedUtf8)
            return refused(QStringLiteral("line %1 names %2, but the record begins with the "
                                          "byte-order mark of UTF-8")
                               .arg(naming.recordLine)
                               .arg(codePageName(named->codePage)));
        // The record's own line decides, also where its bytes happen to be UTF-8.
        return readNamed(values, *named, QStringLiteral("line %1").arg(naming.recordLine));
    }
    if (ascii)
        return readNamed(values, NamedEncoding{true}, QString());
    if (notUtf8 == 0) {
        // The byte-order mark of UTF-8 names UTF-8; else UTF-8 that reads as names is UTF-8.
        if (bytes == RecordBytes::MarkedUtf8)
            return readNamed(values, NamedEncoding{true},
                             QStringLiteral("the byte-order mark at the record's start"));
        if (DecodedValues utf8 = readNamed(values, NamedEncoding{true}, QString());
            utf8.refusal.isEmpty())
            return utf8;
    } else if (bytes == RecordBytes::MarkedUtf8) {
        return refused(QStringLiteral("the record begins with the byte-order mark of UTF-8, but "
                                      "line %1 is not UTF-8")
                           .arg(notUtf8));
    }
    if (!naming.setting.isEmpty()) {
        const QString setting = QStringLiteral("%1=%2 in vesk.ini")
                                    .arg(QLatin1String(core::kHandOverCodePageKey), naming.setting);
        const std::optional<NamedEncoding> set = EncodingNamed(naming.setting);
        if (!set)
            return refused(QStringLiteral("%1 names an encoding that is not read here: set %2")
                               .arg(setting, kEncodingsRead));
        if (set->utf8 && notUtf8 > 0)
            return refused(
                QStringLiteral("line %1 is not UTF-8, which %2 names").arg(notUtf8).arg(setting));
        // The setting decides where the values are not UTF-8 or do not read as names in it.
        DecodedValues result = readNamed(values, *set, setting);
        if (!result.refusal.isEmpty())
            result.refusal += QStringLiteral(
                                  ": set the code page its sending program writes, or "
                                  "name it in a line %1= of the record")
                                  .arg(kRecordKey);
        return result;
    }
    return tellFromValues(values);
}

}  // namespace persons
