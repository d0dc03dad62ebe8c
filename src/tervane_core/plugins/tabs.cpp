/*
 * Finds which plug-ins show a tab for a game, asks them for its view, and carries the user's
 * actions to them. Each game and plug-in pair has one stored state, guarded by tab_lock_. A call
 * works on a copy of that state, so the lock isn't held while plug-in code runs, and only an
 * action that succeeds replaces it. The effects an action asks for are checked here before they
 * are passed on to the caller.
 */
#include "tervane_core/plugins/tabs.hpp"

#include <algorithm>
#include <system_error>

#include "tervane_core/plugins/access.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::plugins {

// Keeps only the last part of a name a plug-in suggests, cutting at either kind of slash on every
// platform: "a/b\c.txt" becomes "c.txt". A name ending in a slash leaves nothing and is refused.
std::optional<std::string> tabs::save_name(std::string_view name) {
  const auto cut = name.find_last_of("/\\");
  const auto last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  for (std::size_t at = 0; at < last.size();) {
    // Goes by decoded characters, not bytes, so a character of several bytes is tested as a whole.
    const auto scalar = tervane_text::next_scalar(last, at);
    if (tervane_text::is_control(scalar.value)) return std::nullopt;
    at += scalar.bytes.size();
  }
  return std::string(last);
}

using tabs::PluginEffect;
using tabs::PluginTab;
using tervane_plugin_api::view::Effect;
using tervane_plugin_api::view::Update;
using tervane_plugin_api::view::View;

std::vector<PluginTab> PluginHost::tabs(const tervane_plugin_api::analysis::GameFacts& facts,
                                        const std::filesystem::path& game_folder) const {
  // Shared with the calls because a call that timed out may still be running after this function
  // has returned.
  auto shared = std::make_shared<const tervane_plugin_api::analysis::GameFacts>(facts);
  std::vector<PluginTab> found;
  for (const auto& info : list()) {
    if (info.status.kind != PluginStatus::Kind::Enabled) continue;
    auto title = call_in(info.manifest.id, game_folder,
                         [shared](const Plugin& plugin, Context& context) -> PluginResult<std::optional<Words>> {
                           const auto* tab = plugin.instance_tab();
                           // Having no tab to show is a normal answer, not an error, so it's
                           // returned as a success with an empty title.
                           if (tab == nullptr || !tab->appears(*shared, context)) return std::optional<Words>();
                           return std::optional<Words>(tab->title());
                         });
    // The outer optional is empty when the call failed, the inner one when there is no tab.
    if (title && *title) found.push_back({info.manifest.id, std::move(**title)});
  }
  // A plug-in may have been disabled or stopped while later ones were being asked, so the list is
  // checked again. The binary search needs enabled_ids() to be sorted.
  const auto enabled = enabled_ids();
  std::erase_if(found, [&](const PluginTab& tab) { return !std::ranges::binary_search(enabled, tab.plugin_id); });
  return found;
}

tervane_json::Value PluginHost::tab_state(std::string_view game_id, std::string_view plugin_id) const {
  tervane_runtime::MutexLock lock(tab_lock_);
  auto found = tab_states_.find({std::string(game_id), std::string(plugin_id)});
  // Returns a copy, so the caller needs no lock. A pair without a stored state gets a default
  // value.
  return found == tab_states_.end() ? tervane_json::Value() : found->second;
}

std::optional<View> PluginHost::tab_view(std::string_view plugin_id, std::string_view game_id,
                                         const std::filesystem::path& game_folder) const {
  auto state = std::make_shared<const tervane_json::Value>(tab_state(game_id, plugin_id));
  return call_in_with_timeout(plugin_id, game_folder, call_timeout_,
                              [state](const Plugin& plugin, Context& context) -> PluginResult<View> {
                                const auto* tab = plugin.instance_tab();
                                if (tab == nullptr)
                                  return std::unexpected(PluginError::unavailable("plugin has no instance tab"));
                                return tab->view(context, *state);
                              });
}

std::optional<std::vector<PluginEffect>> PluginHost::tab_action(std::string_view plugin_id, std::string_view game_id,
                                                                const std::filesystem::path& game_folder,
                                                                std::string_view action) const {
  auto state = std::make_shared<const tervane_json::Value>(tab_state(game_id, plugin_id));
  auto update = call_in_with_timeout(
      plugin_id, game_folder, call_timeout_,
      [state, action = std::string(action)](const Plugin& plugin, Context& context) -> PluginResult<Update> {
        const auto* tab = plugin.instance_tab();
        if (tab == nullptr) return std::unexpected(PluginError::unavailable("plugin has no instance tab"));
        return tab->update(context, *state, action);
      });
  // A failed call leaves the stored state as it was.
  if (!update) return std::nullopt;
  {
    tervane_runtime::MutexLock lock(tab_lock_);
    // Stored before the effects are looked at, so an effect dropped below doesn't undo the new
    // state.
    tab_states_.insert_or_assign({std::string(game_id), std::string(plugin_id)}, std::move(update->state));
  }
  const auto owner = entry(plugin_id);
  std::vector<PluginEffect> effects;
  for (auto& effect : update->effects) {
    if (auto* show = std::get_if<Effect::ShowPath>(&effect.value)) {
      if (!owner) continue;
      // The path is resolved against the plug-in's own manifest. One that doesn't resolve, doesn't
      // exist or can't be checked is skipped, and the other effects still go through.
      auto resolved = access::resolve(game_folder, owner->manifest, show->path);
      std::error_code error;
      if (!resolved || !std::filesystem::exists(*resolved, error) || error) continue;
      effects.push_back({PluginEffect::Reveal{std::move(*resolved)}});
    } else if (auto* save = std::get_if<Effect::SaveFile>(&effect.value)) {
      // A name that is refused drops this save only.
      if (auto name = tabs::save_name(save->name))
        effects.push_back({PluginEffect::Save{std::move(*name), std::move(save->bytes)}});
    } else {
      // Notice is taken to be the one kind left; std::get throws for any other, so a new kind of
      // effect needs its own branch above.
      effects.push_back({PluginEffect::Notice{std::move(std::get<Effect::Notice>(effect.value).text)}});
    }
  }
  return effects;
}

}  // namespace tervane_core::plugins
