#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace db {

// Jet compares texts without regard to case. The collation JETNOCASE does it the same way
// on every workstation, whatever its locale: each character is taken by its Unicode simple
// case folding ("Ä" equals "ä", "ẞ" equals "ß", but "ä" is not "a" and "ß" is not "ss").
// Texts that differ after folding are ordered first by their letters without accents
// ("ss" for "ß"), so that "Müller" sorts between "Muller" and "Mx", then by the folded
// characters themselves.

// The folded characters of a UTF-8 text; invalid bytes read as U+FFFD.
std::u32string foldUtf8(std::string_view text);

// The JETNOCASE order of two UTF-8 texts: below 0, 0 or above 0.
int compareJetText(std::string_view a, std::string_view b);

// A range [low, high) of the JETNOCASE order, as UTF-8 texts.
struct JetTextRange {
    std::string low;
    std::string high;
};

// A pattern of Jet's LIKE: "*" any text, "?" any one character, "#" one digit 0-9,
// "[a-c]" one character of a set, "[!a-c]" one character not in it, "[*]" a literal "*";
// letters match without regard to case as in JETNOCASE.
class JetLikePattern {
  public:
    // Nothing when the pattern is invalid (an unclosed "[" or a descending range).
    static std::optional<JetLikePattern> compile(std::string_view utf8Pattern);
    bool matches(std::string_view utf8Value) const;

    // The range of the JETNOCASE order that holds every text the pattern matches, taken
    // from its literal start (up to the first "*", "?", "#" or set of more than one
    // character): low is that start; high is the start's letters without accents with
    // the last one stepped to the next letter, so it comes after every text that begins
    // with those letters (the order compares them before accents). A condition "column
    // >= low AND column < high" beside the LIKE lets an index on the column serve it.
    // Nothing when the pattern starts with a wildcard or no text comes after its start.
    std::optional<JetTextRange> prefixRange() const;

  private:
    enum class Kind { Literal, AnyChar, Digit, AnyText, Set, Nothing };
    struct Element {
        Kind kind = Kind::Literal;
        char32_t character = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
        bool accepts(char32_t c) const;
    };
    std::vector<Element> elements_;
};

// Registers the collation JETNOCASE and jet_like(pattern, value) on a connection.
void registerJetTextFunctions(sqlite3* db);

}  // namespace db
