// A host context over a game folder on disk, confined and checked as the real host does, that
// records the range reads and listings it serves and can report cancellation after some of them.
//
//   FolderHost host(temp.path());
//   auto reply = saved_world::tile(host, request);
//   EXPECT_EQ(host.ranges.size(), 1u);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/plugins/context.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"

namespace tervane_plugin_world_explorer::testing {

// Passes file, settings and network calls on to a real context and adds what a test needs to
// observe or steer. The locale, cancellation, launch id and settings revision are answered here
// and do not reach the inner context.
class FolderHost final : public tervane_plugin_api::plugin::HostContext {
 public:
  using Bytes = tervane_plugin_api::plugin::Bytes;
  // With no argument this is the result of a call that returns only success or an error.
  template <class T = void>
  using Result = tervane_plugin_api::plugin::PluginResult<T>;

  // A temporary WorldExplorer is built just for its manifest, so the inner context is set up with
  // the plug-in's own declaration.
  explicit FolderHost(const std::filesystem::path& root)
      : inner_(world_explorer::WorldExplorer().manifest(), {}, root, std::nullopt,
               std::make_shared<const std::string>("en")) {}

  struct Range {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  // In the order the reads were asked for. The count also drives cancel_after_reads, so clearing
  // the list during a test starts that count again.
  std::vector<Range> ranges;
  std::vector<std::string> listed;  // one folder per page asked
  bool cancel = false;
  // Cancelled once this many range reads have been served.
  std::optional<std::size_t> cancel_after_reads;

  std::string locale() const override { return "en"; }
  // Either switch is enough. With a limit of 2 this turns true once the second range read is
  // recorded; with 0 it is true from the start, which differs from leaving the limit unset.
  bool cancelled() const override { return cancel || (cancel_after_reads && ranges.size() >= *cancel_after_reads); }
  std::optional<std::uint64_t> launch_id() const override { return std::nullopt; }
  std::uint64_t settings_revision() const override { return 0; }
  Result<> discord_activity(const tervane_plugin_api::launch::DiscordActivity* activity) override {
    return inner_.discord_activity(activity);
  }
  std::optional<tervane_plugin_api::plugin::SettingValue> setting(std::string_view key) const override {
    return inner_.setting(key);
  }
  // Whole-file reads are not recorded and do not count towards the cancellation limit.
  Result<Bytes> read_file(std::string_view path) override { return inner_.read_file(path); }
  Result<std::vector<std::string>> list_files(std::string_view folder) override { return inner_.list_files(folder); }
  Result<std::optional<tervane_plugin_api::plugin::FileStat>> file_stat(std::string_view path) override {
    return inner_.file_stat(path);
  }
  Result<Bytes> read_range(std::string_view path, std::uint64_t offset, std::uint64_t length) override {
    // Recorded before the inner call, so a read that fails is listed and counted as well.
    ranges.push_back(Range{std::string(path), offset, length});
    return inner_.read_range(path, offset, length);
  }
  Result<tervane_plugin_api::plugin::DirPage> list_dir(std::string_view folder, std::optional<std::string> cursor,
                                                       std::uint32_t page_size) override {
    // A folder read in three pages appears three times, which lets a test count the pages.
    listed.emplace_back(folder);
    return inner_.list_dir(folder, std::move(cursor), page_size);
  }
  Result<tervane_plugin_api::plugin::FileRead> read_file_info(std::string_view path) override {
    return inner_.read_file_info(path);
  }
  Result<> write_file(std::string_view path, const Bytes& bytes,
                      const std::optional<tervane_plugin_api::plugin::FileInfo>& expected) override {
    return inner_.write_file(path, bytes, expected);
  }
  Result<tervane_plugin_api::network::FetchResponse> fetch(std::string_view url) override { return inner_.fetch(url); }
  Result<tervane_plugin_api::network::FetchResponse> request(
      const tervane_plugin_api::network::FetchRequest& request) override {
    return inner_.request(request);
  }

 private:
  // Does the actual work under the root given to the constructor.
  tervane_core::plugins::context::Context inner_;
};

}  // namespace tervane_plugin_world_explorer::testing
