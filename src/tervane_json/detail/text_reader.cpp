/*
 * Parses JSON straight from the caller's buffer, which must outlive the reader, with one cursor,
 * p_, that moves forward except where peek_tag rewinds it. A read passes white space, and the
 * colon if a key came just before, then checks the value's first character and consumes the value
 * or throws a Failure. A container is opened, then walked by alternating next_key or next_element
 * with one read or skip, until false comes back and closes it. first_ tracks the open containers
 * and after_key_ the pending colon, so calls out of this order misread the text.
 */
#include "tervane_json/detail/text_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "tervane_json/detail/failure.hpp"
#include "tervane_json/detail/tree.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_json::detail {

namespace {
using Tree = nlohmann::ordered_json;

bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number that no double holds is too large (rather than too small): the place of its
// leading digit plus its exponent. "1000e-1" is large though its exponent is negative, and
// "0.0001e3" small though it is positive; real overflows sit above 10^308, underflows below 10^-323.
bool beyond_largest(std::string_view token) {
  // place says where the leading nonzero digit stands: 2 for tens, 1 for units, 0 for tenths, -1
  // for hundredths. `1000e-1` has place 4 and exponent -1, so 3 and large; `0.0001e3` has place -3
  // and exponent 3, so 0 and small.
  std::size_t i = token.starts_with('-') ? 1 : 0;
  std::int64_t place = 0;
  bool leading = false;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    leading = leading || token[i] != '0';
    if (leading) ++place;
  }
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && is_digit(token[i]); ++i) {
      // Digits after the leading one don't move its place, but the loop still has to run over them
      // to reach the exponent.
      if (leading) continue;
      if (token[i] == '0')
        --place;
      else
        leading = true;
    }
  }
  std::int64_t exponent = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    // Capped far beyond any place the digits of a text can make.
    for (; i < token.size() && is_digit(token[i]); ++i)
      exponent = std::min<std::int64_t>(exponent * 10 + (token[i] - '0'), std::int64_t{1} << 53);
  }
  return place + (negative ? -exponent : exponent) > 0;
}
}  // namespace

TextReader::TextReader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
  first_.reserve(16);
}

