// The crash analyzer's rule table: 23 patterns, in the order their findings are reported, and
// the search of one log or crash report against them.
//
//   auto findings = rules::analyze(log_text, "en-US");
//   // at most one finding per rule, in table order; evidence is the matching line; a generic
//   // rule is left out when a rule it yields to matched too
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/analysis.hpp"

namespace tervane_plugin_crash_analyzer::rules {

using tervane_plugin_api::analysis::Finding;
using tervane_plugin_api::analysis::Severity;

struct Rule {
  std::string_view id;       // lower kebab case; also the key of its texts
  std::string_view pattern;  // RE2 syntax, case-sensitive
  Severity severity = Severity::Error;
  // Ids of more specific rules: when one of them matches, this rule reports nothing.
  std::span<const std::string_view> yields_to{};
};

// Evidence is cut to this many characters (scalar values), so a megabyte-long line stays small.
inline constexpr std::size_t evidence_limit = 512;

// The whole table, in order.
std::span<const Rule> table();

// The findings of `text`, in rule order; titles and advice in English for a locale starting
// with "en", in Chinese otherwise. Never fails; safe to call from several threads at once.
std::vector<Finding> analyze(std::string_view text, std::string_view locale);

}  // namespace tervane_plugin_crash_analyzer::rules
