#include "platform/os/record_text.h"

#include <QStringDecoder>

namespace os {

namespace {

// Windows-1252 where it differs from Latin-1: the bytes 0x80 to 0x9F. The five it leaves
// unassigned keep their number.
constexpr char16_t kWindows1252High[32] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

QString fromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code <= 0x9F ? QChar(kWindows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

// The byte order of a UTF-16 record, or nullptr for one that is none. Without a byte-order
// mark, a record of KEY=value lines in UTF-16 has a zero byte beside most of its characters:
// at odd offsets in little-endian order, at even ones in big-endian order. A stray zero byte
// in a record of single bytes makes neither.
const char* utf16Order(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return "little-endian";
    if (bytes.startsWith("\xFE\xFF"))
        return "big-endian";
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return nullptr;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? zeroEven : zeroOdd);
    }
    const qsizetype half = bytes.size() / 2;
    if (zeroOdd * 2 > half && zeroEven * 2 <= half)
        return "little-endian";
    if (zeroEven * 2 > half && zeroOdd * 2 <= half)
        return "big-endian";
    return nullptr;
}

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

}  // namespace

RecordText ReadRecordText(const QByteArray& bytes) {
    if (const char* order = utf16Order(bytes))
        return {{},
                QStringLiteral("the record is UTF-16 (%1): write it in UTF-8 or Windows-1252")
                    .arg(QLatin1String(order))};
    // The decoder drops a byte-order mark in front; without a state, a sequence cut short at
    // the end is an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return {fromWindows1252(bytes), {}};
    if (isAscii(text))
        return {text, {}};
    return {QChar(QChar::ByteOrderMark) + text, {}};
}

}  // namespace os
