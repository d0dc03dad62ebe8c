#include "tervane_core/diagnostics/bundle.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/version.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::diagnostics::bundle {

namespace fs = std::filesystem;
using instances::IoError;

namespace {

bool token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '+' || c == '/' || c == '=';
}

// A value runs to a quote, white space, '&' or ';' (or any other control character), whatever
// it holds: refresh tokens carry '!', '*' and '$', and form bodies percent-encode.
std::size_t value_end(std::string_view text, std::size_t at, std::string_view also_ends) {
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c <= ' ' || c == 0x7F || std::string_view("\"'`&;").contains(text[at]) || also_ends.contains(text[at])) break;
    ++at;
  }
  return at;
}

constexpr std::string_view token_placeholder = "<token>";

// Where a value opened by `quote` ends: at its first quote not escaped by a backslash, or at the
// line's end when it never closes. A password or a token with an escaped quote or a blank in it
// is one value all the same.
std::size_t quoted_end(std::string_view text, std::size_t at, char quote) {
  while (at < text.size() && text[at] != quote && text[at] != '\n' && text[at] != '\r') {
    at += text[at] == '\\' && at + 1 < text.size() ? 2 : 1;
  }
  return std::min(at, text.size());
}

// The first place from `from` where `text` holds `key`, with ASCII case ignored when asked.
std::size_t find_key(std::string_view text, std::string_view key, std::size_t from, bool any_case);

struct MaskRule {
  std::size_t min_length = 8;
  std::string_view also_ends = {};
  // The key must be followed by ':' or '=' before its value: "password" is a common word.
  bool needs_separator = false;
  // Header names are matched whatever their case.
  bool any_case = false;
};

// Replaces the value that follows each `key` (after up to a few quote, colon, equals or blank
// characters) when it looks like a credential. A value opened by a quote after ':' or '=' (JSON,
// a quoted setting) runs to its closing quote.
void mask_after(std::string& text, std::string_view key, const MaskRule& rule) {
  for (std::size_t at = find_key(text, key, 0, rule.any_case); at != std::string::npos;
       at = find_key(text, key, at + 1, rule.any_case)) {
    std::size_t value = at + key.size();
    bool separated = false;
    char opened = 0;
    for (int skipped = 0; skipped < 4 && value < text.size() && std::string_view("\"': =\t").contains(text[value]);
         ++skipped) {
      if (text[value] == ':' || text[value] == '=') separated = true;
      opened = (text[value] == '"' || text[value] == '\'') && separated ? text[value] : char{0};
      ++value;
    }
    if (rule.needs_separator && !separated) continue;
    if (std::string_view(text).substr(value).starts_with(token_placeholder)) continue;
    const std::size_t end = opened != 0 ? quoted_end(text, value, opened) : value_end(text, value, rule.also_ends);
    if (end - value < rule.min_length) continue;
    text.replace(value, end - value, token_placeholder);
  }
}

// Every cookie of a "Cookie:" or "Set-Cookie:" header keeps its name and loses its value, also
// where the headers are printed as JSON ("Cookie": "a=b; c=d"), whose value ends at its quote.
void mask_cookies(std::string& text) {
  constexpr std::string_view key = "cookie";
  for (std::size_t at = find_key(text, key, 0, true); at != std::string::npos; at = find_key(text, key, at + 1, true)) {
    std::size_t pair = at + key.size();
    const bool quoted_key = pair < text.size() && text[pair] == '"';
    if (quoted_key) ++pair;
    if (pair >= text.size() || text[pair] != ':') continue;
    ++pair;
    std::size_t line_end = std::min(text.find_first_of("\r\n", at), text.size());
    if (quoted_key) {
      while (pair < line_end && (text[pair] == ' ' || text[pair] == '\t')) ++pair;
      if (pair >= line_end || text[pair] != '"') continue;
      line_end = quoted_end(text, ++pair, '"');
    }
    while (pair < line_end) {
      const std::size_t equals = text.find('=', pair);
      if (equals == std::string::npos || equals >= line_end) break;
      std::size_t end = equals + 1;
      while (end < line_end && text[end] != ';') ++end;
      const std::size_t length = end - equals - 1;
      if (length >= 8 && std::string_view(text).substr(equals + 1, length) != token_placeholder) {
        text.replace(equals + 1, length, token_placeholder);
        line_end -= length - token_placeholder.size();
        end = equals + 1 + token_placeholder.size();
      }
      pair = end + 1;
    }
  }
}

