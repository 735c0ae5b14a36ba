#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a record that another program hands over, read as text. Programs write it in
// UTF-8, in their Windows code page or in the code page of an old DOS program. Which code
// page a record is in can only be told from the letters of the values its reader reads, so
// this layer reads UTF-8 and leaves the code pages to the reader, with their decoders here.
namespace os {

struct RecordText {
    QString text;     // the record as read
    QString refusal;  // why the bytes are no record this program reads; empty when they are
};

// Bytes that are valid UTF-8 (a byte-order mark in front or not) are read as UTF-8; a record
// so read that holds more than ASCII keeps a byte-order mark (U+FEFF) in front, so that its
// reader can tell its letters from bytes of a code page. Any other bytes (a byte-order mark
// in front dropped) come one character for each byte, the character of the byte's own
// number (U+0000 to U+00FF): they are in a code page its reader tells from its values (the
// decoders below). ASCII alone reads alike in all of them and goes without a mark.
// Refused: a byte-order mark after the first (it would stick to a key or hide in a value),
// with its line named as a reader counts lines (each CR LF, CR or LF ends one); and UTF-16
// and UTF-32, told by the byte-order mark or by the zero bytes that stand beside the ASCII
// characters of the keys, with the encoding and byte order named.
RecordText ReadRecordText(const QByteArray& bytes);

// The bytes read in Windows-1252. The five bytes that code page leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number.
QString FromWindows1252(const QByteArray& bytes);

// The bytes read in DOS code page 850, which agrees with code page 437 on the letters of
// German, French and Spanish. The bytes below 0x80 are ASCII.
QString FromDosCodePage850(const QByteArray& bytes);

}  // namespace os
