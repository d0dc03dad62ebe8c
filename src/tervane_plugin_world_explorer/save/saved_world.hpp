#pragma once
// The "save" base map: a single-player save's surface drawn from its region files, every byte
// read through the host's confined file access.
//
//   auto reply = saved_world::tile(host, request);        // Partial, Empty or a plug-in error
//   auto files = saved_world::sources(host, request);     // the region files a tile depends on

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_anvil/region.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_world_explorer::save::saved_world {

using tervane_plugin_api::map::BaseMapInfo;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::uint64_t read_piece = 8'388'608;
inline constexpr std::uint64_t largest_external_chunk = 67'108'864;
inline constexpr std::uint32_t listing_page = 1'000;
inline constexpr std::size_t listed_per_folder = 200'000;
inline constexpr std::size_t most_sources = 20'000;

BaseMapInfo info();

// "saves/{folder}" of a save world; none for other worlds and for folder names that are not one
// plain name.
std::optional<std::string> save_base(const WorldId& world);

// The region folders of a save's dimension, in the order they are tried.
std::vector<std::string> region_dirs(std::string_view save_base, const Dimension& dimension);

PluginResult<TileReply> tile(HostContext& host, const TileRequest& request);
PluginResult<std::vector<std::string>> sources(HostContext& host, const TileRequest& request);

// A region file read through the host in pieces of at most 8 MiB, each after a cancel check.
class HostRegion final : public tervane_anvil::Source {
 public:
  HostRegion(HostContext& host, std::string path);

  std::expected<std::vector<std::uint8_t>, tervane_anvil::Error> read(std::uint64_t offset,
                                                                      std::size_t length) override;
  std::expected<std::optional<std::vector<std::uint8_t>>, tervane_anvil::Error> external(
      std::string_view name) override;

  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

 private:
  HostContext* host_;
  std::string path_;
  std::string folder_;
};

}  // namespace tervane_plugin_world_explorer::save::saved_world
