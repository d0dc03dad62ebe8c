/*
 * Gathers themes into a catalogue and picks from it the look to draw with. The built-in list is
 * made once; `scan_dir` turns the user's files into entries and rejections, and
 * `Catalog::with_local` appends those entries behind the built-in ones. `Look::resolve` then takes
 * the theme for a tone from the catalogue and settles fonts and scale from the user's choice, the
 * theme and the installed families. Errors are split by origin: a broken embedded theme aborts the
 * program, while a broken user file becomes a `Rejected`.
 */
#include "tervane_ui/theme/look.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "tervane_ui/embedded.hpp"

namespace tervane_ui::theme::look {

namespace {

using spec::Body;

// The order of the pushes is the catalogue order, which `of_tone` keeps in its lists.
std::vector<Entry> make_builtin() {
  std::vector<Entry> entries;
  Body light = Body::of(Tone::Light);
  Body dark = Body::of(Tone::Dark);
  entries.push_back({ThemeSpec::of_body("Aluminium", light), std::nullopt});
  entries.push_back({ThemeSpec::of_body("Night", dark), std::nullopt});
  // Each pair is copied, because the elements of a braced list are const and the alphas below are
  // scaled in place.
  for (auto [name, body] : {std::pair{"Glass", light}, std::pair{"Tinted Glass", dark}}) {
    body.page.a *= 0.75f;
    // The alphas are scaled, not set: a panel alpha of 1 becomes 0.8, and one of 0.5 would become
    // 0.4.
    body.panel.a *= 0.8f;
    body.hairline.a *= 0.75f;
    ThemeSpec glass = ThemeSpec::of_body(name, body);
    glass.window_background = spec::WindowBackground::Blurred;
    entries.push_back({std::move(glass), std::nullopt});
  }
  for (const embedded::File& file : embedded::theme_files()) {
    auto themes = spec::parse_file(file.text());
    if (!themes) {
      std::fprintf(stderr, "embedded theme file %.*s is broken: %s\n", static_cast<int>(file.path.size()),
                   file.path.data(), themes.error().c_str());
      std::abort();
    }
    // A file that parses can still hold refused themes: each element is either a theme or the
    // reason for its refusal.
    for (auto& theme : *themes) {
      if (auto* refused = std::get_if<std::string>(&theme)) {
        std::fprintf(stderr, "embedded theme refused: %s\n", refused->c_str());
        std::abort();
      }
      entries.push_back({std::move(std::get<ThemeSpec>(theme)), std::nullopt});
    }
  }
  return entries;
}

// Both parts count, so a light "Night" can stand beside the dark one.
bool same_theme(const ThemeSpec& a, const ThemeSpec& b) { return a.name == b.name && a.appearance == b.appearance; }

std::optional<std::string> read_file(const std::filesystem::path& path, std::string& error) {
  std::error_code code;
  // Tested first because some platforms let a directory be opened as a stream and fail only at the
  // read. If the test itself fails it answers false, and the open below reports the trouble.
  if (std::filesystem::is_directory(path, code)) {
    error = std::make_error_code(std::errc::is_a_directory).message();
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::error_code(errno, std::generic_category()).message();
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "the file could not be read to its end";
    return std::nullopt;
  }
  return text;
}

}  // namespace

const std::vector<Entry>& builtin() {
  // Built on the first call, and by one thread even if several call at once; the reference stays
  // valid until the program ends.
  static const std::vector<Entry> entries = make_builtin();
  return entries;
}

Catalog Catalog::with_local(std::vector<Entry> local, std::vector<Rejected> rejected) {
  Catalog catalog;
  catalog.entries = builtin();
  for (Entry& entry : local) {
    // The search covers the growing list, so a user theme loses to a built-in one and also to an
    // earlier user theme of the same name and tone. The loser is dropped without an entry in
    // `rejected`.
    bool taken = std::any_of(catalog.entries.begin(), catalog.entries.end(),
                             [&](const Entry& e) { return same_theme(e.spec, entry.spec); });
    if (!taken) catalog.entries.push_back(std::move(entry));
  }
  catalog.rejected = std::move(rejected);
  return catalog;
}

Resolved Catalog::resolve(const std::optional<std::string>& name, Tone tone) const {
  auto find = [&](std::string_view wanted) -> const Entry* {
    for (const Entry& entry : entries) {
      if (entry.spec.appearance == tone && entry.spec.name == wanted) return &entry;
    }
    return nullptr;
  };
  const Entry* picked = name ? find(*name) : nullptr;
  // No name, an unknown name and a name that exists only in the other tone all end here.
  if (!picked) picked = find(tone == Tone::Dark ? "Night" : "Aluminium");
  // Cannot happen for an unmodified catalogue from `with_local`, which starts with the built-in
  // themes; a default-made `Catalog` is empty and would abort.
  if (!picked) {
    std::fprintf(stderr, "the built-in themes are always in the catalog\n");
    std::abort();
  }
  return Resolved(picked->spec);
}

std::vector<std::string> Catalog::of_tone(Tone tone) const {
  std::vector<std::string> names;
  for (const Entry& entry : entries) {
    if (entry.spec.appearance == tone) names.push_back(entry.spec.name);
  }
  return names;
}

std::pair<std::vector<Entry>, std::vector<Rejected>> scan_dir(const std::filesystem::path& folder) {
  std::vector<Entry> entries;
  std::vector<Rejected> rejected;
  std::vector<std::filesystem::path> paths;
  std::error_code code;
  // The error code form does not throw; a missing folder, or a path that is a file, gives two
  // empty lists.
  std::filesystem::directory_iterator it(folder, code);
  if (code) return {};
  // If the listing fails midway, the paths found so far are still read.
  for (; it != std::filesystem::directory_iterator(); it.increment(code)) {
    if (code) break;
    const std::filesystem::path& path = it->path();
    // The comparison is case-sensitive, so "c.JSON" is skipped. A folder named "e.json" does pass,
    // and is rejected when it is read.
    if (path.extension() == ".json") paths.push_back(path);
  }
  // Path order, component by component, so the result does not depend on the listing order.
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::string error;
    auto text = read_file(path, error);
    if (!text) {
      rejected.push_back({path, error});
      continue;
    }
    auto themes = spec::parse_file(*text);
    if (!themes) {
      rejected.push_back({path, themes.error()});
      continue;
    }
    // Themes are judged one by one, so a single file can add to both lists.
    for (auto& theme : *themes) {
      if (auto* reason = std::get_if<std::string>(&theme))
        rejected.push_back({path, std::move(*reason)});
      else
        entries.push_back({std::move(std::get<ThemeSpec>(theme)), path});
    }
  }
  return {std::move(entries), std::move(rejected)};
}

