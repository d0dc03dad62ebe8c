/*
 * Reads message catalogues in a subset of the Fluent syntax and turns a message and its arguments
 * into text. Parser builds a tree of messages, patterns and elements; Resource::Impl finds a
 * message through a hash table of ids and writes it by walking that tree. Resource::parse reads
 * everything at once and reports the first syntax error, while Resource::index notes where entries
 * start and leaves a message to be parsed on its first lookup. An indexed Resource keeps views
 * into the caller's text, which must outlive it. Problems met while formatting are collected
 * beside the text.
 */
#include "tervane_ui/i18n/fluent.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include "tervane_text/utf8.hpp"

namespace tervane_ui::i18n::fluent {

namespace {

struct Pattern;

struct Variable {
  std::string name;
};
struct StringLiteral {
  std::string value;
};
// The spelling is kept beside the value: {1.0} is written as 1.0, but as a selector or key it
// compares equal to 1.
struct NumberLiteral {
  double value = 0;
  std::string text;
};
using Inline = std::variant<Variable, StringLiteral, NumberLiteral>;

struct VariantArm {
  // An identifier key (a plural category or a text) or a number key.
  std::string name;
  // Set for a number key only; choose() tells the two kinds of key apart by it.
  std::optional<double> number;
  // Held by pointer because Pattern is incomplete here and contains itself through Select.
  std::shared_ptr<Pattern> value;
  // The parser accepts a selector only with exactly one default arm, and choose() relies on that
  // when nothing matches.
  bool is_default = false;
};

struct Select {
  Inline selector;
  std::vector<VariantArm> variants;
};

// The indentation at the start of a continuation line; the common part of all of them is
// removed when the pattern is finished.
struct Indent {
  std::size_t width = 0;
};

using Element = std::variant<std::string, Inline, Select, Indent>;

struct Pattern {
  std::vector<Element> elements;
};

struct Message {
  std::string id;
  // Empty when the entry has no text of its own. Formatting such a message gives the same answer
  // as an unknown id.
  std::optional<Pattern> value;
};

// ASCII only, whatever the locale. The bytes of a multi-byte UTF-8 character do not match, so they
// can neither start an id nor continue one.
bool is_id_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_id_char(char c) { return is_id_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// A recursive descent over one cursor, `pos_`: pattern() calls placeable(), which calls pattern()
// again for the arms of a selector. The text is viewed, not copied, but the messages own their
// strings and may outlive it. Errors leave the recursion as a thrown std::string.
class Parser {
 public:
  explicit Parser(std::string_view text, std::size_t from = 0) : s_(text), pos_(from) {}

  // The entry starting at the cursor (an indexed message, read on its first use).
  Message entry_here() { return entry(); }

  // Stops at the first error. `messages` and `sections` may then hold what was read before it, so
  // the caller must drop them.
  std::expected<void, std::string> resource(std::vector<Message>& messages, std::vector<std::string>& sections) {
    try {
      while (pos_ < s_.size()) {
        char c = s_[pos_];
        if (c == '\n' || c == '\r' || c == ' ') {
          skip_blank_line_or_fail();
        } else if (c == '#') {
          // Only headings with exactly two number signs become sections; comments with one or
          // three are stepped over.
          std::string_view line = rest_of_line();
          if (line.starts_with("## "))
            sections.emplace_back(line.substr(3));
          else if (line == "##")
            sections.emplace_back();
        } else if (c == '-') {
          // Past the minus sign a term has the form of a message, so a syntax error in one still
          // fails the catalogue.
          ++pos_;
          entry();  // a term: read and dropped
        } else if (is_id_start(c)) {
          messages.push_back(entry());
        } else {
          fail("expected a message, a term or a comment");
        }
      }
    } catch (const std::string& error) {
      return std::unexpected(error);
    }
    return {};
  }

 private:
  // Throws a std::string, the type that resource() and Impl::message() catch. The line is counted
  // from the start of the text, so it is right for a message read alone from the middle of a
  // catalogue too.
  [[noreturn]] void fail(std::string_view what) const {
    std::size_t line =
        1 + static_cast<std::size_t>(std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(pos_), '\n'));
    throw fmt::format("line {}: {}", line, what);
  }

  bool at_end() const { return pos_ >= s_.size(); }
  // Gives a zero character past the end, which matches no blank, digit or id character, so the
  // scanning loops stop there without a bounds test.
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }

