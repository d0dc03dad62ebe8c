/*
 * Turns text into a `Tag` tree by recursive descent, in one pass. `value` looks at the next
 * character and hands over to `compound`, `list` or `quoted`, or passes a bare word to
 * `bare_value`, which picks its kind. They all share the cursor `at_`, which only moves forward,
 * so each must leave it just past what it read. The first failure goes up through the callers with
 * its message unchanged, and the partly built tree is dropped.
 */
#include "tervane_nbt/snbt.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace tervane_nbt {
namespace {

// The root is read at depth 0, so 512 levels fit below it. Each level takes stack frames, and
// without a bound a long run of '[' could exhaust the stack.
constexpr unsigned kMaxNesting = 512;

// ':' and ';' are not in the set, so a text such as minecraft:stone must be quoted.
bool bare_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
         c == '.' || c == '+';
}

// All of `digits` must form one number that fits T: for a byte, "12x" stops early and "200" is out
// of range, and both give none.
template <class T>
std::optional<T> integer(std::string_view digits) {
  // from_chars accepts a minus sign but no plus.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  T value{};
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

std::optional<double> decimal(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  // Only digits, one dot, a sign and an exponent: "nan" and "inf" are words, not numbers.
  for (char c : digits) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  }
  // The C locale's strtod: the user's locale may take a comma for the decimal mark, and "1.5"
  // would not read as a number at all.
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  // strtod_l needs a terminating null, which a view into the middle of the text does not have.
  std::string copy(digits);
  char* end = nullptr;
  const double value = ::strtod_l(copy.c_str(), &end, c_locale);
  // A partial read does not count: "1.5.2" stops at the second dot.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

// A bare word as the game reads it: a number of the kind its suffix names, a boolean, or text.
Tag bare_value(std::string_view word) {
  if (word == "true") return Tag(std::int8_t{1});
  if (word == "false") return Tag(std::int8_t{0});
  // `array` passes an empty word when an element is missing, and back() on an empty view is
  // undefined.
  const char last = word.empty() ? '\0' : word.back();
  const std::string_view body = word.substr(0, word.empty() ? 0 : word.size() - 1);
  // A suffix that does not work out is no error, the word just falls through: 200b does not fit a
  // byte, is no int because of its 'b', has no dot or exponent, and ends as the text "200b".
  switch (last) {
    case 'b':
    case 'B':
      if (auto v = integer<std::int8_t>(body)) return Tag(*v);
      break;
    case 's':
    case 'S':
      if (auto v = integer<std::int16_t>(body)) return Tag(*v);
      break;
    case 'l':
    case 'L':
      if (auto v = integer<std::int64_t>(body)) return Tag(*v);
      break;
    case 'f':
    case 'F':
      if (auto v = decimal(body)) return Tag(static_cast<float>(*v));
      break;
    case 'd':
    case 'D':
      if (auto v = decimal(body)) return Tag(*v);
      break;
    default: break;
  }
  if (auto v = integer<std::int32_t>(word)) return Tag(*v);
  // Without a dot or exponent, a number too large for an int stays text, as 2147483648 does.
  // "stone" gets in here by its 'e', but `decimal` refuses its letters.
  if (word.find_first_of(".eE") != std::string_view::npos) {
    if (auto v = decimal(word)) return Tag(*v);
  }
  return Tag(std::string(word));
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::expected<Tag, std::string> document() {
    skip_space();
    if (peek() != '{') return fail("expected '{'");
    auto root = value(0);
    if (!root) return root;
    skip_space();
    if (at_ < text_.size()) return fail("trailing characters");
    return root;
  }

 private:
  std::unexpected<std::string> fail(std::string_view what) const {
    return std::unexpected(std::string(what) + " at character " + std::to_string(at_ + 1));
  }
  // The null only stands for the end here; loops compare `at_` with the size, since the text may
  // itself contain a null.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // White space is consumed even on a mismatch, so that a following `fail` reports the position of
  // the character that did not fit.
  bool take(char c) {
    skip_space();
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  // Expects the cursor on the opening quote. Only the same quote closes the string; the other one
  // is plain text.
  std::expected<std::string, std::string> quoted() {
    const char quote = text_[at_++];
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == quote) return out;
      if (c == '\\') {
        if (at_ >= text_.size()) break;
        // The escaped character is kept as it is, so a backslash before n gives the letter n, not
        // a line break.
        out.push_back(text_[at_++]);
        continue;
      }
      out.push_back(c);
    }
    return fail("unterminated string");
  }

  std::expected<std::string, std::string> key() {
    skip_space();
    if (peek() == '"' || peek() == '\'') return quoted();
    const std::size_t start = at_;
    while (at_ < text_.size() && bare_char(text_[at_])) ++at_;
    if (at_ == start) return fail("expected a key");
    return std::string(text_.substr(start, at_ - start));
  }

  std::expected<Tag, std::string> value(unsigned depth) {
    if (depth > kMaxNesting) return fail("nesting too deep");
    skip_space();
    const char c = peek();
    if (c == '{') return compound(depth);
    if (c == '[') return list(depth);
    if (c == '"' || c == '\'') {
      auto text = quoted();
      if (!text) return std::unexpected(text.error());
      return Tag(std::move(*text));
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && bare_char(text_[at_])) ++at_;
    if (at_ == start) return fail("expected a value");
    return bare_value(text_.substr(start, at_ - start));
  }

  std::expected<Tag, std::string> compound(unsigned depth) {
    ++at_;
    Tag::Compound entries;
    if (take('}')) return Tag(std::move(entries));
    for (;;) {
      // A comma leads back here and a key must follow, so {a:1,} is refused.
      auto name = key();
      if (!name) return std::unexpected(name.error());
      if (!take(':')) return fail("expected ':'");
      auto child = value(depth + 1);
      if (!child) return child;
      // A repeated key replaces the earlier value: {a:1,a:2} holds 2.
      entries.insert_or_assign(std::move(*name), std::move(*child));
      if (take('}')) return Tag(std::move(entries));
      if (!take(',')) return fail("expected ',' or '}'");
    }
  }

  template <class T>
  std::expected<Tag, std::string> array(Kind element, std::string_view label) {
    std::vector<T> values;
    if (take(']')) return Tag(std::move(values));
    for (;;) {
      skip_space();
      const std::size_t start = at_;
      while (at_ < text_.size() && bare_char(text_[at_])) ++at_;
      const Tag item = bare_value(text_.substr(start, at_ - start));
      // The kind comes from the element's own spelling: [B;1] fails because 1 is an int, while
      // [B;true] holds the byte 1.
      if (at_ == start || item.kind() != element) return fail("expected " + std::string(label) + " element");
      // The kind check above guarantees that get_if finds a T.
      values.push_back(*item.get_if<T>());
      if (take(']')) return Tag(std::move(values));
      if (!take(',')) return fail("expected ',' or ']'");
    }
  }

  std::expected<Tag, std::string> list(unsigned depth) {
    ++at_;
    skip_space();
    // A quote there opens a string that starts with ';', as in [";"], not an array type.
    if (at_ + 1 < text_.size() && text_[at_ + 1] == ';' && text_[at_] != '"' && text_[at_] != '\'') {
      const char kind = text_[at_];
      at_ += 2;
      // Array elements carry their own suffix for bytes and longs, none for ints.
      if (kind == 'B') return array<std::int8_t>(Kind::Byte, "a byte");
      if (kind == 'I') return array<std::int32_t>(Kind::Int, "an int");
      if (kind == 'L') return array<std::int64_t>(Kind::Long, "a long");
      return fail("unknown array type");
    }
    Tag::List items;
    if (take(']')) return Tag(std::move(items));
    for (;;) {
      auto item = value(depth + 1);
      if (!item) return item;
      // Comparing with the first item is enough, since the earlier ones already passed: [1,2b]
      // fails at its second item. Inner lists only have to be lists, whatever they hold.
      if (!items.empty() && item->kind() != items.front().kind()) return fail("list elements of different kinds");
      items.push_back(std::move(*item));
      if (take(']')) return Tag(std::move(items));
      if (!take(',')) return fail("expected ',' or ']'");
    }
  }

  // Not owned: the text must outlive the parser. The resulting tags hold copies.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::expected<Tag, std::string> parse_snbt_compound(std::string_view text) { return Parser(text).document(); }

}  // namespace tervane_nbt
