// The start-page and review switches: environment variables that make a start open a page, a
// game's page on a given tab, a catalogue project, a studio file or a held Java download, or
// show a sample launch failure on Home, so any screen can be reached without clicking to it.
// They are read once from the environment snapshot taken at start and acted on as the last
// step of the live wiring.
//
//   PageSwitches asked = read(environment);     // TERVANE_PAGE=library, TERVANE_INSTANCE=pack, ...
//   open_requested_page(wiring, asked, window); // after the shell is built
//
// A value that does not parse makes its switch count as not set; nothing is written about it.
// Acting is UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/content/model.hpp"
#include "tervane_core/platform/environment.hpp"
#include "tervane_ui/route.hpp"

class QWidget;

namespace tervane_ui::shell {
class LauncherShell;
}

namespace tervane_app::live::wiring {
struct Wiring;
}

namespace tervane_app::live::switches {

inline constexpr std::string_view default_project_source = "tervane.modrinth";
inline constexpr std::string_view studio_plugin = "tervane.litematica";
inline constexpr std::string_view studio_tab = "schematics";
inline constexpr std::uint32_t review_java_major = 21;

struct ProjectRequest {
  tervane_core::content::ProjectKind kind = tervane_core::content::ProjectKind::mod;
  std::string source;
  std::string id;  // may be empty and may hold slashes
  bool operator==(const ProjectRequest&) const = default;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  bool operator==(const Position&) const = default;
};

// What the game's studio windows are asked to do, in this order: open on the file, choose the
// block, inspect the position, open the dialog.
struct StudioRequest {
  std::string game;
  std::string plugin{studio_plugin};
  std::string tab{studio_tab};
  std::string file;
  std::optional<std::string> block{};
  std::optional<Position> inspect{};
  std::optional<std::string> dialog{};
  bool operator==(const StudioRequest&) const = default;
};

struct InstanceRequest {
  std::string id;
  std::optional<StudioRequest> studio{};
  std::optional<std::uint64_t> tab{};
  std::optional<std::uint64_t> group{};  // the worlds sub-view on tab 2, else the settings group
  std::optional<std::string> plugin{};
  bool operator==(const InstanceRequest&) const = default;
};

struct ActivityRequest {
  bool graalvm = false;  // exactly "graalvm"; any other text takes the game maker's runtimes
  bool detail = false;
  std::optional<std::uint64_t> pause_after{};  // seconds
  bool operator==(const ActivityRequest&) const = default;
};

// The switches as a start reads them: a recovery sample stops every later switch from being
// read, and a game's page stops the activity and page switches.
struct PageSwitches {
  std::optional<std::string> recovery{};
  std::optional<ProjectRequest> project{};
  std::optional<InstanceRequest> instance{};
  std::optional<ActivityRequest> activity{};
  std::optional<tervane_ui::route::Route> page{};
  bool operator==(const PageSwitches&) const = default;
};

// "mod/sodium": the kind before the first slash (modpack, mod, resourcepack, shader), the id
// everything after it.
std::optional<ProjectRequest> project_switch(std::string_view value, std::optional<std::string> source);
// "x,y,z": each comma-separated piece trimmed and read as a signed 32-bit number, unreadable
// pieces skipped; a position only when exactly three numbers remain.
std::optional<Position> position_switch(std::string_view value);
// Decimal digits after at most one leading "+", within 64 bits.
std::optional<std::uint64_t> unsigned_switch(const std::optional<std::string>& value);
// "library", "discover", "activity", "accounts", "settings"; any other text is none.
std::optional<tervane_ui::route::Route> page_switch(std::string_view value);

PageSwitches read(const tervane_core::platform::Environment& environment);

// Where the studio switches go: the game controller's studio windows. Without one they are
// dropped.
using StudioOpener = std::function<void(tervane_ui::shell::LauncherShell& shell, const StudioRequest& request)>;

// Acts on the switches: the recovery sample, or the project, then the game's page (its studio
// first, its tab, group and plug-in tab once it has opened), else the review download and then
// the page. Steps that need the page run after the current event.
void open_requested_page(const wiring::Wiring& wiring, const PageSwitches& asked, QWidget* window);
// Starts the review download of Java 21 on the Activity page, opens task 1's detail and pauses
// task 1 when asked.
void review_download(const wiring::Wiring& wiring, const ActivityRequest& asked);

// Whether every step the switches started has run (or was dropped): the deferred page steps,
// the recovery sample and the pause. The review tool waits for this before its pictures.
bool settled();
// Held by each such step while it waits; `settled` turns true once every one is released.
std::shared_ptr<const void> step_guard();

}  // namespace tervane_app::live::switches
