/*
 * Works out which loader and game a version runs by loading its chain of JSON documents and trying
 * clues in a fixed order. Control starts in read: Chain::load collects the documents,
 * decide_loader runs next, and decide_game_version, which may open client jars, follows once the
 * loader is settled. The Chain accessors flatten the documents in chain order, so a child's
 * entries come before its parents'. Failures travel as empty optionals: some let the next clue
 * try, others end the read.
 */
#include "tervane_core/instances/import_game/profile.hpp"

#include <array>
#include <fstream>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <re2/re2.h>

#include "tervane_archive/zip.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances::import_game::profile {

namespace fs = std::filesystem;

namespace {

// Compiled on first use; C++ guards the initialisation, so concurrent first calls compile once.
const re2::RE2& game_version_pattern() {
  // The part before the capture keeps a match from starting inside a longer number: in "11.2" the
  // "1.2" follows a digit and is refused, while in "0.15.7-1.20.4" the "1.20.4" follows a dash and
  // is taken. The end is not anchored, so "1.20.1-rc1-extra" gives "1.20.1-rc1".
  static const re2::RE2 pattern(
      R"((?:^|[^0-9.])(\d{2}w\d{2}[a-z]|(?:1\.\d+(?:\.\d+)?|[2-9]\d\.\d+(?:\.\d+)?)(?:-(?:pre|rc|snapshot-)\d+)?))");
  return pattern;
}

// Ids and jar names come from the documents: as path parts they must not climb out of
// "versions" or reach into another folder.
bool is_one_component(std::string_view name) {
  // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
  // there.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool is_plain_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::status(path, ec));
}

bool has_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto scalar = tervane_text::next_scalar(text, at);
    if (tervane_text::is_white_space(scalar.value)) return true;
    at += scalar.bytes.size();
  }
  return false;
}

// The pieces are views into `text`, which has to outlive them. A run of spaces adds no empty
// piece: after the first one `start` equals `at`, so the next is skipped.
std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto scalar = tervane_text::next_scalar(text, at);
    if (tervane_text::is_white_space(scalar.value)) {
      if (at > start) pieces.push_back(text.substr(start, at - start));
      start = at + scalar.bytes.size();
    }
    at += scalar.bytes.size();
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

// Whole documents, but never more than `document_limit` bytes: none for a larger file.
std::optional<std::string> read_document(const fs::path& path) {
  // Not regular: a pipe or device would block or never end.
  if (!is_plain_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  std::array<char, 65'536> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
    // Tested after every block, so a file that grows during the read is caught too and at most one
    // buffer beyond the limit is held. Exactly `document_limit` bytes still pass.
    if (text.size() > document_limit) return std::nullopt;
  }
  // Reaching the end does not set this state; a read error does, and half a document must not be
  // handed on.
  if (in.bad()) return std::nullopt;
  return text;
}

std::optional<tervane_json::Value> read_object(std::string_view text) {
  auto parsed = tervane_json::parse(text);
  if (!parsed || !parsed->ref().is_object()) return std::nullopt;
  return std::move(*parsed);
}

std::optional<std::string_view> text_at(tervane_json::ValueRef object, std::string_view key) {
  const auto member = object.find(key);
  return member ? member->as_string() : std::nullopt;
}

