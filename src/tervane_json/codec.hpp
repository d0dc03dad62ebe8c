// How one C++ type is read from and written to JSON.
//
// Readers and writers work on two abstract streams: `Reader` (backed by JSON text, with
// positions and duplicate-key detection, or by a value tree) and `Writer` (backed by text,
// pretty or compact, or by a value tree). `Codec<T>` maps a type onto them. Built in: bool,
// std::string, the fixed-width integers (checked against their width and sign), double, float, Value,
// std::filesystem::path (as text), std::optional (null reads as absent), std::vector (null
// refused), std::map<std::string, T> (ordered by key bytes; a repeated key keeps its last value),
// records (`json_record`, see record.hpp), enumerations (`json_enum`, see record.hpp), and any type
// with a hand-written pair found by argument-dependent lookup:
//
//   void json_read(tervane_json::Tag<SkinChoice>, tervane_json::Reader& in, SkinChoice& out);
//   void json_write(tervane_json::Writer& out, const SkinChoice& value);
//
// A failing reader calls `in.fail(...)` or one of the typed reads with its expectation; both
// leave the call (the layer unwinds internally, nothing escapes its public functions).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tervane_json/value.hpp"

namespace tervane_json {

template <class T>
struct Tag {};

// A number as it was read: a non-negative integer, a negative integer, or anything else
// (fraction, exponent, or an integer too large for 64 bits).
struct Number {
  enum class Form : std::uint8_t { Unsigned, Signed, Float };
  Form form = Form::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

class Reader {
 public:
  virtual ~Reader() = default;

  // The kind of the next value (white space skipped).
  virtual Kind peek() = 0;
  // Consumes a null and answers true; answers false and consumes nothing otherwise.
  virtual bool take_null() = 0;

  // Typed reads. `expected` names what the caller wanted ("a string", "struct AssetCatalog");
  // another kind of value fails with "invalid type: {found}, expected {expected}".
  virtual bool read_bool(std::string_view expected) = 0;
  virtual std::string read_string(std::string_view expected) = 0;
  virtual Number read_number(std::string_view expected) = 0;

  // Objects: begin, then `next_key` until it answers false (the end is consumed); after each
  // key, exactly one value is read or skipped.
  virtual void begin_object(std::string_view expected) = 0;
  virtual bool next_key(std::string& key) = 0;
  // Arrays: begin, then `next_element` before each element until it answers false.
  virtual void begin_array(std::string_view expected) = 0;
  virtual bool next_element() = 0;
  // For an array that must end here: refuses further elements ("trailing characters" or
  // "trailing comma" in text, "invalid length {n}, expected fewer elements in array" in a tree).
  virtual void end_array_exact() = 0;

  // Begins an object (or an array) of either form; answers true for an array.
  virtual bool begin_object_or_array(std::string_view expected) = 0;

  virtual void skip() = 0;
  virtual Value read_value() = 0;

  // An array of integers from 0 to 255, as `Codec<std::vector<std::uint8_t>>` reads it (pixels,
  // coverage). The text reader takes runs of plain numbers in one scan; anything else goes the
  // general way, with the same failures.
  virtual void read_bytes(std::vector<std::uint8_t>& out);

  // Looks ahead, without consuming anything, for the member `key` of the object that comes next
  // and answers its text; none when there is no such member. A next value that is no object
  // fails with an invalid type naming `expected`; a member given twice fails with
  // "duplicate field `{key}`"; a member that is not a text fails with an invalid type. Serves
  // objects tagged by one of their members ("action", "result", "type").
  virtual std::optional<std::string> peek_tag(std::string_view key, std::string_view expected) = 0;

  // True when reading text (duplicate keys are detected and failures carry positions).
  virtual bool reads_text() const = 0;

  // Fails the whole read with `reason` (the position is added when reading text).
  [[noreturn]] virtual void fail(std::string reason) = 0;
  // Fails with "invalid type: {the next value}, expected {expected}".
  [[noreturn]] virtual void fail_invalid_type(std::string_view expected) = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void unsigned_integer(std::uint64_t n) = 0;
  virtual void signed_integer(std::int64_t n) = 0;
  virtual void floating(double n) = 0;
  virtual void string(std::string_view text) = 0;
  virtual void value(ValueRef v) = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void begin_object() = 0;
  virtual void key(std::string_view k) = 0;
  virtual void end_object() = 0;
  // An array of integers from 0 to 255 (the text writer skips the general number formatting).
  virtual void bytes(std::span<const std::uint8_t> values);
  // Fails the whole write (an unwritable value, such as a path that is not text).
  [[noreturn]] virtual void fail(std::string reason) = 0;
};

template <class T, class = void>
struct Codec;  // see the specialisations below and in record.hpp

namespace detail {
std::uint64_t read_unsigned(Reader& in, std::uint64_t max, std::string_view expected);
std::int64_t read_signed(Reader& in, std::int64_t min, std::int64_t max, std::string_view expected);
// `expected` names the width in messages: "f64" or "f32".
double read_double(Reader& in, std::string_view expected = "f64");
std::filesystem::path read_path(Reader& in);
void write_path(Writer& out, const std::filesystem::path& path);

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::uint8_t>)
    return "u8";
  else if constexpr (std::is_same_v<T, std::uint16_t>)
    return "u16";
  else if constexpr (std::is_same_v<T, std::uint32_t>)
    return "u32";
  else if constexpr (std::is_same_v<T, std::uint64_t>)
    return "u64";
  else if constexpr (std::is_same_v<T, std::int8_t>)
    return "i8";
  else if constexpr (std::is_same_v<T, std::int16_t>)
    return "i16";
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return "i32";
  else if constexpr (std::is_same_v<T, std::int64_t>)
    return "i64";
  else if constexpr (std::is_unsigned_v<T>)
    return sizeof(T) == 8 ? "u64" : "u32";
  else
    return sizeof(T) == 8 ? "i64" : "i32";
}
}  // namespace detail

