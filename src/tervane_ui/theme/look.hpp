// The catalogue of themes and the look in force. The catalogue holds the built-in themes, the
// embedded theme files and the user's theme files of the data folder's `themes` folder; the
// look is the theme picked for the light or dark appearance with the fonts and scale that apply.
//
//   auto [entries, rejected] = scan_dir(layout.themes());          // blocking file reads
//   context.catalog = Catalog::with_local(std::move(entries), std::move(rejected));
//   Look look = Look::resolve(context, Tone::Dark);                // "Night" unless chosen
//
// `Context` holds the application values of the look (choice, catalogue, look, wallpaper) and
// the component theme; it belongs to the UI thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/theme/spec.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::theme::look {

using spec::Resolved;
using spec::ThemeSpec;
using spec::Tone;

// One available theme; `file` is the user's theme file it came from (none for built-in ones).
struct Entry {
  ThemeSpec spec;
  std::optional<std::filesystem::path> file;
  bool operator==(const Entry&) const = default;
};

// A user's theme file, or one theme of it, that could not be used, and why.
struct Rejected {
  std::filesystem::path file;
  std::string reason;
  bool operator==(const Rejected&) const = default;
};

// The four code-built themes and the six of the embedded files, in catalogue order.
const std::vector<Entry>& builtin();

struct Catalog {
  std::vector<Entry> entries;  // no two share both name and appearance
  std::vector<Rejected> rejected;

  // The built-in themes, then the user's entries that do not collide with one already present.
  static Catalog with_local(std::vector<Entry> local, std::vector<Rejected> rejected);
  // The named theme of that tone, else "Night" (dark) or "Aluminium" (light), resolved.
  Resolved resolve(const std::optional<std::string>& name, Tone tone) const;
  // The names of the themes of that tone, in catalogue order.
  std::vector<std::string> of_tone(Tone tone) const;
};

// Reads the `.json` files of a folder in path order (blocking). A folder that cannot be listed
// gives two empty lists; each unreadable file, refused file and refused theme is one `Rejected`.
std::pair<std::vector<Entry>, std::vector<Rejected>> scan_dir(const std::filesystem::path& folder);

// The look in force.
struct Look {
  Resolved resolved;
  std::string sans;
  std::string mono;
  std::optional<std::string> cjk;
  std::uint16_t scale = 100;  // percent, 85..130
  bool cjk_missing = false;   // a CJK family was asked for but is not installed

  static Look resolve(const Context& context, Tone tone);
  bool operator==(const Look&) const = default;
};

// The Home wallpaper as applied.
struct Wallpaper {
  std::optional<std::filesystem::path> picture;
  bool bare = false;
  bool picture_missing = false;
  bool operator==(const Wallpaper&) const = default;
};

// The application values of the look, owned by the UI thread.
struct Context {
  std::optional<tervane_core::settings::LookPreferences> choice;
  std::optional<Catalog> catalog;
  std::optional<Look> look;
  std::optional<Wallpaper> wallpaper;
  tokens::ComponentTheme component;
  // The installed font families (the embedded ones among them); asked at most once per resolve.
  std::function<std::vector<std::string>()> installed_families;
  // Called after `look`, or the component theme, was replaced.
  std::vector<std::function<void()>> look_observers;
  std::vector<std::function<void()>> theme_observers;
};

}  // namespace tervane_ui::theme::look
