/*
 * Copies text one UTF-16 unit at a time, keeping valid surrogate pairs and dropping units that XML
 * 1.0 cannot hold.
 */
#include "platform/office/xml_text.h"

namespace office {

QString xmlSafeText(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A high surrogate followed by a low one is copied as a pair; a lone surrogate falls
        // through and is dropped.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            safe.append(c);
            safe.append(text.at(++i));
            continue;
        }
        const bool allowed = (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) &&
                             !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF;
        if (allowed) {
            safe.append(c);
        }
    }
    return safe;
}

}  // namespace office
