// A host context over files held in memory, for the fuzz targets, which link the plug-in alone:
// it serves reads, ranges, listings and checked writes as the real host does, and records every
// path it was asked about so a target can hold the plug-in to its folder.
//
//   MemoryHost host;
//   host.files["saves/World/level.dat"] = bytes;
//   auto objects = positions::objects(host, request);
//   for (const auto& path : host.asked) check(path);
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/launch.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_world_explorer::testing {

class MemoryHost final : public tervane_plugin_api::plugin::HostContext {
 public:
  using Bytes = tervane_plugin_api::plugin::Bytes;
  using FileInfo = tervane_plugin_api::plugin::FileInfo;
  template <class T = void>
  using Result = tervane_plugin_api::plugin::PluginResult<T>;

  // By path from the game folder; a folder is any prefix ending in "/".
  std::map<std::string, Bytes, std::less<>> files;
  // Consulted for paths `files` lacks: files a target makes up only when they are asked for.
  std::function<std::optional<Bytes>(std::string_view path)> more;
  std::vector<std::string> asked;
  std::size_t writes = 0;
  std::uint64_t largest_range = 0;

  std::string locale() const override { return "en"; }
  bool cancelled() const override { return false; }
  std::optional<std::uint64_t> launch_id() const override { return std::nullopt; }
  std::uint64_t settings_revision() const override { return 0; }
  Result<> discord_activity(const tervane_plugin_api::launch::DiscordActivity*) override { return denied<void>(); }
  std::optional<tervane_plugin_api::plugin::SettingValue> setting(std::string_view) const override {
    return std::nullopt;
  }

  Result<Bytes> read_file(std::string_view path) override {
    asked.emplace_back(path);
    const Bytes* found = find(path);
    if (found == nullptr) return missing<Bytes>();
    return *found;
  }
  Result<std::vector<std::string>> list_files(std::string_view folder) override {
    asked.emplace_back(folder);
    const std::string prefix = std::string(folder) + "/";
    std::vector<std::string> out;
    for (const auto& [path, bytes] : files) {
      if (path.starts_with(prefix)) out.push_back(path);
    }
    return out;
  }
  Result<std::optional<tervane_plugin_api::plugin::FileStat>> file_stat(std::string_view path) override {
    asked.emplace_back(path);
    const Bytes* found = find(path);
    if (found == nullptr) return std::optional<tervane_plugin_api::plugin::FileStat>();
    return std::optional(tervane_plugin_api::plugin::FileStat{found->size(), 0});
  }
  Result<Bytes> read_range(std::string_view path, std::uint64_t offset, std::uint64_t length) override {
    asked.emplace_back(path);
    largest_range = std::max(largest_range, length);
    const Bytes* found = find(path);
    if (found == nullptr) return missing<Bytes>();
    const Bytes& bytes = *found;
    if (offset >= bytes.size()) return Bytes{};
    const auto end = offset + std::min<std::uint64_t>(length, bytes.size() - offset);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
  // The direct children of `folder`, `page_size` at a time; the cursor is the last name served.
  Result<tervane_plugin_api::plugin::DirPage> list_dir(std::string_view folder, std::optional<std::string> cursor,
                                                       std::uint32_t page_size) override {
    asked.emplace_back(folder);
    const std::string prefix = std::string(folder) + "/";
    std::map<std::string, bool> children;
    for (const auto& [path, bytes] : files) {
      if (!path.starts_with(prefix)) continue;
      const auto rest = std::string_view(path).substr(prefix.size());
      const auto slash = rest.find('/');
      children.emplace(std::string(rest.substr(0, slash)), slash != std::string_view::npos);
    }
    tervane_plugin_api::plugin::DirPage page;
    auto at = cursor ? children.upper_bound(*cursor) : children.begin();
    for (; at != children.end() && page.entries.size() < page_size; ++at) {
      page.entries.push_back({at->first, at->second});
    }
    if (at != children.end() && !page.entries.empty()) page.next = page.entries.back().name;
    return page;
  }
  Result<tervane_plugin_api::plugin::FileRead> read_file_info(std::string_view path) override {
    asked.emplace_back(path);
    const Bytes* found = find(path);
    if (found == nullptr) return missing<tervane_plugin_api::plugin::FileRead>();
    return tervane_plugin_api::plugin::FileRead{*found, info_of(*found)};
  }
  // Only over the version the writer read, or where no file is when it expects none.
  Result<> write_file(std::string_view path, const Bytes& bytes, const std::optional<FileInfo>& expected) override {
    asked.emplace_back(path);
    const auto found = files.find(path);
    const bool exists = found != files.end();
    if (exists != expected.has_value() || (exists && info_of(found->second) != *expected)) {
      return std::unexpected(tervane_plugin_api::plugin::PluginError::unavailable("file changed"));
    }
    files.insert_or_assign(std::string(path), bytes);
    ++writes;
    return {};
  }
  Result<tervane_plugin_api::network::FetchResponse> fetch(std::string_view) override {
    return denied<tervane_plugin_api::network::FetchResponse>();
  }
  Result<tervane_plugin_api::network::FetchResponse> request(
      const tervane_plugin_api::network::FetchRequest&) override {
    return denied<tervane_plugin_api::network::FetchResponse>();
  }

 private:
  const Bytes* find(std::string_view path) {
    if (const auto found = files.find(path); found != files.end()) return &found->second;
    if (!more) return nullptr;
    auto made = more(path);
    if (!made) return nullptr;
    return &files.insert_or_assign(std::string(path), std::move(*made)).first->second;
  }
  // Stands in for the digest: the bytes themselves tell one version from another.
  static FileInfo info_of(const Bytes& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const auto byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
    return FileInfo{std::to_string(hash), bytes.size(), 0};
  }
  template <class T>
  static Result<T> missing() {
    return std::unexpected(tervane_plugin_api::plugin::PluginError::unavailable("no such file"));
  }
  template <class T>
  static Result<T> denied() {
    return std::unexpected(tervane_plugin_api::plugin::PluginError::permission_denied());
  }
};

}  // namespace tervane_plugin_world_explorer::testing
