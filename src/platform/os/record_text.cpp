#include "platform/os/record_text.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace os {

namespace {

// The characters of the bytes 0x80 to 0xFF in the code pages read; the bytes below are ASCII.
// Bytes a Windows code page leaves unassigned keep their number (a control character); those
// DOS code page 857 leaves unassigned are the control character SUB (U+001A).
constexpr char16_t kDos437[128] = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0',
};
constexpr char16_t kDos850[128] = {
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
constexpr char16_t kDos852[128] = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u016F', u'\u0107', u'\u00E7',
    u'\u0142', u'\u00EB', u'\u0150', u'\u0151', u'\u00EE', u'\u0179', u'\u00C4', u'\u0106',
    u'\u00C9', u'\u0139', u'\u013A', u'\u00F4', u'\u00F6', u'\u013D', u'\u013E', u'\u015A',
    u'\u015B', u'\u00D6', u'\u00DC', u'\u0164', u'\u0165', u'\u0141', u'\u00D7', u'\u010D',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u0104', u'\u0105', u'\u017D', u'\u017E',
    u'\u0118', u'\u0119', u'\u00AC', u'\u017A', u'\u010C', u'\u015F', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u00C1', u'\u00C2', u'\u011A',
    u'\u015E', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u017B', u'\u017C', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u0102', u'\u0103',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u00A4',
    u'\u0111', u'\u0110', u'\u010E', u'\u00CB', u'\u010F', u'\u0147', u'\u00CD', u'\u00CE',
    u'\u011B', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u0162', u'\u016E', u'\u2580',
    u'\u00D3', u'\u00DF', u'\u00D4', u'\u0143', u'\u0144', u'\u0148', u'\u0160', u'\u0161',
    u'\u0154', u'\u00DA', u'\u0155', u'\u0170', u'\u00FD', u'\u00DD', u'\u0163', u'\u00B4',
    u'\u00AD', u'\u02DD', u'\u02DB', u'\u02C7', u'\u02D8', u'\u00A7', u'\u00F7', u'\u00B8',
    u'\u00B0', u'\u00A8', u'\u02D9', u'\u0171', u'\u0158', u'\u0159', u'\u25A0', u'\u00A0',
};
constexpr char16_t kWindows1250[128] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0083', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u0088', u'\u2030', u'\u0160', u'\u2039', u'\u015A', u'\u0164', u'\u017D', u'\u0179',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u0098', u'\u2122', u'\u0161', u'\u203A', u'\u015B', u'\u0165', u'\u017E', u'\u017A',
    u'\u00A0', u'\u02C7', u'\u02D8', u'\u0141', u'\u00A4', u'\u0104', u'\u00A6', u'\u00A7',
    u'\u00A8', u'\u00A9', u'\u015E', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u017B',
    u'\u00B0', u'\u00B1', u'\u02DB', u'\u0142', u'\u00B4', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u00B8', u'\u0105', u'\u015F', u'\u00BB', u'\u013D', u'\u02DD', u'\u013E', u'\u017C',
    u'\u0154', u'\u00C1', u'\u00C2', u'\u0102', u'\u00C4', u'\u0139', u'\u0106', u'\u00C7',
    u'\u010C', u'\u00C9', u'\u0118', u'\u00CB', u'\u011A', u'\u00CD', u'\u00CE', u'\u010E',
    u'\u0110', u'\u0143', u'\u0147', u'\u00D3', u'\u00D4', u'\u0150', u'\u00D6', u'\u00D7',
    u'\u0158', u'\u016E', u'\u00DA', u'\u0170', u'\u00DC', u'\u00DD', u'\u0162', u'\u00DF',
    u'\u0155', u'\u00E1', u'\u00E2', u'\u0103', u'\u00E4', u'\u013A', u'\u0107', u'\u00E7',
    u'\u010D', u'\u00E9', u'\u0119', u'\u00EB', u'\u011B', u'\u00ED', u'\u00EE', u'\u010F',
    u'\u0111', u'\u0144', u'\u0148', u'\u00F3', u'\u00F4', u'\u0151', u'\u00F6', u'\u00F7',
    u'\u0159', u'\u016F', u'\u00FA', u'\u0171', u'\u00FC', u'\u00FD', u'\u0163', u'\u02D9',
};
constexpr char16_t kWindows1252[128] = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
    u'\u00A0', u'\u00A1', u'\u00A2', u'\u00A3', u'\u00A4', u'\u00A5', u'\u00A6', u'\u00A7',
    u'\u00A8', u'\u00A9', u'\u00AA', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u00AF',
    u'\u00B0', u'\u00B1', u'\u00B2', u'\u00B3', u'\u00B4', u'\u00B5', u'\u00B6', u'\u00B7',
    u'\u00B8', u'\u00B9', u'\u00BA', u'\u00BB', u'\u00BC', u'\u00BD', u'\u00BE', u'\u00BF',
    u'\u00C0', u'\u00C1', u'\u00C2', u'\u00C3', u'\u00C4', u'\u00C5', u'\u00C6', u'\u00C7',
    u'\u00C8', u'\u00C9', u'\u00CA', u'\u00CB', u'\u00CC', u'\u00CD', u'\u00CE', u'\u00CF',
    u'\u00D0', u'\u00D1', u'\u00D2', u'\u00D3', u'\u00D4', u'\u00D5', u'\u00D6', u'\u00D7',
    u'\u00D8', u'\u00D9', u'\u00DA', u'\u00DB', u'\u00DC', u'\u00DD', u'\u00DE', u'\u00DF',
    u'\u00E0', u'\u00E1', u'\u00E2', u'\u00E3', u'\u00E4', u'\u00E5', u'\u00E6', u'\u00E7',
    u'\u00E8', u'\u00E9', u'\u00EA', u'\u00EB', u'\u00EC', u'\u00ED', u'\u00EE', u'\u00EF',
    u'\u00F0', u'\u00F1', u'\u00F2', u'\u00F3', u'\u00F4', u'\u00F5', u'\u00F6', u'\u00F7',
    u'\u00F8', u'\u00F9', u'\u00FA', u'\u00FB', u'\u00FC', u'\u00FD', u'\u00FE', u'\u00FF',
};

