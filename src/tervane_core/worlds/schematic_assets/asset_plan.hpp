// The plan a schematic is drawn with: a bundle version as base and the game's sources laid over
// it (bottom to top), and the rows of the studio's source list saying what each provides.
//
//   AssetPlan plan = rules::resolve(assets, data_version, index);
//   if (auto base = plan.base()) ...;             // "1.21.4"
//   for (const auto& path : plan.overlays()) ...; // switched-on sources in the user's order
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/worlds/schematic_assets/error.hpp"

namespace tervane_core::worlds::schematic_assets {

struct PlannedSource {
  struct Base {
    std::string version;  // a bundle version id
    bool operator==(const Base&) const = default;
  };
  struct Overlay {
    std::filesystem::path path;
    bool operator==(const Overlay&) const = default;
  };
  std::variant<Base, Overlay> source;
  bool operator==(const PlannedSource&) const = default;
};

struct SourceRole {
  enum class Kind : std::uint8_t { Bundle, Mod, Pack, Added };
  Kind kind = Kind::Pack;
  std::string version;          // Bundle
  std::filesystem::path path;   // Mod, Pack, Added
  bool missing = false;         // Added: no longer among the game's sources
  bool operator==(const SourceRole&) const = default;
};

struct ProvidedSource {
  SourceRole role;
  std::uint32_t blocks = 0;
  std::uint32_t assets = 0;
  std::uint32_t custom_models = 0;
  bool active = false;  // drawn: an overlay of the plan, or the base
  bool operator==(const ProvidedSource&) const = default;
};

// Why a plan is short of assets: the index or bundle is not here, or the pack failed to load.
struct LoadFailed {
  bool operator==(const LoadFailed&) const = default;
};
using PlanProblem = std::variant<std::monostate, BundleUnreachable, LoadFailed>;

struct AssetPlan {
  std::vector<PlannedSource> sources;
  std::vector<ProvidedSource> provided;
  std::optional<std::string> entity_version;
  PlanProblem problem;

  // The first source when it is a base.
  const std::string* base() const;
  std::vector<std::filesystem::path> overlays() const;
  bool operator==(const AssetPlan&) const = default;
};

}  // namespace tervane_core::worlds::schematic_assets
