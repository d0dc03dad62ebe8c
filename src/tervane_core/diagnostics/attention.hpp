// The home page's attention summary: which games need attention, most serious first, and which
// game to suggest playing.
//
//   auto lists = attention::with_account(problems_by_game, account_usable(settings));
//   HomeSummary summary = attention::summarize(records, lists);
//
// Pure: the caller gathers the problem lists (at most the eight most recently played games,
// inspected without the file check) and the records.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/instances/instance_record.hpp"

namespace tervane_core::diagnostics::attention {

using ProblemMap = std::map<std::string, std::vector<problems::Problem>, std::less<>>;

struct AttentionItem {
  std::string instance;
  problems::ProblemKind kind;  // of the game's most serious problem
  problems::Severity severity = problems::Severity::Warning;
  std::size_t count = 0;  // problems of severity 1 or more
  bool operator==(const AttentionItem&) const = default;
};

struct HomeSummary {
  std::vector<AttentionItem> items;
  std::optional<std::string> suggested;
  bool operator==(const HomeSummary&) const = default;
};

// Without a usable account every list gains a `NoAccount` (2), after its leading
// `LoaderUnsupported` problems.
ProblemMap with_account(const ProblemMap& problems, bool account_usable);

HomeSummary summarize(std::span<const instances::InstanceRecord> records, const ProblemMap& problems);

}  // namespace tervane_core::diagnostics::attention
