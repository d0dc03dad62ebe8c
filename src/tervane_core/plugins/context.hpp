// The host context of one plug-in call: the settings and locale it started with, and the only
// way its plug-in reaches files (confined to the call's root and the manifest's grants), checked
// writes (with a backups folder), the network (bound to the call's deadline) and the Discord
// presence. Built fresh for every call, moved to the worker with it and dropped there.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tervane_core/plugins/native.hpp"
#include "tervane_core/plugins/network.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::plugins {
struct SharedPreferences;
struct Entry;
}  // namespace tervane_core::plugins

namespace tervane_core::plugins::context {

using namespace tervane_plugin_api::plugin;
using tervane_plugin_api::network::FetchRequest;
using tervane_plugin_api::network::FetchResponse;

// The call's checked handle on the presence service.
class Access {
 public:
  Access(std::uint64_t revision, std::shared_ptr<Native> native, std::shared_ptr<SharedPreferences> preferences,
         std::shared_ptr<Entry> entry, network::Clock::time_point deadline);

  // Refused (PermissionDenied) unless the plug-in is a core plug-in with the Discord permission,
  // enabled, with the settings it started with, within its deadline and not stopped.
  PluginResult<> update(const tervane_plugin_api::launch::DiscordActivity* activity) const;

 private:
  std::uint64_t revision_;
  std::shared_ptr<Native> native_;
  std::shared_ptr<SharedPreferences> preferences_;
  std::shared_ptr<Entry> entry_;
  network::Clock::time_point deadline_;
};

class Context final : public HostContext {
 public:
  // Settings: each declared key's saved value when its kind accepts it, else the default.
  Context(const Manifest& manifest, const std::map<std::string, SettingValue>& saved,
          std::optional<std::filesystem::path> root, std::optional<network::NetworkContext> network,
          std::shared_ptr<const std::string> locale);

  std::optional<std::uint64_t> launch_id_value;
  std::optional<std::filesystem::path> backups;
  std::optional<Access> access;
  std::uint64_t revision = 0;
  std::optional<tervane_transfer::CancellationToken> cancel;

  std::string locale() const override { return *locale_; }
  bool cancelled() const override { return cancel && cancel->is_cancelled(); }
  std::optional<std::uint64_t> launch_id() const override { return launch_id_value; }
  std::uint64_t settings_revision() const override { return revision; }
  PluginResult<> discord_activity(const tervane_plugin_api::launch::DiscordActivity* activity) override;
  std::optional<SettingValue> setting(std::string_view key) const override;
  PluginResult<Bytes> read_file(std::string_view path) override;
  PluginResult<std::vector<std::string>> list_files(std::string_view folder) override;
  PluginResult<std::optional<FileStat>> file_stat(std::string_view path) override;
  PluginResult<Bytes> read_range(std::string_view path, std::uint64_t offset, std::uint64_t length) override;
  PluginResult<DirPage> list_dir(std::string_view folder, std::optional<std::string> cursor,
                                 std::uint32_t page_size) override;
  PluginResult<FileRead> read_file_info(std::string_view path) override;
  PluginResult<> write_file(std::string_view path, const Bytes& bytes,
                            const std::optional<FileInfo>& expected) override;
  PluginResult<FetchResponse> fetch(std::string_view url) override;
  PluginResult<FetchResponse> request(const FetchRequest& request) override;

  const Manifest& manifest() const noexcept { return manifest_; }
  const std::optional<network::NetworkContext>& network() const noexcept { return network_; }

 private:
  std::optional<network::NetworkContext> network_;
  Manifest manifest_;
  std::optional<std::filesystem::path> root_;
  std::shared_ptr<const std::string> locale_;
  std::map<std::string, SettingValue, std::less<>> settings_;
};

}  // namespace tervane_core::plugins::context
