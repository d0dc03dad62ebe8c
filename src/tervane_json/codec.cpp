/*
 * Holds the general byte-array loops and the number conversions that the codecs share. A number is
 * read once as a Number whose form tells its sign and kind, then integers are checked against the
 * caller's range; a misfit goes to `Reader::fail`, which does not return. The range checks come
 * before the narrowing casts, so no integer is silently cut down.
 */
#include "tervane_json/codec.hpp"

#include <utility>

#include <fmt/format.h>

#include "tervane_json/detail/failure.hpp"

namespace tervane_json {

void Reader::read_bytes(std::vector<std::uint8_t>& out) {
  // Elements read before a failure stay in `out`: `[1,256]` fails with 1 already stored.
  out.clear();
  begin_array("a sequence");
  while (next_element()) out.push_back(static_cast<std::uint8_t>(detail::read_unsigned(*this, 255, "u8")));
}

void Writer::bytes(std::span<const std::uint8_t> values) {
  begin_array();
  for (std::uint8_t value : values) unsigned_integer(value);
  end_array();
}

}  // namespace tervane_json

namespace tervane_json::detail {

namespace {
[[noreturn]] void invalid_value(Reader& in, const Number& n, std::string_view expected) {
  in.fail(fmt::format("invalid value: {}, expected {}", describe_number(n), expected));
  std::unreachable();
}
// A fraction is a wrong type, not a wrong value: for u8, `1.5` fails here and `256` fails in
// `invalid_value`.
[[noreturn]] void invalid_float(Reader& in, const Number& n, std::string_view expected) {
  in.fail(fmt::format("invalid type: {}, expected {}", describe_number(n), expected));
  std::unreachable();
}
}  // namespace

std::uint64_t read_unsigned(Reader& in, std::uint64_t max, std::string_view expected) {
  Number n = in.read_number(expected);
  switch (n.form) {
    case Number::Form::Unsigned:
      if (n.u > max) invalid_value(in, n, expected);
      return n.u;
    // This form holds only negative integers, so no unsigned range can take it.
    case Number::Form::Signed: invalid_value(in, n, expected);
    case Number::Form::Float: invalid_float(in, n, expected);
  }
  return 0;
}

std::int64_t read_signed(Reader& in, std::int64_t min, std::int64_t max, std::string_view expected) {
  Number n = in.read_number(expected);
  switch (n.form) {
    case Number::Form::Unsigned:
      // `max` must not be negative, or the cast would make it huge. For i8, 200 arrives here and
      // exceeds 127, while -128 arrives as Signed and passes.
      if (n.u > static_cast<std::uint64_t>(max)) invalid_value(in, n, expected);
      return static_cast<std::int64_t>(n.u);
    case Number::Form::Signed:
      if (n.i < min || n.i > max) invalid_value(in, n, expected);
      return n.i;
    case Number::Form::Float: invalid_float(in, n, expected);
  }
  return 0;
}

double read_double(Reader& in, std::string_view expected) {
  Number n = in.read_number(expected);
  switch (n.form) {
    // Integers are accepted, so `3` reads as 3.0; beyond 2^53 they may be rounded.
    case Number::Form::Unsigned: return static_cast<double>(n.u);
    case Number::Form::Signed: return static_cast<double>(n.i);
    case Number::Form::Float: return n.f;
  }
  return 0;
}

std::filesystem::path read_path(Reader& in) { return std::filesystem::path(in.read_string("path string")); }

void write_path(Writer& out, const std::filesystem::path& path) {
  // Paths are stored as their text; one that is no UTF-8 text fails the write.
  out.string(path.native());
}

}  // namespace tervane_json::detail
