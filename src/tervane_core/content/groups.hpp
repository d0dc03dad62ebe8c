// Version groups: the game versions one project version supports, shown as a few labelled
// groups (1.20.x for a whole release line, 1.19.1–1.19.3 for a run, a snapshot alone, or one
// of five named groups of the earliest versions). The tag list of the source is taken to be
// newest first; a version's position in it is its age rank.
//
//   for (const auto& g : version_groups(version.game_versions, filters.game_versions)) show(g.label);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/content/model.hpp"

namespace tervane_core::content {

enum class NamedGroup : std::uint8_t { AllAncient, AllAlphaBeta, AllAlpha, AllBeta, AllPreAlpha };

// A named group, or the label text itself. Label dashes are U+2013 without spaces.
using GroupLabel = std::variant<NamedGroup, std::string>;

// The message id under which the named group is shown ("project-group-ancient", ...).
std::string_view message_id(NamedGroup group) noexcept;

struct VersionGroup {
  std::vector<std::string> versions;
  GroupLabel label;
  bool operator==(const VersionGroup&) const = default;
};

// A working step: one release line ("1.20") and its patch numbers (0 is the line's first release).
struct Range {
  std::string line;
  std::vector<std::uint32_t> patches;
  bool operator==(const Range&) const = default;
};

struct LinePatch {
  std::string line;
  std::uint32_t patch = 0;
  bool operator==(const LinePatch&) const = default;
};

// "1.20.1" -> (1.20, 1); "1.20" -> (1.20, 0); snapshots, pre-releases and "b1.8.1" -> none.
std::optional<LinePatch> parse(std::string_view version);
std::vector<Range> group(const std::vector<std::string>& versions, bool consecutive);
std::vector<VersionGroup> consecutive_ranges(const std::vector<std::string>& versions,
                                             const std::vector<GameVersionTag>& tags);
std::vector<VersionGroup> version_groups(const std::vector<std::string>& game_versions,
                                         const std::vector<GameVersionTag>& tags);

}  // namespace tervane_core::content
