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
//    values are read in it. A name the program does not read refuses the record.
// 2. Values that are UTF-8 are UTF-8 (a record that reads whole as UTF-8 has them so); in a
//    record that begins with the byte-order mark of UTF-8 they must be.
// 3. The practice's setting (HandOverCodePage in the settings file) names the code page of
//    its sending program.
// 4. Only where nothing names it, it is told from the values: the reading, Windows-1252 (of
//    Western Windows programs) or DOS code page 850 (of Western DOS programs; 437 and 865
//    agree with it on the letters of Western names), that makes the letters of Western names
//    where letters stand wins. See DecodeRecordValues.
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
// ("IBM850"); ISO 8859-1 as "ISO-8859-1" or "Latin-1". None for any other name.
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
// of UTF-8; a code page named by a record that begins with that mark, or whose values beyond
// ASCII read as UTF-8 (it can't be both).
//
// Told from the values: at each character that a byte beyond ASCII gives, a reading counts
// against itself for what no name or address of the Western languages (German, French,
// Spanish, Portuguese, Italian, Dutch, Danish, Norwegian, Swedish) holds there:
// - a control character, or a letter of no Western name (ƒ, ˆ, µ, Š/š, Ž/ž but "š" and "ž"
//   after a lower-case letter, as in the Central European "Košice", Icelandic ð, þ, ý, the
//   Turkish ı);
// - a letter where it never stands: an upper-case letter after a lower-case one or before
//   one inside a word, a lower-case one between two upper-case ones, an upper-case one before
//   an upper-case one followed by a lower-case one; a name beginning with anything but an
//   upper-case letter, a town with a lower-case letter; "ß", "ë", "ï" after anything but a
//   vowel, "ÿ" after anything but a, o, u; "ä", "ö", "ü" after a vowel, "ä", "ö" before a, e,
//   i, o; "ñ", and "œ" inside a word, before anything but a vowel; "õ" but between a letter
//   and "e"; "ã" at the start of a word or before a letter but o, e, s; "ì", "ò", "ù" but at
//   the end of a word after no vowel; "è" before a vowel; "â", "ê", "ô" beside a vowel; "æ"
//   after a vowel; "ø" after a vowel or before a, o, u; "ç" before e, i; "Ê", "Ë", "Ì", "Ï",
//   "Ò", "Ù", "Û" at the start of a word;
// - a sign where it never stands: in a name anything but an apostrophe or hyphen between
//   letters; elsewhere a sign touching a letter (a dash, an ellipsis, a currency sign ...),
//   with the apostrophes free, the middle dot at home in "l·l", an opening quotation mark
//   before a word and a closing one after it, each with its partner in the value; a no-break
//   space anywhere but beside a digit or between a full stop and a word ("Dr. med."); and
//   box-drawing signs anywhere.
// The reading with fewer of these wins where it has none; a record whose better reading still
// has one is refused, naming its first such line and the setting. So is a record whose street
// or town names a language whose letters neither reading holds (Polish "ul.", Turkish
// "Sokak"), where a value holds a byte beyond ASCII.
// Where both readings are clean, the language that the words of street and town tell decides:
// the reading with fewer letters beyond that language's wins ("Su\xe1rez" in a "Calle" is
// "Suárez", in a "Hauptstr." "Sußrez"). Then the reading with fewer letters that names hardly
// hold (rareLetter in the source). Then the byte 0xE1 after a vowel, "á" in Windows-1252 and
// "ß" in DOS: after a vowel alone "á" before "n" or "r" ("Adrián", "Suárez"), else "ß"
// ("Weiß", "Straße"). Else DOS.
DecodedValues DecodeRecordValues(const QList<EncodedValue>& values, RecordBytes bytes,
                                 const EncodingNaming& naming);

}  // namespace persons
