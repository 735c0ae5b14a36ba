#pragma once

#include <QString>

namespace office {

// text without the characters that an XML 1.0 document cannot hold: control characters
// other than TAB, LF and CR, unpaired surrogates and U+FFFE/U+FFFF. Markup characters
// ("&", "<", quotes) stay; the XML writer escapes them.
QString xmlSafeText(const QString& text);

}  // namespace office