template <>
struct Codec<bool> {
  static void read(Reader& in, bool& out) { out = in.read_bool("a boolean"); }
  static void write(Writer& out, bool value) { out.boolean(value); }
};

template <>
struct Codec<std::string> {
  static void read(Reader& in, std::string& out) { out = in.read_string("a string"); }
  static void write(Writer& out, const std::string& value) { out.string(value); }
};

template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
struct Codec<T> {
  static void read(Reader& in, T& out) {
    if constexpr (std::is_unsigned_v<T>) {
      out = static_cast<T>(detail::read_unsigned(in, std::numeric_limits<T>::max(), detail::integer_name<T>()));
    } else {
      out = static_cast<T>(detail::read_signed(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                               detail::integer_name<T>()));
    }
  }
  static void write(Writer& out, T value) {
    if constexpr (std::is_unsigned_v<T>)
      out.unsigned_integer(value);
    else
      out.signed_integer(value);
  }
};

template <>
struct Codec<double> {
  static void read(Reader& in, double& out) { out = detail::read_double(in); }
  static void write(Writer& out, double value) { out.floating(value); }
};

template <>
struct Codec<float> {
  static void read(Reader& in, float& out) { out = static_cast<float>(detail::read_double(in, "f32")); }
  static void write(Writer& out, float value) { out.floating(value); }
};

template <>
struct Codec<Value> {
  static void read(Reader& in, Value& out) { out = in.read_value(); }
  static void write(Writer& out, const Value& value) { out.value(value.ref()); }
};

template <>
struct Codec<std::filesystem::path> {
  static void read(Reader& in, std::filesystem::path& out) { out = detail::read_path(in); }
  static void write(Writer& out, const std::filesystem::path& value) { detail::write_path(out, value); }
};

template <class T>
struct Codec<std::optional<T>> {
  static void read(Reader& in, std::optional<T>& out) {
    if (in.take_null()) {
      out.reset();
      return;
    }
    Codec<T>::read(in, out.emplace());
  }
  static void write(Writer& out, const std::optional<T>& value) {
    if (value)
      Codec<T>::write(out, *value);
    else
      out.null();
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static void read(Reader& in, std::vector<T>& out) {
    out.clear();
    in.begin_array("a sequence");
    while (in.next_element()) Codec<T>::read(in, out.emplace_back());
  }
  static void write(Writer& out, const std::vector<T>& value) {
    out.begin_array();
    for (const auto& element : value) Codec<T>::write(out, element);
    out.end_array();
  }
};

// Byte arrays are numbers in JSON as every other vector, read and written in one go.
template <>
struct Codec<std::vector<std::uint8_t>> {
  static void read(Reader& in, std::vector<std::uint8_t>& out) { in.read_bytes(out); }
  static void write(Writer& out, const std::vector<std::uint8_t>& value) { out.bytes(value); }
};

template <class T, class Compare>
struct Codec<std::map<std::string, T, Compare>> {
  static void read(Reader& in, std::map<std::string, T, Compare>& out) {
    out.clear();
    in.begin_object("a map");
    std::string key;
    while (in.next_key(key)) {
      T element{};
      Codec<T>::read(in, element);
      out.insert_or_assign(std::move(key), std::move(element));
    }
  }
  static void write(Writer& out, const std::map<std::string, T, Compare>& value) {
    out.begin_object();
    for (const auto& [key, element] : value) {
      out.key(key);
      Codec<T>::write(out, element);
    }
    out.end_object();
  }
};

// Hand-written codecs found by argument-dependent lookup.
template <class T>
concept HandWritten = requires(Reader& in, Writer& out, T& value, const T& c) {
  json_read(Tag<T>{}, in, value);
  json_write(out, c);
};

template <class T>
  requires HandWritten<T>
struct Codec<T> {
  static void read(Reader& in, T& out) { json_read(Tag<T>{}, in, out); }
  static void write(Writer& out, const T& value) { json_write(out, value); }
};

}  // namespace tervane_json
