#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a record that another program hands over, read as text. Programs write it in
// UTF-8 or in their Windows code page (the umlauts of a German system as single bytes,
// those of an old DOS program in its own code page): the bytes are read in whichever of
// the two they are.
namespace os {

struct RecordText {
    QString text;     // the record as read
    QString refusal;  // why the bytes are no record this program reads; empty when they are
};

// Bytes that are valid UTF-8 (a byte-order mark in front or not) are read as UTF-8, any
// others as Windows-1252, in which the five bytes the code page leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number. A record
// read as UTF-8 that holds more than ASCII keeps a byte-order mark (U+FEFF) in front, so
// that its reader can tell its letters from bytes of a code page; ASCII alone reads alike
// in both, and goes without. UTF-16 and UTF-32 (told by the byte-order mark, or by the zero
// bytes beside each ASCII character) are refused, with the encoding and byte order named.
RecordText ReadRecordText(const QByteArray& bytes);

}  // namespace os