// JSON web tokens (sign-in and game access tokens): "eyJ" and three dot-separated parts.
void mask_web_tokens(std::string& text) {
  for (std::size_t at = text.find("eyJ"); at != std::string::npos; at = text.find("eyJ", at + 1)) {
    if (at > 0 && token_char(text[at - 1]) && text[at - 1] != '.' && text[at - 1] != '=') continue;
    std::size_t end = at;
    int dots = 0;
    while (end < text.size() && (token_char(text[end]))) {
      if (text[end] == '.') ++dots;
      ++end;
    }
    if (dots < 2 || end - at < 20) continue;
    text.replace(at, end - at, token_placeholder);
  }
}

// Replaces the value of a command-line option `key` in the shapes logs print it: "--key value",
// "--key=value", a loader's list "[--key, value, ...]" and JSON "\"--key\",\"value\"". An empty
// value, the next option or a placeholder stays.
void mask_option(std::string& text, std::string_view key, std::string_view placeholder) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    std::size_t value = at + key.size();
    if (value < text.size() && token_char(text[value]) && text[value] != '=') continue;  // a longer option
    bool comma = false;
    for (int skipped = 0; skipped < 4 && value < text.size() && std::string_view("\"' =\t,").contains(text[value]);
         ++skipped) {
      if (text[value] == ',') {
        if (comma) break;
        comma = true;
      }
      ++value;
    }
    const std::size_t end = value_end(text, value, ",]");
    const std::string_view found = std::string_view(text).substr(value, end - value);
    if (found.empty() || found.starts_with("--") || found.starts_with('<')) continue;
    text.replace(value, end - value, placeholder);
  }
}

// Access tokens never leave in the clear, whatever printed them: the launch command line, the
// game's "Session ID is token:...:..." line, a sign-in answer.
void mask_tokens(std::string& text) {
  mask_web_tokens(text);
  for (std::string_view key :
       {"--accessToken", "accessToken", "access_token", "refresh_token", "refreshToken", "clientToken", "Bearer "}) {
    mask_after(text, key, {});
  }
  // Sign-in answers and forms, and the header the CurseForge key travels under.
  mask_after(text, "id_token", {.needs_separator = true});
  for (std::string_view key : {"client_secret", "password"})
    mask_after(text, key, {.min_length = 1, .needs_separator = true});
  mask_after(text, "x-api-key", {.needs_separator = true, .any_case = true});
  mask_cookies(text);
  // "(Session ID is token:<access token>:<profile id>)"
  mask_after(text, "Session ID is token:", {.also_ends = ":)"});
  // The Xbox user id and the client id tell who plays as plainly as the name does.
  mask_option(text, "--xuid", "<xuid>");
  mask_option(text, "--clientId", "<client-id>");
}

// The first place from `from` where `text` holds `hidden` with ASCII case ignored.
std::size_t find_in_any_case(std::string_view text, std::string_view hidden, std::size_t from) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::string_view rest = text.substr(std::min(from, text.size()));
  const auto found = std::ranges::search(rest, hidden, [&](char a, char b) { return fold(a) == fold(b); });
  if (found.empty()) return std::string_view::npos;
  return text.size() - rest.size() + static_cast<std::size_t>(found.begin() - rest.begin());
}

std::size_t find_key(std::string_view text, std::string_view key, std::size_t from, bool any_case) {
  return any_case ? find_in_any_case(text, key, from) : text.find(key, from);
}

std::string some(const std::optional<std::uint32_t>& value) { return value ? fmt::format("Some({})", *value) : "None"; }
std::string some(const std::optional<bool>& value) { return value ? fmt::format("Some({})", *value) : "None"; }
std::string some(const std::optional<std::uint16_t>& value) { return value ? fmt::format("Some({})", *value) : "None"; }
std::string some(const std::optional<std::string>& value) {
  return value ? fmt::format("Some({})", quoted(*value)) : "None";
}

