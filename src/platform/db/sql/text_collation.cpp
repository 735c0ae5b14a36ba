#include "platform/db/sql/text_collation.h"

#include <sqlite3.h>

#include <QChar>
#include <algorithm>
#include <array>

namespace db {

namespace {

// Reads one code point of UTF-8 text at i and moves i past it.
char32_t decodeUtf8(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80)
        return c;
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

char32_t fold(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The letters without accents of the folded characters of the Latin blocks: one or two
// characters each (0 in the second for one).
constexpr char32_t kLatinEnd = 0x250;
struct BaseLetters {
    std::array<char32_t, kLatinEnd> first{};
    std::array<char32_t, kLatinEnd> second{};
};

const BaseLetters& baseLetters() {
    static const BaseLetters table = [] {
        BaseLetters t;
        for (char32_t c = 0; c < kLatinEnd; ++c) {
            char32_t base = c;
            // Canonical decompositions never change between Unicode versions.
            while (base < 0x10000 && QChar::decompositionTag(base) == QChar::Canonical) {
                const QString d = QChar::decomposition(base);
                if (d.isEmpty())
                    break;
                base = d.at(0).unicode();
            }
            t.first[c] = base;
            switch (c) {
                case 0xDF:  // ß
                    t.first[c] = 's';
                    t.second[c] = 's';
                    break;
                case 0xE6:  // æ
                    t.first[c] = 'a';
                    t.second[c] = 'e';
                    break;
                case 0x153:  // œ
                    t.first[c] = 'o';
                    t.second[c] = 'e';
                    break;
                case 0xF8:  // ø
                    t.first[c] = 'o';
                    break;
                case 0x111:  // đ
                    t.first[c] = 'd';
                    break;
                case 0x142:  // ł
                    t.first[c] = 'l';
                    break;
                default:
                    break;
            }
        }
        return t;
    }();
    return table;
}

// Reads a UTF-8 text as folded letters without accents.
class BaseLetterReader {
  public:
    // Reads from byte `start`, the beginning of a character.
    explicit BaseLetterReader(std::string_view text, size_t start = 0) : text_(text), pos_(start) {}

    bool next(char32_t& out) {
        if (pending_) {
            out = pending_;
            pending_ = 0;
            return true;
        }
        if (pos_ >= text_.size())
            return false;
        const char32_t c = fold(decodeUtf8(text_, pos_));
        if (c < 0x80) {
            out = c;
            return true;
        }
        ascii_ = false;
        if (c < kLatinEnd) {
            out = baseLetters().first[c];
            pending_ = baseLetters().second[c];
        } else {
            out = c;
        }
        return true;
    }
    bool ascii() const { return ascii_; }

  private:
    std::string_view text_;
    size_t pos_ = 0;
    char32_t pending_ = 0;
    bool ascii_ = true;
};

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The letters without accents that the order compares first.
std::u32string baseLettersOf(std::string_view text) {
    std::u32string letters;
    BaseLetterReader reader(text);
    char32_t c = 0;
    while (reader.next(c))
        letters.push_back(c);
    return letters;
}

bool isScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// A character that, written in a text, reads as itself among the letters without accents.
bool standsForItself(char32_t c) {
    if (!isScalarValue(c))
        return false;
    std::string text;
    appendUtf8(c, text);
    return baseLettersOf(text) == std::u32string(1, c);
}

// The first character after c that stands for itself; 0 when there is none.
char32_t nextLetterAfter(char32_t c) {
    for (char32_t next = c + 1; next <= 0x10FFFF; ++next) {
        if (standsForItself(next))
            return next;
    }
    return 0;
}

int collationCallback(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareJetText(std::string_view(static_cast<const char*>(a), size_t(lengthA)),
                          std::string_view(static_cast<const char*>(b), size_t(lengthB)));
}

void deletePattern(void* pattern) {
    delete static_cast<JetLikePattern*>(pattern);
}

std::string_view valueText(sqlite3_value* value) {
    const unsigned char* text = sqlite3_value_text(value);
    return std::string_view(reinterpret_cast<const char*>(text),
                            size_t(sqlite3_value_bytes(value)));
}

// jet_like(pattern, value): 1 when the value matches, 0 when not, NULL with a NULL.
void jetLikeFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* cached = static_cast<const JetLikePattern*>(sqlite3_get_auxdata(context, 0));
    if (cached) {
        sqlite3_result_int(context, cached->matches(valueText(argv[1])) ? 1 : 0);
        return;
    }
    const std::optional<JetLikePattern> pattern = JetLikePattern::compile(valueText(argv[0]));
    if (!pattern) {
        sqlite3_result_error(context, "Invalid pattern string", -1);
        return;
    }
    sqlite3_result_int(context, pattern->matches(valueText(argv[1])) ? 1 : 0);
    // A pattern that stays the same for the statement is compiled once.
    sqlite3_set_auxdata(context, 0, new JetLikePattern(*pattern), deletePattern);
}

}  // namespace

namespace {

// Replaces `folded` with the folded characters of the text.
void foldUtf8Into(std::string_view text, std::u32string& folded) {
    folded.clear();
    folded.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
        folded.push_back(fold(decodeUtf8(text, i)));
}

}  // namespace

std::u32string foldUtf8(std::string_view text) {
    std::u32string folded;
    foldUtf8Into(text, folded);
    return folded;
}

int compareJetText(std::string_view a, std::string_view b) {
    // Most names are ASCII: while both texts are, each byte is one letter and the order is
    // that of the lower-case bytes. The first byte beyond ASCII leaves the rest to the full
    // comparison below, which starts there, as the letters before it are the same; a text
    // that ends first comes first, as there.
    const size_t common = std::min(a.size(), b.size());
    size_t k = 0;
    for (; k < common; ++k) {
        const auto ca = static_cast<unsigned char>(a[k]);
        const auto cb = static_cast<unsigned char>(b[k]);
        if ((ca | cb) & 0x80)
            break;
        const char32_t fa = fold(ca);
        const char32_t fb = fold(cb);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    if (k == common)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    BaseLetterReader readerA(a, k);
    BaseLetterReader readerB(b, k);
    for (;;) {
        char32_t ca = 0;
        char32_t cb = 0;
        const bool moreA = readerA.next(ca);
        const bool moreB = readerB.next(cb);
        if (!moreA || !moreB) {
            if (moreA != moreB)
                return moreA ? 1 : -1;
            break;
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (readerA.ascii() && readerB.ascii())
        return 0;
    // Same letters: the accents decide, still without regard to case.
    size_t i = k;
    size_t j = k;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = fold(decodeUtf8(a, i));
        const char32_t cb = fold(decodeUtf8(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

bool JetLikePattern::Element::accepts(char32_t c) const {
    switch (kind) {
        case Kind::Literal:
            return c == character;
        case Kind::AnyChar:
            return true;
        case Kind::Digit:
            return c >= '0' && c <= '9';
        case Kind::Set: {
            bool inSet = false;
            for (const auto& range : ranges) {
                if (c >= range.first && c <= range.second) {
                    inSet = true;
                    break;
                }
            }
            return inSet != negated;
        }
        case Kind::AnyText:
        case Kind::Nothing:
            return false;
    }
    return false;
}

std::optional<JetLikePattern> JetLikePattern::compile(std::string_view utf8Pattern) {
    std::u32string chars;
    size_t i = 0;
    while (i < utf8Pattern.size())
        chars.push_back(decodeUtf8(utf8Pattern, i));

    JetLikePattern pattern;
    for (size_t p = 0; p < chars.size(); ++p) {
        const char32_t c = chars[p];
        Element element;
        if (c == '*') {
            if (!pattern.elements_.empty() && pattern.elements_.back().kind == Kind::AnyText)
                continue;
            element.kind = Kind::AnyText;
        } else if (c == '?') {
            element.kind = Kind::AnyChar;
        } else if (c == '#') {
            element.kind = Kind::Digit;
        } else if (c == '[') {
            const size_t close = chars.find(U']', p + 1);
            if (close == std::u32string::npos)
                return std::nullopt;
            std::u32string set = chars.substr(p + 1, close - p - 1);
            p = close;
            if (set.empty()) {
                element.kind = Kind::Nothing;  // "[]" stands for the empty text
            } else if (set == U"!") {
                element.kind = Kind::AnyChar;
            } else {
                element.kind = Kind::Set;
                size_t k = 0;
                if (set[0] == '!') {
                    element.negated = true;
                    k = 1;
                }
                while (k < set.size()) {
                    char32_t low = fold(set[k]);
                    char32_t high = low;
                    if (k + 2 < set.size() && set[k + 1] == '-') {
                        high = fold(set[k + 2]);
                        if (high < low)
                            return std::nullopt;
                        k += 3;
                    } else {
                        ++k;
                    }
                    element.ranges.emplace_back(low, high);
                }
            }
        } else {
            element.kind = Kind::Literal;
            element.character = fold(c);
        }
        pattern.elements_.push_back(std::move(element));
    }
    return pattern;
}

bool JetLikePattern::matches(std::string_view utf8Value) const {
    // A "*" with nothing else that takes a character (a search for everyone) matches
    // every text without reading it.
    bool anyText = false;
    for (const Element& e : elements_) {
        if (e.kind == Kind::AnyText)
            anyText = true;
        else if (e.kind != Kind::Nothing) {
            anyText = false;
            break;
        }
    }
    if (anyText)
        return true;
    // One buffer per thread, kept: a query tests the pattern on every row it reads.
    thread_local std::u32string value;
    foldUtf8Into(utf8Value, value);
    const size_t n = elements_.size();
    size_t p = 0;
    size_t v = 0;
    size_t starP = std::u32string::npos;
    size_t starV = 0;
    while (v < value.size()) {
        if (p < n && elements_[p].kind == Kind::Nothing) {
            ++p;
        } else if (p < n && elements_[p].kind == Kind::AnyText) {
            starP = p++;
            starV = v;
        } else if (p < n && elements_[p].accepts(value[v])) {
            ++p;
            ++v;
        } else if (starP != std::u32string::npos) {
            // Let the last "*" take one more character and try again from there.
            p = starP + 1;
            v = ++starV;
        } else {
            return false;
        }
    }
    while (p < n && (elements_[p].kind == Kind::AnyText || elements_[p].kind == Kind::Nothing))
        ++p;
    return p == n;
}

std::optional<JetTextRange> JetLikePattern::prefixRange() const {
    // The folded characters every match starts with. A set of one character is one more;
    // characters that UTF-8 can't carry end the start as a wildcard would.
    std::u32string start;
    for (const Element& element : elements_) {
        char32_t c = 0;
        if (element.kind == Kind::Literal) {
            c = element.character;
        } else if (element.kind == Kind::Set && !element.negated &&
                   std::all_of(element.ranges.begin(), element.ranges.end(),
                               [&](const auto& range) {
                                   return range.first == range.second &&
                                          range.first == element.ranges.front().first;
                               })) {
            c = element.ranges.front().first;
        } else if (element.kind == Kind::Nothing) {
            continue;
        } else {
            break;
        }
        if (!isScalarValue(c))
            break;
        start.push_back(c);
    }
    if (start.empty())
        return std::nullopt;

    JetTextRange range;
    for (const char32_t c : start)
        appendUtf8(c, range.low);
    // A match reads as the letters of the start followed by more letters. The text whose
    // letters are those of the start up to some place, with the next letter stepped up,
    // lies after all of them; the latest such place gives the closest bound.
    const std::u32string letters = baseLettersOf(range.low);
    for (size_t place = letters.size(); place-- > 0;) {
        const char32_t stepped = nextLetterAfter(letters[place]);
        if (stepped == 0)
            continue;
        // The letters before the place, written as themselves where each one can be (the
        // smallest text that reads as them); else whole characters of the start, then
        // single letters.
        std::string high;
        size_t covered = 0;
        if (!std::all_of(letters.begin(), letters.begin() + place, standsForItself)) {
            for (const char32_t c : start) {
                std::string one;
                appendUtf8(c, one);
                const size_t count = baseLettersOf(one).size();
                if (covered + count > place)
                    break;
                high += one;
                covered += count;
            }
        }
        for (; covered < place; ++covered)
            appendUtf8(letters[covered], high);
        appendUtf8(stepped, high);
        std::u32string expected = letters.substr(0, place);
        expected.push_back(stepped);
        if (baseLettersOf(high) != expected)
            continue;
        range.high = std::move(high);
        return range;
    }
    return std::nullopt;
}

void registerJetTextFunctions(sqlite3* db) {
    sqlite3_create_collation_v2(db, "JETNOCASE", SQLITE_UTF8, nullptr, collationCallback, nullptr);
    sqlite3_create_function_v2(db, "jet_like", 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               jetLikeFunction, nullptr, nullptr, nullptr);
}

}  // namespace db
