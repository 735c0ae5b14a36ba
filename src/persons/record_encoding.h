#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/os/record_text.h"

// The encoding of the values of a hand-over record, and the values read in it.
//
// In this order:
// 1. A record may name its encoding in a line ZEICHENSATZ= of its own (EncodingNamed); its
//    values are read in it, also where their bytes happen to be UTF-8. A name the program does
//    not read refuses the record.
// 2. Values that are UTF-8 and read as names in it are UTF-8; in a record that begins with the
//    byte-order mark of UTF-8 they must be UTF-8.
// 3. The practice's setting (HandOverCodePage in the settings file) names the code page of
//    its sending program: it decides values that are not UTF-8 or do not read as names in it.
// 4. Only where nothing names it, it is told from the values, where they are certain; where
//    two code pages read them as names, differently, the readings are for the desk to choose
//    from. See DecodeRecordValues.
namespace persons {

// What a value stands for, as far as its letters go.
enum class ValueKind {
    Name,    // a surname or first name: begins with a capital, holds no signs
    Street,  // tells the language of the record and the country of its address
    Town,    // the same; begins with no lower-case letter
    Other,
};

struct EncodedValue {
    QByteArray bytes;  // as written, without the blanks around it
    ValueKind kind = ValueKind::Other;
    int line = 0;  // counted from 1, for a refusal
};

// An encoding that a record or the setting names.
struct NamedEncoding {
    bool utf8 = false;
    os::CodePage codePage = os::CodePage::Windows1252;  // when not UTF-8
};

// The encoding a name names, without regard to case, blanks, "-" and "_": "UTF-8"; a code page
// by its number ("1252", "1250", "1254", "850", "437", "865", "852", "857"), alone or with
// "CP" in front, a Windows one with "Windows" ("Windows-1252"), a DOS one with "IBM" or "DOS"
// ("IBM850"); ISO 8859-1 as "ISO-8859-1" or "Latin-1", ISO 8859-15 as "ISO-8859-15" or
// "Latin-9". None for any other name.
std::optional<NamedEncoding> EncodingNamed(const QString& name);

// What names the encoding of a record's values, where anything does.
struct EncodingNaming {
    QString recordName;  // the value of the record's ZEICHENSATZ line
    int recordLine = 0;  // that line, counted from 1; 0 where the record has none
    QString setting;     // the practice's setting, as the settings file holds it; "" for none
};

// How a record's bytes read as a whole.
enum class RecordBytes {
    Utf8,        // as UTF-8 (with a byte-order mark in front or not)
    MarkedUtf8,  // not as UTF-8, yet they begin with the byte-order mark of UTF-8
    CodePage,    // not as UTF-8
};

// Why the encoding of a record's values refused it.
enum class EncodingRefusal {
    None,
    Unread,      // the encoding named is not read, or the bytes are not in it (not UTF-8 ...)
    TwoWays,     // nothing names the code page, and two code pages read the values as names,
                 // differently: the readings are put before the desk
    NoReading,   // nothing names the code page, and no code page told reads the values as names
    NamedWrong,  // the code page that the record's ZEICHENSATZ line names reads them as no names
    SetWrong,    // the code page that the practice's setting names reads them as no names
    Sign,        // a value holds a sign that no name or address holds, in the code page named
};

// The values read in one code page.
struct PageReading {
    os::CodePage page = os::CodePage::Windows1252;
    QStringList texts;  // the values in the order given
};

struct DecodedValues {
    QStringList texts;  // the values in the order given; empty when refused
    QString refusal;
    // What the refusal is about, for the user of the workstation that received the record:
    EncodingRefusal why = EncodingRefusal::None;
    // TwoWays: the code pages of the readings; NoReading: those tried; NamedWrong, SetWrong: the
    // one named.
    QList<NamedEncoding> pages;
    QString namedBy;  // NamedWrong: "line N"; SetWrong: "HandOverCodePage=… in vesk.ini"
    // TwoWays: the readings of the values as names, those of the code pages of the address's
    // country first (see DecodeRecordValues); two code pages may read alike.
    QList<PageReading> readings;
    // Refused: the values as far as they read, each character that the code pages tried read
    // differently a "?" (for a code page named or set wrong, each that any code page reads
    // differently); empty where the bytes are not read at all.
    QStringList readable;
};

// The name of an encoding as the user is told it ("UTF-8", "Windows-1252", "DOS 850",
// "ISO-8859-15"), and as HandOverCodePage= names it ("UTF-8", "1252", "850", "ISO-8859-15").
QString EncodingShortName(const NamedEncoding& encoding);
QString EncodingSettingName(const NamedEncoding& encoding);

// The values read in their encoding (see above); `bytes` tells how the record read as a whole.
// Refused, naming the line and what named the encoding: a name the program does not read;
// values that are not UTF-8 where UTF-8 is named or the record begins with the byte-order mark
// of UTF-8; a code page named by a record that begins with that mark; and values that do not
// read as names in the encoding named or set (the test of names, below).
//
// The test of names looks at the characters that bytes beyond ASCII give, as ASCII reads alike
// in every encoding. One test for every code page, named, set or told: it counts against a
// reading a character, or a letter in a place, that no name, street or town holds; a rule that
// a real name breaks is none. So:
// - a control or format character, a box-drawing sign, "¡", "¿";
// - in the Western code pages (Windows-1252, DOS 850, 437, 865, ISO 8859-1 and -15) a letter of
//   no Western name (ƒ, ð, þ, ý, the Turkish ı ...; "Š", "š", "Ž", "ž" pass), in the others a
//   letter of another script than the Latin one; anywhere a letter among letters of another
//   script in its word;
// - a Western letter where names and addresses never hold it (misplacedLetter in the source),
//   each a rule that no real name of the project's tables breaks: "ß", "ï" after anything but a
//   vowel, "á" after a vowel before "e" or after two vowels ("Straáe", "Weiá", "Gieáen"), "ä",
//   "ö" before "a" or "o" ("MARÖA"), "ñ" before no vowel, "ã" at a word's start or before a letter
//   other than "o", "e", "s", "ì", "ù" but at a word's end after no vowel, "ò" after a vowel, "è",
//   "â", "ê", "ô" before a vowel, "æ", "ø" after a vowel, "œ" inside a word before no vowel, "ÿ"
//   but after "a", "o", "u" at a word's end or before "s", "e", and "Ê", "Ë", "Ì", "Ï", "Ù", "Û"
//   at a word's start;
// - a capital inside a word in lower case ("KoÜice"), or after a letter, or alone between
//   hyphens, in a value in lower case ("Rua da SÚ", "Pont-Ó-Mousson"; "Öztürk" and "ÖZTÜRK"
//   pass), a lower-case letter but "ß" in a word in capitals, a name or town beginning with a
//   lower-case letter;
// - a sign where names and addresses never hold it. Names and addresses hold an apostrophe or
//   hyphen or dash between letters ("O’Neill", "Meier–Schulz"), "´" and "‘" before a capital
//   ("D‘Angelo"), the middle dot in "l·l" ("Marcel·la"), a no-break space beside a digit, after
//   a full stop, before a capital or after a word in lower case ("van der Berg"), a dash between
//   blanks; streets, towns and the other values besides any apostrophe, the middle dot between
//   blanks ("Hauptstr. 5 · 2. OG"), an opening quotation mark before a word and a closing one
//   after it, each with its partner in the value, and other signs (currency, superscripts ...)
//   away from letters.
// In UTF-8 it counts only a letter among letters of another script in its word (bytes of a code
// page that happen to be UTF-8: a Windows-1250 "RÓŻYCKI" reads "RӯYCKI"), a box-drawing sign,
// and a bullet or quotation mark inside a word ("‘" before a capital passes).
// A reading of a code page named or set that fails only at a sign, where no other code page
// reads the values as names either, is refused for that sign without naming the setting.
//
// Told from the values, where nothing names the encoding: the candidates are Windows-1252 (of
// Western Windows programs) and DOS code page 850 (of Western DOS programs; 437 and 865 agree
// with it on the letters of Western names), and, where the words of names, streets or towns show
// a Central European or Turkish language ("ul.", "-ski", "Sz-", "Caddesi", "Bulvar-" ...; or a
// Windows-1252 "Š", "š", "Ž", "ž"), the two code pages of that language (Windows-1250 and DOS 852,
// Windows-1254 and DOS 857). A candidate that the test of names counts anything against, in any
// value, is out. Where the candidates left read the values alike, that reading is taken; where
// two of them read them differently, the record is refused (TwoWays) naming the first line where
// the first reading and the first that differs from it differ, with the readings for the desk to
// choose from: those of the code pages of the country of the address first (Windows, then DOS:
// the Central European or Turkish ones where the words of its street and town show such a
// language, else the Western ones), then the others; where none is left, it is refused naming the
// first line that counts against the best.
DecodedValues DecodeRecordValues(const QList<EncodedValue>& values, RecordBytes bytes,
                                 const EncodingNaming& naming);

}  // namespace persons
