/*
 * Keeps the seed form's state, which lives in the view's seed_form, in step with the shown world
 * and turns the user's edits into commands. ensure_form creates the form, and the editing
 * functions do nothing to it before that. Typing sets seed_edited, which shields the text and
 * version from being overwritten; applying a seed or choosing a saved world clears it. Changes are
 * announced through the view's changed signal.
 */
#include "tervane_ui/world_explorer/seed.hpp"

#include <algorithm>
#include <variant>

#include "tervane_core/worlds/map/store.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer {

namespace seed_detail {

using tervane_core::worlds::map::seeds::parse_seed;

bool offered(std::string_view version) { return std::ranges::find(seed_versions, version) != seed_versions.end(); }

std::optional<SeedSnapshot> snapshot_of(const MapView& view) {
  if (!view.world) return std::nullopt;
  return SeedSnapshot{.seed = view.world->seed, .world = view.world->world, .version = view.world->game_version};
}

}  // namespace seed_detail

std::vector<WorldChoice> world_choices(const MapView& view) {
  std::vector<WorldChoice> out;
  for (const auto& context : view.contexts) {
    // Seed-only worlds have no save behind them, so they are not offered as saved worlds.
    if (std::holds_alternative<WorldId::Seed>(context.context.world.value)) continue;
    out.push_back(WorldChoice{.world = context.context.world, .label = context.name});
  }
  return out;
}

void ensure_form(MapView& view) {
  using seed_detail::parse_seed;
  if (!view.seed_form) {
    view.seed_form.emplace();
    view.seed_form->version = std::string(default_seed_version);
  }
  auto& form = *view.seed_form;
  const auto shown = seed_detail::snapshot_of(view);
  if (!form.synced || *form.synced != shown || !shown) {
    if (!form.seed_edited) {
      // A field that already reads as the world's seed keeps the user's spelling of it.
      const auto typed = parse_seed(form.seed_text);
      if (!shown || !shown->seed) {
        if (typed) form.seed_text.clear();
      } else if (typed != shown->seed) {
        form.seed_text = std::to_string(*shown->seed);
      }
      const auto version = shown ? shown->version : std::nullopt;
      // "1.21" is not in the list, so a world of that version shows the default, as does one with
      // no version.
      form.version = version && seed_detail::offered(*version) ? *version : std::string(default_seed_version);
    }
    // Stored even when edited fields were kept, so those fields are not compared with the same
    // world again.
    form.synced = shown;
    form.chosen_world.reset();
    if (shown && !std::holds_alternative<WorldId::Seed>(shown->world.value)) form.chosen_world = shown->world;
  }
  auto choices = world_choices(view);
  if (choices != form.choices) form.choices = std::move(choices);
}

void seed_text_changed(MapView& view, std::string text) {
  if (!view.seed_form) return;
  auto& form = *view.seed_form;
  // After "abc" was applied, typing "abcd" sets the mark; returning to "abc" does not clear it,
  // but applying then sends nothing.
  if (!form.entered_seed || *form.entered_seed != text) {
    form.seed_edited = true;
    form.seed_error.reset();
  }
  form.seed_text = std::move(text);
}

void seed_focus_left(MapView& view) {
  if (view.seed_form && view.seed_form->seed_edited) apply_seed(view);
}

void choose_version(MapView& view, const std::string& version) {
  if (!view.seed_form || version.empty()) return;
  view.seed_form->version = version;
  // Protects the picked version from ensure_form when the seed does not parse and nothing is sent.
  view.seed_form->seed_edited = true;
  apply_seed(view);
}

void choose_world(MapView& view, const WorldId& world) {
  const auto found = std::ranges::find_if(view.contexts, [&](const auto& c) { return c.context.world == world; });
  if (found == view.contexts.end()) return;
  view.world = found->context;
  if (view.seed_form) {
    auto& form = *view.seed_form;
    // Cleared before changed goes out, so the next ensure_form may replace the typed seed with the
    // chosen world's.
    form.seed_edited = false;
    form.seed_error.reset();
    form.entered_seed.reset();
    // The next apply goes out even when it repeats the last one.
    form.applied_version.reset();
  }
  view.reset_view();
  view.context_changed();
  view.refresh();
  emit view.changed();
}

void apply_seed(MapView& view) {
  if (!view.seed_form) return;
  auto& form = *view.seed_form;
  form.entered_seed = form.seed_text;
  const auto seed = seed_detail::parse_seed(form.seed_text);
  if (!seed) {
    form.seed_error.reset();
    emit view.changed();
    return;
  }
  if (form.version.empty()) return;
  // Compares parsed seeds, so another spelling of the same seed is not sent again.
  if (form.applied_version && *form.applied_version == form.version && form.applied_seed == seed) {
    form.seed_edited = false;
    emit view.changed();
    return;
  }
  if (view.send(command::SaveSeed{.version = form.version, .seed = *seed})) {
    form.seed_error.reset();
    form.applied_seed = *seed;
    form.applied_version = form.version;
    form.seed_edited = false;
  } else {
    // The edited mark and the last applied pair stay as they were, so Enter or leaving the field
    // tries again.
    form.seed_error = "map-seed-save-failed";
  }
  emit view.changed();
}

bool drawn_as_newest(std::string_view version) {
  // Goes by list position, since "1.21.10" would sort before "1.21.4" as text.
  // seed_generator_newest must stay in the list, or std::next would step past its end.
  const auto* newest = std::ranges::find(seed_versions, seed_generator_newest);
  return std::find(std::next(newest), seed_versions.end(), version) != seed_versions.end();
}

}  // namespace tervane_ui::world_explorer
