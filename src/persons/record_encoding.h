#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The encoding of a hand-over record whose bytes are not UTF-8 as a whole, told from the
// values its reader reads (a note under a key that is not read decides nothing).
//
// Values that are valid UTF-8 are UTF-8. Others are in the Windows code page of their
// program (Windows-1252) or in the code page of an old DOS program (850, which agrees with
// 437 on the letters of German, French and Spanish): the reading that makes letters where
// letters stand wins. Against a reading count, at each character that a byte beyond ASCII
// gives:
// - a control character;
// - a character that is not a letter between two letters (in a name, anywhere): a quotation
//   mark, a currency or box-drawing sign, a no-break space; an apostrophe, a hyphen and the
//   middle dot are at home there;
// - an upper-case letter right after a lower-case one;
// - a name that begins with something other than a letter in upper case;
// - "ß" after anything but a vowel, where it never stands;
// - more weakly, "á" after a vowel: the byte 0xE1 is "á" in Windows-1252 and "ß" in DOS, and
//   after a vowel it is "ß" ("Hauptstra\xe1e", "Wei\xe1"), but Spanish writes "Suárez".
// The reading with fewer faults wins, the weak ones weighed only between readings without
// another fault. Where both readings are equally good, the Windows one holds, with the DOS
// umlauts in street and town mended as ever (core::ConvertDosUmlauts). Where neither reads
// without a fault (Windows-1250 or DOS 852 of Central European programs), the record can't
// be read: the first line where the better reading fails is named.
namespace persons {

// What a value stands for, as far as its letters go.
enum class ValueKind {
    Name,   // a surname or first name: begins with a capital
    Place,  // a street or town: DOS umlauts mended where the readings are equally good
    Other,
};

struct EncodedValue {
    QByteArray bytes;  // as written, without the blanks around it
    ValueKind kind = ValueKind::Other;
    int line = 0;  // counted from 1, for a refusal
};

enum class RecordEncoding {
    Utf8,
    Windows1252,
    DosCodePage850,
    EitherCodePage,  // equally good in both: Windows-1252, DOS umlauts in places mended
};

struct DecodedValues {
    RecordEncoding encoding = RecordEncoding::Utf8;
    QStringList texts;  // the values in the order given; empty when refused
    QString refusal;
};

DecodedValues DecodeRecordValues(const QList<EncodedValue>& values);

}  // namespace persons
