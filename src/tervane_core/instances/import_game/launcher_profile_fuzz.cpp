// Fuzz target of the plain game folder's version reader: "versions/<id>/<id>.json" and the
// client jars are whatever another launcher (or its user) left. The input is parts split at NUL
// bytes, each a header line and a body: "<id>" writes the body as that version's document,
// "@<id>" as the "version.json" of its jar, "%<id>" as the jar itself, "+<id>" gives the version
// its own game files. Every header is also asked for as a version, unchecked.
// Whatever reads names a game version without white space and a loader version exactly when it
// names a loader, never from the documents planted beside "versions", and reads the same twice;
// chains hold distinct one-part ids within the limit; detection offers exactly the versions that
// read, each with a game folder inside the picked folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_archive/zip.hpp"
#include "tervane_core/instances/import_game/detection.hpp"
#include "tervane_core/instances/import_game/profile.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

// Named: the unity build puts the targets of a folder into one file.
namespace launcher_profile_checks {

namespace fs = std::filesystem;
namespace import_game = tervane_core::instances::import_game;
namespace profile = import_game::profile;
using import_game::detection::ProfileGame;
using tervane_core::instances::Loader;

constexpr std::string_view marker = "planted";

void write(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_jar(const fs::path& path, std::string_view version_json) {
  auto zip = tervane_archive::zip::Writer::create(path, {.deflate_level = 1});
  if (!zip || !zip->add_bytes("version.json", std::string(version_json))) return;
  (void)zip->finish();
}

// A client jar naming a planted game, made once.
const std::string& planted_jar() {
  static const std::string* const bytes = [] {
    auto zip = tervane_archive::zip::Writer::create_in_memory({});
    if (!zip || !zip->add_bytes("version.json", R"({"id":"9.9-planted"})")) std::abort();
    auto finished = zip->finish_bytes();
    if (!finished) std::abort();
    return new std::string(std::move(*finished));
  }();
  return *bytes;
}

// "<temp>/…/game", the folder the user picks, removed when the input is done. Beside its
// "versions" lie documents and jars that only an id climbing out of "versions" reaches.
struct Scratch {
  tervane_testkit::TempDir base{"tervane-launcher-profile-fuzz"};
  fs::path game = base.path() / "game";
  fs::path versions = game / "versions";

  Scratch() {
    std::error_code ec;
    fs::create_directories(versions, ec);
    fs::create_directories(game / "x", ec);
    const std::string_view document =
        R"({"id":"9.9-planted","clientVersion":"9.9-planted","inheritsFrom":"9.9-planted",)"
        R"("patches":[{"id":"fabric","version":"planted"}],"libraries":[{"name":"net.fabricmc:fabric-loader:planted"}]})";
    for (const char* name : {"x.json", "...json", "x/x.json"}) write(game / name, document);
    for (const char* name : {"x.jar", "...jar"}) write(game / name, planted_jar());
  }
};

bool writable_name(std::string_view name) {
  return !name.empty() && name.size() <= 200 && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

bool one_component(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool same(const std::optional<ProfileGame>& a, const std::optional<ProfileGame>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->game_version == b->game_version && a->loader == b->loader && a->loader_version == b->loader_version);
}

bool has_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto scalar = tervane_text::next_scalar(text, at);
    if (tervane_text::is_white_space(scalar.value)) return true;
    at += scalar.bytes.size();
  }
  return false;
}

bool inside(const fs::path& path, const fs::path& folder) {
  const fs::path normal = path.lexically_normal();
  const fs::path base = folder.lexically_normal();
  auto at = normal.begin();
  for (const auto& part : base) {
    if (at == normal.end() || *at != part) return false;
    ++at;
  }
  return true;
}

void check_game(const std::optional<ProfileGame>& game, bool planted_in_input) {
  if (!game) return;
  if (game->game_version.empty() || has_white_space(game->game_version)) std::abort();
  if (!tervane_text::is_valid_utf8(game->game_version)) std::abort();
  if (game->loader_version.has_value() != (game->loader != Loader::Vanilla)) std::abort();
  if (game->loader_version && !tervane_text::is_valid_utf8(*game->loader_version)) std::abort();
  if (!planted_in_input && (game->game_version.find(marker) != std::string::npos ||
                            game->loader_version.value_or("").find(marker) != std::string::npos))
    std::abort();
}

// Gives whether the chain holds any document.
bool check_chain(const fs::path& versions, const std::string& id) {
  const auto chain = profile::Chain::load(versions, id);
  if (chain.ids.size() != chain.documents.size() || chain.ids.size() > profile::chain_limit) std::abort();
  std::set<std::string_view> seen;
  for (const auto& each : chain.ids)
    if (!one_component(each) || !seen.insert(each).second) std::abort();
  if (!chain.ids.empty() && chain.ids.front() != id) std::abort();
  for (const auto& document : chain.documents)
    if (!document.ref().is_object()) std::abort();
  for (const auto& library : chain.libraries()) {
    if (library.group.find(':') != std::string::npos || library.artifact.find(':') != std::string::npos ||
        library.version.find(':') != std::string::npos)
      std::abort();
    const std::string build = profile::forge_build(library.version);
    if (build != library.version &&
        (build.empty() || build.find('-') != std::string::npos || library.version.find(build) == std::string::npos))
      std::abort();
  }
  for (const char* name : {"--fml.forgeVersion", "--fml.mcVersion", "--tweakClass"})
    if (const auto value = chain.argument(name); value && value->empty()) std::abort();
  if (const auto named = profile::game_in_name(id)) {
    if (named->empty() || id.find(*named) == std::string::npos) std::abort();
    for (const char c : *named)
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '-')) std::abort();
  }
  return !chain.documents.empty();
}

}  // namespace launcher_profile_checks