// Positions count lines from 1 and, within a line, the bytes before `index`; so an error raised
// after consuming a character points at that character, and one raised at a character not yet
// consumed (fail_peek) points at it too.
void TextReader::fail_at(std::size_t index, std::string reason) {
  std::size_t line = 1, column = 0;
  for (const char* c = begin_; c < begin_ + index; ++c) {
    if (*c == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  throw Failure{JsonError(std::move(reason), line, column)};
}

void TextReader::fail(std::string reason) { fail_at(static_cast<std::size_t>(p_ - begin_), std::move(reason)); }

void TextReader::fail_peek(std::string reason) {
  std::size_t index = static_cast<std::size_t>(p_ - begin_);
  // At the end of the text there is no character to include, so the index stays at the text's
  // size.
  if (p_ < end_) ++index;
  fail_at(index, std::move(reason));
}

void TextReader::skip_ws() {
  while (p_ < end_ && is_ws(*p_)) ++p_;
}

// Brings the cursor to the first character of a value and returns it unconsumed. after_key_ is
// cleared together with the colon, so calling this again for the same value, as peek followed by
// read_number does, passes the colon once.
int TextReader::peek_value_char() {
  skip_ws();
  if (after_key_) {
    after_key_ = false;
    if (p_ == end_) fail_peek("EOF while parsing an object");
    if (*p_ != ':') fail_peek("expected `:`");
    ++p_;
    skip_ws();
  }
  if (p_ == end_) fail_peek("EOF while parsing a value");
  return static_cast<unsigned char>(*p_);
}

void TextReader::enter(bool) {
  // Checked before the push, so at most max_depth containers are open. This also bounds the
  // recursion of skip and parse_value, which enter once per level.
  if (first_.size() >= max_depth) fail_peek("recursion limit exceeded");
  ++p_;
  first_.push_back(true);
}

void TextReader::leave() {
  // p_ stands on the closing bracket or brace, which the callers have checked. After the pop,
  // first_.back() speaks of the enclosing container again, whose flag was cleared when this member
  // began.
  ++p_;
  first_.pop_back();
}

void TextReader::expect_ident(std::string_view word) {
  // p_ still stands on the word's first letter, which is matched again here. A wrong character is
  // consumed before failing so that the position includes it: `trux` fails at column 4. What
  // follows the word is left for the next call to judge.
  for (char c : word) {
    if (p_ == end_) fail_peek("EOF while parsing a value");
    if (*p_ != c) {
      ++p_;
      fail("expected ident");
    }
    ++p_;
  }
}

// Judges by the first character alone, so `nope` counts as Null here and fails when it is read.
Kind TextReader::peek() {
  int c = peek_value_char();
  switch (c) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default:
      if (c == '-' || is_digit(static_cast<char>(c))) return Kind::Number;
      fail_peek("expected value");
  }
}

// The first letter decides: another value returns false and stays unread, but a cut-off `nul`
// throws instead of returning false.
bool TextReader::take_null() {
  if (peek_value_char() != 'n') return false;
  expect_ident("null");
  return true;
}

bool TextReader::read_bool(std::string_view expected) {
  int c = peek_value_char();
  if (c == 't') {
    expect_ident("true");
    return true;
  }
  if (c == 'f') {
    expect_ident("false");
    return false;
  }
  fail_invalid_type(expected);
}

std::string TextReader::read_string(std::string_view expected) {
  if (peek_value_char() != '"') fail_invalid_type(expected);
  ++p_;
  std::string out;
  parse_string(out);
  return out;
}

Number TextReader::read_number(std::string_view expected) {
  int c = peek_value_char();
  // parse_number reads *p_ without checking for the end, so a minus or a digit must be there.
  if (c != '-' && !is_digit(static_cast<char>(c))) fail_invalid_type(expected);
  return parse_number();
}

// Compact byte arrays ("[0,17,255,...]", the map tiles' pixels) are read here without the
// general number reader: each element of one to three digits up to 255, right before a comma or
// the closing bracket. At anything else (white space, a sign, a fraction, a leading zero, a
// larger number) the rest is read the general way from the element before it, so a fault
// fails exactly as it would there.
void TextReader::read_bytes(std::vector<std::uint8_t>& out) {
  // Emptied before the bracket is checked, so the old content is gone even if this throws.
  out.clear();
  begin_array("a sequence");
  const char* q = p_;
  while (q < end_ && is_digit(*q)) {
    unsigned value = static_cast<unsigned>(*q++ - '0');
    // After a zero no more digits are taken, so in `07` the 7 is neither comma nor bracket and the
    // loop breaks off. Otherwise two more digits give 999 at the highest, well within unsigned.
    if (value != 0) {
      for (int more = 0; more < 2 && q < end_ && is_digit(*q); ++more) value = value * 10 + static_cast<unsigned>(*q++ - '0');
    }
    // This element has not been stored and p_ has not moved for it. In `[1,300]` p_ is at the
    // comma after 1, so next_element passes the comma and read_unsigned meets 300 itself.
    if (q == end_ || value > 255 || (*q != ',' && *q != ']')) break;
    out.push_back(static_cast<std::uint8_t>(value));
    // With the flag still set, next_element would take the comma at p_ for the start of an
    // element.
    first_.back() = false;
    p_ = q;
    if (*q == ']') {
      leave();
      return;
    }
    ++q;  // past the comma; p_ stays before it, where the general way expects it
  }
  while (next_element()) out.push_back(static_cast<std::uint8_t>(read_unsigned(*this, 255, "u8")));
}

void TextReader::begin_object(std::string_view expected) {
  if (peek_value_char() != '{') fail_invalid_type(expected);
  enter(true);
}

// True means an array was opened and next_element must follow, false an object and next_key.
bool TextReader::begin_object_or_array(std::string_view expected) {
  int c = peek_value_char();
  if (c == '{') {
    enter(true);
    return false;
  }
  if (c == '[') {
    enter(false);
    return true;
  }
  fail_invalid_type(expected);
}

bool TextReader::next_key(std::string& key) {
  skip_ws();
  if (p_ == end_) fail_peek("EOF while parsing an object");
  if (*p_ == '}') {
    leave();
    return false;
  }
  // The first member has no comma before it, the later ones need one. Since `}` was tested above,
  // `{}` closes normally, while `{"a":1,}` passes its comma and ends in the trailing comma error.
  if (first_.back()) {
    first_.back() = false;
  } else {
    if (*p_ != ',') fail_peek("expected `,` or `}`");
    ++p_;
    skip_ws();
    if (p_ == end_) fail_peek("EOF while parsing an object");
    if (*p_ == '}') fail_peek("trailing comma");
  }
  if (*p_ != '"') fail_peek("key must be a string");
  ++p_;
  parse_string(key);
  // The colon is not looked for here but by the read of the value, so a missing one is reported
  // there.
  after_key_ = true;
  return true;
}

void TextReader::begin_array(std::string_view expected) {
  if (peek_value_char() != '[') fail_invalid_type(expected);
  enter(false);
}

bool TextReader::next_element() {
  skip_ws();
  if (p_ == end_) fail_peek("EOF while parsing a list");
  if (*p_ == ']') {
    leave();
    return false;
  }
  // p_ is already on the first element. With `[,1]` this still returns true, and the read that
  // follows rejects the comma.
  if (first_.back()) {
    first_.back() = false;
    return true;
  }
  if (*p_ != ',') fail_peek("expected `,` or `]`");
  ++p_;
  skip_ws();
  if (p_ == end_) fail_peek("EOF while parsing a list");
  if (*p_ == ']') fail_peek("trailing comma");
  return true;
}

// Closes an array whose expected elements have been read. After two elements, `[1,2,3]` fails with
// trailing characters at the 3, and `[1,2,]` with a trailing comma.
void TextReader::end_array_exact() {
  skip_ws();
  if (p_ == end_) fail_peek("EOF while parsing a list");
  if (*p_ == ']') {
    leave();
    return;
  }
  if (*p_ == ',') {
    ++p_;
    skip_ws();
    if (p_ < end_ && *p_ == ']') fail_peek("trailing comma");
  }
  fail_peek("trailing characters");
}

void TextReader::finish() {
  skip_ws();
  if (p_ != end_) fail_peek("trailing characters");
}

// Called with p_ just past the opening quote. Plain ASCII up to the closing quote is copied in one
// go; a backslash, a control character, a byte from 0x80 up or the end of the text hands over to
// the slow path, with the part before it already in out.
void TextReader::parse_string(std::string& out) {
  const char* start = p_;
  while (p_ < end_) {
    auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      out.assign(start, p_);
      ++p_;
      return;
    }
    if (c == '\\' || c < 0x20 || c >= 0x80) break;
    ++p_;
  }
  out.assign(start, p_);
  parse_string_slow(out);
}

