// What the content tab of a game's page shows, as plain values: the three content kinds, the
// entries a filter and a search keep, the update items of update-all, the pending downloads of
// a kind, and the texts of one row.
//
//   for (const ContentEntry* entry : visible(list.entries, "sodium", filter::has_update)) ...
//
// Pure functions; no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/content/installed/content_tab.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::instance_detail::content {

using tervane_core::content::installed::ContentEntry;
using tervane_core::instances::modpack::PendingDownload;

struct Kind {
  std::uint8_t code;  // the ProjectKind number, also the kind's Section
  std::string_view label;
  std::string_view browse;
  std::string_view folder;
};
inline constexpr std::array<Kind, 3> kinds = {{
    {1, "instance-content-kind-mod", "instance-content-browse-mod", "mods"},
    {2, "instance-content-kind-resource-pack", "instance-content-browse-resource-pack", "resourcepacks"},
    {3, "instance-content-kind-shader", "instance-content-browse-shader", "shaderpacks"},
}};
// A stored index above 2 counts as 2.
constexpr const Kind& kind_at(std::size_t index) { return kinds[index > 2 ? 2 : index]; }

// The filter byte: 0 all, 1 has update, 2 disabled, 3 (and above) unrecognised.
namespace filter {
inline constexpr std::uint8_t all = 0;
inline constexpr std::uint8_t has_update = 1;
inline constexpr std::uint8_t disabled = 2;
inline constexpr std::uint8_t unknown = 3;
}  // namespace filter
inline constexpr std::array<std::string_view, 4> filter_labels = {
    "instance-content-filter-all", "instance-content-filter-updates", "instance-content-filter-disabled",
    "instance-content-filter-unknown"};

// The search text as matched: trimmed of white space, then in full Unicode lower case.
std::string search_key(std::string_view text);
// The entries the filter and the search keep, in list order.
std::vector<const ContentEntry*> visible(const std::vector<ContentEntry>& entries, std::string_view search,
                                         std::uint8_t filter);
// One per entry with a source and an update, over the whole list.
std::vector<ContentUpdateItem> update_items(const std::vector<ContentEntry>& entries);
// Whether a pending download is listed under a kind: its path starts with the kind's folder and
// a slash; mods also take every path outside the three folders.
bool belongs(const PendingDownload& download, std::uint8_t kind);
std::vector<const PendingDownload*> pending_of(const std::vector<PendingDownload>& list, std::uint8_t kind);

// The file name without every trailing ".disabled".
std::string_view bare_name(std::string_view file);
// The source's title when it has one, else the bare file name.
std::string title_of(const ContentEntry& entry);
// What a click on a recognised file's title opens: its project by the source's slug, by the
// project id when the source knew no slug; none for a file no source recognised.
std::optional<intent::OpenProject> project_of(const ContentEntry& entry, std::uint8_t kind);
// The seed of a row icon's placeholder: the FNV-1a hash of the bare file name.
std::uint32_t icon_seed(const ContentEntry& entry);
// The early rows of a re-read keep what the shown list knew of files that did not change.
std::vector<ContentEntry> known_so_far(std::vector<ContentEntry> arrived, const std::vector<ContentEntry>& shown);

}  // namespace tervane_ui::instance_detail::content
