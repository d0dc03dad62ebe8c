/*
 * Shows the running game as a Discord activity, driven by launch events from the host. Each event
 * updates a map of running launches under a lock, and the activity is then rebuilt from the last
 * entry of that map or withdrawn when the map is empty. The user's settings are read afresh for
 * each activity, and a change of their revision empties the map. The manifest declares the
 * settings and permissions that this needs.
 */
#include "tervane_plugin_discord/discord.hpp"

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_plugin_discord::discord {
namespace {

using tervane_plugin_api::launch::DiscordActivity;
using tervane_plugin_api::launch::LaunchTarget;

// Counted in UTF-8 bytes, not in characters.
constexpr std::size_t text_limit = 128;

// A setting that is absent or holds another type reads as off.
bool toggle(const HostContext& host, std::string_view key) {
  auto value = host.setting(key);
  const auto* on = value ? std::get_if<Toggle>(&*value) : nullptr;
  return on != nullptr && on->value;
}

std::string application_id(const HostContext& host) {
  auto value = host.setting("application_id");
  const auto* text = value ? std::get_if<Text>(&*value) : nullptr;
  // A blank value falls through to the built-in id, as the help text of the setting promises.
  if (text != nullptr) {
    const auto trimmed = tervane_text::trim(text->value);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::string(builtin_application_id());
}

std::string target_text(const LaunchTarget& target, bool english) {
  if (const auto* world = std::get_if<LaunchTarget::World>(&target.value))
    return (english ? "World: " : "世界：") + world->name;
  // std::get throws when the target holds neither a world nor a server, so a new kind of target
  // needs its own branch here.
  const auto& server = std::get<LaunchTarget::Server>(target.value);
  return (english ? "Server: " : "服务器：") + server.address;
}

SettingField toggle_field(std::string key, Words label, Words help, bool initial) {
  return SettingField{std::move(key), std::move(label), std::move(help), SettingKind{SettingKind::Toggle{initial}}};
}

}  // namespace

std::string_view builtin_application_id() { return TERVANE_DISCORD_APPLICATION_ID; }

std::string bounded(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto scalar = tervane_text::next_scalar(text, at);
    at += scalar.bytes.size();
    if (scalar.value == U'\0') continue;
    // Stops before a character that would not fit whole, so none is cut in half. After 127 bytes,
    // a three-byte character would make 130, so the result stays at 127 bytes.
    if (out.size() + scalar.bytes.size() > text_limit) break;
    out += scalar.bytes;
  }
  return out;
}

Manifest Discord::manifest() const {
  Manifest manifest;
  manifest.id = std::string(plugin_id);
  manifest.name = Words{"Discord 游戏状态", "Discord game status"};
  manifest.description = Words{"在 Discord 中显示正在玩的游戏，退出后清除状态",
                               "Show the game you are playing in Discord, and clear it when you exit"};
  manifest.version = version_;
  manifest.api_version = 1;
  manifest.enabled_by_default = false;
  manifest.permissions = {Permission{Permission::LaunchEvents{}},
                          Permission{Permission::Native{NativeCapability::Discord}}};
  // The keys here must match the strings that application_id and observe look up, or a setting
  // would have no effect.
  manifest.settings = {
      SettingField{"application_id", Words{"Discord 应用 ID", "Discord application ID"},
                   Words{"默认使用 Tervanex 官方 Discord 应用 ID。留空使用内置 ID，也可填写其他 ID 覆盖。",
                         "Uses the official Tervanex Discord application ID by default. Leave empty for the built-in "
                         "ID, or enter another ID to override it."},
                   SettingKind{SettingKind::Text{""}}},
      toggle_field("show_game", Words{"显示游戏名", "Show game name"},
                   Words{"在状态中显示实例名称、Minecraft 版本和加载器。",
                         "Show the instance name, Minecraft version and loader in the status."},
                   true),
      toggle_field("show_target", Words{"显示世界或服务器", "Show world or server"},
                   Words{"直接启动世界或服务器时，显示世界名或服务器地址。",
                         "When launching a world or server directly, show the world name or server address."},
                   false),
  };
  return manifest;
}

PluginResult<> Discord::observe(HostContext& host, const LaunchEvent& event) const {
  const auto launch = host.launch_id();
  if (!launch) return std::unexpected(PluginError::invalid("missing launch id"));
  // Held until the host call returns, so concurrent events reach Discord in the order in which
  // they changed the map, and the reference to the latest entry stays valid.
  std::lock_guard lock(mutex_);
  const auto revision = host.settings_revision();
  // A call from before the latest settings must not bring back launches the new ones forgot.
  if (revision < seen_revision_) return {};
  // New settings forget the launches already running. The end event of such a launch then finds
  // nothing to erase, which is harmless.
  if (revision != seen_revision_) {
    seen_revision_ = revision;
    running_.clear();
  }
  if (const auto* start = std::get_if<LaunchEvent::Start>(&event.value)) {
    running_.insert_or_assign(*launch, *start);
  } else {
    // Every event other than a start counts as the end of its launch.
    running_.erase(*launch);
  }
  if (running_.empty()) return host.discord_activity(nullptr);

  // The last entry in key order, not necessarily the launch this event is about. With launches 7
  // and 8 in ascending order, the end of 8 brings 7 back into the status.
  const auto& latest = running_.rbegin()->second;
  DiscordActivity activity;
  activity.application_id = application_id(host);
  if (toggle(host, "show_game"))
    activity.details = bounded(latest.name + " · Minecraft " + latest.game_version + " · " + latest.loader);
  if (toggle(host, "show_target") && latest.target) {
    // Locales such as "en" and "en-US" get English labels, and all others get Chinese ones.
    const auto locale = host.locale();
    activity.state = bounded(target_text(*latest.target, locale.size() >= 2 && locale.starts_with("en")));
  }
  return host.discord_activity(&activity);
}

}  // namespace tervane_plugin_discord::discord