// Shifts in four hex digits, highest first: `00e9` builds 0, 0, 0xE, 0xE9. A bad character is
// consumed before it is judged, so the fault points at it.
unsigned TextReader::parse_hex4() {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    if (p_ == end_) fail_peek("EOF while parsing a string");
    char c = *p_++;
    value <<= 4;
    if (c >= '0' && c <= '9')
      value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      value |= static_cast<unsigned>(c - 'A' + 10);
    else
      fail("invalid escape");
  }
  return value;
}

void TextReader::parse_string_slow(std::string& out) {
  const auto* uend = reinterpret_cast<const unsigned char*>(end_);
  while (true) {
    if (p_ == end_) fail_peek("EOF while parsing a string");
    auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      return;
    }
    if (c < 0x20) {
      ++p_;
      fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c >= 0x80) {
      // A length of 0 is taken as a malformed sequence and reported at its first byte; otherwise
      // the n bytes are copied as they stand.
      std::size_t n = tervane_text::sequence_length(reinterpret_cast<const unsigned char*>(p_), uend);
      if (n == 0) {
        ++p_;
        fail("invalid unicode code point");
      }
      out.append(p_, n);
      p_ += n;
      continue;
    }
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
      ++p_;
      continue;
    }
    ++p_;
    if (p_ == end_) fail_peek("EOF while parsing a string");
    // Consumed before it is judged, so an unknown escape is reported at the letter after the
    // backslash.
    char e = *p_++;
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        unsigned cp = parse_hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // The low half must follow at once as a second escape. The length is tested first so
          // that p_[1] stays within the text.
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
            if (p_ < end_) ++p_;
            fail("unexpected end of hex escape");
          }
          p_ += 2;
          unsigned low = parse_hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
          // Each half carries ten bits. D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200
          // = 0x1F600, appended as one character.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        tervane_text::append_utf8(out, cp);
        break;
      }
      default: fail("invalid escape");
    }
  }
}

