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
// 4. Only where nothing names it, it is told from the values, where they are certain. See
//    DecodeRecordValues.
namespace persons {

// What a value stands for, as far as its letters go.
enum class ValueKind {
    Name,    // a surname or first name: begins with a capital, holds no signs
    Street,  // tells the language of the record
    Town,    // tells the language of the record, begins with no lower-case letter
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

struct DecodedValues {
    QStringList texts;  // the values in the order given; empty when refused
    QString refusal;
};

// The values read in their encoding (see above); `bytes` tells how the record read as a whole.
// Refused, naming the line and what named the encoding: a name the program does not read;
// values that are not UTF-8 where UTF-8 is named or the record begins with the byte-order mark
// of UTF-8; a code page named by a record that begins with that mark; and values that do not
// read as names in the encoding named or set (the test of names).
//
// The test of names looks at the characters that bytes beyond ASCII give, as ASCII reads alike
// in every encoding. In a code page named or set it counts against a reading: a letter of
// another script than the Latin one or among letters of another script in its word, a capital
// inside a word in lower case ("KoÜice"; "Öztürk" and "ÖZTÜRK" pass), a lower-case letter but
// "ß" in a word in capitals, "ß" after anything but a vowel, a name or town beginning with a
// lower-case letter, a control or format character, a box-drawing sign anywhere, and a sign
// where it never stands: in a name anything but an apostrophe or hyphen between letters;
// elsewhere a sign touching a letter (a dash, a currency sign, a bullet ...), with the
// apostrophes free, the middle dot at home in "l·l", an opening quotation mark before a word and
// a closing one after it, each with its partner in the value, and a no-break space beside a
// digit or between a full stop and a word ("Dr. med.").
// In UTF-8 it counts only a letter among letters of another script in its word (bytes of a code
// page that happen to be UTF-8: a Windows-1250 "RÓŻYCKI" reads "RӯYCKI"), a box-drawing sign,
// and a bullet or quotation mark inside a word.
//
// Told from the values, where nothing names the encoding: Windows-1252 (of Western Windows
// programs) or DOS code page 850 (of Western DOS programs; 437 and 865 agree with it on the
// letters of Western names). Each reading is tested as above and besides counts against itself
// a letter of no Western name (ƒ, ð, þ, ý, the Turkish ı ...; Windows-1252
// "Š", "š", "Ž", "ž" pass), and a letter where Western names never hold it (misplacedLetter in
// the source: "ß" after a consonant, "ç" before a consonant, "ÿ" but after a, o, u ...). The
// reading without any of these is taken; where neither is without, the record is refused naming
// the first such line. Where both are, the evidence decides, and where it points both ways or
// nowhere the record is refused: a name's own letters first (the byte 0xE1 "ß" in "Weiß" and
// "Straße", "á" in "Suárez" and "Adrián"; an upper-case letter alone in a value in lower case),
// then the letters of street and town, which may confirm the names' reading but never choose
// against it; a street or town that reads two ways is told by its letters, then by the
// language of its words: the reading with fewer letters beyond the language. Where names, streets
// or towns show a Central European or Turkish language (by their words, endings and starts: "ul.",
// "-ski", "Sz-", "Caddesi", "Bulvar-" ...; or by a Windows-1252 "Š", "š", "Ž", "ž"), a code page of
// that language (Windows-1250 and DOS 852, Windows-1254 and DOS 857) that reads the values as other
// names refuses the record.
DecodedValues DecodeRecordValues(const QList<EncodedValue>& values, RecordBytes bytes,
                                 const EncodingNaming& naming);

}  // namespace persons
