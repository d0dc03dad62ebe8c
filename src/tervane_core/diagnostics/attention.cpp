/*
 * Turns the problem lists of the games into the home page's ranking and suggestion. `with_account`
 * runs first when its result is wanted: the error it adds makes `summarize` treat every game that
 * has a list as blocked. `summarize` then goes through the records twice, once by recency for the
 * suggestion and once for the items.
 */
#include "tervane_core/diagnostics/attention.hpp"

#include <algorithm>

namespace tervane_core::diagnostics::attention {

using problems::Problem;
using problems::Severity;
namespace kind = problems::kind;

ProblemMap with_account(const ProblemMap& problems, bool account_usable) {
  ProblemMap out = problems;
  if (account_usable) return out;
  for (auto& [id, list] : out) {
    // In an empty list this is the end, so the insertion still works. Games without an entry in
    // the map gain nothing.
    const auto at = std::ranges::find_if(list, [](const Problem& p) { return !p.is<kind::LoaderUnsupported>(); });
    list.insert(at, Problem{kind::NoAccount{}, Severity::Error});
  }
  return out;
}

HomeSummary summarize(std::span<const instances::InstanceRecord> records, const ProblemMap& problems) {
  HomeSummary summary;
  std::vector<const instances::InstanceRecord*> played;
  for (const auto& record : records) {
    // A game never played is left out here and so is never suggested, even when every played game
    // is blocked.
    if (record.last_played) played.push_back(&record);
  }
  std::ranges::stable_sort(played, [](const auto* a, const auto* b) {
    if (*a->last_played != *b->last_played) return *a->last_played > *b->last_played;
    return a->id < b->id;
  });
  const auto blocked = [&](const instances::InstanceRecord& record) {
    const auto found = problems.find(record.id);
    return found != problems.end() &&
           std::ranges::any_of(found->second, [](const Problem& p) { return p.severity == Severity::Error; });
  };
  for (const auto* record : played) {
    if (problems.empty() || !blocked(*record)) {
      summary.suggested = record->id;
      break;
    }
  }
  if (problems.empty()) return summary;

  struct Keyed {
    AttentionItem item;
    std::optional<std::uint64_t> last_played;
  };
  std::vector<Keyed> keyed;
  for (const auto& record : records) {
    const auto found = problems.find(record.id);
    if (found == problems.end()) continue;
    const Problem* top = nullptr;
    std::size_t count = 0;
    for (const auto& problem : found->second) {
      // `Info` problems neither count nor rank, so a game that has nothing else yields no item.
      if (problem.severity == Severity::Info) continue;
      ++count;
      // The strict comparison keeps the first of equally serious problems, so the order within a
      // list decides which kind is shown.
      if (top == nullptr || problem.severity > top->severity) top = &problem;
    }
    if (top == nullptr) continue;
    keyed.push_back({{record.id, top->kind, top->severity, count}, record.last_played});
  }
  std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
    if (a.item.severity != b.item.severity) return a.item.severity > b.item.severity;
    if (a.last_played != b.last_played) {
      // The values differ, so at most one is missing here; the game that has been played goes
      // first.
      if (!a.last_played || !b.last_played) return a.last_played.has_value();
      return *a.last_played > *b.last_played;
    }
    return a.item.instance < b.item.instance;
  });
  for (auto& entry : keyed) summary.items.push_back(std::move(entry.item));
  return summary;
}

}  // namespace tervane_core::diagnostics::attention