  std::string_view rest_of_line() {
    std::size_t end = s_.find('\n', pos_);
    if (end == std::string_view::npos) end = s_.size();
    std::string_view line = s_.substr(pos_, end - pos_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The last line may lack its line end; the cursor then stays at the size instead of one past
    // it.
    pos_ = std::min(end + 1, s_.size());
    return line;
  }

  void skip_blank_line_or_fail() {
    std::size_t start = pos_;
    while (peek() == ' ') ++pos_;
    if (at_end()) return;
    if (peek() == '\r') ++pos_;
    if (peek() == '\n') {
      ++pos_;
      return;
    }
    pos_ = start;
    fail("a line may not start with a space outside a message");
  }

  void skip_inline_blank() {
    while (peek() == ' ') ++pos_;
  }

  // Blank including line ends (inside placeables).
  void skip_blank() {
    while (peek() == ' ' || peek() == '\n' || peek() == '\r') ++pos_;
  }

  std::string identifier() {
    if (!is_id_start(peek())) fail("expected an identifier");
    std::size_t start = pos_;
    while (is_id_char(peek())) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // The line after the current line end, when it continues a pattern: its indentation width;
  // blank lines between are stepped over. Leaves `pos_` unchanged when it does not.
  std::optional<std::size_t> continuation(std::size_t& blank_lines) {
    std::size_t p = pos_;
    blank_lines = 0;
    while (true) {
      if (p < s_.size() && s_[p] == '\r') ++p;
      if (p >= s_.size() || s_[p] != '\n') return std::nullopt;
      ++p;
      std::size_t indent = 0;
      while (p + indent < s_.size() && s_[p + indent] == ' ') ++indent;
      std::size_t q = p + indent;
      char c = q < s_.size() ? s_[q] : '\0';
      if (c == '\n' || c == '\r') {
        ++blank_lines;
        // Back to the line end just found, so the next round treats it like the first one.
        p = q;
        continue;
      }
      if (indent == 0 || c == '\0' || c == '[' || c == '*' || c == '.' || c == '}') return std::nullopt;
      pos_ = q;
      return indent;
    }
  }

  // Reads one entry with its attributes and the line end after it, leaving the cursor at the start
  // of the next line. A term comes here after its minus sign.
  Message entry() {
    Message message;
    message.id = identifier();
    skip_inline_blank();
    if (peek() != '=') fail("expected '=' after the message id");
    ++pos_;
    skip_inline_blank();
    Pattern value = pattern(true);
    if (!value.elements.empty()) message.value = std::move(value);
    // Attributes: read and dropped.
    while (true) {
      // The line end is taken only when an attribute follows. Otherwise the cursor goes back, so
      // that the end of the entry is checked below.
      std::size_t save = pos_;
      if (peek() == '\r') ++pos_;
      if (peek() != '\n') break;
      ++pos_;
      skip_inline_blank();
      if (peek() != '.') {
        pos_ = save;
        break;
      }
      ++pos_;
      identifier();
      skip_inline_blank();
      if (peek() != '=') fail("expected '=' after the attribute name");
      ++pos_;
      skip_inline_blank();
      pattern(true);
    }
    // The rest of the last line.
    while (peek() == ' ') ++pos_;
    if (peek() == '\r') ++pos_;
    if (!at_end() && peek() != '\n') fail("unexpected text after the message");
    if (!at_end()) ++pos_;
    if (!message.value) {
      // A message of attributes only has no value; the catalogues never use one.
    }
    return message;
  }

  // A pattern: text and placeables over one or more lines. `block` allows the pattern to begin
  // on the next, indented line.
  Pattern pattern(bool block) {
    Pattern out;
    std::string text;
    auto flush = [&] {
      if (!text.empty()) out.elements.emplace_back(std::move(text));
      // A moved-from string has an unspecified value, so it is cleared before more text is
      // gathered.
      text.clear();
    };
    bool first = true;
    if (block && (peek() == '\n' || peek() == '\r')) {
      std::size_t blanks = 0;
      if (auto indent = continuation(blanks)) {
        // The first line of a block counts for the common indentation like the later ones. Blank
        // lines before it are dropped.
        out.elements.emplace_back(Indent{*indent});
        first = false;
      } else {
        // The cursor still stands at the line end, where entry() looks for attributes.
        return out;
      }
    }
    (void)first;
    while (!at_end()) {
      char c = peek();
      if (c == '{') {
        // The text before the brace has to be stored first, or it would end up behind the
        // placeable.
        flush();
        ++pos_;
        placeable(out);
        continue;
      }
      // Arms are read by this method as well, so the brace that closes a selector must begin its
      // own line, where continuation() ends the pattern before it.
      if (c == '}') fail("unbalanced closing brace");
      if (c == '\n' || c == '\r') {
        std::size_t blanks = 0;
        std::size_t save = pos_;
        auto indent = continuation(blanks);
        if (!indent) {
          pos_ = save;
          break;
        }
        // One line end for the line itself and one for each blank line stepped over. It is stored
        // before the Indent, so that extra spaces land after the break.
        text.append(1 + blanks, '\n');
        flush();
        out.elements.emplace_back(Indent{*indent});
        continue;
      }
      text.push_back(c);
      ++pos_;
    }
    flush();
    finish(out);
    return out;
  }

  // Removes the common indentation of continuation lines and the spaces at the pattern's end.
  static void finish(Pattern& p) {
    // Stays at the maximum when there is no Indent, and is then not used. With indents of 4 and 6
    // the common part is 4, and the second line keeps 2 spaces.
    std::size_t common = std::numeric_limits<std::size_t>::max();
    for (const Element& e : p.elements) {
      if (const auto* indent = std::get_if<Indent>(&e)) common = std::min(common, indent->width);
    }
    std::vector<Element> elements;
    for (Element& e : p.elements) {
      if (const auto* indent = std::get_if<Indent>(&e)) {
        std::size_t extra = indent->width - common;
        if (extra > 0) elements.emplace_back(std::string(extra, ' '));
        continue;
      }
      elements.push_back(std::move(e));
    }
    // Merge neighbouring texts, then trim the end.
    std::vector<Element> merged;
    for (Element& e : elements) {
      if (auto* t = std::get_if<std::string>(&e); t && !merged.empty()) {
        if (auto* last = std::get_if<std::string>(&merged.back())) {
          *last += *t;
          continue;
        }
      }
      merged.push_back(std::move(e));
    }
    // Only a text at the very end is trimmed; spaces in a string literal such as {" "} survive, as
    // that is a separate element. The merge above matters here, since the trailing blanks may have
    // been spread over several texts.
    if (!merged.empty()) {
      if (auto* last = std::get_if<std::string>(&merged.back())) {
        while (!last->empty() && (last->back() == ' ' || last->back() == '\n')) last->pop_back();
        if (last->empty()) merged.pop_back();
      }
    }
    p.elements = std::move(merged);
  }

  Inline inline_expression() {
    char c = peek();
    if (c == '"') {
      ++pos_;
      std::string value;
      while (true) {
        if (at_end() || peek() == '\n') fail("unterminated string literal");
        char d = s_[pos_++];
        if (d == '"') break;
        if (d != '\\') {
          value.push_back(d);
          continue;
        }
        char e = s_[pos_++];
        if (e == '"' || e == '\\') {
          value.push_back(e);
        } else if (e == 'u' || e == 'U') {
          std::size_t digits = e == 'u' ? 4 : 6;
          if (pos_ + digits > s_.size()) fail("bad unicode escape");
          char32_t code = 0;
          for (std::size_t i = 0; i < digits; ++i) {
            char h = s_[pos_++];
            int v = (h >= '0' && h <= '9')   ? h - '0'
                    : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                    : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                             : -1;
            if (v < 0) fail("bad unicode escape");
            code = code * 16 + static_cast<char32_t>(v);
          }
          tervane_text::append_utf8(value, code);
        } else {
          fail("unknown escape in a string literal");
        }
      }
      return StringLiteral{std::move(value)};
    }
    if (c == '$') {
      ++pos_;
      return Variable{identifier()};
    }
    if ((c >= '0' && c <= '9') || (c == '-' && peek(1) >= '0' && peek(1) <= '9')) {
      return number();
    }
    fail("expected a variable, a string or a number in braces");
  }

  // "-"? digits ("." digits)?, read the same under every locale.
  NumberLiteral number() {
    const std::size_t start = pos_;
    if (peek() == '-') ++pos_;
    auto digits = [&] {
      const std::size_t first = pos_;
      while (peek() >= '0' && peek() <= '9') ++pos_;
      return pos_ > first;
    };
    bool whole = digits();
    if (peek() == '.') {
      ++pos_;
      // digits() comes first in the condition so that it runs in any case and moves the cursor
      // past the fraction. A number such as 1. without digits after the point is refused.
      whole = digits() && whole;
    }
    if (!whole) fail("expected a number");
    const std::string_view text = s_.substr(start, pos_ - start);
    double value = 0;
    // from_chars ignores the locale, so the point is the decimal sign everywhere. The end is
    // compared as well, to be sure that the whole spelling was used.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) fail("number out of range");
    if (error != std::errc() || end != text.data() + text.size()) fail("expected a number");
    return NumberLiteral{value, std::string(text)};
  }

  // Called with the cursor after the opening brace and returns with it after the closing one. The
  // expression is read first; only an arrow behind it turns it into a selector.
  void placeable(Pattern& out) {
    skip_blank();
    if (peek() == '{') fail("nested placeables are not supported");
    Inline expression = inline_expression();
    skip_blank();
    if (peek() == '-' && peek(1) == '>') {
      pos_ += 2;
      Select select{std::move(expression), {}};
      skip_inline_blank();
      if (peek() == '\r') ++pos_;
      if (peek() != '\n') fail("a selector's variants start on a new line");
      std::size_t defaults = 0;
      while (true) {
        skip_blank();
        if (peek() == '}') break;
        VariantArm arm;
        if (peek() == '*') {
          arm.is_default = true;
          ++defaults;
          ++pos_;
        }
        if (peek() != '[') fail("expected a variant key in brackets");
        ++pos_;
        skip_inline_blank();
        char k = peek();
        // A key that starts with a digit or a minus sign must be a complete number; other keys are
        // identifiers.
        if ((k >= '0' && k <= '9') || k == '-') {
          NumberLiteral n = number();
          arm.number = n.value;
          arm.name = n.text;
        } else {
          arm.name = identifier();
        }
        skip_inline_blank();
        if (peek() != ']') fail("expected ']' after the variant key");
        ++pos_;
        skip_inline_blank();
        // Stops before the line of the next variant or the closing brace. An arm without text is
        // allowed and writes nothing.
        arm.value = std::make_shared<Pattern>(pattern(true));
        select.variants.push_back(std::move(arm));
      }
      // Without this check choose() could end up with no fallback to return.
      if (defaults != 1) fail("a selector needs exactly one default variant");
      ++pos_;
      out.elements.emplace_back(std::move(select));
      return;
    }
    if (peek() != '}') fail("expected '}'");
    ++pos_;
    out.elements.emplace_back(std::move(expression));
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

std::string number_text(double value) {
  // The finite test has to come first, because infinity equals its own floor and casting it to an
  // integer is undefined. Below 1e15 a whole double is exact and fits: 3.0 becomes 3, while 2.5
  // takes the other path.
  if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15) {
    return fmt::format("{}", static_cast<std::int64_t>(value));
  }
  return fmt::format("{}", value);
}

// Visits the selector and all arms, not just the one a given argument would choose, so the set
// covers whatever the message may ask for.
void collect_variables(const Pattern& pattern, std::set<std::string>& out) {
  for (const Element& e : pattern.elements) {
    if (const auto* in = std::get_if<Inline>(&e)) {
      if (const auto* v = std::get_if<Variable>(in)) out.insert(v->name);
    } else if (const auto* select = std::get_if<Select>(&e)) {
      if (const auto* v = std::get_if<Variable>(&select->selector)) out.insert(v->name);
      for (const auto& arm : select->variants) collect_variables(*arm.value, out);
    }
  }
}

}  // namespace

// A message of an indexed resource, read on its first use. Small, as a catalogue holds thousands
// and the program indexes its own at start-up: the message and any error live apart.
struct Slot {
  // Makes the first read happen once even when several threads ask for the same message; the
  // others wait and then see the result.
  std::once_flag once;
  std::unique_ptr<Message> message;
  std::unique_ptr<std::string> error;  // why it could not be read
};

struct Resource::Impl {
  std::string_view text;              // what indexed entries are read from; empty when read whole
  std::vector<std::string_view> ids;  // into `text` (where each entry starts), or into the messages read whole
  // An array of fixed size, because a once_flag can be neither moved nor copied and a growing
  // vector would need that.
  std::unique_ptr<Slot[]> entries;
  // Open addressing over the ids, a power of two in size: each place holds an entry's number plus
  // one, or 0 when free. Built once at start-up, where a sort of thousands of ids cost more.
  std::vector<std::uint32_t> places;
  std::vector<std::string> sections;
  std::string language;
  mutable std::once_flag plurals_once;
  mutable std::unique_ptr<icu::PluralRules> plurals;

  // Fails on an id defined twice.
  std::expected<void, std::string> make_index() {
    // At least twice as many places as ids, so a free place is left and the probing in place_of()
    // ends. 100 ids get 256 places, since 128 is still below 200.
    std::size_t size = 16;
    while (size < 2 * ids.size()) size *= 2;
    places.assign(size, 0);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::size_t at = place_of(ids[i]);
      // place_of() returns a taken place only when it holds this very id, so anything but 0 means
      // a duplicate.
      if (places[at] != 0) return std::unexpected(fmt::format("message `{}` is defined twice", ids[i]));
      places[at] = static_cast<std::uint32_t>(i + 1);
    }
    return {};
  }

  // Where the id is, or the free place it would take.
  std::size_t place_of(std::string_view id) const {
    // Works as a remainder only because the size is a power of two. The table must have been built
    // by make_index() before this is called.
    const std::size_t mask = places.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(id);
    std::size_t at = hash & mask;
    while (places[at] != 0 && ids[places[at] - 1] != id) at = (at + 1) & mask;
    return at;
  }

  std::optional<std::size_t> slot_of(std::string_view id) const {
    const std::uint32_t found = places[place_of(id)];
    if (found == 0) return std::nullopt;
    return found - 1;
  }

  // The message, read now when it was indexed only; none (with `error` set) when it is broken.
  const Message* message(std::size_t i) const {
    Slot& slot = entries[i];
    std::call_once(slot.once, [&] {
      // Messages from Resource::parse are already in place, and their ids are not views into
      // `text`, so the offset below would be meaningless for them.
      if (slot.message) return;
      try {
        // The id is a view into `text`, so the distance between the two pointers is where the
        // entry starts. The parser gets the whole text to count lines properly, but reads this one
        // entry.
        Parser parser(text, static_cast<std::size_t>(ids[i].data() - text.data()));
        slot.message = std::make_unique<Message>(parser.entry_here());
      } catch (const std::string& error) {
        slot.error = std::make_unique<std::string>(error);
      }
    });
    return slot.message.get();
  }

  // Null has two causes: an unknown id leaves `error` untouched, a broken message fills it.
  // format() tells them apart that way.
  const Message* find(std::string_view id, std::string* error = nullptr) const {
    auto i = slot_of(id);
    if (!i) return nullptr;
    const Message* found = message(*i);
    if (found == nullptr && error != nullptr && entries[*i].error) *error = *entries[*i].error;
    return found;
  }

  // In English 1 gives "one" and 5 gives "other". If the rules cannot be loaded, all numbers fall
  // under "other"; the attempt is not repeated.
  std::string category(double n) const {
    // ICU's rules are loaded on the first number a selector meets.
    std::call_once(plurals_once, [&] {
      UErrorCode status = U_ZERO_ERROR;
      icu::Locale locale = icu::Locale::forLanguageTag(language, status);
      if (U_FAILURE(status)) return;
      plurals.reset(icu::PluralRules::forLocale(locale, status));
      if (U_FAILURE(status)) plurals.reset();
    });
    if (!plurals) return "other";
    std::string out;
    plurals->select(n).toUTF8String(out);
    return out;
  }

  // Appends to `out` and calls itself for the chosen arm, so nested selectors add their text and
  // errors to the same result.
  void write(const Pattern& pattern, const Args& args, Formatted& out) const {
    for (const Element& e : pattern.elements) {
      if (const auto* text = std::get_if<std::string>(&e)) {
        out.text += *text;
      } else if (const auto* in = std::get_if<Inline>(&e)) {
        write_inline(*in, args, out);
      } else if (const auto* select = std::get_if<Select>(&e)) {
        write(choose(*select, args, out), args, out);
      }
    }
  }

  void write_inline(const Inline& in, const Args& args, Formatted& out) const {
    if (const auto* literal = std::get_if<StringLiteral>(&in)) {
      out.text += literal->value;
    } else if (const auto* number = std::get_if<NumberLiteral>(&in)) {
      out.text += number->text;
    } else {
      const auto& name = std::get<Variable>(in).name;
      auto it = args.find(name);
      if (it == args.end()) {
        // A missing argument does not stop the message: the text shows {$name} in its place and
        // the error is recorded.
        out.errors.push_back(fmt::format("Unknown variable: ${}", name));
        out.text += fmt::format("{{${}}}", name);
        return;
      }
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>)
              out.text += value;
            else if constexpr (std::is_same_v<T, std::int64_t>)
              out.text += std::to_string(value);
            else
              out.text += number_text(value);
          },
          it->second);
    }
  }

  // Returns the first arm that matches in the order written, else the default. Number keys compare
  // with the value and names with its plural category, so order can matter: in French 0 belongs to
  // "one", and a [0] arm after [one] is not reached. A text argument matches names only; the text
  // "1" does not pick [1].
  const Pattern& choose(const Select& select, const Args& args, Formatted& out) const {
    const Pattern* fallback = nullptr;
    for (const auto& arm : select.variants) {
      if (arm.is_default) fallback = arm.value.get();
    }
    std::optional<double> number;
    std::optional<std::string> text;
    if (const auto* v = std::get_if<Variable>(&select.selector)) {
      auto it = args.find(v->name);
      if (it == args.end()) {
        out.errors.push_back(fmt::format("Unknown variable: ${}", v->name));
        // Safe to dereference, since the parser demands a default arm.
        return *fallback;
      }
      if (const auto* i = std::get_if<std::int64_t>(&it->second))
        number = static_cast<double>(*i);
      else if (const auto* d = std::get_if<double>(&it->second))
        number = *d;
      else
        text = std::get<std::string>(it->second);
    } else if (const auto* n = std::get_if<NumberLiteral>(&select.selector)) {
      number = n->value;
    } else {
      text = std::get<StringLiteral>(select.selector).value;
    }
    std::string category_name = number ? category(*number) : std::string();
    for (const auto& arm : select.variants) {
      if (number) {
        if (arm.number ? *arm.number == *number : arm.name == category_name) return *arm.value;
      } else if (!arm.number && arm.name == text) {
        return *arm.value;
      }
    }
    return *fallback;
  }
};

