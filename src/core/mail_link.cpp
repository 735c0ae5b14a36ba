/*
 * Builds percent-encoded mailto links and hands them to the shell. encodedCharacters turns text
 * into one escaped unit per character, and UrlEncode joins those units. MailToLink joins the fixed
 * parts and the encoded fields and, when the result is too long, drops whole units from the end.
 */
#include "core/mail_link.h"

#include <QStringList>
#include <QUrl>

#include "platform/os/shell.h"
#include "platform/ui/prompts.h"

namespace core {

namespace {

// The platform's "no program is associated" result.
constexpr int kErrNoAssociation = 31;

// ASCII letters, digits and "-", "." and "_" pass unescaped; "~" and every non-ASCII character are
// escaped.
bool isPlain(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// Each byte becomes "%" and two upper-case hex digits; "é" has the UTF-8 bytes C3 A9 and gives
// "%C3%A9".
QString escapeBytes(const QByteArray& bytes) {
    static const char* const hex = "0123456789ABCDEF";
    QString escaped;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        escaped += QLatin1Char('%');
        escaped += QLatin1Char(hex[value >> 4]);
        escaped += QLatin1Char(hex[value & 0xF]);
    }
    return escaped;
}

// The encoded form of text, one entry per character (a line break counts as one), so
// that a cut never splits a character's escapes. keepAt leaves "@" as it is.
QStringList encodedCharacters(const QString& text, bool keepAt = false) {
    QStringList units;
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes.at(i);
        if (c == '\r' || c == '\n') {
            // A CR followed by LF is consumed as a single line break.
            if (c == '\r' && i + 1 < codes.size() && codes.at(i + 1) == '\n') {
                ++i;
            }
            units << QStringLiteral("%0D%0A");
        } else if (isPlain(c) || (keepAt && c == '@')) {
            units << QString::fromUcs4(&c, 1);
        } else {
            units << escapeBytes(QString::fromUcs4(&c, 1).toUtf8());
        }
    }
    return units;
}

}  // namespace

QString UrlEncode(const QString& text) {
    return encodedCharacters(text).join(QString());
}

QString MailToLink(const QString& address, const QString& subject, const QString& body) {
    QStringList units;
    units << QStringLiteral("mailto:") << encodedCharacters(address.trimmed(), true)
          << QStringLiteral("?subject=") << encodedCharacters(subject) << QStringLiteral("&body=")
          << encodedCharacters(body);
    const QString whole = units.join(QString());
    if (whole.size() <= kMailLinkMaxLength) {
        return whole;
    }
    // The fixed parts are units too, so the cut may stop right after "?subject=" or "&body="; room
    // is 2032 - 9 = 2023 characters.
    const qsizetype room = kMailLinkMaxLength - kMailLinkCutMark.size();
    QString cut;
    for (const QString& unit : units) {
        if (cut.size() + unit.size() > room) {
            break;
        }
        cut += unit;
    }
    return cut + kMailLinkCutMark;
}

void SendMailTo(const QString& address, const QString& subject, const QString& body) {
    if (address.size() <= 3 || !address.contains(QLatin1Char('@'))) {
        return;
    }
    // StrictMode parsing rejects a malformed link, which then falls through to the error box just
    // like a link that no program opened.
    const QUrl link(MailToLink(address, subject, body), QUrl::StrictMode);
    if (link.isValid() && os::openUrl(link)) {
        return;
    }
    ui::MsgBox(QStringLiteral("Error sending email to \"%1\"").arg(address), ui::vbInformation,
               QStringLiteral("Error #") + QString::number(kErrNoAssociation));
}

}  // namespace core
