#include "persons/record_encoding.h"

#include <QStringDecoder>
#include <algorithm>

#include "core/person_names.h"
#include "platform/os/record_text.h"

namespace persons {

namespace {

// The faults of one reading of the values.
struct Faults {
    int strong = 0;
    int weak = 0;
    int firstLine = 0;  // the first line with a strong fault, 0 for none

    void addStrong(int line) {
        ++strong;
        firstLine = firstLine == 0 ? line : std::min(firstLine, line);
    }
    bool betterThan(const Faults& other) const {
        return strong < other.strong || (strong == other.strong && weak < other.weak);
    }
};

bool isVowel(QChar c) {
    const QString decomposed = c.decomposition();
    const QChar base = (decomposed.isEmpty() ? c : decomposed.at(0)).toLower();
    return QStringView(u"aeiouy\u00E6\u00F8\u0153").contains(base);
}

// Characters that join letters without being letters: apostrophes (as programs and typists
// write them), hyphens and the middle dot.
bool joinsLetters(QChar c) {
    switch (c.unicode()) {
        case u'\u2019':
        case u'\u2018':
        case u'\u00B4':
        case u'\u2010':
        case u'\u2011':
        case u'\u2013':
        case u'\u00AD':
        case u'\u00B7':
            return true;
        default:
            return false;
    }
}

// Adds the faults of one value in one reading, judged at the characters that its bytes
// beyond ASCII give; ASCII reads alike in both and decides nothing.
void judge(const EncodedValue& value, const QString& text, Faults& faults) {
    const qsizetype n = text.size();  // one character for each byte
    const auto at = [&](qsizetype i) { return i >= 0 && i < n ? text[i] : QChar(u' '); };
    const auto beyondAscii = [&](qsizetype i) {
        return i >= 0 && i<n&& static_cast<unsigned char>(value.bytes[i])> 0x7F;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const QChar before = at(i - 1);
        if (!beyondAscii(i)) {
            // An ASCII capital after a lower-case letter that a byte beyond ASCII gave.
            if (beyondAscii(i - 1) && c.isUpper() && before.isLower())
                faults.addStrong(value.line);
            continue;
        }
        const bool betweenLetters = before.isLetter() && at(i + 1).isLetter();
        const bool name = value.kind == ValueKind::Name;
        if (c.category() == QChar::Other_Control ||
            (!c.isLetter() && !joinsLetters(c) && (name || betweenLetters)) ||
            (c.isUpper() && before.isLower()) || (name && i == 0 && !c.isUpper()) ||
            (c == u'\u00DF' && !(before.isLetter() && isVowel(before))))
            faults.addStrong(value.line);
        if (c == u'\u00E1' && before.isLetter() && isVowel(before))
            ++faults.weak;
    }
}

}  // namespace

DecodedValues DecodeRecordValues(const QList<EncodedValue>& values) {
    DecodedValues result;
    bool utf8 = true;
    for (const EncodedValue& value : values) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        result.texts << decoder.decode(value.bytes);
        utf8 = utf8 && !decoder.hasError();
    }
    if (utf8)
        return result;
    QStringList windows;
    QStringList dos;
    Faults windowsFaults;
    Faults dosFaults;
    for (const EncodedValue& value : values) {
        windows << os::FromWindows1252(value.bytes);
        dos << os::FromDosCodePage850(value.bytes);
        judge(value, windows.last(), windowsFaults);
        judge(value, dos.last(), dosFaults);
    }
    const bool dosWins = dosFaults.betterThan(windowsFaults);
    const Faults& chosen = dosWins ? dosFaults : windowsFaults;
    if (chosen.strong > 0) {
        result.texts.clear();
        result.refusal = QStringLiteral(
                             "line %1 reads as letters in neither Windows-1252 nor DOS code page "
                             "850: write the record in UTF-8")
                             .arg(chosen.firstLine);
        return result;
    }
    if (dosWins) {
        result.encoding = RecordEncoding::DosCodePage850;
        result.texts = dos;
    } else if (windowsFaults.betterThan(dosFaults)) {
        result.encoding = RecordEncoding::Windows1252;
        result.texts = windows;
    } else {
        result.encoding = RecordEncoding::EitherCodePage;
        result.texts = windows;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values[i].kind == ValueKind::Place)
                result.texts[i] = core::ConvertDosUmlauts(result.texts[i]);
        }
    }
    return result;
}

}  // namespace persons