// This and the members below are defined where Impl is complete, as destroying a std::unique_ptr
// needs the full type. A move passes on the pointer alone, so the views inside Impl stay valid.
Resource::Resource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Resource::Resource(Resource&&) noexcept = default;
Resource& Resource::operator=(Resource&&) noexcept = default;
Resource::~Resource() = default;

std::expected<Resource, std::string> Resource::parse(std::string_view text, std::string_view language) {
  auto impl = std::make_unique<Impl>();
  impl->language = std::string(language);
  Parser parser(text);
  std::vector<Message> messages;
  if (auto parsed = parser.resource(messages, impl->sections); !parsed) return std::unexpected(parsed.error());
  impl->entries = std::make_unique<Slot[]>(messages.size());
  impl->ids.reserve(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // The message gets its final address before its id is viewed. A view taken in the vector could
    // dangle, since a short string keeps its characters inside the object that is moved away.
    impl->entries[i].message = std::make_unique<Message>(std::move(messages[i]));
    impl->ids.push_back(impl->entries[i].message->id);
  }
  if (auto unique = impl->make_index(); !unique) return std::unexpected(unique.error());
  return Resource(std::move(impl));
}

// Looks at line starts alone, so the syntax of a message goes unchecked here and an error shows up
// when that message is formatted. Duplicate ids are still found at once. Terms, indented lines and
// closing braces do not start with a letter and are passed over.
std::expected<Resource, std::string> Resource::index(std::string_view text, std::string_view language) {
  auto impl = std::make_unique<Impl>();
  impl->language = std::string(language);
  impl->text = text;
  // Every entry starts at the start of a line; the lines of a pattern are indented.
  for (std::size_t line = 0; line < text.size();) {
    std::size_t end = text.find('\n', line);
    if (end == std::string_view::npos) end = text.size();
    if (is_id_start(text[line])) {
      std::size_t id_end = line;
      while (id_end < end && is_id_char(text[id_end])) ++id_end;
      // A view into `text`, not a copy: its position later tells the parser where to begin.
      impl->ids.push_back(text.substr(line, id_end - line));
    } else if (text.substr(line, end - line).starts_with("## ")) {
      std::string_view heading = text.substr(line + 3, end - line - 3);
      if (heading.ends_with('\r')) heading.remove_suffix(1);
      impl->sections.emplace_back(heading);
    }
    // On a last line without a line end this goes past the size, which ends the loop.
    line = end + 1;
  }
  impl->entries = std::make_unique<Slot[]>(impl->ids.size());
  if (auto unique = impl->make_index(); !unique) return std::unexpected(unique.error());
  return Resource(std::move(impl));
}