Look Look::resolve(const Context& context, Tone tone) {
  tervane_core::settings::LookPreferences choice = context.choice.value_or(tervane_core::settings::LookPreferences{});
  const std::optional<std::string>& name = tone == Tone::Dark ? choice.dark_theme : choice.light_theme;
  Look look;
  look.resolved =
      context.catalog ? context.catalog->resolve(name, tone) : Catalog::with_local({}, {}).resolve(name, tone);

  // The choice hides the theme's family even when the chosen one is not installed: the fallback is
  // then the built-in family, not the theme's.
  std::optional<std::string> sans = choice.sans_font ? choice.sans_font : look.resolved.sans;
  std::optional<std::string> mono = choice.mono_font ? choice.mono_font : look.resolved.mono;
  std::optional<std::string> cjk = choice.cjk_font ? choice.cjk_font : look.resolved.cjk;

  std::vector<std::string> installed;
  // One query serves all three families, and none is made if no family is named. Without the
  // callback the list stays empty and each named family counts as not installed.
  if ((sans || mono || cjk) && context.installed_families) installed = context.installed_families();
  auto is_installed = [&](const std::optional<std::string>& family) {
    return family && std::find(installed.begin(), installed.end(), *family) != installed.end();
  };

  // Sans and mono have a built-in fallback, but CJK has none: a missing family leaves `cjk` empty
  // and sets this flag.
  look.cjk_missing = cjk && !is_installed(cjk);
  look.sans = is_installed(sans) ? *sans : "Space Grotesk";
  look.mono = is_installed(mono) ? *mono : "JetBrains Mono";
  if (is_installed(cjk)) look.cjk = cjk;
  look.scale = choice.scale_percent();
  return look;
}

}  // namespace tervane_ui::theme::look
