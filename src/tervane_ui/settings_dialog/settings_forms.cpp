/*
 * Turns the texts typed into the settings dialogs into requests, or into an error sentence in the
 * current language. The functions for launch settings take the present defaults by value, replace
 * only their own fields and end in `tuning()`, which normalizes and validates the whole set. A
 * request for one of them therefore carries the other launch settings along. Memory, mirror rules
 * and concurrency build their own requests directly. Where an error names a line, it counts lines
 * as typed, blank ones included.
 */
#include "tervane_ui/settings_dialog/settings_forms.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "tervane_core/settings/settings_error.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::settings_dialog::settings_forms {
namespace {

using namespace live::intent;  // NOLINT(google-build-using-namespace): the kinds' names read as the forms

// A whole number from `low` to `high`, none for an empty text, the range sentence otherwise.
Read<std::optional<std::uint32_t>> number(std::string_view text, std::uint32_t low, std::uint32_t high) {
  const std::string_view trimmed = tervane_text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto* end = trimmed.data() + trimmed.size();
  const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
  // `from_chars` stops at the first character that doesn't fit, so "12a" is caught by `stop !=
  // end`. It takes no sign for an unsigned value, so "-5" fails, and a number too large for 64
  // bits sets `error`. All of these give the same range sentence.
  if (error != std::errc() || stop != end || value < low || value > high) {
    return std::unexpected(i18n::current_loader().format(
        "settings-number-range", {{"min", std::to_string(low)}, {"max", std::to_string(high)}}));
  }
  // Loses nothing, since `value` is at most `high`, itself a 32-bit number.
  return static_cast<std::uint32_t>(value);
}

// Keeps blank lines so that an index plus one is the line number the player sees: "a\n\nb" gives
// "a", "" and "b".
std::vector<std::string> raw_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // With `<=`, a text that ends in a break still gives its last empty line, and an empty text
  // gives one empty line. At the end of the text `start` becomes size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    start = end + 1;
  }
  return out;
}

}  // namespace