// Checks the token against the grammar first, gathering the integer on the way, and picks the form
// afterwards. Whole numbers that fit keep their exact value; a fraction or an exponent makes a
// Float even of `1.0` and `1e2`.
Number TextReader::parse_number() {
  const char* start = p_;
  bool negative = false;
  if (*p_ == '-') {
    negative = true;
    ++p_;
  }
  if (p_ == end_) fail_peek("EOF while parsing a value");
  std::uint64_t mantissa = 0;
  bool overflow = false;
  if (*p_ == '0') {
    ++p_;
    // A leading zero must stand alone: `0.5` passes, `05` fails.
    if (p_ < end_ && is_digit(*p_)) fail_peek("invalid number");
  } else if (is_digit(*p_)) {
    while (p_ < end_ && is_digit(*p_)) {
      auto digit = static_cast<std::uint64_t>(*p_ - '0');
      // Tests before multiplying whether one more digit fits. After 1844674407370955161 a 5 gives
      // exactly UINT64_MAX, while a 6 sets overflow, and from then on the result no longer comes
      // from mantissa.
      if (mantissa > (UINT64_MAX - digit) / 10)
        overflow = true;
      else
        mantissa = mantissa * 10 + digit;
      ++p_;
    }
  } else {
    ++p_;
    fail("invalid number");
  }
  bool is_float = overflow;
  if (p_ < end_ && *p_ == '.') {
    is_float = true;
    ++p_;
    if (p_ == end_) fail_peek("EOF while parsing a value");
    if (!is_digit(*p_)) fail_peek("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    is_float = true;
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_) fail_peek("EOF while parsing a value");
    if (!is_digit(*p_)) fail_peek("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  Number n;
  if (!is_float) {
    if (!negative) {
      n.form = Number::Form::Unsigned;
      n.u = mantissa;
      return n;
    }
    // Like the integers of the other readers: -0 and magnitudes beyond i64 are floating point.
    if (mantissa != 0 && mantissa <= (static_cast<std::uint64_t>(INT64_MAX) + 1)) {
      n.form = Number::Form::Signed;
      // Negating in unsigned arithmetic covers the lowest value too: 2^63 wraps to itself and
      // converts to INT64_MIN, with no signed overflow.
      n.i = static_cast<std::int64_t>(0 - mantissa);
      return n;
    }
  }
  n.form = Number::Form::Float;
  // Converts the token's text, sign included, rather than mantissa, which lacks the fraction and
  // exponent and may have stopped short.
  auto [ptr, ec] = std::from_chars(start, p_, n.f);
  // from_chars leaves n.f untouched in this case, so it has to be set. `1e400` fails, while
  // `-1e-400` is too small and reads as -0.0.
  if (ec == std::errc::result_out_of_range) {
    if (beyond_largest(std::string_view(start, static_cast<std::size_t>(p_ - start)))) fail("number out of range");
    n.f = negative ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    fail("invalid number");
  }
  return n;
}

// Passes over one value with the same syntax checks as a read, since strings, numbers and nesting
// go through the same functions. The decoded text of a string lands in scratch_ and is not used.
void TextReader::skip() {
  int c = peek_value_char();
  switch (c) {
    case '"':
      ++p_;
      parse_string(scratch_);
      return;
    case 't': expect_ident("true"); return;
    case 'f': expect_ident("false"); return;
    case 'n': expect_ident("null"); return;
    case '{': {
      enter(true);
      std::string key;
      while (next_key(key)) skip();
      return;
    }
    case '[':
      enter(false);
      while (next_element()) skip();
      return;
    default:
      if (c == '-' || is_digit(static_cast<char>(c))) {
        parse_number();
        return;
      }
      fail_peek("expected value");
  }
}

Value TextReader::read_value() { return parse_value(); }

// Descends recursively, with next_key and next_element handling separators and closing. Finished
// subtrees are moved into their parent rather than copied.
Value TextReader::parse_value() {
  Value value;
  int c = peek_value_char();
  switch (c) {
    case '"': {
      ++p_;
      std::string text;
      parse_string(text);
      value.tree() = std::move(text);
      return value;
    }
    case 't': expect_ident("true"); return Value(true);
    case 'f': expect_ident("false"); return Value(false);
    case 'n': expect_ident("null"); return value;
    case '[': {
      enter(false);
      Tree& array = value.tree();
      array = Tree::array();
      while (next_element()) array.push_back(std::move(parse_value().tree()));
      return value;
    }
    case '{': {
      enter(true);
      Tree& tree = value.tree();
      tree = Tree::object();
      auto& members = tree.get_ref<Tree::object_t&>();
      using Members = std::vector<Tree::object_t::value_type>;
      // ordered_map derives from a vector of pairs. Seen as that vector, it takes a new member
      // without its own search through the keys, which would make big objects quadratic.
      auto& list = static_cast<Members&>(members);
      // A repeated key keeps its first place and its last value; big objects get an index so
      // that finding an earlier key stays cheap.
      std::unordered_map<std::string, std::size_t> index;
      std::string key;
      while (next_key(key)) {
        Value member = parse_value();
        // The size stands for not found. In `{"a":1,"b":2,"a":3}` the second a finds position 0,
        // so the result is a 3, then b 2.
        std::size_t found = list.size();
        if (list.size() < 16) {
          for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].first == key) {
              found = i;
              break;
            }
          }
        } else {
          // Reached once the list holds 16 members. The index is filled from the list a single
          // time; afterwards a new key enters it just before the list grows, with list.size() as
          // the position the member is about to take.
          if (index.empty()) {
            for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i].first, i);
          }
          auto it = index.find(key);
          if (it != index.end())
            found = it->second;
          else
            index.emplace(key, list.size());
        }
        if (found < list.size())
          list[found].second = std::move(member.tree());
        else
          list.emplace_back(key, std::move(member.tree()));
      }
      return value;
    }
    default:
      if (c == '-' || is_digit(static_cast<char>(c))) {
        Number n = parse_number();
        switch (n.form) {
          case Number::Form::Unsigned: return Value(n.u);
          case Number::Form::Signed: return Value(n.i);
          case Number::Form::Float: return Value(n.f);
        }
      }
      fail_peek("expected value");
  }
}

