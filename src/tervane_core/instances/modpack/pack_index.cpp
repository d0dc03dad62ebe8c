/*
 * Reads a Modrinth pack and prepares its installation. read_index opens the archive and passes the
 * index text to parse_index, which checks it and builds a PackIndex; plan turns the files listed
 * there into download requests, and extract_folders unpacks the files packed under given prefixes
 * into the game folder. Paths from the index are checked in parse_index and not again in plan, so
 * a PackIndex made in another way has to keep the same rule. Failures come back as ModpackError
 * values, and the calls share no state: each one that needs the archive opens it anew.
 */
#include "tervane_core/instances/modpack/pack_index.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::instances::modpack {

namespace fs = std::filesystem;
using tervane_json::Record;
using tervane_json::Tag;

ModpackError ModpackError::io(std::string text, std::error_code code) {
  ModpackError error(Kind::Io, std::move(text));
  error.code_ = code;
  return error;
}

// The detail text stays empty because message() takes its words from the stored transfer error.
ModpackError ModpackError::transfer(tervane_transfer::TransferError error) {
  ModpackError out(Kind::Transfer, {});
  out.transfer_ = std::move(error);
  return out;
}

std::string ModpackError::message() const {
  switch (kind_) {
    case Kind::Io: return fmt::format("modpack storage failed: {}", detail_);
    case Kind::Archive: return fmt::format("modpack archive error: {}", detail_);
    case Kind::Invalid: return fmt::format("invalid modpack: {}", detail_);
    case Kind::UnsafePath: return fmt::format("modpack contains an unsafe path {}", quoted(detail_));
    case Kind::Untrusted: return fmt::format("no trusted download source for {}", quoted(detail_));
    case Kind::Transfer: return transfer_ ? transfer_->message() : detail_;
    case Kind::Cancelled: return "import cancelled";
    case Kind::Store: return detail_;
  }
  // With no default label above, a compiler can warn when a new kind lacks a case; this return
  // serves values outside the enumeration.
  return {};
}

Record<PendingDownload> json_record(Tag<PendingDownload>) {
  using namespace tervane_json;
  return Record<PendingDownload>("struct PendingDownload", ObjectOnly)
      .field("title", &PendingDownload::title)
      .field("file_name", &PendingDownload::file_name)
      .field("path", &PendingDownload::path)
      .field("sha1", &PendingDownload::sha1, WriteNull)
      .field("size", &PendingDownload::size)
      .field("page", &PendingDownload::page, WriteNull);
}

namespace {

// Invalid UTF-8 counts as a control character: such a name cannot be shown or kept safely.
bool has_control(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = tervane_text::decode_at(text, at, c);
    // A length of 0 marks bytes that cannot be decoded. It has to return here, since adding 0 to
    // the position would keep the loop on the same byte for ever.
    if (length == 0 || tervane_text::is_control(c)) return true;
    at += length;
  }
  return false;
}

// The index as written, key for key.
struct RawEnv {
  std::optional<std::string> client;
};
struct RawFile {
  std::optional<std::string> path;
  std::map<std::string, std::string> hashes;
  std::optional<RawEnv> env;
  std::vector<std::string> downloads;
  std::uint64_t file_size = 0;
};
struct RawIndex {
  std::optional<std::uint32_t> format_version;
  std::optional<std::string> game;
  std::string version_id;
  std::optional<std::string> name;
  std::optional<std::string> summary;
  std::vector<RawFile> files;
  std::map<std::string, std::string> dependencies;
};

Record<RawEnv> json_record(Tag<RawEnv>) {
  return Record<RawEnv>("struct RawEnv", tervane_json::ObjectOnly).field("client", &RawEnv::client);
}

Record<RawFile> json_record(Tag<RawFile>) {
  using namespace tervane_json;
  return Record<RawFile>("struct RawFile", ObjectOnly)
      .field("path", &RawFile::path)
      .field("hashes", &RawFile::hashes, Default)
      .field("env", &RawFile::env)
      .field("downloads", &RawFile::downloads, Default)
      .field("fileSize", &RawFile::file_size, Default);
}

