/*
 * Reads and edits the server list by whole-file round trips. An edit that takes an entry checks it
 * first, then the file is parsed into a root compound and a separate vector of server compounds.
 * The edit changes that vector, and store puts it back under "servers" in the same root, so
 * unknown keys travel along. Positions are indexes into the vector, and nothing is kept between
 * calls. Edits by position go through load_at, which refuses a position whose server differs from
 * the one the caller expected.
 */
#include "tervane_core/worlds/multiplayer/server_list.hpp"

#include <array>
#include <fstream>

#include <fmt/format.h>

#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::multiplayer {

namespace fs = std::filesystem;
using tervane_nbt::Tag;

std::string ServerError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("server list storage failed: {}", detail_);
    case Kind::Damaged: return fmt::format("servers.dat is damaged: {}", detail_);
    case Kind::Invalid: return fmt::format("invalid server {}", detail_);
    case Kind::Changed: return "the server list changed; read it again";
    case Kind::NoPosition: return fmt::format("no server at position {}", detail_);
  }
  return {};
}

namespace server_list {
namespace {

std::optional<std::int64_t> whole_number(const Tag* tag) { return tag != nullptr ? tag->integer() : std::nullopt; }

// A missing key and a value that is not a string both read as empty text, so a server without a
// name is still listed.
std::string string_of(const Tag::Compound& compound, std::string_view key) {
  const auto it = compound.find(key);
  if (it == compound.end()) return {};
  const auto* text = it->second.get_if<std::string>();
  return text ? *text : std::string();
}

// Walks by character, not by byte, so white space of several bytes such as the no-break space goes
// too.
std::string without_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto scalar = tervane_text::next_scalar(text, at);
    at += scalar.bytes.size();
    if (!tervane_text::is_white_space(scalar.value)) out.append(scalar.bytes);
  }
  return out;
}

// Stripping only ever removes bytes, so a different size means at least one character was white
// space.
bool has_white_space(std::string_view text) { return without_white_space(text).size() != text.size(); }

// Counts code points, not bytes: 255 times "é" takes 510 bytes and still fits text_limit.
std::size_t characters(std::string_view text) { return tervane_text::code_points(text).size(); }

// Loads, checks the position and that the server there is still the one the user saw.
std::expected<ServerList, ServerError> load_at(const fs::path& game, std::size_t position,
                                               const ServerEntry& expected) {
  auto loaded = load(game);
  if (!loaded) return loaded;
  // The range check must come before the index below; a position equal to the size is already out
  // of range.
  if (position >= loaded->servers.size()) return std::unexpected(ServerError::no_position(position));
  const auto current = entry_of(loaded->servers[position]);
  // Only name and address identify a server here; a changed icon or texture choice does not refuse
  // the edit.
  if (current.name != expected.name || current.ip != expected.ip) return std::unexpected(ServerError::changed());
  return loaded;
}

}  // namespace

std::expected<ServerList, ServerError> load(const fs::path& game) {
  const fs::path path = game / "servers.dat";
  std::error_code code;
  const auto size = fs::file_size(path, code);
  // No file is an empty list, not a failure, which lets the first add create it.
  if (code == std::errc::no_such_file_or_directory) return ServerList{};
  if (code) return std::unexpected(ServerError::io(code));
  // The size is checked before the buffer is allocated and filled, so an oversized file costs no
  // memory.
  if (size > file_limit) return std::unexpected(ServerError::damaged(tervane_nbt::NbtError::too_large()));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(ServerError::io(std::make_error_code(std::errc::permission_denied)));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The file may have shrunk since its size was taken; a short read must not be parsed as the
  // whole list.
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
    return std::unexpected(ServerError::io(std::make_error_code(std::errc::io_error)));
  }
  auto root = tervane_nbt::parse_maybe_gzip(bytes);
  if (!root) return std::unexpected(ServerError::damaged(root.error()));
  auto* compound = root->get_if<Tag::Compound>();
  if (compound == nullptr) return std::unexpected(ServerError::damaged(tervane_nbt::NbtError::not_a_compound()));
  ServerList list;
  list.root = std::move(*compound);
  if (const auto it = list.root.find("servers"); it != list.root.end()) {
    if (const auto* servers = it->second.get_if<Tag::List>()) {
      for (const auto& server : *servers) {
        // Items that are not compounds are skipped, so positions count compounds only, here and in
        // the edits.
        if (const auto* c = server.get_if<Tag::Compound>()) list.servers.push_back(*c);
      }
    }
  }
  return list;
}

