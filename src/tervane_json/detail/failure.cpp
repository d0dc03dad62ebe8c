/*
 * Builds the wording of error messages, naming a found value by its kind and content or listing a
 * set of accepted names. The readers splice the value descriptions into the reason they fail with.
 */
#include "tervane_json/detail/failure.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "tervane_text/quoting.hpp"

namespace tervane_json::detail {

std::string describe_string(std::string_view text) { return "string " + tervane_text::quoted(text); }

std::string format_float(double f) {
  // Taken out first, since fmt's `nan` and `inf` hold neither a point nor an `e` and would gain a
  // `.0` below.
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  std::string text = fmt::format("{}", f);
  // 5.0 formats as `5` and becomes `5.0`, while `1.5` and `1e+20` stay as they are.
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

// The numbers play no part in the message, and the names keep their order.
std::string one_of(const std::vector<std::pair<std::int64_t, std::string>>& names) {
  std::vector<std::string> plain;
  plain.reserve(names.size());
  for (const auto& entry : names) plain.push_back(entry.second);
  return one_of(plain);
}

}  // namespace tervane_json::detail
