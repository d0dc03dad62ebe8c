// Fuzz target of the crash analyzer: a game's log holds whatever its mods print. Any text must
// give at most one finding per rule, in the table's order, each with a title and evidence of at
// most 512 characters. Its seeds are the logs the rule tests read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tervane_plugin_crash_analyzer/rules.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

int crash_log_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace rules = tervane_plugin_crash_analyzer::rules;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto table = rules::table();
  for (const std::string_view locale : {"en-US", "zh-CN"}) {
    std::size_t at = 0;
    for (const auto& finding : rules::analyze(text, locale)) {
      while (at < table.size() && table[at].id != finding.id) ++at;
      if (at == table.size()) std::abort();  // unknown, repeated or out of order
      ++at;
      if (finding.title.empty()) std::abort();
      if (tervane_text::code_points(finding.evidence).size() > rules::evidence_limit) std::abort();
    }
  }
  return 0;
}

}  // namespace fuzz_targets
