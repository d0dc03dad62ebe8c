// `Arrived`: one section answer for a game's page, the data or the failure's text, in the
// order of the page's sections (content rows while recognition goes on, then the final
// content list, then worlds to Java).
//
//   page.arrived(Arrived(arrived::Size{.size = 4096}));
//   page.arrived(Arrived(arrived::History{.read = std::unexpected("no instance \"x\"")}));
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/content/installed/content_tab.hpp"
#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_core/worlds/screenshot_files.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::instance_detail {

// A section's data, or the failure's text as the page shows it.
template <class T>
using Answer = std::expected<T, std::string>;

namespace arrived {

namespace core = tervane_core;

// What is known so far of one content kind; the section stays loading.
struct Rows {
  std::vector<core::content::installed::ContentEntry> rows;
  std::uint8_t kind = 1;
};
struct Content {
  Answer<core::content::installed::ContentList> list;
  std::uint8_t kind = 1;
};
struct Worlds { Answer<std::vector<core::worlds::WorldInfo>> list; };
struct Servers { Answer<std::vector<core::worlds::multiplayer::ServerEntry>> list; };
struct Screenshots { Answer<std::vector<core::worlds::ScreenshotInfo>> list; };
struct Snapshots { Answer<std::vector<core::instances::snapshot_files::SnapshotInfo>> list; };
struct History { Answer<core::instances::HistoryRead> read; };
struct Problems { Answer<std::vector<core::diagnostics::problems::Problem>> list; };
struct Logs { Answer<core::diagnostics::reports::GameLogs> logs; };
struct Files {
  Answer<std::string> folder;
  std::vector<core::diagnostics::problems::FileEntry> files;
};
struct Size { Answer<std::uint64_t> size; };
struct Options { Answer<core::game_settings::InstanceOptions> options; };
struct Java { Answer<core::java::installations::InstanceJava> java; };

}  // namespace arrived

using Arrived = std::variant<arrived::Rows, arrived::Content, arrived::Worlds, arrived::Servers, arrived::Screenshots,
                             arrived::Snapshots, arrived::History, arrived::Problems, arrived::Logs, arrived::Files,
                             arrived::Size, arrived::Options, arrived::Java>;
static_assert(std::variant_size_v<Arrived> == 13);

// The section an answer is for.
Section section_of(const Arrived& answer);
// The section's failure form with `text`: what a load that ended without a result hands over.
Arrived failed(Section section, const std::string& text);

}  // namespace tervane_ui::instance_detail