// The member's text without surrounding white space, when that leaves something.
std::optional<std::string_view> trimmed_at(tervane_json::ValueRef object, std::string_view key) {
  const auto text = text_at(object, key);
  if (!text) return std::nullopt;
  const auto trimmed = tervane_text::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// The only use of the zip layer: the client jar's "version.json", at most `version_json_limit`
// bytes of it.
std::optional<std::string> version_json_of(const fs::path& jar) {
  if (!is_plain_file(jar)) return std::nullopt;
  auto archive = tervane_archive::zip::Reader::open(jar);
  if (!archive) return std::nullopt;
  const auto index = archive->find("version.json");
  if (!index) return std::nullopt;
  // Reading a prefix bounds the memory used, whatever size the entry unpacks to.
  auto bytes = archive->read_prefix(*index, version_json_limit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<std::string> game_in_jar(const fs::path& jar) {
  const auto text = version_json_of(jar);
  if (!text) return std::nullopt;
  const auto document = read_object(*text);
  if (!document) return std::nullopt;
  const auto id = trimmed_at(document->ref(), "id");
  if (!id) return std::nullopt;
  // The id is already trimmed, so it cannot begin with " / " and the cut leaves something. Without
  // a separator `find` gives npos and the whole id is kept.
  return std::string(id->substr(0, id->find(" / ")));
}

const Library* first_library(const std::vector<Library>& libraries, std::string_view group, std::string_view artifact) {
  for (const auto& library : libraries)
    if (library.group == group && library.artifact == artifact) return &library;
  return nullptr;
}

bool is_legacy_fabric(const std::vector<Library>& libraries) {
  for (const auto& library : libraries)
    if (library.group == "net.legacyfabric") return true;
  return false;
}

struct LoaderFound {
  Loader loader = Loader::Vanilla;
  std::optional<std::string> version{};
};

// The loader, none when it cannot be told. A found loader without a version cannot happen:
// every rule that names one also gives its version or gives up.
std::optional<LoaderFound> decide_loader(const Chain& chain) {
  for (const auto& patch : chain.patches()) {
    if (patch.id == "fabric") return LoaderFound{Loader::Fabric, patch.version};
    if (patch.id == "quilt") return LoaderFound{Loader::Quilt, patch.version};
    if (patch.id == "forge") return LoaderFound{Loader::Forge, patch.version};
    if (patch.id == "neoforge") return LoaderFound{Loader::NeoForge, patch.version};
  }

  // Kept in a local because the pointers that first_library returns below lead into it.
  const auto libraries = chain.libraries();
  // Legacy Fabric names the Fabric loader too, but its games are not Fabric's.
  const bool legacy_fabric = is_legacy_fabric(libraries);
  // Stands before the Fabric rule because a version listing both loader libraries counts as Quilt.
  if (const auto* quilt = first_library(libraries, "org.quiltmc", "quilt-loader"))
    return LoaderFound{Loader::Quilt, quilt->version};
  if (!legacy_fabric) {
    if (const auto* fabric = first_library(libraries, "net.fabricmc", "fabric-loader"))
      return LoaderFound{Loader::Fabric, fabric->version};
  }

  // This library shows that NeoForge is there, but carries a version of its own: 2.0.17 may stand
  // beside NeoForge 20.4.80. The loader version is therefore sought in the arguments first, then
  // in the NeoForge libraries.
  for (const auto& library : libraries) {
    if (library.group != "net.neoforged.fancymodloader" || (library.artifact != "loader" && library.artifact != "core"))
      continue;
    if (auto version = chain.argument("--fml.neoForgeVersion"))
      return LoaderFound{Loader::NeoForge, std::move(version)};
    if (auto version = chain.argument("--fml.forgeVersion")) return LoaderFound{Loader::NeoForge, std::move(version)};
    if (const auto* neoforge = first_library(libraries, "net.neoforged", "neoforge"))
      return LoaderFound{Loader::NeoForge, neoforge->version};
    if (const auto* forge = first_library(libraries, "net.neoforged", "forge"))
      return LoaderFound{Loader::NeoForge, forge_build(forge->version)};
    // Giving up here keeps a known loader without a known version from falling through to the
    // Forge or vanilla answer.
    return std::nullopt;
  }

  for (const auto& library : libraries) {
    if (library.group != "net.minecraftforge" ||
        (library.artifact != "minecraftforge" && library.artifact != "fmlloader" && library.artifact != "forge"))
      continue;
    // With the argument 47.2.3 and the library version 1.20.1-47.2.0 the answer is 47.2.3; without
    // the argument it is 47.2.0.
    if (auto version = chain.argument("--fml.forgeVersion")) return LoaderFound{Loader::Forge, std::move(version)};
    return LoaderFound{Loader::Forge, forge_build(library.version)};
  }

  // No loader that can be named: vanilla unless something says a loader is there anyway.
  if (legacy_fabric) return std::nullopt;
  for (const auto& library : libraries) {
    if ((library.group == "com.cleanroommc" && library.artifact == "cleanroom") ||
        (library.group == "com.mumfrey" && library.artifact == "liteloader") ||
        ((library.group == "net.optifine" || library.group == "optifine") &&
         library.artifact.find("launchwrapper") == std::string::npos))
      return std::nullopt;
  }
  // The first document that names a main class settles this check; those further up the chain are
  // not looked at.
  for (const auto& document : chain.documents) {
    const auto main_class = trimmed_at(document.ref(), "mainClass");
    if (!main_class) continue;
    for (const std::string_view prefix :
         {"net.minecraftforge", "net.neoforged", "top.outlands", "net.fabricmc", "org.quiltmc", "cpw.mods"})
      if (main_class->starts_with(prefix)) return std::nullopt;
    break;
  }
  if (const auto tweak = chain.argument("--tweakClass"); tweak && !tweak->starts_with("net.minecraft.launchwrapper."))
    return std::nullopt;
  // read has turned away empty chains, so front() is valid. A version that inherits may change its
  // parent in a way no rule above could name.
  if (trimmed_at(chain.documents.front().ref(), "inheritsFrom")) return std::nullopt;
  return LoaderFound{};
}

std::optional<std::string> decide_game_version(const Chain& chain, const fs::path& versions,
                                               const std::string& requested) {
  // The first clue found is final even if read then refuses it: a clientVersion of "1.20 .1" is
  // not replaced by a later source.
  for (const auto& document : chain.documents)
    if (const auto client = trimmed_at(document.ref(), "clientVersion")) return std::string(*client);
  for (const auto& patch : chain.patches())
    if (patch.id == "game") return patch.version;
  if (auto version = chain.argument("--fml.mcVersion")) return version;
  // Searched from the far end, where the parent named is closest to the game: neo inherits
  // neo-base, which inherits 1.20.4, and this gives "1.20.4", not "neo-base". That parent's
  // document need not exist.
  for (auto document = chain.documents.rbegin(); document != chain.documents.rend(); ++document)
    if (const auto parent = trimmed_at(document->ref(), "inheritsFrom")) return std::string(*parent);
  if (auto version = chain.jar_game(versions)) return version;
  for (const auto& library : chain.libraries()) {
    if ((library.group == "org.quiltmc" || library.group == "net.fabricmc") && library.artifact == "intermediary")
      return library.version;
    if (library.group == "net.minecraftforge" && (library.artifact == "forge" || library.artifact == "fmlloader")) {
      // "1.7.10-10.13.4.1614-1.7.10" gives "1.7.10"; without a dash the search goes on to the next
      // library.
      const auto dash = library.version.find('-');
      if (dash != std::string::npos) return library.version.substr(0, dash);
    }
  }
  for (const auto& document : chain.documents) {
    if (!trimmed_at(document.ref(), "id")) continue;
    if (auto version = game_in_name(*text_at(document.ref(), "id"))) return version;
    break;
  }
  return game_in_name(requested);
}

}  // namespace

Chain Chain::load(const fs::path& versions, std::string_view id) {
  Chain chain;
  std::unordered_set<std::string> seen;
  std::string current(id);
  // The insert stands last, so a name is marked as seen only when it is about to be read. If a
  // inherits b and b inherits a, the second insert of a fails and the loop ends with two
  // documents.
  while (chain.documents.size() < chain_limit && is_one_component(current) && seen.insert(current).second) {
    const auto text = read_document(versions / current / (current + ".json"));
    if (!text) break;
    auto document = read_object(*text);
    if (!document) break;
    const auto parent = trimmed_at(document->ref(), "inheritsFrom");
    // Copied before the document is moved, because `parent` is a view of its text.
    std::string next = parent ? std::string(*parent) : std::string();
    // Id and document are pushed together, so the two lists stay equally long; a failed document
    // adds neither.
    chain.ids.push_back(std::move(current));
    chain.documents.push_back(std::move(*document));
    if (next.empty()) break;
    current = std::move(next);
  }
  return chain;
}

std::optional<std::string> Chain::argument(std::string_view name) const {
  for (const auto& document : documents) {
    std::vector<std::string_view> tokens;
    if (const auto arguments = document.find("arguments")) {
      if (const auto game = arguments->find("game"); game && game->is_array()) {
        // Entries that are not text, such as rule objects, are left out, so the texts around them
        // become neighbours.
        for (std::size_t i = 0; i < game->size(); ++i)
          if (const auto token = game->at(i).as_string()) tokens.push_back(*token);
      }
    }
    if (const auto legacy = text_at(document.ref(), "minecraftArguments")) {
      const auto pieces = split_at_white_space(*legacy);
      tokens.insert(tokens.end(), pieces.begin(), pieces.end());
    }
    // A last token has no value after it and is skipped. Adding to `i` also avoids the wrap of
    // size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      if (tokens[i] != name) continue;
      if (!tokens[i + 1].empty()) return std::string(tokens[i + 1]);
      // Only the first occurrence in a document counts: if its value is empty, the search moves to
      // the next document, not to a later repeat.
      break;
    }
  }
  return std::nullopt;
}

// Texts are kept as they stand and may be empty; an entry that lacks either one is dropped.
std::vector<Patch> Chain::patches() const {
  std::vector<Patch> out;
  for (const auto& document : documents) {
    const auto list = document.find("patches");
    if (!list || !list->is_array()) continue;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const auto entry = list->at(i);
      const auto id = text_at(entry, "id");
      const auto version = text_at(entry, "version");
      if (id && version) out.push_back({std::string(*id), std::string(*version)});
    }
  }
  return out;
}