std::expected<std::vector<ServerEntry>, ServerError> list(const fs::path& game) {
  auto loaded = load(game);
  if (!loaded) return std::unexpected(loaded.error());
  std::vector<ServerEntry> out;
  out.reserve(loaded->servers.size());
  for (const auto& server : loaded->servers) out.push_back(entry_of(server));
  return out;
}

ServerEntry entry_of(const Tag::Compound& server) {
  ServerEntry entry{.name = string_of(server, "name"),
                    .ip = string_of(server, "ip"),
                    .icon = std::nullopt,
                    .accept_textures = AcceptTextures::Unset};
  if (const auto it = server.find("acceptTextures"); it != server.end()) {
    // Any whole number but 1 counts as No, so 2 declines; a value that is no whole number leaves
    // the choice Unset.
    if (const auto value = whole_number(&it->second))
      entry.accept_textures = *value == 1 ? AcceptTextures::Yes : AcceptTextures::No;
  }
  if (const auto it = server.find("icon"); it != server.end()) {
    if (const auto* text = it->second.get_if<std::string>()) {
      // Base64 text may be wrapped over lines, so white space is dropped before decoding. Text
      // that does not decode just leaves the entry without an icon.
      if (const auto bytes = tervane_io::decode_base64(without_white_space(*text))) entry.icon = decode_icon(*bytes);
    }
  }
  return entry;
}

