#pragma once

#include <QString>

// Handing a prepared message to the user's mail program through a mailto link.
namespace core {

// The longest link handed on; a longer one is cut and ends in kMailLinkCutMark.
inline constexpr int kMailLinkMaxLength = 2032;
inline const QString kMailLinkCutMark = QStringLiteral("%20etc...");

// Percent-encodes text for a mailto link: every character other than the letters A-Z
// and a-z, the digits and "-", "." and "_" becomes the escapes of its UTF-8 bytes.
// Line breaks become "%0D%0A" whatever their form (CR LF, LF or CR alone).
QString UrlEncode(const QString& text);

// The link "mailto:" address "?subject=" subject "&body=" body with every part encoded
// (the address too, but for its "@", so that it cannot add fields of its own). A link
// longer than kMailLinkMaxLength is cut after its last whole character that leaves room
// for kMailLinkCutMark, which is appended.
QString MailToLink(const QString& address, const QString& subject, const QString& body);

// Opens the link in the default mail program. An address of 3 characters or fewer, or
// without "@", does nothing. When no mail program takes the link, an information box
// "Error sending email to" the address, titled "Error #31".
void SendMailTo(const QString& address, const QString& subject, const QString& body);

}  // namespace core