// A code page that differs from another in a few bytes: those bytes and their characters.
struct Difference {
    unsigned char byte;
    char16_t character;
};
// DOS code page 865 (Danish and Norwegian) is 437 but for ø, Ø and ¤.
constexpr Difference kDos865From437[] = {{0x9B, u'\u00F8'}, {0x9D, u'\u00D8'}, {0xAF, u'\u00A4'}};
// DOS code page 857 (Turkish) is 850 but for these.
constexpr Difference kDos857From850[] = {
    {0x8D, u'\u0131'}, {0x98, u'\u0130'}, {0x9E, u'\u015E'}, {0x9F, u'\u015F'}, {0xA6, u'\u011E'},
    {0xA7, u'\u011F'}, {0xD0, u'\u00BA'}, {0xD1, u'\u00AA'}, {0xD5, u'\u001A'}, {0xE7, u'\u001A'},
    {0xE8, u'\u00D7'}, {0xEC, u'\u00EC'}, {0xED, u'\u00FF'}, {0xF2, u'\u001A'}};
// Windows-1254 (Turkish) is 1252 but for Ğ, İ, Ş, ğ, ı, ş and two bytes it leaves unassigned.
constexpr Difference kWindows1254From1252[] = {
    {0x8E, u'\u008E'}, {0x9E, u'\u009E'}, {0xD0, u'\u011E'}, {0xDD, u'\u0130'},
    {0xDE, u'\u015E'}, {0xF0, u'\u011F'}, {0xFD, u'\u0131'}, {0xFE, u'\u015F'}};

// ISO 8859-15 is ISO 8859-1 (each byte the character of its own number) but for these.
constexpr Difference kLatin9FromLatin1[] = {{0xA4, u'\u20AC'}, {0xA6, u'\u0160'}, {0xA8, u'\u0161'},
                                            {0xB4, u'\u017D'}, {0xB8, u'\u017E'}, {0xBC, u'\u0152'},
                                            {0xBD, u'\u0153'}, {0xBE, u'\u0178'}};