std::string_view name_of(settings::Appearance value) {
  constexpr std::array<std::string_view, 3> names{"System", "Light", "Dark"};
  return names.at(static_cast<std::size_t>(value));
}
std::string_view name_of(settings::AfterLaunch value) { return value == settings::AfterLaunch::Keep ? "Keep" : "Hide"; }
std::string_view name_of(settings::MotionPreference value) {
  constexpr std::array<std::string_view, 3> names{"System", "Reduce", "Full"};
  return names.at(static_cast<std::size_t>(value));
}
std::string_view name_of(settings::Language value) {
  constexpr std::array<std::string_view, 3> names{"System", "SimplifiedChinese", "English"};
  return names.at(static_cast<std::size_t>(value));
}
std::string_view name_of(settings::DownloadSourcePreference value) {
  constexpr std::array<std::string_view, 3> names{"OfficialOnly", "OfficialFirst", "MirrorFirst"};
  return names.at(static_cast<std::size_t>(value));
}
std::string_view name_of(activity::TaskCategory value) {
  constexpr std::array<std::string_view, 4> names{"Download", "Install", "Update", "Repair"};
  return names.at(static_cast<std::size_t>(value));
}

std::string wallpaper_debug(const settings::WallpaperChoice& choice) {
  switch (choice.kind) {
    case settings::WallpaperChoice::Kind::World: return "World";
    case settings::WallpaperChoice::Kind::Bare: return "Bare";
    case settings::WallpaperChoice::Kind::Picture: return fmt::format("Picture({})", quoted(choice.picture));
  }
  return "World";
}

std::string list_debug(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + quoted(items[i]);
  return out + "]";
}

std::string label_text(const activity::TaskLabel& label) {
  if (const auto* text = std::get_if<std::string>(&label.value)) return *text;
  const auto& typed = std::get<activity::TaskLabel::Typed>(label.value);
  auto action = tervane_json::write_compact(typed.action);
  std::string name = action ? std::string(tervane_text::trim(*action)) : std::string("task");
  std::erase(name, '"');
  return fmt::format("{}: {}", name, typed.subject);
}

std::string outcome_text(const activity::TaskOutcome& outcome) {
  if (std::holds_alternative<activity::TaskOutcome::Succeeded>(outcome.value)) return "Succeeded";
  if (std::holds_alternative<activity::TaskOutcome::Cancelled>(outcome.value)) return "Cancelled";
  return fmt::format("Failed({})", quoted(std::get<activity::TaskOutcome::Failed>(outcome.value).message));
}

constexpr std::string_view build_system() {
#if defined(__APPLE__)
  return "macos";
#elif defined(_WIN32)
  return "windows";
#else
  return "linux";
#endif
}

constexpr std::string_view build_architecture() {
#if defined(__aarch64__)
  return "aarch64";
#elif defined(__x86_64__)
  return "x86_64";
#else
  return "unknown";
#endif
}

// A temporary of this run's own beside `destination`: two exports to one file must not write,
// publish or remove each other's, nor write through a file or link left beside it. The folder
// is the player's choice: one gone since is an error, not made again.
std::expected<tervane_io::TemporaryFile, IoError> own_temporary(const fs::path& destination) {
  auto made = tervane_io::create_temporary_sibling(destination, tervane_io::MissingFolder::Fail);
  if (!made) return std::unexpected(IoError::at(made.error().path, made.error().code));
  return std::move(*made);
}

void discard(const fs::path& temporary) {
  std::error_code ignored;
  fs::remove(temporary, ignored);
}

IoError zip_failure(const tervane_archive::zip::ZipError& error) {
  return IoError(error.code ? error.code : std::make_error_code(std::errc::io_error), error.text);
}

}  // namespace

void Redactor::hide(std::string_view text, std::string_view placeholder) { add(text, placeholder, false); }

void Redactor::hide_in_any_case(std::string_view text, std::string_view placeholder) { add(text, placeholder, true); }