std::vector<Library> Chain::libraries() const {
  std::vector<Library> out;
  for (const auto& document : documents) {
    const auto list = document.find("libraries");
    if (!list || !list->is_array()) continue;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const auto name = text_at(list->at(i), "name");
      if (!name) continue;
      // In "net.neoforged:neoforge:20.4.80:universal" the colons are at 13, 22 and 30, so the
      // version is the 7 characters from 23. Without a third colon it is the rest of the name.
      const auto first = name->find(':');
      if (first == std::string_view::npos) continue;
      const auto second = name->find(':', first + 1);
      if (second == std::string_view::npos) continue;
      const auto third = name->find(':', second + 1);
      out.push_back(
          {std::string(name->substr(0, first)), std::string(name->substr(first + 1, second - first - 1)),
           std::string(name->substr(second + 1, third == std::string_view::npos ? third : third - second - 1))});
    }
  }
  return out;
}

std::optional<std::string> Chain::jar_game(const fs::path& versions) const {
  std::vector<std::string> candidates;
  for (const auto& document : documents)
    if (const auto jar = trimmed_at(document.ref(), "jar")) candidates.emplace_back(*jar);
  candidates.insert(candidates.end(), ids.begin(), ids.end());
  for (const auto& jar : candidates) {
    // Needed for the names taken from "jar"; the ids already passed this check in load.
    if (!is_one_component(jar)) continue;
    if (auto game = game_in_jar(versions / jar / (jar + ".jar"))) return game;
  }
  return std::nullopt;
}