std::optional<RgbaPicture> decode_icon(std::span<const std::uint8_t> bytes) {
  // The byte limit applies before decoding; the edge and memory limits go to the decoder itself.
  if (bytes.empty() || bytes.size() > icon_bytes_limit) return std::nullopt;
  auto picture = detail::decode_rgba(
      bytes, {.max_width = icon_edge_limit, .max_height = icon_edge_limit, .max_bytes = icon_memory_limit});
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// Lengths are measured after trimming, so padding does not count against the limit. The name is
// checked first: when both are bad, the error says "name". Inner white space is allowed in a name
// but not in an address.
std::expected<ServerEntry, ServerError> validated(const ServerEntry& entry) {
  ServerEntry out = entry;
  out.name = std::string(tervane_text::trim(entry.name));
  out.ip = std::string(tervane_text::trim(entry.ip));
  if (out.name.empty() || characters(out.name) > text_limit) return std::unexpected(ServerError::invalid("name"));
  if (out.ip.empty() || characters(out.ip) > text_limit || has_white_space(out.ip)) {
    return std::unexpected(ServerError::invalid("address"));
  }
  return out;
}

void apply(Tag::Compound& server, const ServerEntry& entry) {
  server["name"] = Tag(entry.name);
  server["ip"] = Tag(entry.ip);
  switch (entry.accept_textures) {
    // A missing key is how the file says Unset, so an old value has to be erased, not set to 0.
    case AcceptTextures::Unset: server.erase("acceptTextures"); break;
    case AcceptTextures::Yes: server["acceptTextures"] = Tag(std::int8_t{1}); break;
    case AcceptTextures::No: server["acceptTextures"] = Tag(std::int8_t{0}); break;
  }
}

std::expected<void, ServerError> add(const fs::path& game, const ServerEntry& entry) {
  auto clean = validated(entry);
  if (!clean) return std::unexpected(clean.error());
  auto loaded = load(game);
  if (!loaded) return std::unexpected(loaded.error());
  Tag::Compound server;
  // The qualified name turns off argument-dependent lookup, which could otherwise bring in
  // std::apply for arguments from namespace std.
  server_list::apply(server, *clean);
  loaded->servers.push_back(std::move(server));
  // Moving the root leaves the vector intact, as they are separate members.
  return store(game, std::move(loaded->root), loaded->servers);
}

std::expected<void, ServerError> update(const fs::path& game, std::size_t position, const ServerEntry& expected,
                                        const ServerEntry& entry) {
  auto clean = validated(entry);
  if (!clean) return std::unexpected(clean.error());
  auto loaded = load_at(game, position, expected);
  if (!loaded) return std::unexpected(loaded.error());
  // Works on the loaded compound in place, so its icon and unknown keys stay; load_at has already
  // proved the index valid.
  server_list::apply(loaded->servers[position], *clean);
  return store(game, std::move(loaded->root), loaded->servers);
}

std::expected<void, ServerError> remove(const fs::path& game, std::size_t position, const ServerEntry& expected) {
  auto loaded = load_at(game, position, expected);
  if (!loaded) return std::unexpected(loaded.error());
  loaded->servers.erase(loaded->servers.begin() + static_cast<std::ptrdiff_t>(position));
  return store(game, std::move(loaded->root), loaded->servers);
}

std::expected<void, ServerError> move_to(const fs::path& game, std::size_t position, const ServerEntry& expected,
                                         std::size_t new_position) {
  auto loaded = load_at(game, position, expected);
  if (!loaded) return std::unexpected(loaded.error());
  auto& servers = loaded->servers;
  auto server = std::move(servers[position]);
  servers.erase(servers.begin() + static_cast<std::ptrdiff_t>(position));
  // The target counts positions after the removal. Moving A of A, B, C to 10 leaves two servers,
  // so it is capped at 2 and gives B, C, A.
  const auto at = std::min(new_position, servers.size());
  servers.insert(servers.begin() + static_cast<std::ptrdiff_t>(at), std::move(server));
  return store(game, std::move(loaded->root), servers);
}

std::expected<void, ServerError> store(const fs::path& game, Tag::Compound root,
                                       const std::vector<Tag::Compound>& servers) {
  Tag::List list;
  list.reserve(servers.size());
  for (const auto& server : servers) list.emplace_back(server);
  // Replaces the old list, or creates the key when the root had none.
  root["servers"] = Tag(std::move(list));
  std::error_code code;
  fs::create_directories(game, code);
  if (code) return std::unexpected(ServerError::io(code));
  const fs::path path = game / "servers.dat";
  // The backup is replaced by a rename as the list is: a link left at its name by something in
  // the game folder is replaced, not written through, and a cut-short copy never takes its place.
  if (fs::is_regular_file(path, code)) {
    // The backup has to be taken before the new list is published, while the path still holds the
    // old bytes. It is best effort: failing to read or write it does not stop the edit.
    const auto read = tervane_io::read_whole_file(path);
    const std::optional<std::string> old = read ? *read : std::nullopt;
    if (old) (void)tervane_io::write_and_publish(game / "servers.dat_old", *old, game / ".servers.dat_old.tmp");
  }
  const auto bytes = tervane_nbt::to_bytes(Tag(std::move(root)));
  const fs::path temporary = game / ".servers.dat.tmp";
  // The game reads the list at its next start: a power cut must leave the old or the new file.
  if (auto written =
          tervane_io::write_and_publish(path, std::span<const std::uint8_t>(bytes), temporary, tervane_io::durable);
      !written) {
    // A separate code keeps a failed cleanup from hiding the failure that is reported.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    // A failure without a system code is reported as io_error, so the error still carries one.
    const auto failure = written.error().code ? written.error().code : std::make_error_code(std::errc::io_error);
    return std::unexpected(ServerError::io(failure));
  }
  return {};
}

}  // namespace server_list
}  // namespace tervane_core::worlds::multiplayer