void Redactor::add(std::string_view text, std::string_view placeholder, bool any_case) {
  const std::string_view trimmed = tervane_text::trim(text);
  if (tervane_text::code_points(trimmed).size() < 2) return;
  if (std::ranges::any_of(pairs_, [&](const auto& pair) { return pair.text == trimmed; })) return;
  pairs_.push_back({std::string(trimmed), std::string(placeholder), any_case});
  std::ranges::stable_sort(pairs_, [](const auto& a, const auto& b) { return a.text.size() > b.text.size(); });
}

namespace {

// A folder written with a trailing separator is the same folder, and logs print it without one
// ("/home/alex/" names the "/home/alex" of `user.home`). A drive's root keeps its separator, or
// "C:" alone would be hidden wherever it appears.
std::string_view without_trailing_separators(std::string_view text) {
  while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) {
    const std::string_view rest = text.substr(0, text.size() - 1);
    if (rest.find_first_of("/\\") == std::string_view::npos) break;
    text = rest;
  }
  return text;
}

}  // namespace

void Redactor::hide_path(const fs::path& path, std::string_view placeholder) {
  const std::string text(without_trailing_separators(tervane_text::lossy_utf8(path.native())));
  std::string slashes;
  for (char c : text) slashes += c == '\\' ? '/' : c;
  std::string escaped;
  for (char c : text) {
    if (c == '/') {
      escaped += "\\\\";
    } else {
      escaped += c;
    }
  }
  hide(text, placeholder);
  hide(slashes, placeholder);
  hide(escaped, placeholder);
}

std::string Redactor::apply(std::string_view text) const {
  std::string out(text);
  // Credentials first: a name replaced inside a credential's key ("ken" of "accessToken") or
  // inside its characters would leave the rest of it unrecognised, and in the clear.
  mask_tokens(out);
  for (const auto& [hidden, placeholder, any_case] : pairs_) {
    const auto find = [&](std::size_t from) {
      return any_case ? find_in_any_case(out, hidden, from) : out.find(hidden, from);
    };
    std::string next;
    std::size_t from = 0;
    for (std::size_t at = find(0); at != std::string::npos; at = find(from)) {
      next.append(out, from, at - from);
      next += placeholder;
      from = at + hidden.size();
    }
    next.append(out, from);
    out = std::move(next);
  }
  return out;
}

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read only
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Redactor export_redactor(const settings::LauncherSettings& settings, const fs::path& root,
                         const EnvironmentLookup& environment) {
  Redactor redactor;
  for (const auto& account : settings.accounts) {
    redactor.hide(account.name, "<player>");
    // A stored id that does not parse, or a name no offline player may have, gives no id.
    if (auto profile = account.profile()) {
      redactor.hide_in_any_case(profile->id.display(), "<uuid>");
      redactor.hide_in_any_case(profile->id.compact(), "<uuid>");
    }
  }
  redactor.hide_path(root, "<launcher>");
  for (const char* name : {"HOME", "USERPROFILE"}) {
    if (auto folder = environment(name)) redactor.hide_path(*folder, "~");
  }
  return redactor;
}

std::string debug_preferences(const settings::Preferences& p) {
  const auto& look = p.look;
  const auto& discover = p.discover;
  return fmt::format(
      "Preferences {{ translation: TranslationPreferences {{ enabled: {}, provider: MicrosoftEdge }}, appearance: {}, "
      "after_launch: {}, foreground_on_exit: {}, motion: {}, language: {}, look: LookPreferences {{ light_theme: {}, "
      "dark_theme: {}, sans_font: {}, mono_font: {}, cjk_font: {}, font_scale: {}, wallpaper: {} }}, library_sort: {}, "
      "library_loader: {}, discover: DiscoverPreferences {{ advanced_exclusions: {}, advanced_open: {}, "
      "photosensitivity_warning_dismissed: {}, hide_installed_modpacks: {}, source: {} }} }}",
      p.translation.enabled, name_of(p.appearance), name_of(p.after_launch), some(p.foreground_on_exit),
      name_of(p.motion), name_of(p.language), some(look.light_theme), some(look.dark_theme), some(look.sans_font),
      some(look.mono_font), some(look.cjk_font), some(look.font_scale), wallpaper_debug(look.wallpaper), p.library_sort,
      p.library_loader, list_debug(discover.advanced_exclusions), discover.advanced_open,
      discover.photosensitivity_warning_dismissed, discover.hide_installed_modpacks, some(discover.source));
}

