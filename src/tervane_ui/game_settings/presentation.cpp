/*
 * Turns the settings state of games and presets into what the UI shows: a status sentence, sorted
 * option lines, the spec an option dialog opens with, and attention rows for the home page.
 * Whether an option is shared is decided in shared_value; instance_lines builds on that to pick
 * each line's value and source, and option_spec builds on both. The functions keep no state of
 * their own and take their texts from the language current at the call, so results have to be
 * rebuilt after a language change.
 */
#include "tervane_ui/game_settings/presentation.hpp"

#include <algorithm>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::game_settings::presentation {
namespace {

using table::LineSource;

// The home page's action kind that opens a game's Settings › Options.
constexpr std::uint8_t go_adjust = 5;

std::string counted(std::string_view id, std::size_t count) {
  return i18n::current_loader().format(id, {{"count", live::count_arg(count)}});
}

}  // namespace

// `on` is the new state. The value before is taken to be its opposite, so turning a switch on
// sends before = false and value = true; calling this without an actual flip would send a wrong
// `before`.
PresetIntent switch_intent(std::int64_t preset, const std::string& key, bool on) {
  return preset_intent::Set{
      .key = key, .before = GameSettingValue::boolean(!on), .value = GameSettingValue::boolean(on), .preset = preset};
}

// The first match wins, so the order is the priority: with 2 pending changes and 3 overrides the
// text speaks of the 2 pending ones. The flag is true for recovery, error and pending alone.
GameStatus game_status(const GameSettingsView& view) {
  if (view.busy) return {std::string(i18n::text("options-status-busy")), false};
  if (view.recovery) return {std::string(i18n::text("options-status-recovery")), true};
  if (view.issue) return {std::string(i18n::text("options-status-error")), true};
  if (!view.pending.empty()) return {counted("options-status-pending", view.pending.size()), true};
  if (!view.overrides.empty()) return {counted("options-status-overrides", view.overrides.size()), false};
  return {std::string(i18n::text("options-status-following")), false};
}

// Null without a preset, for an excluded key, even if the preset still holds a value for it, and
// for a key it lacks. The pointer leads into `view`, so use it only while the view lives
// unchanged.
const GameSettingValue* shared_value(const GameSettingsView& view, std::string_view key) {
  if (!view.preset || view.preset->excluded.contains(std::string(key))) return nullptr;
  auto found = view.preset->values.find(std::string(key));
  return found == view.preset->values.end() ? nullptr : &found->second;
}

// Walks the game's own values, so a preset key the game does not have gets no line. For a shared
// key a pending change beats an override, which beats the preset's value.
std::vector<OptionLine> instance_lines(const InstanceOptions& options) {
  const GameSettingsView& view = options.view;
  std::vector<OptionLine> lines;
  lines.reserve(options.values.size());
  for (const auto& [key, own] : options.values) {
    const GameSettingValue* shared = shared_value(view, key);
    if (shared == nullptr) {
      lines.push_back({key, own, LineSource::Own});
      continue;
    }
    auto change = std::ranges::find(view.pending, key, &tervane_core::game_settings::SettingChange::setting);
    if (change != view.pending.end()) {
      lines.push_back({key, change->value, LineSource::Undecided});
    } else if (auto kept = view.overrides.find(key); kept != view.overrides.end()) {
      lines.push_back({key, kept->second, LineSource::Override});
    } else {
      // Shows the preset's value, not the game's: with 16 in the game and 12 in the preset, the
      // line reads 12.
      lines.push_back({key, *shared, LineSource::Following});
    }
  }
  table::sort_lines(lines);
  return lines;
}

std::vector<OptionLine> preset_lines(const SettingsPreset& preset) {
  std::vector<OptionLine> lines;
  for (const auto& [key, value] : preset.values) {
    // Exclusion does not depend on the value being gone, so excluded keys have to be skipped here.
    if (!preset.excluded.contains(key)) lines.push_back({key, value, LineSource::Own});
  }
  table::sort_lines(lines);
  return lines;
}

// Searches the finished lines so that the dialog opens at the very value the table shows. None if
// the game has no such option. `preset_value` is set even for a following game; the dialog checks
// `following` before it offers the preset's value.
std::optional<OptionSpec> option_spec(const InstanceOptions& options, std::string_view key) {
  std::vector<OptionLine> lines = instance_lines(options);
  auto line = std::ranges::find(lines, key, &OptionLine::key);
  if (line == lines.end()) return std::nullopt;
  OptionSpec spec{.key = std::string(key), .value = line->value, .following = line->source == LineSource::Following};
  // A shared value means a bound preset; both are checked so the name below is never unbound.
  if (const GameSettingValue* shared = shared_value(options.view, key); shared != nullptr && options.view.preset) {
    spec.preset_value = *shared;
    spec.note = i18n::current_loader().format("options-note-shared", {{"preset", options.view.preset->name}});
  }
  return spec;
}

// At most one row per view, in the order of `views`, with the priority recovery, error, pending.
// Unlike game_status it ignores `busy`, so a busy game with pending changes still gets its row.
std::vector<home::presentation::AttentionRow> attention_rows(const std::vector<GameSettingsView>& views,
                                                             const std::vector<live::LibraryCard>& cards) {
  std::vector<home::presentation::AttentionRow> rows;
  for (const GameSettingsView& view : views) {
    auto card = std::ranges::find(cards, view.instance, &live::LibraryCard::id);
    // Without a library card there is no name to show, so the game is left out.
    if (card == cards.end()) continue;
    std::string title;
    std::string help;
    if (view.recovery) {
      title = i18n::text("preset-attention-recovery");
      help = i18n::text("options-recovery-help");
    } else if (view.issue) {
      title = i18n::text("preset-attention-error");
      help = i18n::text("preset-attention-error-help");
    } else if (!view.pending.empty()) {
      title = i18n::text("preset-attention");
      help = counted("preset-attention-help", view.pending.size());
    } else {
      continue;
    }
    rows.push_back({.game = view.instance,
                    .game_name = card->name,
                    .title = std::move(title),
                    .help = std::move(help),
                    .action = home::presentation::AttentionAction{.action = live::ProblemAction{.kind = go_adjust},
                                                                  .label = std::string(i18n::text("preset-attention-review"))},
                    .more = 0});
  }
  return rows;
}

}  // namespace tervane_ui::game_settings::presentation
