// Words and marks the header, the Versions and the Gallery tab show for a project's values: a
// file size, a release channel's name and light, the label of a group of game versions and a
// picture's date. Pure functions of their inputs, the current language and the current look.
//
//   size_label(1'610'612'736);             // "1.5 GB"
//   group_label(groups[0].label);          // "1.20.x", or "All alpha versions"
//   gallery_date("2024-05-01T10:00:00Z");  // "2024-05-01"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/content/groups.hpp"
#include "tervane_core/content/model.hpp"
#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::features::discover::project_detail {

// Units of 1024: whole bytes, whole kilobytes (rounded), megabytes and gigabytes with one
// decimal. Unlike the game page's byte texts, 1,048,575 bytes read "1024 KB".
std::string size_label(std::uint64_t bytes);
std::string group_label(const tervane_core::content::GroupLabel& label);
std::string_view channel_label_id(tervane_core::content::ReleaseChannel channel);
// A gallery card's date: the first ten bytes of `created` (its date part), only when the whole
// text reads as an RFC 3339 moment.
std::optional<std::string> gallery_date(std::string_view created);
// Release green and Beta amber in every look; Alpha the look's orange-red.
theme::spec::Color channel_light(tervane_core::content::ReleaseChannel channel, const theme::spec::Body& body);

}  // namespace tervane_ui::features::discover::project_detail
