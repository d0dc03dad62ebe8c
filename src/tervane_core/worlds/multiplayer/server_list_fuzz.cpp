// Fuzz target of the server list: "servers.dat" is the player's file (or whatever wrote it), read
// from a temporary game folder. Byte 0 picks an edit (none, add, update, remove, move), byte 1 its
// position and values, the rest is the file. What lists must hold valid UTF-8 names and addresses
// and icons within their caps. An edit that succeeds must read back as asked, keep every other
// server and every other key of the file (compared through the tag reader), and keep the old file
// as "servers.dat_old"; an edit that is refused, or a damaged file, leaves the file byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"

namespace server_list_fuzzing {

namespace fs = std::filesystem;
namespace server_list = tervane_core::worlds::multiplayer::server_list;
using tervane_core::worlds::multiplayer::AcceptTextures;
using tervane_core::worlds::multiplayer::ServerEntry;
using tervane_core::worlds::multiplayer::ServerError;
using tervane_nbt::Tag;

std::optional<std::vector<std::uint8_t>> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tags compared as the writer lays them out: floats holding NaN compare too.
std::vector<std::uint8_t> bytes_of(const Tag& tag) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(tag.kind())};
  tervane_nbt::write_payload(out, tag);
  return out;
}

void same(const Tag& a, const Tag& b) {
  if (bytes_of(a) != bytes_of(b)) std::abort();
}

// The values an edit may ask for, and what a read gives after it (none: refused as invalid).
struct Asked {
  std::string name;
  std::string ip;
  AcceptTextures accept;
  std::optional<std::pair<std::string, std::string>> stored;
};

const std::vector<Asked>& asked() {
  static const std::vector<Asked> rows = {
      {"Home", "home.example:25566", AcceptTextures::Yes, {{"Home", "home.example:25566"}}},
      {"  Padded\t", " play.example.org\n", AcceptTextures::Unset, {{"Padded", "play.example.org"}}},
      {"Caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x98\x80",
       "[::1]:25565",
       AcceptTextures::No,
       {{"Caf\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x98\x80", "[::1]:25565"}}},
      {std::string(255, 'n'),
       std::string(255, 'a'),
       AcceptTextures::Unset,
       {{std::string(255, 'n'), std::string(255, 'a')}}},
      {std::string(256, 'n'), "a.example", AcceptTextures::Unset, std::nullopt},
      {"Name", std::string(256, 'a'), AcceptTextures::Unset, std::nullopt},
      {"", "a.example", AcceptTextures::Unset, std::nullopt},
      {"   ", "a.example", AcceptTextures::Unset, std::nullopt},
      {"Name", "", AcceptTextures::Unset, std::nullopt},
      {"Name", "has space.example", AcceptTextures::Unset, std::nullopt},
      {"Name", "nbsp\xC2\xA0.example", AcceptTextures::Unset, std::nullopt},
  };
  return rows;
}

void check_entry(const ServerEntry& entry) {
  if (!tervane_text::is_valid_utf8(entry.name) || !tervane_text::is_valid_utf8(entry.ip)) std::abort();
  if (const auto& icon = entry.icon) {
    if (icon->width == 0 || icon->height == 0) std::abort();
    if (icon->width > server_list::icon_edge_limit || icon->height > server_list::icon_edge_limit) std::abort();
    if (icon->pixels.size() != std::size_t{icon->width} * icon->height * 4) std::abort();
  }
}

}  // namespace server_list_fuzzing

namespace fuzz_targets {

int server_list_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace server_list_fuzzing;
  if (size < 2) return 0;
  const std::uint8_t op = data[0] % 5;
  const std::uint8_t choice = data[1];
  const std::vector<std::uint8_t> file(data + 2, data + size);

  tervane_testkit::TempDir dir("server-list-fuzz");
  const fs::path game = dir.path() / "game";
  const fs::path path = game / "servers.dat";
  fs::create_directories(game);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  // What the file holds, read by the tag reader alone.
  std::optional<Tag::Compound> original;
  if (auto tag = tervane_nbt::parse_maybe_gzip(file)) {
    if (auto* compound = tag->get_if<Tag::Compound>()) original = std::move(*compound);
  }
  std::vector<Tag::Compound> servers;
  if (original) {
    if (const auto it = original->find("servers"); it != original->end()) {
      if (const auto* items = it->second.get_if<Tag::List>()) {
        for (const auto& item : *items) {
          if (const auto* c = item.get_if<Tag::Compound>()) servers.push_back(*c);
        }
      }
    }
  }

  auto listed = server_list::list(game);
  if (!original) {
    if (listed || listed.error().kind() != ServerError::Kind::Damaged || listed.error().message().empty()) std::abort();
  } else {
    if (!listed || listed->size() != servers.size()) std::abort();
    for (std::size_t i = 0; i < servers.size(); ++i) {
      check_entry((*listed)[i]);
      const auto* name = servers[i].contains("name") ? servers[i].at("name").get_if<std::string>() : nullptr;
      if ((*listed)[i].name != (name ? *name : std::string())) std::abort();
    }
  }
  if (op == 0) return 0;