using HighHalf = std::array<char16_t, 128>;

template <std::size_t N>
HighHalf differing(const char16_t* base, const Difference (&differences)[N]) {
    HighHalf table;
    std::copy(base, base + table.size(), table.begin());
    for (const Difference& difference : differences)
        table[difference.byte - 0x80] = difference.character;
    return table;
}

// The bytes 0x80 to 0xFF as ISO 8859-1 reads them: each the character of its own number.
constexpr HighHalf latin1HighHalf() {
    HighHalf table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<char16_t>(0x80 + i);
    return table;
}

// The table of a code page's bytes 0x80 to 0xFF; none for Latin-1, which is their own number.
const char16_t* highHalf(CodePage page) {
    static constexpr HighHalf kLatin1 = latin1HighHalf();
    static const HighHalf latin9 = differing(kLatin1.data(), kLatin9FromLatin1);
    static const HighHalf dos865 = differing(kDos437, kDos865From437);
    static const HighHalf dos857 = differing(kDos850, kDos857From850);
    static const HighHalf windows1254 = differing(kWindows1252, kWindows1254From1252);
    switch (page) {
        case CodePage::Windows1252:
            return kWindows1252;
        case CodePage::Windows1250:
            return kWindows1250;
        case CodePage::Windows1254:
            return windows1254.data();
        case CodePage::Dos850:
            return kDos850;
        case CodePage::Dos437:
            return kDos437;
        case CodePage::Dos865:
            return dos865.data();
        case CodePage::Dos852:
            return kDos852;
        case CodePage::Dos857:
            return dos857.data();
        case CodePage::Latin9:
            return latin9.data();
        case CodePage::Latin1:
            break;
    }
    return nullptr;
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

// The bytes of a record that begins with the byte-order mark of UTF-16 in UTF-8, or why they
// are not UTF-16 throughout; nothing for a record without that mark.
struct Utf16Record {
    QByteArray utf8;
    QString refusal;
};
std::optional<Utf16Record> markedUtf16(const QByteArray& bytes) {
    const bool little =
        bytes.startsWith("\xFF\xFE") && !bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4));
    if (!little && !bytes.startsWith("\xFE\xFF"))
        return std::nullopt;
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.mid(2));
    if (decoder.hasError() || bytes.size() % 2 != 0)
        return Utf16Record{
            {},
            QStringLiteral("the record begins with the byte-order mark of UTF-16 "
                           "(%1), but is not UTF-16 throughout")
                .arg(little ? QLatin1String("little-endian") : QLatin1String("big-endian"))};
    return Utf16Record{text.toUtf8(), {}};
}

}  // namespace

RecordText ReadRecordText(const QByteArray& bytes) {
    // UTF-16 with its byte-order mark, as Windows programs write "Unicode" text, is read as the
    // same text in UTF-8.
    if (const std::optional<Utf16Record> utf16 = markedUtf16(bytes)) {
        if (!utf16->refusal.isEmpty())
            return {{}, utf16->refusal};
        return ReadRecordText(kUtf8Mark + utf16->utf8);
    }
    if (const QString wide = wideEncoding(bytes); !wide.isEmpty())
        return {{},
                QStringLiteral("the record is %1: write it in UTF-8, Windows-1252, or UTF-16 "
                               "with its byte-order mark")
                    .arg(wide)};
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
    if (!utf8.hasError())
        return {QChar(QChar::ByteOrderMark) + text, {}};
    // The byte-order mark, where there is one, stays in front as its three bytes.
    return {QString::fromLatin1(bytes), {}};
}

QString FromCodePage(const QByteArray& bytes, CodePage page) {
    const char16_t* high = highHalf(page);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = high != nullptr && code >= 0x80 ? QChar(high[code - 0x80]) : QChar(code);
    }
    return text;
}

}  // namespace os
