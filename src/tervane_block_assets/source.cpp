/*
 * Turns an archive or a pack folder into one list of asset files with their bytes. `read_source`
 * picks the walker by form, and both walkers hand each relative name to `classify`, which decides
 * whether a file is read at all; only an archive's root "version.json" passes around it. Contents
 * are read up to a fixed window and charged to a `Budget` that lives for one source. An error or a
 * broken limit ends the whole read, with no partial result. Archive entries keep the archive's
 * order, while folder entries are sorted.
 */
#include "tervane_block_assets/source.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/hex.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_block_assets::source {

namespace {

// One byte over the limit, so that a file too large shows itself without being read whole: a 20
// MiB file yields 16,777,217 bytes, which `Budget::take` refuses, while one of exactly 16,777,216
// passes.
constexpr std::size_t window = max_asset_bytes + 1;

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

// Refuses ".." anywhere, even inside a longer name such as "a..b.png", which is stricter than
// checking whole path parts.
bool confined(std::string_view path) {
  return path.find("..") == std::string_view::npos && path.find('\\') == std::string_view::npos;
}

// Counts the bytes of every asset read from one source against the source's limit.
struct Budget {
  std::uint64_t total = 0;

  // Returns the refusal, or nothing when the file fits. The size given is what was read, at most
  // one window, so the sum passes the source limit by less than one file before reading stops.
  std::optional<BakeError> take(std::string_view name, std::size_t size) {
    if (size > max_asset_bytes) return BakeError::archive(fmt::format("{} is larger than any asset file", name));
    total += size;
    if (total > max_source_bytes) return BakeError::archive("the assets are larger than any resource pack");
    return std::nullopt;
  }
};

// Reads at most `window` bytes of the entry.
std::expected<std::vector<std::uint8_t>, std::string> read_entry(const tervane_archive::zip::Reader& archive,
                                                                 std::uint64_t index) {
  auto bytes = archive.read_prefix(index, window);
  if (!bytes) return std::unexpected(std::move(bytes.error().text));
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::expected<std::vector<std::uint8_t>, std::error_code> read_file_window(const std::filesystem::path& path) {
  auto fd = tervane_io::Descriptor::open(path, O_RDONLY);
  if (!fd) return std::unexpected(fd.error());
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  while (bytes.size() < window) {
    // A read may return less than asked, so the loop goes on until the end of the file or a full
    // window. The last request shrinks to what is left, so the result never exceeds the window.
    ssize_t got = ::read(fd->get(), buffer, std::min<std::size_t>(sizeof buffer, window - bytes.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

}  // namespace

// Splits a relative path into namespace, kind and name:
// "assets/minecraft/textures/block/stone.png" gives "minecraft", Texture and "block/stone". The
// result holds views into `path`, so the caller must copy them before that text goes away.
std::optional<Classified> classify(std::string_view path) {
  if (path.size() < 5) return std::nullopt;
  auto split = [](std::string_view rest) -> std::optional<std::pair<std::string_view, std::string_view>> {
    std::size_t slash = rest.find('/');
    // An empty namespace, as in "assets//models/a.json", is refused.
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    return std::pair{rest.substr(0, slash), rest.substr(slash + 1)};
  };
  if (path.starts_with("data/")) {
    auto parts = split(path.substr(5));
    if (!parts) return std::nullopt;
    auto [namespace_, rest] = *parts;
    if (!rest.starts_with("painting_variant/")) return std::nullopt;
    std::string_view file = rest.substr(17);
    // Painting variants must lie directly in their folder, whereas the kinds below may sit in
    // subfolders.
    if (file.find('/') != std::string_view::npos || !confined(path) || !ends_with(file, ".json")) return std::nullopt;
    return Classified{namespace_, AssetKind::Painting, file.substr(0, file.size() - 5)};
  }
  if (!path.starts_with("assets/")) return std::nullopt;
  auto parts = split(path.substr(7));
  if (!parts) return std::nullopt;
  auto [namespace_, after] = *parts;
  std::size_t slash = after.find('/');
  if (slash == std::string_view::npos || slash + 1 == after.size() || !confined(path)) return std::nullopt;
  std::string_view folder = after.substr(0, slash);
  std::string_view rest = after.substr(slash + 1);
  auto cut = [&](AssetKind kind, std::string_view suffix) -> std::optional<Classified> {
    if (!ends_with(rest, suffix)) return std::nullopt;
    return Classified{namespace_, kind, rest.substr(0, rest.size() - suffix.size())};
  };
  if (folder == "blockstates") return cut(AssetKind::Blockstate, ".json");
  if (folder == "models") return cut(AssetKind::Model, ".json");
  if (folder == "textures") {
    // The whole double suffix is cut, so "block/fire.png" and "block/fire.png.mcmeta" both get the
    // path "block/fire" and differ only in kind.
    if (ends_with(rest, ".png.mcmeta")) return cut(AssetKind::TextureMeta, ".png.mcmeta");
    return cut(AssetKind::Texture, ".png");
  }
  return std::nullopt;
}

std::string hex(std::span<const std::uint8_t> bytes) { return tervane_io::encode_lower_hex(bytes); }

std::expected<ReadSource, BakeError> read_archive(std::span<const std::uint8_t> bytes) {
  namespace zip = tervane_archive::zip;
  auto archive = zip::Reader::open_bytes(bytes);
  if (!archive) return std::unexpected(BakeError::archive(archive.error().text));
  const std::uint64_t count = archive->count();
  // Checked before the walk, so an archive with too many entries is refused before any of them is
  // read.
  if (count > max_archive_entries)
    return std::unexpected(BakeError::archive(fmt::format("{} entries is more than any resource pack holds", count)));

  ReadSource read;
  read.stamp.kind = SourceKind::Archive;
  read.stamp.sha1 = hex(tervane_io::digest(tervane_io::DigestKind::Sha1, bytes));
  Budget budget;
  for (std::uint64_t index = 0; index < count; ++index) {
    auto entry = archive->entry(index);
    if (!entry) return std::unexpected(BakeError::archive(entry.error().text));
    // Names that are not UTF-8 are code page 437, as zip tools wrote them before UTF-8.
    const std::string& name = entry->name;
    if (zip::is_folder_name(name)) continue;
    // The high 16 bits hold the Unix mode when the entry was made on Unix. A link with mode 0xA1FF
    // gives 0xA000 and is skipped; a regular file with 0x81A4 gives 0x8000 and goes on.
    if (entry->host == zip::HostSystem::Unix && ((entry->external_attributes >> 16) & 0xA000) == 0xA000) continue;

    std::optional<Classified> asset;
    if (name != "version.json") {
      asset = classify(name);
      if (!asset) continue;
    }
    auto content = read_entry(*archive, index);
    if (!content) return std::unexpected(BakeError::archive(fmt::format("{}: {}", name, content.error())));
    if (auto refused = budget.take(name, content->size())) return std::unexpected(*refused);
    // Only "version.json" gets here without an asset, since other names that do not classify were
    // skipped above. It has counted against the budget like the rest.
    if (!asset) {
      read.version = std::move(*content);
      continue;
    }
    read.entries.push_back(
        {std::string(asset->namespace_), std::string(asset->path), std::move(*content), asset->kind});
  }
  return read;
}

std::expected<ReadSource, BakeError> read_directory(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  ReadSource read;
  read.stamp.kind = SourceKind::Directory;
  Budget budget;
  std::vector<fs::path> folders{root / "assets"};
  // Folders wait on an explicit stack, so deep nesting costs no call depth.
  while (!folders.empty()) {
    fs::path folder = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    fs::directory_iterator items(folder, error);
    // A missing folder counts as empty, so a pack without "assets" reads as a source with no
    // entries and not as an error.
    if (error == std::errc::no_such_file_or_directory) continue;
    if (error) return std::unexpected(BakeError::io(folder, error));
    // A failed increment turns the iterator into the end iterator, so the loop stops quietly and
    // the check after it must report the error.
    for (; items != fs::directory_iterator(); items.increment(error)) {
      const fs::directory_entry& item = *items;
      // Asks about the item itself, not a link's target, so a linked folder is not entered and
      // links cannot make the walk circle.
      fs::file_status status = item.symlink_status(error);
      if (error) return std::unexpected(BakeError::io(item.path(), error));
      if (fs::is_directory(status)) {
        folders.push_back(item.path());
        continue;
      }
      // `classify` expects paths from the pack root with forward slashes, such as
      // "assets/minecraft/models/a.json".
      std::string relative = item.path().lexically_relative(root).generic_string();
      if (!tervane_text::is_valid_utf8(relative)) continue;
      auto asset = classify(relative);
      if (!asset) continue;
      // Regular files only: a link is never followed out of the pack, and a FIFO would hold
      // the read for good.
      if (!fs::is_regular_file(status)) continue;
      auto content = read_file_window(item.path());
      if (!content) return std::unexpected(BakeError::io(item.path(), content.error()));
      if (auto refused = budget.take(relative, content->size())) return std::unexpected(*refused);
      read.entries.push_back(
          {std::string(asset->namespace_), std::string(asset->path), std::move(*content), asset->kind});
    }
    if (error) return std::unexpected(BakeError::io(folder, error));
  }
  // The order in which a folder lists its items is unspecified, so entries are sorted by namespace
  // and then path.
  std::stable_sort(read.entries.begin(), read.entries.end(), [](const Entry& a, const Entry& b) {
    if (a.namespace_ != b.namespace_) return a.namespace_ < b.namespace_;
    return a.path < b.path;
  });
  return read;
}

std::expected<ReadSource, BakeError> read_source(const AssetSource& source) {
  switch (source.form) {
    case AssetSource::Form::ArchiveBytes: return read_archive(source.bytes);
    case AssetSource::Form::Directory: return read_directory(source.path);
    case AssetSource::Form::ArchiveFile: break;
  }
  auto whole = tervane_io::read_whole_file(source.path);
  if (!whole) return std::unexpected(BakeError::io(source.path, whole.error()));
  // The read can succeed without finding a file; that case becomes an ordinary "no such file"
  // error carrying the path.
  if (!*whole)
    return std::unexpected(BakeError::io(source.path, std::make_error_code(std::errc::no_such_file_or_directory)));
  const std::string& text = **whole;
  // The span only borrows `text`, which outlives the call, and the entries returned own copies of
  // their bytes.
  auto read = read_archive(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (!read && read.error().kind == BakeError::Kind::Archive)
    read.error().detail = fmt::format("{}: {}", source.path.string(), read.error().detail);
  return read;
}

}  // namespace tervane_block_assets::source