namespace fuzz_targets {

int launcher_profile_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace launcher_profile_checks;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool planted_in_input = input.find(marker) != std::string_view::npos;
  const Scratch scratch;
  const fs::path& game = scratch.game;
  const fs::path& versions = scratch.versions;
  std::error_code ec;

  std::vector<std::string> asked;
  std::set<std::string> written;
  for (std::size_t start = 0, parts = 0; start <= input.size() && parts < 16; ++parts) {
    std::size_t end = input.find('\0', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view part = input.substr(start, end - start);
    start = end + 1;
    const std::size_t line = part.find('\n');
    std::string_view header = part.substr(0, line);
    const std::string_view body = line == std::string_view::npos ? std::string_view() : part.substr(line + 1);
    const char kind = header.empty() ? ' ' : header.front();
    if (kind == '@' || kind == '%' || kind == '+') header.remove_prefix(1);
    const std::string id(header);
    asked.push_back(id);
    if (!writable_name(id)) continue;
    fs::create_directories(versions / id, ec);
    if (ec) continue;
    written.insert(id);
    if (kind == '@') {
      write_jar(versions / id / (id + ".jar"), body);
    } else if (kind == '%') {
      write(versions / id / (id + ".jar"), body);
    } else if (kind == '+') {
      fs::create_directories(versions / id / "mods", ec);
    } else {
      write(versions / id / (id + ".json"), body);
    }
  }

  // Each id's answer, checked to be the same on a second read.
  std::map<std::string, std::optional<ProfileGame>> answers;
  for (const auto& id : asked) {
    if (answers.contains(id)) continue;
    const auto first = profile::read(versions, id);
    if (!same(first, profile::read(versions, id))) std::abort();
    answers.emplace(id, first);
    check_game(first, planted_in_input);
    if (!check_chain(versions, id) && first) std::abort();
  }

  const auto found = import_game::detection::detect(game, profile::read);
  std::set<std::string> offered;
  if (!found) {
    if (found.error().message().empty() || found.error().kind() != import_game::ImportError::Kind::Unrecognized)
      std::abort();
  } else {
    if (found->empty()) std::abort();
    for (const auto& each : *found) {
      if (!each.plain_folder) std::abort();
      if (!written.contains(each.name)) std::abort();
      offered.insert(each.name);
      if (each.game_dir != game && each.game_dir != versions / each.name) std::abort();
      if (!inside(each.game_dir, game)) std::abort();
      if (!same(ProfileGame{each.game_version, each.loader, each.loader_version}, answers.at(each.name))) std::abort();
    }
  }
  // Every version folder with a name that shows as itself is offered exactly when it reads.
  for (const auto& id : written)
    if (tervane_text::is_valid_utf8(id) && answers.at(id).has_value() != offered.contains(id)) std::abort();
  return 0;
}

}  // namespace fuzz_targets
