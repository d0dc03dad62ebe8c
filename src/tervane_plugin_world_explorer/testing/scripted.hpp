// Test doubles of the world explorer: a seed generator that answers what a test scripts and
// records what it was asked, and a host context that only reports its cancel flag.
//
//   ScriptedGenerator generator;
//   generator.spawn_answer = Spawn{100, -20, true};
//   WorldExplorer plugin(std::shared_ptr<const SeedGenerator>(&generator, [](auto*) {}));
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "tervane_plugin_api/launch.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_world_explorer/seed_generator.hpp"

namespace tervane_plugin_world_explorer::testing {

using namespace seed_generator;

// Each override hands back the public field behind it, so a test sets fields and then runs the
// plug-in. Version, seed, bounds and the cancel callback are ignored throughout. The overrides are
// const, so the recorders are mutable; only the two run counters are atomic, and calls that write
// the other recorders must not overlap. A shared_ptr with an empty deleter does not own the
// generator, which then has to outlive the plug-in.
class ScriptedGenerator final : public SeedGenerator {
 public:
  // Every answer starts as this build's generator would give it where it cannot predict.
  static constexpr auto unsupported = GeneratorError::Unsupported;

  // Returned whatever area is asked for. The seed tile accepts exactly tile_size × tile_size ids,
  // so a list of another length ends as a failed tile.
  Result<std::vector<std::int32_t>> biomes_answer = std::unexpected(unsupported);
  // Three bytes for each of 256 biome ids: id 2 reads bytes 6 to 8. All zero at the start, so an
  // unscripted table paints opaque black.
  std::array<std::uint8_t, 768> colors{};
  // Asked with kind and dimension but not version, so a test cannot vary it by version.
  std::function<bool(StructureKind, std::int32_t)> structure_exists = [](StructureKind, std::int32_t) { return true; };
  std::map<StructureKind, Result<std::vector<Position>>> structure_answers;  // missing: Unsupported
  // One variant per kind, shared by every position; a kind left out has none.
  std::map<StructureKind, Variant> variants;
  bool estimated = false;
  Result<std::vector<Position>> strongholds_answer = std::unexpected(unsupported);
  std::function<bool(std::int32_t, std::int32_t)> decoration_exists = [](std::int32_t, std::int32_t) { return true; };
  // Starts as a search that succeeded and found nothing, unlike the answers that start as
  // Unsupported.
  Result<std::vector<DecorationHit>> decorations_answer = std::vector<DecorationHit>{};
  bool loot = true;
  // A pyramid left out still has its chest, with a count of 0.
  std::map<std::pair<std::int32_t, std::int32_t>, std::uint8_t> apples;  // by pyramid position
  Result<Spawn> spawn_answer = std::unexpected(unsupported);
  // The underground layers are all gated on this, so false hides the ravines along with the veins.
  bool veins = true;
  // The underground search wants one entry per 16-block cell of the rectangle: blocks 0 to 32 by 0
  // to 16 need 2 entries. The empty default therefore fails on a rectangle that covers a cell; an
  // empty optional stands for a cell without a vein.
  Result<std::vector<std::optional<float>>> veins_answer = std::vector<std::optional<float>>{};
  Result<std::vector<Ravine>> ravines_answer = std::vector<Ravine>{};

  // What was asked last, and how often the cached answers were computed.
  mutable std::array<std::int32_t, 4> slime_asked{};  // chunk x, chunk z, width, height
  // The origin is in blocks but the size is in cells: an underground request for x 16 to 48 and z
  // -16 to 16 leaves {16, -16, 2, 2}.
  mutable std::array<std::int32_t, 4> veins_asked{};  // origin x, origin z, width, height
  mutable BiomeArea biomes_asked;
  // Counts only searches for more than one stronghold, so a lookup of a single one does not
  // disturb a test of the cache.
  mutable std::atomic<int> stronghold_runs = 0;
  // Goes up on each call, failed answers included, so a value of 1 after two requests shows that
  // the second was served without the generator.
  mutable std::atomic<int> spawn_runs = 0;