std::vector<BundleEntry> fact_entries(const BundleFacts& facts) {
  const auto& s = facts.settings;
  std::vector<BundleEntry> entries;
  entries.push_back(
      {"about.txt", fmt::format("{} {}\nsystem: {} {}\ninstances: {}\naccounts: {}\n", launcher_name, launcher_version,
                                build_system(), build_architecture(), facts.records.size(), s.accounts.size())});
  const auto& launch = s.launch;
  entries.push_back(
      {"settings.txt",
       fmt::format("memory: min {} MB, max {} MB\npreferences: {}\ndownload concurrency: {}\n"
                   "mirrors: {} (source preference: {})\n"
                   "launch defaults: window {}x{}, fullscreen {}, {} JVM arguments, {} game arguments, {} environment "
                   "variables, pre-launch {}, wrapper {}, post-exit {}\n",
                   some(s.default_min_memory_mb), some(s.default_max_memory_mb), debug_preferences(s.preferences),
                   some(s.download_concurrency), s.mirrors.size(), name_of(s.effective_download_source()),
                   some(launch.window_width), some(launch.window_height), some(launch.fullscreen),
                   launch.jvm_arguments.size(), launch.game_arguments.size(), launch.environment.size(),
                   launch.pre_launch.has_value(), launch.wrapper.has_value(), launch.post_exit.has_value())});
  std::string java;
  for (const auto& row : facts.java) {
    const auto& runtime = row.runtime;
    java += fmt::format("Java {} {} {}{} — {}\n", runtime.version, runtime.implementor.value_or("unknown vendor"),
                        runtime.architecture.value_or("unknown arch"), row.disabled ? " (turned off)" : "",
                        display(runtime.home));
  }
  entries.push_back({"java.txt", std::move(java)});
  std::string games;
  for (const auto& record : facts.records) {
    games += fmt::format("{} · {} · {} {} · installed: {} · played {} s\n", record.id, record.game_version,
                         instances::display_name(record.loader), record.loader_version.value_or("-"), record.installed,
                         record.play_seconds);
  }
  entries.push_back({"instances.txt", std::move(games)});
  std::string tasks;
  for (const auto& task : facts.finished) {
    tasks += fmt::format("{} · {} · {}\n", label_text(task.label), name_of(task.category), outcome_text(task.outcome));
  }
  entries.push_back({"activity.txt", std::move(tasks)});
  return entries;
}

std::expected<void, IoError> write_bundle(const fs::path& destination, std::span<const BundleEntry> entries) {
  namespace zip = tervane_archive::zip;
  auto made = own_temporary(destination);
  if (!made) return std::unexpected(std::move(made.error()));
  const fs::path temporary = made->path;
  made->file.close();
  auto fail = [&](IoError error) -> std::expected<void, IoError> {
    discard(temporary);
    return std::unexpected(std::move(error));
  };
  auto writer = zip::Writer::create(temporary, {.force_zip64 = false, .deflate_level = 6});
  if (!writer) return fail(zip_failure(writer.error()));
  for (const auto& entry : entries) {
    if (auto added = writer->add_bytes(entry.name, entry.text); !added) return fail(zip_failure(added.error()));
  }
  if (auto finished = writer->finish(); !finished) return fail(zip_failure(finished.error()));
  if (auto published = tervane_io::publish(temporary, destination); !published)
    return fail(IoError::at(destination, published.error().code));
  return {};
}

std::expected<void, IoError> write_text(const fs::path& destination, std::string_view text) {
  auto made = own_temporary(destination);
  if (!made) return std::unexpected(std::move(made.error()));
  const fs::path temporary = made->path;
  auto fail = [&](IoError error) -> std::expected<void, IoError> {
    discard(temporary);
    return std::unexpected(std::move(error));
  };
  if (auto error = made->file.write_all(text)) return fail(IoError::at(temporary, error));
  if (auto error = made->file.close()) return fail(IoError::at(temporary, error));
  if (auto published = tervane_io::publish(temporary, destination); !published)
    return fail(IoError::at(destination, published.error().code));
  return {};
}

}  // namespace tervane_core::diagnostics::bundle
