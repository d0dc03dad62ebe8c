#include "tervane_json/detail/failure.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace tervane_json::detail {

std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) out += fmt::format("\\u{{{:x}}}", c);
        else out.push_back(static_cast<char>(c));
    }
  }
  out += '"';
  return out;
}

std::string format_float(double f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  std::string text = fmt::format("{}", f);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string describe_number(const Number& n) {
  switch (n.form) {
    case Number::Form::Unsigned: return fmt::format("integer `{}`", n.u);
    case Number::Form::Signed: return fmt::format("integer `{}`", n.i);
    case Number::Form::Float: return fmt::format("floating point `{}`", format_float(n.f));
  }
  return {};
}

std::string describe_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string one_of(const std::vector<std::string>& names) {
  if (names.empty()) return "there are no variants";
  if (names.size() == 1) return fmt::format("`{}`", names[0]);
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

std::string one_of(const std::vector<std::pair<std::int64_t, std::string>>& names) {
  std::vector<std::string> plain;
  plain.reserve(names.size());
  for (const auto& entry : names) plain.push_back(entry.second);
  return one_of(plain);
}

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c == 0xE0) extra = 2, lo = 0xA0;
    else if (c == 0xED) extra = 2, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) extra = 2;
    else if (c == 0xF0) extra = 3, lo = 0x90;
    else if (c == 0xF4) extra = 3, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) extra = 3;
    else return false;
    if (end - p <= extra) return false;
    if (p[1] < lo || p[1] > hi) return false;
    for (int i = 2; i <= extra; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += extra + 1;
  }
  return true;
}

}  // namespace tervane_json::detail