Record<RawIndex> json_record(Tag<RawIndex>) {
  using namespace tervane_json;
  return Record<RawIndex>("struct RawIndex", ObjectOnly)
      .field("formatVersion", &RawIndex::format_version)
      .field("game", &RawIndex::game)
      .field("versionId", &RawIndex::version_id, Default)
      .field("name", &RawIndex::name)
      .field("summary", &RawIndex::summary)
      .field("files", &RawIndex::files, Default)
      .field("dependencies", &RawIndex::dependencies, Default);
}

// A missing env, a missing client and an unknown word all count as Required, so a file is left out
// just when the index plainly says unsupported.
ClientSupport client_support(const std::optional<RawEnv>& env) {
  if (!env || !env->client) return ClientSupport::Required;
  if (*env->client == "optional") return ClientSupport::Optional;
  if (*env->client == "unsupported") return ClientSupport::Unsupported;
  return ClientSupport::Required;
}

}  // namespace

// Walks the parts between slashes and refuses an empty one, "." and "..": a//b, mods/ and
// mods/../x fail, while mods/a.jar passes. A backslash or colon fails at any position, because
// Windows reads them as a separator and a drive mark. The test is on the text alone and does not
// look at links on the disk.
bool is_safe_relative(std::string_view path) noexcept {
  if (path.empty() || path.front() == '/') return false;
  if (path.find_first_of(":\\") != std::string_view::npos || has_control(path)) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Takes a single name, so a slash is refused too. Comparing the trimmed length with the full one
// rejects names that begin or end with blanks.
bool is_safe_file_name(std::string_view name) noexcept {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/:\\") != std::string_view::npos || has_control(name)) return false;
  return tervane_text::trim(name).size() == name.size();
}

// Stricter than is_safe_file_name: names with a leading dot, over 255 bytes, or with invisible
// direction marks fail too. The limit counts UTF-8 bytes and not characters, so 128 two-byte
// letters (256 bytes) are too long.
bool is_safe_content_file_name(std::string_view name) noexcept {
  constexpr std::size_t name_limit = 255;
  if (!is_safe_file_name(name) || name.starts_with('.') || name.size() > name_limit) return false;
  for (std::size_t at = 0; at < name.size();) {
    char32_t c = 0;
    const std::size_t length = tervane_text::decode_at(name, at, c);
    if (length == 0) return false;
    // These are Unicode's direction marks, embeddings, overrides and isolates. They can make a
    // name display in another order than it is stored, which can hide its real extension.
    const bool bidirectional =
        c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    if (bidirectional) return false;
    at += length;
  }
  return true;
}

std::expected<PackIndex, ModpackError> parse_index(std::string_view text) {
  auto raw = tervane_json::read<RawIndex>(text);
  if (!raw) return std::unexpected(ModpackError::invalid(raw.error().message()));
  // An empty optional differs from any value, so a missing formatVersion is refused here, and a
  // missing game on the next line.
  if (raw->format_version != 1u) return std::unexpected(ModpackError::invalid("unsupported format version"));
  if (raw->game != "minecraft") return std::unexpected(ModpackError::invalid("not a Minecraft pack"));
  const auto minecraft = raw->dependencies.find("minecraft");
  if (minecraft == raw->dependencies.end()) return std::unexpected(ModpackError::invalid("no minecraft version"));

  PackIndex index;
  index.minecraft = minecraft->second;
  const std::pair<const char*, Loader> loaders[] = {{"fabric-loader", Loader::Fabric},
                                                    {"forge", Loader::Forge},
                                                    {"neoforge", Loader::NeoForge},
                                                    {"quilt-loader", Loader::Quilt}};
  // Kept across the loop so that a second loader key is an error: fabric-loader together with
  // forge fails at forge. With none of the four keys, the loader fields keep their defaults.
  bool found = false;
  for (const auto& [key, loader] : loaders) {
    const auto it = raw->dependencies.find(key);
    if (it == raw->dependencies.end()) continue;
    if (found) return std::unexpected(ModpackError::invalid("more than one mod loader"));
    found = true;
    index.loader = loader;
    index.loader_version = it->second;
  }

  for (auto& file : raw->files) {
    if (!file.path) return std::unexpected(ModpackError::invalid("a file has no path"));
    // Has to come before the path is stored, because joining an absolute path to the game folder
    // in plan would discard the game folder.
    if (!is_safe_relative(*file.path)) return std::unexpected(ModpackError::unsafe_path(*file.path));
    const auto sha1 = file.hashes.find("sha1");
    if (sha1 == file.hashes.end()) return std::unexpected(ModpackError::invalid("a file has no sha1"));
    index.files.push_back(
        {std::move(*file.path), std::move(file.downloads), sha1->second, file.file_size, client_support(file.env)});
  }
  if (!raw->name || tervane_text::is_blank(*raw->name)) {
    return std::unexpected(ModpackError::invalid("the pack has no name"));
  }
  index.name = std::move(*raw->name);
  // The closing slash matters because extract_folders compares with starts_with: without it,
  // overrides would also match overrides-old/x. The order here is the order of unpacking when the
  // list is passed on.
  index.folders = {"overrides/", "client-overrides/"};
  return index;
}

std::optional<std::string> https_host(std::string_view url) {
  auto parsed = tervane_transfer::parse_url(url);
  if (!parsed || parsed->scheme != "https" || parsed->host.empty()) return std::nullopt;
  return std::move(parsed->host);
}

// The host must match whole, so a subdomain or a name such as github.com.example.test is not
// accepted, nor is plain http.
bool is_trusted_source(std::string_view url) {
  static constexpr std::string_view hosts[] = {"cdn.modrinth.com", "github.com", "raw.githubusercontent.com",
                                               "gitlab.com"};
  const auto host = https_host(url);
  return host && std::find(std::begin(hosts), std::end(hosts), *host) != std::end(hosts);
}

// Requests follow the order of the index. A file the client does not support is skipped before its
// addresses are judged, so it cannot fail the plan. For the others one trusted address is enough,
// and a file with none fails the whole plan. Optional files are requested just like required ones.
std::expected<std::vector<tervane_transfer::TransferRequest>, ModpackError> plan(
    const PackIndex& index, const fs::path& game, const tervane_transfer::SourceChain& chain,
    const TrustRule& trusted) {
  std::vector<tervane_transfer::TransferRequest> requests;
  for (const auto& file : index.files) {
    if (file.client == ClientSupport::Unsupported) continue;
    std::vector<std::string> sources;
    std::vector<std::string> local;
    bool any = false;
    for (const auto& url : file.downloads) {
      // The rule judges the address written in the index, not the candidates the chain derives
      // from it.
      if (!trusted(url)) continue;
      any = true;
      for (auto& candidate : chain.candidates(url)) sources.push_back(std::move(candidate));
      for (auto& candidate : chain.local_candidates(url)) local.push_back(std::move(candidate));
    }
    if (!any) return std::unexpected(ModpackError::untrusted(file.path));
    auto request = tervane_transfer::TransferRequest::create(fmt::format("pack:{}", file.path), std::move(sources),
                                                             game / fs::path(file.path));
    if (!request) return std::unexpected(ModpackError::transfer(request.error()));
    // The user's own mirrors may serve `file` URLs; everything else stays on http and https.
    for (auto& url : local) request = std::move(*request).with_local_source(std::move(url));
    // RawFile starts with size 0, so 0 stands for a size the index did not give and sets no
    // expectation.
    if (file.size != 0) request->expected_size = file.size;
    if (file.sha1) {
      auto checked = std::move(*request).expect_sha1(*file.sha1);
      if (!checked) return std::unexpected(ModpackError::transfer(checked.error()));
      request = std::move(checked);
    }
    requests.push_back(std::move(*request));
  }
  return requests;
}

namespace {

// A set error code means the system reported the failure, which becomes Io; without one the
// archive itself is blamed.
ModpackError from_open(const tervane_archive::zip::ZipError& error) {
  if (error.code) return ModpackError::io(error.text, error.code);
  return ModpackError::archive(error.text);
}

}  // namespace

// Once the archive has opened, failures are reported as Invalid, except for an unsafe path found
// by parse_index.
std::expected<PackIndex, ModpackError> read_index(const fs::path& archive) {
  auto zip = tervane_archive::zip::Reader::open(archive);
  if (!zip) return std::unexpected(from_open(zip.error()));
  const auto entry = zip->find("modrinth.index.json");
  if (!entry || !zip->check(*entry)) return std::unexpected(ModpackError::invalid("no modrinth.index.json"));
  auto text = zip->read_prefix(*entry, index_limit);
  if (!text || !tervane_text::is_valid_utf8(*text))
    return std::unexpected(ModpackError::invalid("index is unreadable"));
  return parse_index(*text);
}

// Works in two passes, so that an entry failing its check or an excessive total is found before
// the first file is written. The second pass goes prefix by prefix, so what lies under an earlier
// prefix is unpacked before a later one. The result counts extractions: a path unpacked from two
// prefixes counts twice.
std::expected<std::uint64_t, ModpackError> extract_folders(const fs::path& archive, const fs::path& game,
                                                           const std::vector<std::string>& prefixes) {
  auto zip = tervane_archive::zip::Reader::open(archive);
  if (!zip) return std::unexpected(from_open(zip.error()));
  std::uint64_t declared = 0;
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    auto entry = zip->entry(i);
    if (!entry) return std::unexpected(ModpackError::archive(entry.error().text));
    if (auto opened = zip->check(i); !opened) return std::unexpected(ModpackError::archive(opened.error().text));
    // Adds without wrapping round. With the total 10 below the maximum and an entry of 20 bytes,
    // 20 > 10 holds and the total stays at the maximum, whereas a plain sum would wrap to 9 and
    // slip under the limit. Entries outside the prefixes count as well.
    declared = entry->size > UINT64_MAX - declared ? UINT64_MAX : declared + entry->size;
  }
  if (declared > unpacked_limit) return std::unexpected(ModpackError::invalid("overrides are too large"));

  std::uint64_t written = 0;
  for (const auto& prefix : prefixes) {
    for (std::uint64_t i = 0; i < zip->count(); ++i) {
      auto entry = zip->entry(i);
      if (!entry) return std::unexpected(ModpackError::archive(entry.error().text));
      std::string name = entry->name;
      // Lets names written with backslashes match: overrides\mods\a.jar becomes
      // overrides/mods/a.jar, and is_safe_relative then sees its real parts instead of refusing
      // the backslash.
      std::replace(name.begin(), name.end(), '\\', '/');
      if (!name.starts_with(prefix)) continue;
      const std::string rest = name.substr(prefix.size());
      // Entries with an unsafe remainder are passed over without an error. The prefix's own folder
      // entry leaves an empty remainder and is dropped here too.
      if (!is_safe_relative(rest) || tervane_archive::zip::is_folder_name(entry->name)) continue;
      const fs::path target = game / fs::path(rest);
      std::error_code ec;
      // An archive need not list its folders, so parents are made on demand; one that already
      // exists is not an error.
      fs::create_directories(target.parent_path(), ec);
      if (ec)
        return std::unexpected(
            ModpackError::io(fmt::format("{}: {}", display(target.parent_path()), ec.message()), ec));
      if (auto copied = zip->extract(i, target); !copied) {
        if (copied.error().archive) return std::unexpected(ModpackError::archive(copied.error().text));
        return std::unexpected(ModpackError::io(copied.error().text, copied.error().code));
      }
      ++written;
    }
  }
  return written;
}

}  // namespace tervane_core::instances::modpack