std::optional<detection::ProfileGame> read(const fs::path& versions, const std::string& id) {
  const auto chain = Chain::load(versions, id);
  // decide_loader looks at the first document, so an empty chain has to end here.
  if (chain.documents.empty()) return std::nullopt;
  auto loader = decide_loader(chain);
  if (!loader) return std::nullopt;
  auto game = decide_game_version(chain, versions, id);
  if (!game || game->empty() || has_white_space(*game)) return std::nullopt;
  return detection::ProfileGame{std::move(*game), loader->loader, std::move(loader->version)};
}

std::string forge_build(std::string_view version) {
  const auto first = version.find('-');
  if (first == std::string_view::npos) return std::string(version);
  // "1.7.10-10.13.4.1614-1.7.10" has dashes at 6 and 19, which leaves the 12 characters
  // "10.13.4.1614".
  const auto second = version.find('-', first + 1);
  const auto build = version.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
  // "1.20.1-" has an empty build and is returned whole, so the result is empty only for an empty
  // input.
  return std::string(build.empty() ? version : build);
}

std::optional<std::string> game_in_name(std::string_view text) {
  std::string found;
  if (!re2::RE2::PartialMatch(text, game_version_pattern(), &found)) return std::nullopt;
  return found;
}

}  // namespace tervane_core::instances::import_game::profile
