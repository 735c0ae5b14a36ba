#pragma once

#include <QString>

// Text procedures for the names of persons: the other spelling of German umlauts for
// searches, the capitalisation of typed names and the repair of umlauts that another
// program handed over in a DOS code page.
namespace core {

// The name in lower case with, for each of the pairs ä/"ae", ö/"oe", ü/"ue" in this order,
// the first umlaut replaced by its two letters, or, when the name holds no such umlaut,
// the first two-letter spelling replaced by the umlaut. Müller gives mueller, Mueller
// gives müller, Schön-Mueller gives schoen-müller.
QString SwapUmlautSpelling(const QString& name);

// The text with its first character in upper case and the rest unchanged. With
// afterPrefix, a text that begins with "v.", "von " or "van " (exact case) keeps
// everything up to its last blank (or, without a blank, its last ".") unchanged and
// capitalises the rest: von der heide gives von der Heide, v.stein gives v.Stein.
QString CapitalizeName(const QString& text, bool afterPrefix);

// Replaces the characters that the DOS code pages 437 and 850 use for ä, ö, ü, Ä, Ö, Ü and
// ß, as they read when the bytes are taken for Windows-1252 text („ ” U+0081 Ž ™ š á), by
// those letters. Every other character stays; á therefore becomes ß as well.
QString ConvertDosUmlauts(const QString& text);

}  // namespace core
