/*
 * Carries out what a plug-in asks of the host during one call, refusing whatever the call was not
 * equipped for. A `Context` starts with its settings resolved; a missing root, backups folder,
 * network or `access` means the matching requests are denied. File and network requests pass on
 * with the manifest, so its grants can be applied there, while presence updates go through
 * `Access`, which checks the plug-in's current state each time.
 */
#include "tervane_core/plugins/context.hpp"

#include <algorithm>

#include "tervane_core/plugins/access.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/plugins/write.hpp"

namespace tervane_core::plugins::context {

namespace {
constexpr std::size_t keep_backups = 10;

// The refusals decided below share this one error, so a plug-in cannot tell from it which
// condition was missing.
PluginError denied() { return PluginError::permission_denied(); }
}  // namespace

Access::Access(std::uint64_t revision, std::shared_ptr<Native> native, std::shared_ptr<SharedPreferences> preferences,
               std::shared_ptr<Entry> entry, network::Clock::time_point deadline)
    : revision_(revision),
      native_(std::move(native)),
      preferences_(std::move(preferences)),
      entry_(std::move(entry)),
      deadline_(deadline) {}

// `activity` is handed on as it came, null included, once all the checks have passed.
PluginResult<> Access::update(const tervane_plugin_api::launch::DiscordActivity* activity) const {
  // Held until the native update returns, so code that changes the preferences under the exclusive
  // lock cannot disable the plug-in between the checks and the update.
  std::shared_lock lock(preferences_->lock);
  const auto& manifest = entry_->manifest;
  if (!entry_->core) return std::unexpected(denied());
  const bool asks = std::ranges::any_of(manifest.permissions, [](const Permission& permission) {
    const auto* native = std::get_if<Permission::Native>(&permission.value);
    return native != nullptr && native->capability == NativeCapability::Discord;
  });
  if (!asks || !preferences_->value.enabled(manifest)) return std::unexpected(denied());
  // Settings saved since the call began end its right to update: a call that started at revision 3
  // is refused once the stored revision is 4.
  if (preferences_->value.revision(manifest.id) != revision_) return std::unexpected(denied());
  // A call abandoned at its deadline may still be running, and this keeps it from changing the
  // presence late. The exact moment of the deadline already counts as too late.
  if (network::Clock::now() >= deadline_ || entry_->failure()) return std::unexpected(denied());
  return native_->update(manifest.id, activity);
}

Context::Context(const Manifest& manifest, const std::map<std::string, SettingValue>& saved,
                 std::optional<std::filesystem::path> root, std::optional<network::NetworkContext> network,
                 std::shared_ptr<const std::string> locale)
    : network_(std::move(network)), manifest_(manifest), root_(std::move(root)), locale_(std::move(locale)) {
  // Walks the declared fields, not the saved map, so a saved key that the manifest does not
  // declare is dropped. If a key is declared twice, the later field decides.
  for (const auto& field : manifest_.settings) {
    auto stored = saved.find(field.key);
    settings_.insert_or_assign(field.key, stored != saved.end() && field.kind.accepts(stored->second)
                                              ? stored->second
                                              : field.kind.default_value());
  }
}

PluginResult<> Context::discord_activity(const tervane_plugin_api::launch::DiscordActivity* activity) {
  if (!access) return std::unexpected(denied());
  return access->update(activity);
}

// Each declared key got a value in the constructor, so nullopt means that the manifest does not
// declare this key, not that the user left it unset.
std::optional<SettingValue> Context::setting(std::string_view key) const {
  auto found = settings_.find(key);
  if (found == settings_.end()) return std::nullopt;
  return found->second;
}

// As in the other file methods, a call without a root is refused before the path is looked at.
PluginResult<Bytes> Context::read_file(std::string_view path) {
  if (!root_) return std::unexpected(denied());
  return access::read(*root_, manifest_, path);
}

PluginResult<std::vector<std::string>> Context::list_files(std::string_view folder) {
  if (!root_) return std::unexpected(denied());
  return access::list(*root_, manifest_, folder);
}

PluginResult<std::optional<FileStat>> Context::file_stat(std::string_view path) {
  if (!root_) return std::unexpected(denied());
  return access::stat(*root_, manifest_, path);
}

PluginResult<Bytes> Context::read_range(std::string_view path, std::uint64_t offset, std::uint64_t length) {
  if (!root_) return std::unexpected(denied());
  return access::read_range(*root_, manifest_, path, offset, length);
}

PluginResult<DirPage> Context::list_dir(std::string_view folder, std::optional<std::string> cursor,
                                        std::uint32_t page_size) {
  if (!root_) return std::unexpected(denied());
  return access::list_dir(*root_, manifest_, folder, cursor, page_size);
}

PluginResult<FileRead> Context::read_file_info(std::string_view path) {
  if (!root_) return std::unexpected(denied());
  return access::read_info(*root_, manifest_, path);
}

// An `expected` value means the caller is replacing a file it has seen; without one the file may
// be new. The path is checked before the backups folder, so a bad path reports its own error even
// in a call that cannot write.
PluginResult<> Context::write_file(std::string_view path, const Bytes& bytes, const std::optional<FileInfo>& expected) {
  if (!root_) return std::unexpected(denied());
  auto target = access::resolve_write(*root_, manifest_, path);
  if (!target) return std::unexpected(target.error());
  // Required for new files too: without a backups folder the call has no write access at all.
  if (!backups) return std::unexpected(denied());
  // The write keeps to the folder it opens here, one component at a time without following
  // links, so a link swapped in after the check above leads nowhere.
  const auto relative = target->lexically_relative(*root_);
  // For root "/r" and target "/r/config/a.txt" this opens "config" beneath "/r". Missing folders
  // are created only when no earlier file is expected; otherwise a vanished folder would be
  // rebuilt for a file that is gone.
  auto folder = access::open_folder_beneath(*root_, relative.parent_path(), /*create=*/!expected);
  if (!folder) return std::unexpected(folder.error());
  // Opening succeeded but there is no folder, so the file the caller expected cannot be there
  // either; that is reported as a conflict.
  if (!*folder) return std::unexpected(write::unavailable(std::string(write::conflict)));
  auto written = write::write_checked_in(**folder, *target, path, bytes, expected, *backups, keep_backups);
  if (!written) return std::unexpected(written.error());
  return {};
}

// Fills in the address alone, leaves the other fields at their defaults and goes through
// `request`, so both entry points meet the same checks.
PluginResult<FetchResponse> Context::fetch(std::string_view url) {
  FetchRequest get;
  get.url = std::string(url);
  return request(get);
}

PluginResult<FetchResponse> Context::request(const FetchRequest& request) {
  if (!network_) return std::unexpected(denied());
  return network_->request(manifest_, request);
}

}  // namespace tervane_core::plugins::context