// Looks ahead for one string member, then goes back. It reads on to the closing brace even after
// finding the tag, so a repeated tag or a syntax fault later in the object is reported here.
std::optional<std::string> TextReader::peek_tag(std::string_view key, std::string_view expected) {
  if (peek_value_char() != '{') fail_invalid_type(expected);
  const char* saved = p_;
  std::size_t depth = first_.size();
  enter(true);
  std::optional<std::string> tag;
  std::string member;
  while (next_key(member)) {
    if (member != key) {
      skip();
      continue;
    }
    // Raised before the second value is read, so the position is right behind the repeated key.
    if (tag) fail(fmt::format("duplicate field `{}`", key));
    tag = read_string("a string");
  }
  // The saved place is the opening brace, already past a colon if there was one, so after_key_
  // must be false. The caller can then open the object as if nothing had been read.
  p_ = saved;
  first_.resize(depth);
  after_key_ = false;
  return tag;
}

// Reads a scalar to its end before failing, so that the message can quote it and the position lies
// behind it; a malformed one fails with its own syntax error instead. An array or object is named
// without being entered, which leaves the position before its bracket.
void TextReader::fail_invalid_type(std::string_view expected) {
  int c = peek_value_char();
  std::string found;
  switch (c) {
    case '"':
      ++p_;
      parse_string(scratch_);
      found = describe_string(scratch_);
      break;
    case 't':
      expect_ident("true");
      found = describe_bool(true);
      break;
    case 'f':
      expect_ident("false");
      found = describe_bool(false);
      break;
    case 'n':
      expect_ident("null");
      found = "null";
      break;
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
      if (c == '-' || is_digit(static_cast<char>(c))) {
        found = describe_number(parse_number());
        break;
      }
      fail_peek("expected value");
  }
  fail(fmt::format("invalid type: {}, expected {}", found, expected));
}

}  // namespace tervane_json::detail