  const std::size_t count = servers.size();
  const Asked& values = asked()[(choice >> 4) % asked().size()];
  const ServerEntry entry{.name = values.name, .ip = values.ip, .icon = std::nullopt, .accept_textures = values.accept};
  const std::size_t position = (choice & 0x0F) % (count + 1);
  const std::size_t new_position = (choice >> 4) % (count + 2);
  // Every fourth input shows the edit a server the file no longer has there.
  const bool stale = (choice & 0x30) == 0x30;
  ServerEntry seen;
  if (listed && position < listed->size()) seen = (*listed)[position];
  if (stale) seen.name += "?";

  std::expected<void, ServerError> done;
  std::optional<ServerError::Kind> refusal;
  std::vector<Tag::Compound> after = servers;
  switch (op) {
    case 1: {
      done = server_list::add(game, entry);
      if (!values.stored) refusal = ServerError::Kind::Invalid;
      Tag::Compound added;
      if (values.stored) {
        added["name"] = Tag(values.stored->first);
        added["ip"] = Tag(values.stored->second);
      }
      after.push_back(std::move(added));
      break;
    }
    case 2:
      done = server_list::update(game, position, seen, entry);
      if (!values.stored)
        refusal = ServerError::Kind::Invalid;
      else if (position >= count)
        refusal = ServerError::Kind::NoPosition;
      else if (stale)
        refusal = ServerError::Kind::Changed;
      if (!refusal && values.stored) {
        after[position]["name"] = Tag(values.stored->first);
        after[position]["ip"] = Tag(values.stored->second);
      }
      break;
    case 3:
      done = server_list::remove(game, position, seen);
      if (position >= count)
        refusal = ServerError::Kind::NoPosition;
      else if (stale)
        refusal = ServerError::Kind::Changed;
      if (!refusal) after.erase(after.begin() + static_cast<std::ptrdiff_t>(position));
      break;
    default:
      done = server_list::move_to(game, position, seen, new_position);
      if (position >= count)
        refusal = ServerError::Kind::NoPosition;
      else if (stale)
        refusal = ServerError::Kind::Changed;
      if (!refusal) {
        auto moved = after[position];
        after.erase(after.begin() + static_cast<std::ptrdiff_t>(position));
        after.insert(after.begin() + static_cast<std::ptrdiff_t>(std::min(new_position, after.size())),
                     std::move(moved));
      }
      break;
  }
  if (!original && !refusal) refusal = ServerError::Kind::Damaged;

  if (refusal) {
    // A damaged file may be refused as damaged or as invalid first; either leaves it untouched.
    if (done || done.error().message().empty()) std::abort();
    if (original && done.error().kind() != *refusal) std::abort();
    if (!original && done.error().kind() != *refusal && done.error().kind() != ServerError::Kind::Damaged) std::abort();
    if (read_file(path) != file) std::abort();
    if (fs::exists(game / "servers.dat_old") || fs::exists(game / ".servers.dat.tmp")) std::abort();
    return 0;
  }
  // An edit that went through had a file to edit.
  if (!done || !original) std::abort();
  if (read_file(game / "servers.dat_old") != file) std::abort();
  if (fs::exists(game / ".servers.dat.tmp")) std::abort();

  const auto written = read_file(path);
  if (!written) std::abort();
  auto reread = tervane_nbt::parse(*written);
  if (!reread) std::abort();
  const auto* root = reread->get_if<Tag::Compound>();
  if (root == nullptr) std::abort();
  // Every key of the root but the list stays as it was.
  for (const auto& [key, value] : *original) {
    if (key == "servers") continue;
    if (!root->contains(key)) std::abort();
    same(root->at(key), value);
  }
  if (root->size() != original->size() + (original->contains("servers") ? 0 : 1)) std::abort();
  const auto* list = root->contains("servers") ? root->at("servers").get_if<Tag::List>() : nullptr;
  if (list == nullptr || list->size() != after.size()) std::abort();
  // The edited server carries the asked "acceptTextures"; every other key of every server stays.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto* server = (*list)[i].get_if<Tag::Compound>();
    if (server == nullptr) std::abort();
    const bool edited = (op == 1 && i + 1 == after.size()) || (op == 2 && i == position);
    for (const auto& [key, value] : after[i]) {
      if (edited && key == "acceptTextures") continue;
      if (!server->contains(key)) std::abort();
      same(server->at(key), value);
    }
    for (const auto& [key, value] : *server) {
      if (!after[i].contains(key) && !(edited && key == "acceptTextures")) std::abort();
    }
  }
  auto again = server_list::list(game);
  if (!again || again->size() != after.size()) std::abort();
  for (const auto& read : *again) check_entry(read);
  if (op == 1 || op == 2) {
    const auto& read = (*again)[op == 1 ? after.size() - 1 : position];
    if (!values.stored || read.name != values.stored->first || read.ip != values.stored->second) std::abort();
    if (read.accept_textures != values.accept) std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