// Tells whether the id is defined, without parsing it. A message that is broken or has no value
// counts too, although format() gives no text for it.
bool Resource::has(std::string_view id) const { return impl_->slot_of(id).has_value(); }

std::optional<Formatted> Resource::format(std::string_view id, const Args& args) const {
  std::string error;
  const Message* message = impl_->find(id, &error);
  // A broken message gives an empty text with its error, which keeps it apart from the nullopt of
  // an unknown id.
  if (!error.empty()) return Formatted{.text = {}, .errors = {std::move(error)}};
  if (message == nullptr) return std::nullopt;
  const std::optional<Pattern>& value = message->value;
  if (!value) return std::nullopt;
  Formatted out;
  impl_->write(*value, args, out);
  return out;
}

// Copies in catalogue order, which stay valid after the Resource and its text are gone.
std::vector<std::string> Resource::ids() const { return {impl_->ids.begin(), impl_->ids.end()}; }

// An unknown id, a broken message and one without variables all give an empty set.
std::set<std::string> Resource::variables(std::string_view id) const {
  std::set<std::string> out;
  const Message* message = impl_->find(id);
  if (message == nullptr) return out;
  const std::optional<Pattern>& value = message->value;
  if (value) collect_variables(*value, out);
  return out;
}

const std::vector<std::string>& Resource::sections() const { return impl_->sections; }

}  // namespace tervane_ui::i18n::fluent
