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

// The encoding of a record written in 16 or 32 bits a character ("UTF-16 (little-endian)"),
// or "" for one that is none. Without a byte-order mark, a record of KEY=value lines in such
// an encoding has zero bytes beside most of its characters, at the same places of each
// character's bytes: in UTF-16 little-endian at odd offsets, in big-endian at even ones; in
// UTF-32 at three of every four. A stray zero byte in a record of single bytes makes none.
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
    // Zero bytes at each offset modulo 4, against half the characters there.
    qsizetype zeros[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++zeros[i % 4];
    }
    const auto most = [&](qsizetype count, qsizetype every) {
        return count * 2 * every > bytes.size();
    };
    const auto few = [&](qsizetype count, qsizetype every) {
        return count * 2 * every <= bytes.size();
    };
    if (bytes.size() >= 4 && bytes.size() % 4 == 0) {
        if (few(zeros[0], 4) && most(zeros[1], 4) && most(zeros[2], 4) && most(zeros[3], 4))
            return named(32, true);
        if (most(zeros[0], 4) && most(zeros[1], 4) && most(zeros[2], 4) && few(zeros[3], 4))
            return named(32, false);
    }
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        const qsizetype even = zeros[0] + zeros[2];
        const qsizetype odd = zeros[1] + zeros[3];
        if (most(odd, 2) && few(even, 2))
            return named(16, true);
        if (most(even, 2) && few(odd, 2))
            return named(16, false);
    }
    return QString();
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
    if (const QString wide = wideEncoding(bytes); !wide.isEmpty())
        return {{},
                QStringLiteral("the record is %1: write it in UTF-8 or Windows-1252").arg(wide)};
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
