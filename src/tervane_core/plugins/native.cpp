#include "tervane_core/plugins/native.hpp"

#include <algorithm>

namespace tervane_core::plugins {

using tervane_plugin_api::plugin::PluginError;

namespace {
constexpr std::size_t line_limit = 128;

bool fits(const std::optional<std::string>& line) { return !line || line->size() <= line_limit; }
}  // namespace

tervane_plugin_api::plugin::PluginResult<> Native::update(std::string_view plugin,
                                                           const tervane_plugin_api::launch::DiscordActivity* activity) {
  if (activity == nullptr) {
    clear(plugin);
    return {};
  }
  const auto& id = activity->application_id;
  if (id.empty() || id.size() > 32 || !std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::unexpected(PluginError::invalid("invalid Discord application id"));
  }
  if (!fits(activity->details) || !fits(activity->state)) {
    return std::unexpected(PluginError::invalid("Discord status text is too long"));
  }
  std::lock_guard lock(mutex_);
  activities_.insert_or_assign(std::string(plugin), *activity);
  return {};
}

void Native::clear(std::string_view plugin) {
  std::lock_guard lock(mutex_);
  if (auto found = activities_.find(plugin); found != activities_.end()) activities_.erase(found);
}

void Native::state_changed(std::string_view plugin, bool enabled) {
  if (!enabled) clear(plugin);
}

std::optional<tervane_plugin_api::launch::DiscordActivity> Native::activity(std::string_view plugin) const {
  std::lock_guard lock(mutex_);
  if (auto found = activities_.find(plugin); found != activities_.end()) return found->second;
  return std::nullopt;
}

}  // namespace tervane_core::plugins
