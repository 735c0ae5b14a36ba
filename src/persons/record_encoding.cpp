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

NamedEncoding codePage(os::CodePage page) {
    return NamedEncoding{false, page};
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

// A lower-case letter that a word in capitals does not hold: "ß" is none, having no capital
// ("STRAßE", "GRÜßER").
bool isLowerCase(QChar c) {
    return c.isLower() && c != u'\u00DF';
}

bool isVowel(QChar c) {
    return c.isLetter() && QStringView(u"aeiouy\u00E6\u00F8\u0153").contains(baseLetter(c));
}

// A Western letter where no name, street or town holds it; `at` gives the text's character at
// an offset from the letter's (a blank beyond the text's edges). A letter of a word in capitals
// is judged as the letter it stands for: "KÖNIG" as "König". Where a real name holds a letter
// in a place, that place counts as none: "Schröer" (ö before e), "Keçeci", "Gökçe" (ç before
// e), "Arbër", "Shpëtim" (ë after a consonant), "Tõnis" (õ), "Òscar" (Ò at a word's start),
// "Pòrtol" (ò inside a word), "Røa" (ø before a), "Mäenpää", "Rüütel" (an umlaut after a vowel),
// "Rußner" (ß between a lone u and n), "Saá" (á at a word's end after a vowel), "Leônidas" (ô
// after a vowel).
template <typename At>
bool misplacedLetter(QChar c, const At& at) {
    const QChar before = at(-1);
    const QChar after = at(1);
    const QChar lower = c.toLower();
    const bool wordStart = !before.isLetter();
    const bool wordEnd = !after.isLetter();
    const auto nextIn = [after](const char16_t* letters) {
        return QStringView(letters).contains(baseLetter(after));
    };
    if (wordStart && QStringView(u"ÊËÌÏÙÛ").contains(c))
        return true;
    switch (lower.unicode()) {
        case u'ß':
            // After a vowel in every name ("Cßdiz" is none).
            return !isVowel(before);
        case u'ï':
            return !isVowel(before);
        case u'á':
            // After a vowel, never before e or after two vowels or an umlaut ("Straáe",
            // "Weiá", "Gieáen": DOS "Straße", "Weiß", "Gießen").
            return isVowel(before) && (nextIn(u"e") || isVowel(at(-2)));
        case u'ÿ':  // "L'Haÿ", "Croÿ", "Louÿs": after a, o, u, at a word's end or before s, e
            return !QStringView(u"aou").contains(before.toLower()) || !(wordEnd || nextIn(u"se"));
        case u'ä':
        case u'ö':
            // Never before "a" or "o": the languages that write them keep front and back vowels
            // apart ("MARÖA" is the DOS "MARÍA" in Windows-1252); before "e" and "i", and after a
            // vowel, Finnish and Estonian names hold them ("Mäenpää", "Väisänen", "Köyliö").
            return QStringView(u"ao").contains(after.toLower());
        case u'ñ':
            return !isVowel(after);
        case u'œ':
            return !wordStart && !isVowel(after);
        case u'ã':
            return wordStart || (!wordEnd && !nextIn(u"oes"));
        case u'ì':
        case u'ù':
            return !wordEnd || isVowel(before);
        case u'ò':
            return isVowel(before);
        case u'è':
            return isVowel(after);
        case u'â':
        case u'ê':
        case u'ô':
            return isVowel(after);
        case u'æ':
        case u'ø':
            return isVowel(before);
        default:
            break;
    }
    return false;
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

bool isDash(QChar c) {
    return QStringView(u"\u2010\u2011\u2012\u2013\u2014").contains(c);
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

// A sign that joins the letters of a name: an apostrophe as programs and typists write it, a
// hyphen or dash between letters ("O’Neill", "Meier–Schulz"); "´" and "‘" standing for an
// apostrophe before a capital ("O´Neil", "D‘Angelo"); the middle dot of "l·l" ("Marcel·la").
bool joinsLetters(QChar c, QChar before, QChar after) {
    if (!before.isLetter() || !after.isLetter())
        return false;
    if (c == u'\u00B7')
        return before.toLower() == u'l' && after.toLower() == u'l';
    return c == u'\u2019' || c == u'\u02BC' || isDash(c) ||
           ((c == u'\u00B4' || c == u'\u2018') && after.isUpper());
}

// Whether the word that ends right before position i is written in lower case alone ("van",
// "de", "la").
bool lowerCaseWordBefore(const QString& text, qsizetype i) {
    qsizetype start = i;
    while (start > 0 && text[start - 1].isLetter())
        --start;
    if (start == i)
        return false;
    return std::all_of(text.begin() + start, text.begin() + i, [](QChar c) { return c.isLower(); });
}

// A no-break space where one stands in a name or address: beside a digit ("5 a"), after a full
// stop before a word ("Dr. med."), before a capital ("der Berg") or after a word in lower
// case ("van der"); never beside a blank or where a letter would join two pieces of a word
// ("M laga" is the DOS "Málaga").
bool noBreakSpacePlaced(const QString& text, qsizetype i, QChar before, QChar after) {
    if (isBlank(before) || isBlank(after))
        return false;
    if (before.isDigit() || after.isDigit())
        return true;
    if (before == u'.')
        return true;
    return before.isLetter() && after.isLetter() &&
           (after.isUpper() || lowerCaseWordBefore(text, i));
}

// The words of a text (runs of letters and marks) and its quotation marks, each looked at
// once, so that judging every character of a long value takes a time in proportion to it.
class TextShape {
  public:
    explicit TextShape(const QString& text) : wordAt_(text.size(), -1) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            lowerCase_ = lowerCase_ || isLowerCase(c);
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
            word.lower += isLowerCase(c) ? 1 : 0;
            const QChar::Script script = scriptOf(c);
            if (script == QChar::Script_Common)
                continue;
            word.mixed =
                word.mixed || (word.script != QChar::Script_Common && word.script != script);
            word.script = script;
        }
    }

    // Whether the text holds a lower-case letter.
    bool lowerCase() const { return lowerCase_; }
    // The letters of the word at i in upper case and in lower case, i's own but.
    int upperBeside(const QString& text, qsizetype i) const {
        return wordAt_[i] < 0 ? 0 : words_[wordAt_[i]].upper - (text[i].isUpper() ? 1 : 0);
    }
    int lowerBeside(const QString& text, qsizetype i) const {
        return wordAt_[i] < 0 ? 0 : words_[wordAt_[i]].lower - (isLowerCase(text[i]) ? 1 : 0);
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
    bool lowerCase_ = false;
};

// A sign (no letter) at position i of a name where no name holds it.
bool misplacedInName(const QString& text, qsizetype i, QChar before, QChar after) {
    const QChar c = text[i];
    if (c == u'\u00A0')
        return !noBreakSpacePlaced(text, i, before, after);
    return !joinsLetters(c, before, after) && !(isDash(c) && isBlank(before) && isBlank(after));
}

// A sign (no letter) at position i of an address or another value where it never stands.
bool misplacedSign(const TextShape& shape, const QString& text, qsizetype i, QChar before,
                   QChar after) {
    const QChar c = text[i];
    if (isBoxDrawing(c))
        return true;
    if (c == u'\u00A1' || c == u'\u00BF')
        return true;  // ¡ ¿: no address holds them
    if (c == u'\u2019' || c == u'\u02BC' || joinsLetters(c, before, after))
        return false;
    if (c == u'\u00B7')  // between blanks, it parts an address ("Hauptstr. 5 · 2. OG")
        return !(isBlank(before) && isBlank(after));
    if (c == u'\u00A0')
        return !noBreakSpacePlaced(text, i, before, after);
    if (const QuotationMark* mark = quotationMark(c)) {
        if ((mark->opens && before.isLetter()) || (mark->closes && after.isLetter()) ||
            (before.isLetter() && after.isLetter()))
            return true;
        return !shape.anyAfter(mark->closedBy, i) && !shape.anyBefore(mark->openedBy, i);
    }
    // Dashes, ellipses, daggers, currency, superscripts, fractions ...: beside numbers only.
    return before.isLetter() || after.isLetter();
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

// ---- The test of names ----

// What counts against one reading of the values.
struct Faults {
    int count = 0;
    int firstLine = 0;      // the first line with a fault, 0 for none
    bool atLetter = false;  // one of them is at a letter
    QChar firstSign;        // the first sign counted against it, at firstLine

    void add(int line, QChar c) {
        ++count;
        atLetter = atLetter || c.isLetter();
        if (firstLine == 0 || line < firstLine) {
            firstLine = line;
            firstSign = c.isLetter() ? QChar() : c;
        }
    }
};

// The letters a reading may hold: those of Western names, or any of the Latin script.
enum class Letters { Western, Latin };

Letters lettersRead(os::CodePage page) {
    switch (page) {
        case os::CodePage::Windows1250:
        case os::CodePage::Windows1254:
        case os::CodePage::Dos852:
        case os::CodePage::Dos857:
            return Letters::Latin;
        default:
            return Letters::Western;
    }
}

// Adds the faults of one value read in a code page, judged at the characters that its bytes
// beyond ASCII give.
void judge(const EncodedValue& value, const QString& text, Letters letters, Faults& faults) {
    const TextShape shape(text);
    const qsizetype n = text.size();
    const auto at = [&](qsizetype i) { return i >= 0 && i < n ? text[i] : QChar(u' '); };
    const auto beyondAscii = [&](qsizetype i) {
        return i >= 0 && i < n && (value.bytes[i] & 0x80) != 0;
    };
    const bool name = value.kind == ValueKind::Name;
    const bool startsWithCapital = name || value.kind == ValueKind::Town;
    const int line = value.line;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar before = at(i - 1);
        const QChar after = at(i + 1);
        if (!beyondAscii(i)) {
            // An ASCII capital after a lower-case letter that a byte beyond ASCII gave ("ß" has
            // no capital: "STRAßE").
            if (beyondAscii(i - 1) && c.isUpper() && isLowerCase(before))
                faults.add(line, before);
            continue;
        }
        bool fault = false;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            fault = true;
        } else if (c.isLetter() && !isSignLetter(c)) {
            const auto offset = [&](qsizetype d) { return at(i + d); };
            fault =
                (letters == Letters::Western ? !isWesternLetter(c)
                                             : c.script() != QChar::Script_Latin) ||
                (isWesternLetter(c) && misplacedLetter(c, offset)) ||
                // "ß", a letter of German alone, stands after a vowel in every name: "Cßdiz" is
                // none
                (c == u'ß' && !isVowel(before)) || shape.amongOtherScript(text, i) ||
                // a capital inside a word in lower case ("KoÜice"), a lower-case letter in
                // a word in capitals ("WEIá"; "STRAßE" has no capital "ß")
                (c.isUpper() && before.isLetter() && (isLowerCase(before) || isLowerCase(after))) ||
                (c.isUpper() && after.isUpper() && isLowerCase(at(i + 2))) ||
                (isLowerCase(c) && shape.upperBeside(text, i) >= 2 &&
                 shape.lowerBeside(text, i) == 0) ||
                // a capital after a letter, or alone between hyphens, in a value in lower case
                // ("Rua da SÚ", "Pont-Ó-Mousson")
                (c.isUpper() && shape.lowerCase() &&
                 (before.isLetter() || (before == u'-' && after == u'-'))) ||
                (i == 0 && c.isLower() && startsWithCapital);
        } else if (c.isMark()) {
            fault = true;  // a code page's bytes give none
        } else if (name) {
            fault = misplacedInName(text, i, before, after);
        } else {
            fault = misplacedSign(shape, text, i, before, after);
        }
        if (fault)
            faults.add(line, c);
    }
}

// Whether UTF-8 values read as names do: a letter among letters of another script (a code
// page's bytes that happen to be UTF-8, "Íñigo" in DOS 850 as a Hebrew accent after "I"), a
// box-drawing sign, a bullet or a quotation mark inside a word ("‘" standing for an apostrophe
// before a capital, "D‘Angelo", passes) count against it. The first line that fails, 0 for
// none.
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
            const bool apostrophe = c == u'\u2018' && inWord && text[i + 1].isUpper();
            if (shape.amongOtherScript(text, i) || isBoxDrawing(c) ||
                ((isBullet(c) || quotationMark(c) != nullptr) && inWord && !apostrophe))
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

Reading readIn(const QList<EncodedValue>& values, os::CodePage page) {
    Reading reading;
    reading.page = page;
    for (const EncodedValue& value : values) {
        reading.texts << os::FromCodePage(value.bytes, page);
        judge(value, reading.texts.last(), lettersRead(page), reading.faults);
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

// The values as far as the readings agree: a "?" for each character that they read
// differently.
QStringList asFarAsTheyAgree(const QList<Reading>& readings) {
    if (readings.isEmpty())
        return {};
    QStringList texts = readings.front().texts;
    for (const Reading& reading : readings) {
        for (qsizetype v = 0; v < texts.size(); ++v) {
            for (qsizetype i = 0; i < texts[v].size(); ++i) {
                if (reading.texts[v][i] != texts[v][i])
                    texts[v][i] = u'?';
            }
        }
    }
    return texts;
}

// ---- Telling the code page ----

// The code pages of the Central European and Turkish languages that a record shows.
QList<os::CodePage> otherCodePages(unsigned languages) {
    QList<os::CodePage> pages;
    if (languages & CentralEuropean)
        pages << os::CodePage::Windows1250 << os::CodePage::Dos852;
    if (languages & Turkish)
        pages << os::CodePage::Windows1254 << os::CodePage::Dos857;
    return pages;
}

// The languages that the words of the values of a kind show.
unsigned languagesOfValues(const QList<EncodedValue>& values,
                           std::initializer_list<ValueKind> kinds) {
    unsigned languages = 0;
    for (const EncodedValue& value : values) {
        if (std::find(kinds.begin(), kinds.end(), value.kind) != kinds.end())
            languages |= languagesOf(value.bytes);
    }
    return languages;
}

// The code pages a record whose values name none may be in (see DecodeRecordValues): Windows-1252
// and DOS 850, and those of the Central European or Turkish languages that the words of its
// names, streets and towns show, or a Windows-1252 "Š", "š", "Ž", "ž".
QList<os::CodePage> candidatePages(const QList<EncodedValue>& values) {
    unsigned languages =
        languagesOfValues(values, {ValueKind::Name, ValueKind::Street, ValueKind::Town});
    for (const EncodedValue& value : values) {
        if (value.kind == ValueKind::Other)
            continue;
        const QString windows = os::FromCodePage(value.bytes, os::CodePage::Windows1252);
        if (std::any_of(windows.begin(), windows.end(), isCentralEuropeanWesternLetter))
            languages |= CentralEuropean;
    }
    return QList<os::CodePage>{os::CodePage::Windows1252, os::CodePage::Dos850} +
           otherCodePages(languages);
}

// The code pages of the country of a record's address, Windows first: those of the Central
// European or Turkish language that the words of its street and town show alone, else the
// Western ones.
QList<os::CodePage> addressCountryPages(const QList<EncodedValue>& values) {
    const unsigned languages = languagesOfValues(values, {ValueKind::Street, ValueKind::Town});
    const QList<os::CodePage> other = otherCodePages(languages);
    if (other.size() == 2)
        return other;
    return {os::CodePage::Windows1252, os::CodePage::Dos850};
}

// The readings in the order the desk is shown them: those of the code pages of the address's
// country first, then the others in the order given.
QList<Reading> inCountryOrder(const QList<Reading>& readings, const QList<os::CodePage>& first) {
    QList<Reading> ordered;
    for (const os::CodePage page : first) {
        for (const Reading& reading : readings) {
            if (reading.page == page)
                ordered << reading;
        }
    }
    for (const Reading& reading : readings) {
        if (!first.contains(reading.page))
            ordered << reading;
    }
    return ordered;
}

DecodedValues refused(EncodingRefusal why, const QString& text) {
    DecodedValues result;
    result.why = why;
    result.refusal = text;
    return result;
}

// The code pages besides the candidates that a record may be in: those of the other languages.
const QList<os::CodePage>& otherPagesTried() {
    static const QList<os::CodePage> pages = {os::CodePage::Windows1250, os::CodePage::Windows1254,
                                              os::CodePage::Dos852, os::CodePage::Dos857};
    return pages;
}

// Reads the values in the code pages given and keeps those that read them as names.
struct Readings {
    QList<Reading> all;
    QList<Reading> names;  // those without a fault, in the order of the pages given
};

Readings readInEach(const QList<EncodedValue>& values, const QList<os::CodePage>& pages) {
    Readings readings;
    readings.all.reserve(pages.size());
    for (const os::CodePage page : pages)
        readings.all.append(readIn(values, page));
    for (const Reading& reading : readings.all) {
        if (reading.faults.count == 0)
            readings.names.append(reading);
    }
    return readings;
}

// Every code page a record may be in: the candidates, then the others; `also` besides.
QList<os::CodePage> pagesTried(const QList<EncodedValue>& values,
                               std::optional<os::CodePage> also = std::nullopt) {
    QList<os::CodePage> pages = candidatePages(values);
    for (const os::CodePage page : otherPagesTried()) {
        if (!pages.contains(page))
            pages << page;
    }
    if (also && !pages.contains(*also))
        pages << *also;
    return pages;
}

// Whether a code page but `except` reads the values as names.
bool anotherPageReads(const QList<EncodedValue>& values, os::CodePage except) {
    QList<os::CodePage> pages = pagesTried(values);
    pages.removeAll(except);
    return !readInEach(values, pages).names.isEmpty();
}

// The values as far as every code page reads them alike, `page` among them: a "?" for each
// letter that a code page that names or sets it can't be trusted with.
QStringList readAlikeInEveryPage(const QList<EncodedValue>& values,
                                 std::optional<os::CodePage> page) {
    return asFarAsTheyAgree(readInEach(values, pagesTried(values, page)).all);
}

// The values told from their letters (see DecodeRecordValues).
DecodedValues tellFromValues(const QList<EncodedValue>& values) {
    const QList<os::CodePage> pages = candidatePages(values);
    const Readings readings = readInEach(values, pages);
    if (readings.names.isEmpty()) {
        const Reading& best = *std::min_element(
            readings.all.begin(), readings.all.end(),
            [](const Reading& a, const Reading& b) { return a.faults.count < b.faults.count; });
        QStringList names;
        for (const os::CodePage page : pages)
            names << codePageName(page);
        const QString tried =
            names.size() == 2
                ? QStringLiteral("neither %1 nor %2").arg(names[0], names[1])
                : QStringLiteral("none of %1 and %2")
                      .arg(names.mid(0, names.size() - 1).join(QStringLiteral(", ")), names.last());
        DecodedValues result =
            refused(EncodingRefusal::NoReading,
                    QStringLiteral("line %1 reads as the letters of a name in %2: %3")
                        .arg(best.faults.firstLine)
                        .arg(tried, namingHint()));
        for (const os::CodePage page : pages)
            result.pages << codePage(page);
        result.readable = asFarAsTheyAgree(readings.all);
        return result;
    }
    const QList<Reading> ordered = inCountryOrder(readings.names, addressCountryPages(values));
    const Reading& first = ordered.front();
    const auto differing = std::find_if(ordered.begin(), ordered.end(), [&](const Reading& each) {
        return each.texts != first.texts;
    });
    if (differing == ordered.end()) {
        DecodedValues result;
        result.texts = first.texts;
        return result;
    }
    const Reading& other = *differing;
    DecodedValues result = refused(
        EncodingRefusal::TwoWays,
        QStringLiteral("line %1 reads as different letters in %2 and in %3, and the values can't "
                       "tell which: the desk is asked which reading is right; %4")
            .arg(firstDifferingLine(values, first.texts, other.texts))
            .arg(codePageName(first.page), codePageName(other.page), namingHint()));
    for (const Reading& reading : ordered) {
        result.pages << codePage(reading.page);
        result.readings.append({reading.page, reading.texts});
    }
    result.readable = asFarAsTheyAgree(ordered);
    return result;
}

// The values read in the encoding that the record or the setting names, refused where they do
// not read as names in it; `who` says what named it, `setting` whether that is the practice's
// setting.
DecodedValues readNamed(const QList<EncodedValue>& values, const NamedEncoding& encoding,
                        const QString& who, bool setting) {
    DecodedValues result;
    if (encoding.utf8) {
        for (const EncodedValue& value : values)
            result.texts << fromUtf8(value.bytes).value_or(QString());
        if (const int line = firstLineNotNames(values, result.texts); line > 0) {
            DecodedValues wrong =
                refused(setting ? EncodingRefusal::SetWrong : EncodingRefusal::NamedWrong,
                        QStringLiteral("line %1 does not read as the letters of a name in %2, "
                                       "which %3 names")
                            .arg(line)
                            .arg(encodingName(encoding), who));
            wrong.pages << encoding;
            wrong.namedBy = who;
            return wrong;
        }
        return result;
    }
    const Reading reading = readIn(values, encoding.codePage);
    if (reading.faults.count == 0) {
        result.texts = reading.texts;
        return result;
    }
    // Where the reading fails only at signs, and no other code page reads the values as names
    // either, the sign is what no name or address holds, not the code page named.
    if (!reading.faults.atLetter && !reading.faults.firstSign.isNull() &&
        !anotherPageReads(values, encoding.codePage)) {
        DecodedValues sign =
            refused(EncodingRefusal::Sign,
                    QStringLiteral("line %1 holds the sign \"%2\" (U+%3), which no name or "
                                   "address holds")
                        .arg(reading.faults.firstLine)
                        .arg(reading.faults.firstSign)
                        .arg(QString::number(reading.faults.firstSign.unicode(), 16)
                                 .toUpper()
                                 .rightJustified(4, QLatin1Char('0'))));
        sign.readable = reading.texts;
        return sign;
    }
    DecodedValues wrong =
        refused(setting ? EncodingRefusal::SetWrong : EncodingRefusal::NamedWrong,
                QStringLiteral("line %1 does not read as the letters of a name in %2, which %3 "
                               "names")
                    .arg(reading.faults.firstLine)
                    .arg(encodingName(encoding), who));
    wrong.pages << encoding;
    wrong.namedBy = who;
    wrong.readable = readAlikeInEveryPage(values, encoding.codePage);
    return wrong;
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

QString EncodingShortName(const NamedEncoding& encoding) {
    if (encoding.utf8)
        return QStringLiteral("UTF-8");
    switch (encoding.codePage) {
        case os::CodePage::Dos850:
        case os::CodePage::Dos437:
        case os::CodePage::Dos865:
        case os::CodePage::Dos852:
        case os::CodePage::Dos857:
            return QStringLiteral("DOS ") + EncodingSettingName(encoding);
        default:
            break;
    }
    return codePageName(encoding.codePage);
}

QString EncodingSettingName(const NamedEncoding& encoding) {
    if (encoding.utf8)
        return QStringLiteral("UTF-8");
    switch (encoding.codePage) {
        case os::CodePage::Windows1252:
            return QStringLiteral("1252");
        case os::CodePage::Windows1250:
            return QStringLiteral("1250");
        case os::CodePage::Windows1254:
            return QStringLiteral("1254");
        case os::CodePage::Dos850:
            return QStringLiteral("850");
        case os::CodePage::Dos437:
            return QStringLiteral("437");
        case os::CodePage::Dos865:
            return QStringLiteral("865");
        case os::CodePage::Dos852:
            return QStringLiteral("852");
        case os::CodePage::Dos857:
            return QStringLiteral("857");
        case os::CodePage::Latin9:
            return QStringLiteral("ISO-8859-15");
        case os::CodePage::Latin1:
            break;
    }
    return QStringLiteral("ISO-8859-1");
}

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
            return refused(EncodingRefusal::Unread,
                           QStringLiteral("line %1 names the encoding \"%2\", which is not read "
                                          "here: name %3")
                               .arg(naming.recordLine)
                               .arg(naming.recordName, kEncodingsRead));
        if (named->utf8 && notUtf8 > 0)
            return refused(EncodingRefusal::Unread,
                           QStringLiteral("line %1 is not UTF-8, which line %2 names")
                               .arg(notUtf8)
                               .arg(naming.recordLine));
        if (!named->utf8 && bytes == RecordBytes::MarkedUtf8)
            return refused(EncodingRefusal::Unread,
                           QStringLiteral("line %1 names %2, but the record begins with the "
                                          "byte-order mark of UTF-8")
                               .arg(naming.recordLine)
                               .arg(codePageName(named->codePage)));
        // The record's own line decides, also where its bytes happen to be UTF-8.
        return readNamed(values, *named, QStringLiteral("line %1").arg(naming.recordLine), false);
    }
    if (ascii)
        return readNamed(values, NamedEncoding{true}, QString(), false);
    if (notUtf8 == 0) {
        // The byte-order mark of UTF-8 names UTF-8; else UTF-8 that reads as names is UTF-8.
        if (bytes == RecordBytes::MarkedUtf8)
            return readNamed(values, NamedEncoding{true},
                             QStringLiteral("the byte-order mark at the record's start"), false);
        if (DecodedValues utf8 = readNamed(values, NamedEncoding{true}, QString(), false);
            utf8.refusal.isEmpty())
            return utf8;
    } else if (bytes == RecordBytes::MarkedUtf8) {
        return refused(EncodingRefusal::Unread,
                       QStringLiteral("the record begins with the byte-order mark of UTF-8, but "
                                      "line %1 is not UTF-8")
                           .arg(notUtf8));
    }
    if (!naming.setting.isEmpty()) {
        const QString setting = QStringLiteral("%1=%2 in vesk.ini")
                                    .arg(QLatin1String(core::kHandOverCodePageKey), naming.setting);
        const std::optional<NamedEncoding> set = EncodingNamed(naming.setting);
        if (!set)
            return refused(EncodingRefusal::Unread,
                           QStringLiteral("%1 names an encoding that is not read here: set %2")
                               .arg(setting, kEncodingsRead));
        if (set->utf8 && notUtf8 > 0) {
            DecodedValues wrong = refused(
                EncodingRefusal::SetWrong,
                QStringLiteral("line %1 is not UTF-8, which %2 names").arg(notUtf8).arg(setting));
            wrong.pages << *set;
            wrong.namedBy = setting;
            wrong.readable = readAlikeInEveryPage(values, std::nullopt);
            return wrong;
        }
        // The setting decides where the values are not UTF-8 or do not read as names in it.
        DecodedValues result = readNamed(values, *set, setting, true);
        if (result.why == EncodingRefusal::SetWrong)
            result.refusal += QStringLiteral(
                                  ": set the code page its sending program writes, or "
                                  "name it in a line %1= of the record")
                                  .arg(kRecordKey);
        return result;
    }
    return tellFromValues(values);
}

}  // namespace persons
