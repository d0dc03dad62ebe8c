/*
 * Checks the fitting rules with GoogleTest: a table of single versions for fits, then short lists
 * for pick_version in which a different rule settles the winner each time. The listing helper
 * builds the versions, and ids tell them apart in the results.
 */
#include "tervane_core/content/fitting.hpp"

#include <gtest/gtest.h>

namespace tervane_core::content {
namespace {

// The defaults let a table row give just games and loaders; the selection tests add id, channel
// and date.
Version listing(std::vector<std::string> games, std::vector<std::string> loaders, std::string id = "v",
                ReleaseChannel channel = ReleaseChannel::Release, std::string published = "") {
  Version v;
  v.id = std::move(id);
  v.game_versions = std::move(games);
  v.loaders = std::move(loaders);
  v.channel = channel;
  v.published = std::move(published);
  return v;
}

TEST(Fitting, GameVersionAndModLoaderMustMatch) {
  struct Case {
    Version version;
    ProjectKind kind;
    std::string game;
    Loader loader;
    bool fits;
  };
  // "1.20" and "1.20.1" do not match in either direction, as no prefix rule applies. Letter case
  // is forgiven in loader names, but a trailing space or an underscore is not. An empty loader
  // list passes for Vanilla and fails for Quilt.
  const Case cases[] = {
      {listing({"1.20"}, {"fabric"}), ProjectKind::mod, "1.20.1", Loader::Fabric, false},
      {listing({"1.20.1"}, {"fabric"}), ProjectKind::mod, "1.20", Loader::Fabric, false},
      {listing({"1.20.1"}, {"Fabric"}), ProjectKind::mod, "1.20.1", Loader::Fabric, true},
      {listing({"1.20.1"}, {"fabric "}), ProjectKind::mod, "1.20.1", Loader::Fabric, false},
      {listing({"1.20.1"}, {"NeoForge"}), ProjectKind::mod, "1.20.1", Loader::NeoForge, true},
      {listing({"1.20.1"}, {"neo_forge"}), ProjectKind::mod, "1.20.1", Loader::NeoForge, false},
      {listing({"1.20.1"}, {}), ProjectKind::mod, "1.20.1", Loader::Vanilla, true},
      {listing({"1.20.1"}, {}), ProjectKind::mod, "1.20.1", Loader::Quilt, false},
      {listing({"1.20.1"}, {"iris"}), ProjectKind::shader, "1.20.1", Loader::Fabric, true},
      {listing({"1.20.1"}, {"forge"}), ProjectKind::resource_pack, "1.20.1", Loader::Fabric, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fits(c.version, c.kind, c.game, c.loader), c.fits)
        << c.version.game_versions.front() << " " << (c.version.loaders.empty() ? "" : c.version.loaders.front());
}

TEST(Fitting, PickPrefersChannelThenDateThenTheLaterEntry) {
  EXPECT_EQ(pick_version({}, ProjectKind::mod, "1.20.1", Loader::Fabric), nullptr);
  const std::vector<Version> none = {listing({"1.19"}, {"fabric"})};
  EXPECT_EQ(pick_version(none, ProjectKind::mod, "1.20.1", Loader::Fabric), nullptr);

  // The forge entry is filtered out first. The beta and alpha entries are newer than "old", but
  // channel is compared before date, so the 2023 release wins.
  const std::vector<Version> versions = {
      listing({"1.20.1"}, {"fabric"}, "beta", ReleaseChannel::Beta, "2024-05-01T00:00:00Z"),
      listing({"1.20.1"}, {"fabric"}, "old", ReleaseChannel::Release, "2023-01-01T00:00:00Z"),
      listing({"1.20.1"}, {"forge"}, "forge", ReleaseChannel::Release, "2025-01-01T00:00:00Z"),
      listing({"1.20.1"}, {"fabric"}, "tie-a", ReleaseChannel::Alpha, "2026-01-01T00:00:00Z"),
  };
  EXPECT_EQ(pick_version(versions, ProjectKind::mod, "1.20.1", Loader::Fabric)->id, "old");

  // "second" replaces "first" on an exact tie. "prefix" comes last in the list yet loses, because
  // "2024-01-01" sorts before the longer text that starts with it.
  const std::vector<Version> ties = {
      listing({"1.20.1"}, {}, "first", ReleaseChannel::Release, "2024-01-01T00:00:00Z"),
      listing({"1.20.1"}, {}, "second", ReleaseChannel::Release, "2024-01-01T00:00:00Z"),
      listing({"1.20.1"}, {}, "prefix", ReleaseChannel::Release, "2024-01-01"),
  };
  EXPECT_EQ(pick_version(ties, ProjectKind::shader, "1.20.1", Loader::Vanilla)->id, "second");
}

}  // namespace
}  // namespace tervane_core::content