  // Records the area before answering, so it can be checked even when the scripted answer is an
  // error.
  Result<std::vector<std::int32_t>> biomes(Version, std::uint64_t, std::int32_t, const BiomeArea& area,
                                           const Cancel&) const override {
    biomes_asked = area;
    return biomes_answer;
  }
  // A view into the field, not a copy: it is valid only while the generator lives and shows later
  // changes to the table.
  std::span<const std::uint8_t, 768> biome_colors() const override { return colors; }
  bool structure_available(StructureKind kind, Version, std::int32_t dimension) const override {
    return structure_exists(kind, dimension);
  }
  bool structure_estimated(StructureKind, Version) const override { return estimated; }
  std::optional<Variant> variant(StructureKind kind, Version, std::uint64_t, Position) const override {
    auto found = variants.find(kind);
    return found == variants.end() ? std::nullopt : std::optional<Variant>(found->second);
  }
  // The bounds are not applied, so scripted positions outside the requested area come back too. An
  // entry may itself hold an error, which is passed on as it is.
  Result<std::vector<Position>> structures(Version, std::uint64_t, std::int32_t, StructureKind kind, const Bounds&,
                                           const Cancel&) const override {
    auto found = structure_answers.find(kind);
    return found == structure_answers.end() ? std::unexpected(unsupported) : found->second;
  }
  // Gives the whole scripted list even when count is smaller.
  Result<std::vector<Position>> strongholds(Version, std::uint64_t, std::uint32_t count, const Cancel&) const override {
    if (count > 1) ++stronghold_runs;
    return strongholds_answer;
  }
  bool decoration_available(std::int32_t kind, Version, std::int32_t dimension) const override {
    return decoration_exists(kind, dimension);
  }
  Result<std::vector<DecorationHit>> decorations(Version, std::uint64_t, std::int32_t, std::int32_t, const Bounds&,
                                                 const Cancel&) const override {
    return decorations_answer;
  }
  bool pyramid_loot_available(Version) const override { return loot; }
  // One chest, placed at the pyramid's own position; this never fails, whatever the availability
  // flag says.
  Result<std::vector<PyramidChest>> pyramid_chests(Version, std::uint64_t, Position pyramid) const override {
    auto found = apples.find({pyramid.x, pyramid.z});
    return std::vector<PyramidChest>{{pyramid.x, pyramid.z, found == apples.end() ? std::uint8_t{0} : found->second}};
  }
  Result<Spawn> spawn(Version, std::uint64_t) const override {
    ++spawn_runs;
    return spawn_answer;
  }
  // Every chunk is a slime chunk, so a test checks the requested area and the shape of the result.
  // Width and height must not be negative, as the cast would turn them into a huge size.
  Result<std::vector<bool>> slime_chunks(std::uint64_t, std::int32_t chunk_x, std::int32_t chunk_z, std::int32_t width,
                                         std::int32_t height) const override {
    slime_asked = {chunk_x, chunk_z, width, height};
    return std::vector<bool>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), true);
  }
  bool veins_available(Version) const override { return veins; }
  Result<std::vector<std::optional<float>>> vein_zones(Version, std::uint64_t, VeinKind, std::int32_t origin_x,
                                                       std::int32_t origin_z, std::int32_t, std::int32_t width,
                                                       std::int32_t height, const Cancel&) const override {
    veins_asked = {origin_x, origin_z, width, height};
    return veins_answer;
  }
  Result<std::vector<Ravine>> ravines(Version, std::uint64_t, const Bounds&, const Cancel&) const override {
    return ravines_answer;
  }
};

// Answers only `cancelled`; every file, network or presence call is refused.
class QuietHost final : public tervane_plugin_api::plugin::HostContext {
 public:
  // Read afresh on each call to cancelled, so a test can change it between calls. It is a plain
  // bool and must not be changed while another thread reads it.
  bool cancel = false;

  std::string locale() const override { return "en"; }
  bool cancelled() const override { return cancel; }
  std::optional<std::uint64_t> launch_id() const override { return std::nullopt; }
  std::uint64_t settings_revision() const override { return 0; }
  tervane_plugin_api::plugin::PluginResult<> discord_activity(
      const tervane_plugin_api::launch::DiscordActivity*) override {
    return denied<void>();
  }
  std::optional<tervane_plugin_api::plugin::SettingValue> setting(std::string_view) const override {
    return std::nullopt;
  }
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::plugin::Bytes> read_file(std::string_view) override {
    return denied<tervane_plugin_api::plugin::Bytes>();
  }
  tervane_plugin_api::plugin::PluginResult<std::vector<std::string>> list_files(std::string_view) override {
    return denied<std::vector<std::string>>();
  }
  tervane_plugin_api::plugin::PluginResult<std::optional<tervane_plugin_api::plugin::FileStat>> file_stat(
      std::string_view) override {
    return denied<std::optional<tervane_plugin_api::plugin::FileStat>>();
  }
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::plugin::Bytes> read_range(std::string_view,
                                                                                         std::uint64_t,
                                                                                         std::uint64_t) override {
    return denied<tervane_plugin_api::plugin::Bytes>();
  }
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::plugin::DirPage> list_dir(std::string_view,
                                                                                         std::optional<std::string>,
                                                                                         std::uint32_t) override {
    return denied<tervane_plugin_api::plugin::DirPage>();
  }
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::plugin::FileRead> read_file_info(
      std::string_view) override {
    return denied<tervane_plugin_api::plugin::FileRead>();
  }
  tervane_plugin_api::plugin::PluginResult<> write_file(
      std::string_view, const tervane_plugin_api::plugin::Bytes&,
      const std::optional<tervane_plugin_api::plugin::FileInfo>&) override {
    return denied<void>();
  }
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::network::FetchResponse> fetch(
      std::string_view) override {
    return denied<tervane_plugin_api::network::FetchResponse>();
  }
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::network::FetchResponse> request(
      const tervane_plugin_api::network::FetchRequest&) override {
    return denied<tervane_plugin_api::network::FetchResponse>();
  }

 private:
  // The error converts to a result of whichever type the caller names, so one helper serves all
  // refusals, void included.
  template <class T>
  static tervane_plugin_api::plugin::PluginResult<T> denied() {
    return std::unexpected(tervane_plugin_api::plugin::PluginError::permission_denied());
  }
};

}  // namespace tervane_plugin_world_explorer::testing
