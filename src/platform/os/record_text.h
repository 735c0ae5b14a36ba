#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a record that another program hands over, read as text. Programs write it in
// UTF-8, in their Windows code page or in the code page of an old DOS program. Which code
// page a record is in is named by the record or by the practice's setting, or told from the
// letters of the values its reader reads; so this layer reads UTF-8 and leaves the code pages
// to the reader, with their decoders here.
namespace os {

struct RecordText {
    QString text;     // the record as read
    QString refusal;  // why the bytes are no record this program reads; empty when they are
};

// Bytes that are valid UTF-8 (a byte-order mark in front or not) are read as UTF-8; a record
// so read that holds more than ASCII keeps a byte-order mark (U+FEFF) in front, so that its
// reader can tell its letters from bytes of a code page. Any other bytes come one character
// for each byte, the character of the byte's own number (U+0000 to U+00FF), a byte-order mark
// in front as its three bytes (U+00EF U+00BB U+00BF): they are in a code page its reader tells
// (FromCodePage below), or, behind the mark, UTF-8 where its reader reads them. ASCII alone
// reads alike in all of them and goes without a mark.
// UTF-16 that begins with its byte-order mark (as Windows programs write "Unicode" text), in
// either byte order, is read as the same text in UTF-8 would be.
// Refused: a byte-order mark after the first (it would stick to a key or hide in a value),
// with its line named as a reader counts lines (each CR LF, CR or LF ends one); UTF-16 that
// is not UTF-16 throughout behind its mark; and UTF-32, and UTF-16 without its mark, told by
// the byte-order mark or by the zero bytes that stand beside the ASCII characters of the keys,
// with the encoding and byte order named.
RecordText ReadRecordText(const QByteArray& bytes);

// The single-byte code pages a record is read in.
enum class CodePage {
    Windows1252,  // Western European Windows programs
    Windows1250,  // Central European Windows programs (Polish, Czech, Hungarian ...)
    Windows1254,  // Turkish Windows programs
    Dos850,       // Western European DOS programs
    Dos437,       // the first DOS code page, of American and many German DOS programs
    Dos865,       // Danish and Norwegian DOS programs
    Dos852,       // Central European DOS programs
    Dos857,       // Turkish DOS programs
    Latin1,       // ISO 8859-1, of older Unix programs
    Latin9,       // ISO 8859-15: ISO 8859-1 with the euro sign, Š, š, Ž, ž, Œ, œ and Ÿ
};

// The bytes read in the code page. The bytes below 0x80 are ASCII; a byte that the code page
// leaves unassigned stands for a control character: in the Windows code pages the one of the
// same number (0x81 in all three, for instance), in DOS code page 857 SUB (U+001A).
QString FromCodePage(const QByteArray& bytes, CodePage page);

}  // namespace os
