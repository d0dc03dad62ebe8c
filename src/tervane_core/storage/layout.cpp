/*
 * Joins fixed names to one root folder to give each path, and guards the few names that callers
 * supply. A version name, staging kind or game id passes through `component`, which ends the
 * program unless the text is one path component. Game ids then go through `fitted`, which shortens
 * a long one to keep the finished name within 255 bytes. Paths inside a game's folder build on
 * `profile`, staging and deletion paths on `operations`, so a change there moves all that stand
 * below. The root and the arguments alone decide a result.
 */
#include "tervane_core/storage/layout.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "tervane_core/display.hpp"

namespace tervane_core::storage {
namespace {

// An id or version that is not one component would let a joined path leave its folder
// (`meta/natives/../../x`). Reaching this is a missing check at the caller.
std::string_view component(std::string_view text, const char* what) {
  if (!is_plain_component(text)) {
    // Written before the abort, since `abort` need not flush buffered output. The death tests
    // match on this wording.
    std::fputs(fmt::format("layout: {} {} is not a plain path component\n", what, quoted(text)).c_str(), stderr);
    std::abort();
  }
  return text;
}

// File names longer than this are refused by the usual file systems.
constexpr std::size_t kNameLimit = 255;

// The id as a part of a file name with `room` bytes left for it. A longer id (an old library
// or database may hold one) is cut at a character boundary and followed by '~' and a hash of
// the whole id: distinct ids keep distinct names, and '~' never occurs in an id the store
// makes, so a cut name cannot meet a real id.
std::string fitted(std::string_view id, std::size_t room) {
  // The short form takes up to 81 bytes (64 of the id, '~' and 16 hex digits), so `room` must be
  // at least 81. An id of exactly `room` bytes still stands whole.
  if (id.size() <= room) return std::string(id);
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (const char c : id) {
    // The cast keeps bytes above 0x7F from being sign-extended where `char` is signed, which would
    // give the same id another hash and so another folder.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  // `id[cut]` is the first byte dropped. While it is a UTF-8 continuation byte the cut would split
  // a character, so it steps back: with a three-byte character at bytes 63 to 65, the cut moves
  // from 64 to 63 and leaves that character out whole.
  std::size_t cut = 64;
  while (cut > 0 && (static_cast<unsigned char>(id[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("{}~{:016x}", id.substr(0, cut), hash);
}

}  // namespace

bool is_plain_component(std::string_view text) noexcept {
  if (text.empty() || text == "." || text == "..") return false;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Testing single bytes is enough for UTF-8, where the bytes of a multi-byte character are all
    // 0x80 or above and cannot pass for a separator. The backslash is refused on every platform,
    // not just where it separates folders.
    if (b == '/' || b == '\\' || b < 0x20 || b == 0x7F) return false;
  }
  // C1 control characters U+0080..U+009F are encoded as C2 80..C2 9F.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    // U+0085 (C2 85) is refused, while U+00A0 (C2 A0) passes.
    if (lead == 0xC2 && next >= 0x80 && next <= 0x9F) return false;
  }
  return true;
}

std::filesystem::path Layout::database() const { return root_ / "launcher.db"; }
std::filesystem::path Layout::settings() const { return root_ / "settings.json"; }
std::filesystem::path Layout::activity_log() const { return root_ / "activity.jsonl"; }
std::filesystem::path Layout::library_index() const { return root_ / "library.json"; }
std::filesystem::path Layout::replace_schemes() const { return root_ / "schematic-replace.json"; }
std::filesystem::path Layout::skin_server_key() const { return root_ / "skin-server.pem"; }

std::filesystem::path Layout::logs() const { return root_ / "logs"; }
std::filesystem::path Layout::launcher_log() const { return logs() / "launcher.log"; }
std::filesystem::path Layout::earlier_launcher_log() const { return logs() / "launcher.1.log"; }
std::filesystem::path Layout::locks() const { return root_ / "locks"; }
std::filesystem::path Layout::writer_lock() const { return locks() / "writer.lock"; }

std::filesystem::path Layout::partial_downloads() const { return root_ / "partial-downloads"; }
std::filesystem::path Layout::downloads() const { return root_ / "downloads"; }
std::filesystem::path Layout::updates() const { return root_ / "updates"; }
std::filesystem::path Layout::runtimes() const { return root_ / "runtimes"; }
std::filesystem::path Layout::injector() const { return root_ / "injector"; }
std::filesystem::path Layout::themes() const { return root_ / "themes"; }
std::filesystem::path Layout::meta() const { return root_ / "meta"; }
std::filesystem::path Layout::versions() const { return meta() / "versions"; }
std::filesystem::path Layout::libraries() const { return meta() / "libraries"; }
std::filesystem::path Layout::assets() const { return meta() / "assets"; }
std::filesystem::path Layout::natives(std::string_view version_name) const {
  return meta() / "natives" / component(version_name, "version name");
}

std::filesystem::path Layout::cache() const { return root_ / "cache"; }
std::filesystem::path Layout::content_cache() const { return cache() / "content.sqlite"; }
std::filesystem::path Layout::translation_cache() const { return cache() / "translations.sqlite"; }
std::filesystem::path Layout::skin_textures() const { return cache() / "skin-textures"; }
std::filesystem::path Layout::model_cache() const { return cache() / "block-assets"; }
std::filesystem::path Layout::map_cache() const { return cache() / "world-map" / "seed"; }

std::filesystem::path Layout::skins() const { return root_ / "skins"; }
std::filesystem::path Layout::skin_library_index() const { return skins() / "library.json"; }

std::filesystem::path Layout::profiles() const { return root_ / "profiles"; }
std::filesystem::path Layout::profile(std::string_view id) const {
  // The whole id is checked before `fitted` may cut it, so a separator in the dropped part still
  // stops the program.
  return profiles() / fitted(component(id, "game id"), kNameLimit);
}
std::filesystem::path Layout::game(std::string_view id) const { return profile(id) / "game"; }
std::filesystem::path Layout::history(std::string_view id) const { return profile(id) / "history.jsonl"; }
std::filesystem::path Layout::pending_downloads(std::string_view id) const {
  return profile(id) / "pending-downloads.json";
}
std::filesystem::path Layout::snapshots(std::string_view id) const { return profile(id) / "snapshots"; }
std::filesystem::path Layout::thumbnails(std::string_view id) const { return profile(id) / "thumbnails"; }
std::filesystem::path Layout::map_tiles(std::string_view id) const { return profile(id) / "map-cache"; }
std::filesystem::path Layout::schematic_ops(std::string_view id) const { return profile(id) / "schematic-ops"; }
std::filesystem::path Layout::schematic_order(std::string_view id) const {
  return profile(id) / "schematic-order.json";
}
std::filesystem::path Layout::schematic_packs(std::string_view id) const {
  return profile(id) / "schematic-packs.json";
}
std::filesystem::path Layout::schematic_sources(std::string_view id) const {
  return profile(id) / "schematic-sources.json";
}

std::filesystem::path Layout::state() const { return root_ / "state"; }
std::filesystem::path Layout::operations() const { return state() / "operations"; }
std::filesystem::path Layout::sessions() const { return state() / "sessions"; }
std::filesystem::path Layout::staging(std::string_view kind, std::string_view id) const {
  const std::string_view prefix = component(kind, "staging kind");
  // The prefix and its '-' come out of the same 255 bytes: "copy" leaves 250 for the id. An id of
  // 252 bytes thus stands whole under `profiles` but shortened here.
  return operations() / fmt::format("{}-{}", prefix, fitted(component(id, "game id"), kNameLimit - prefix.size() - 1));
}
std::filesystem::path Layout::deletion(std::string_view id, std::uint64_t created) const {
  // Room for "delete-", '-' and the largest time.
  constexpr std::size_t room = kNameLimit - 7 - 1 - 20;
  // The sum leaves 227 bytes for the id. Reserving all 20 digits whatever `created` holds means an
  // id is shortened the same way in each of its deletions.
  return operations() / fmt::format("delete-{}-{}", fitted(component(id, "game id"), room), created);
}

std::string Layout::natives_name(std::string_view game_version, std::string_view loader_word,
                                 std::optional<std::string_view> loader_version) {
  // An empty loader version counts as none, else the name would hold a gap, as in
  // "forge-loader--1.20.1". The test for a value must come before `->empty()`, which needs one.
  if (loader_word.empty() || !loader_version || loader_version->empty()) {
    return std::string(game_version);
  }
  return fmt::format("{}-loader-{}-{}", loader_word, *loader_version, game_version);
}

// `natives_name` joins its parts unchecked; `natives` then checks the finished name, so a
// separator in either version stops the program here.
LaunchFolders Layout::launch_folders(std::string_view id, std::string_view game_version, std::string_view loader_word,
                                     std::optional<std::string_view> loader_version) const {
  return LaunchFolders{
      .libraries = libraries(),
      .versions = versions(),
      .assets = assets(),
      .natives = natives(natives_name(game_version, loader_word, loader_version)),
      .game = game(id),
  };
}

}  // namespace tervane_core::storage
