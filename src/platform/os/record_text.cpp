#include "platform/os/record_text.h"

#include <QStringDecoder>
#include <cstddef>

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

// DOS code page 850: the bytes 0x80 to 0xFF.
constexpr char16_t kDosCodePage850High[128] = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00F8', u'\u00A3', u'\u00D8', u'\u00D7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u00AE', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u00C1', u'\u00C2', u'\u00C0',
    u'\u00A9', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u00A2', u'\u00A5', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u00E3', u'\u00C3',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u00A4',
    u'\u00F0', u'\u00D0', u'\u00CA', u'\u00CB', u'\u00C8', u'\u0131', u'\u00CD', u'\u00CE',
    u'\u00CF', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u00A6', u'\u00CC', u'\u2580',
    u'\u00D3', u'\u00DF', u'\u00D4', u'\u00D2', u'\u00F5', u'\u00D5', u'\u00B5', u'\u00FE',
    u'\u00DE', u'\u00DA', u'\u00DB', u'\u00D9', u'\u00FD', u'\u00DD', u'\u00AF', u'\u00B4',
    u'\u00AD', u'\u00B1', u'\u2017', u'\u00BE', u'\u00B6', u'\u00A7', u'\u00F7', u'\u00B8',
    u'\u00B0', u'\u00A8', u'\u00B7', u'\u00B9', u'\u00B3', u'\u00B2', u'\u25A0', u'\u00A0',
};

// The bytes read in a code page that is Latin-1 but for the characters of the bytes from 0x80
// on that `high` gives.
template <std::size_t N>
QString fromCodePage(const QByteArray& bytes, const char16_t (&high)[N]) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code < 0x80 + N ? QChar(high[code - 0x80]) : QChar(code);
    }
    return text;
}

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// The encoding of a record written in 16 or 32 bits a character ("UTF-16 (little-endian)"),
// or "" for one that is none. Without a byte-order mark, a record of KEY=value lines in such
// an encoding has zero bytes beside its ASCII characters (the keys, "=" and the line ends
// at least), at the same places of each character's bytes: in UTF-16 little-endian at odd
// offsets, in big-endian at even ones, whatever the letters of the values; in UTF-32 the
// upper two bytes of every character are zero. A record cut short by a byte keeps the
// pattern. Single bytes hold no zero byte but a stray one, which makes no pattern.
QString wideEncoding(const QByteArray& bytes) {
    const auto named = [](int bits, bool little) {
        return QStringLiteral("UTF-%1 (%2)")
            .arg(bits)
            .arg(little ? QLatin1String("little-endian") : QLatin1String("big-endian"));
    };
    if (bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4)))
        return named(32, true);
    if (bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return named(32, false);
    if (bytes.startsWith("\xFF\xFE"))
        return named(16, true);
    if (bytes.startsWith("\xFE\xFF"))
        return named(16, false);
    // Zero bytes at each offset modulo 4.
    qsizetype zeros[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++zeros[i % 4];
    }
    const qsizetype fours = bytes.size() / 4;
    const auto most = [fours](qsizetype count) { return count * 2 > fours; };
    if (fours > 0) {
        if (most(zeros[2]) && most(zeros[3]) && !most(zeros[0]))
            return named(32, true);
        if (most(zeros[0]) && most(zeros[1]) && !most(zeros[3]))
            return named(32, false);
    }
    // In UTF-16 the keys' zero bytes stand on one side, at least three of them and at least
    // one for every four characters, and hardly any on the other.
    const qsizetype twos = (bytes.size() + 1) / 2;
    const auto oneSide = [twos](qsizetype side, qsizetype other) {
        return side >= 3 && side * 4 >= twos && other * 4 <= side;
    };
    const qsizetype even = zeros[0] + zeros[2];
    const qsizetype odd = zeros[1] + zeros[3];
    if (oneSide(odd, even))
        return named(16, true);
    if (oneSide(even, odd))
        return named(16, false);
    return QString();
}

// The line, counted from 1, at a byte of the record: each CR LF, CR or LF before it ends one.
qsizetype lineAt(const QByteArray& bytes, qsizetype at) {
    qsizetype line = 1;
    for (qsizetype i = 0; i < at; ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

bool isAscii(const QByteArray& bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) > 0x7F)
            return false;
    }
    return true;
}

}  // namespace

RecordText ReadRecordText(const QByteArray& bytes) {
    if (const QString wide = wideEncoding(bytes); !wide.isEmpty())
        return {{},
                QStringLiteral("the record is %1: write it in UTF-8 or Windows-1252").arg(wide)};
    const QByteArray body = bytes.startsWith(kUtf8Mark) ? bytes.mid(kUtf8Mark.size()) : bytes;
    if (const qsizetype mark = body.indexOf(kUtf8Mark); mark >= 0)
        return {{},
                QStringLiteral("line %1 holds a byte-order mark after the first")
                    .arg(lineAt(body, mark))};
    if (isAscii(body))
        return {QString::fromLatin1(body), {}};
    // Without a state, a sequence cut short at the end is an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return {QString::fromLatin1(body), {}};
    return {QChar(QChar::ByteOrderMark) + text, {}};
}

QString FromWindows1252(const QByteArray& bytes) {
    return fromCodePage(bytes, kWindows1252High);
}

QString FromDosCodePage850(const QByteArray& bytes) {
    return fromCodePage(bytes, kDosCodePage850High);
}

}  // namespace os