// Each line that isn't blank is one argument, trimmed at its ends but with inner spaces kept: " -a
// b " becomes "-a b".
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& line : raw_lines(text)) {
    const std::string_view trimmed = tervane_text::trim(line);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

std::size_t choice_index(std::string_view text, std::size_t otherwise) {
  // `from_chars` refuses a plus sign, so one is removed first: "+2" gives 2, while "++2" and "2x"
  // give `otherwise`. The result isn't compared with any number of options.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return otherwise;
  std::size_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return otherwise;
  return value;
}

Answer memory(std::string_view minimum, std::string_view maximum) {
  constexpr std::uint32_t limit = tervane_core::settings::memory_limit_mb;
  auto low = number(minimum, 1, limit);
  if (!low) return std::unexpected(std::move(low.error()));
  auto high = number(maximum, 1, limit);
  if (!high) return std::unexpected(std::move(high.error()));
  // `*low` is the optional and `**low` the number in it. The two are compared only when both were
  // filled in, and equal values pass.
  if (*low && *high && **low > **high) return std::unexpected(std::string(i18n::text("settings-memory-min-above-max")));
  return live::LiveIntent(SetMemory{.minimum_mb = *low, .maximum_mb = *high});
}

Answer window(LaunchTuning defaults, std::string_view width, std::string_view height, std::size_t fullscreen) {
  constexpr std::uint32_t most = tervane_core::settings::max_window_size;
  auto wide = number(width, 1, most);
  if (!wide) return std::unexpected(std::move(wide.error()));
  auto high = number(height, 1, most);
  if (!high) return std::unexpected(std::move(high.error()));
  defaults.window_width = *wide;
  defaults.window_height = *high;
  // Relies on the order of the options: 0 is off, 1 is on, and any other index leaves the setting
  // unset.
  defaults.fullscreen = fullscreen == 0 ? std::optional(false) : fullscreen == 1 ? std::optional(true) : std::nullopt;
  return tuning(defaults);
}

Answer jvm_arguments(LaunchTuning defaults, std::string_view text) {
  // Replaces the whole list, so an empty text clears the arguments.
  defaults.jvm_arguments = lines(text);
  return tuning(defaults);
}

Answer game_arguments(LaunchTuning defaults, std::string_view text) {
  defaults.game_arguments = lines(text);
  return tuning(defaults);
}

Answer environment(LaunchTuning defaults, std::string_view text) {
  std::vector<tervane_core::settings::EnvVar> variables;
  const auto all = raw_lines(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string_view line = tervane_text::trim(all[i]);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    const std::string_view name = equals == std::string_view::npos ? line : tervane_text::trim(line.substr(0, equals));
    if (equals == std::string_view::npos || name.empty()) {
      return std::unexpected(i18n::current_loader().format("settings-env-line", {{"line", std::to_string(i + 1)}}));
    }
    // Only the first "=" splits, so "A=b=c" sets A to "b=c", and "A=" sets it to an empty text.
    // Spaces right after the "=" stay in the value; those at the end of the line were trimmed.
    variables.push_back({std::string(name), std::string(line.substr(equals + 1))});
  }
  defaults.environment = std::move(variables);
  return tuning(defaults);
}

Answer commands(LaunchTuning defaults, std::string_view before, std::string_view wrapper, std::string_view after) {
  // A blank field becomes no value, so emptying it removes the command.
  const auto command = [](std::string_view text) -> std::optional<std::string> {
    const std::string_view trimmed = tervane_text::trim(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  };
  defaults.pre_launch = command(before);
  defaults.wrapper = command(wrapper);
  defaults.post_exit = command(after);
  return tuning(defaults);
}

Answer tuning(const LaunchTuning& changed) {
  // Normalizing comes first so that the values validated are exactly the ones sent.
  LaunchTuning normal = changed.normalized();
  if (auto problem = normal.validate()) return std::unexpected(problem->message());
  return live::LiveIntent(SetLaunchDefaults{.tuning = std::move(normal)});
}

Answer mirrors(std::string_view text) {
  std::vector<tervane_core::settings::MirrorRule> rules;
  const auto all = raw_lines(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string_view line = tervane_text::trim(all[i]);
    if (line.empty()) continue;
    const std::size_t arrow = line.find("=>");
    const std::string_view official =
        arrow == std::string_view::npos ? std::string_view() : tervane_text::trim(line.substr(0, arrow));
    const std::string_view mirror =
        arrow == std::string_view::npos ? std::string_view() : tervane_text::trim(line.substr(arrow + 2));
    // Without an arrow both sides are empty views, so this one check covers a missing arrow as
    // well as a missing side. A text with no rules at all passes and sends an empty list.
    if (official.empty() || mirror.empty()) {
      return std::unexpected(i18n::current_loader().format("settings-mirror-line", {{"line", std::to_string(i + 1)}}));
    }
    rules.push_back({std::string(official), std::string(mirror)});
  }
  return live::LiveIntent(SetMirrorRules{.rules = std::move(rules)});
}

Answer concurrency(std::string_view text) {
  const std::string_view trimmed = tervane_text::trim(text);
  if (trimmed.empty()) return live::LiveIntent(SetDownloadConcurrency{.count = std::nullopt});
  auto count = number(trimmed, 1, tervane_core::settings::max_download_concurrency);
  // The sentence from `number` is dropped for one that speaks of concurrency. An empty text has
  // already returned above, so a successful `count` holds a number.
  if (!count) {
    return std::unexpected(i18n::current_loader().format(
        "settings-concurrency-range",
        {{"min", "1"}, {"max", std::to_string(tervane_core::settings::max_download_concurrency)}}));
  }
  return live::LiveIntent(SetDownloadConcurrency{.count = *count});
}

}  // namespace tervane_ui::settings_dialog::settings_forms
