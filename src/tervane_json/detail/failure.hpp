// How a failed read or write leaves the layer's internals: one exception type, thrown by the
// readers and writers and caught by the public entry points, so that the code in between reads as
// the happy path and no exception crosses the library's boundary.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "tervane_json/codec.hpp"
#include "tervane_json/error.hpp"

namespace tervane_json::detail {

struct Failure {
  JsonError error;
};

// "string \"a\\\"b\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null",
// "sequence", "map": how a found value is named in "invalid type" messages.
std::string describe_string(std::string_view text);
std::string describe_number(const Number& n);
std::string describe_bool(bool b);

// The value with ".0" added when its shortest form looks like an integer.
std::string format_float(double f);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(const std::vector<std::pair<std::int64_t, std::string>>& names);
std::string one_of(const std::vector<std::string>& names);

}  // namespace tervane_json::detail
