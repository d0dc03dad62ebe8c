/*
 * Recognises an archive by its entry names and unpacks an instance zip into a folder. sniff_pack
 * reads names alone and answers Modrinth for whatever it cannot open or place. unpack_instance_zip
 * walks the entries twice: the first pass checks them and adds up their declared sizes, the second
 * writes them, so a refusal in the first leaves the disk untouched. It then looks for
 * "instance.cfg" to decide which folder to return.
 */
#include "tervane_core/instances/packs.hpp"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/display.hpp"

namespace tervane_core::instances::packs {

namespace fs = std::filesystem;

PackKind sniff_pack(const fs::path& archive) {
  auto zip = tervane_archive::zip::Reader::open(archive);
  if (!zip) return PackKind::Modrinth;
  // The names are collected once because the markers are tried by priority, not by their position
  // in the archive.
  std::vector<std::string> names;
  names.reserve(zip->count());
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    auto entry = zip->entry(i);
    if (!entry) return PackKind::Modrinth;
    names.push_back(std::move(entry->name));
  }
  const auto any = [&](auto&& test) { return std::any_of(names.begin(), names.end(), test); };
  const auto named = [](std::string_view wanted) {
    return [wanted](const std::string& name) { return name == wanted; };
  };
  // The order settles archives that hold several markers: a pack with both "modrinth.index.json"
  // and "manifest.json" is Modrinth. These names must match in full, so "sub/manifest.json" does
  // not count.
  if (any(named("modrinth.index.json"))) return PackKind::Modrinth;
  if (any(named("tervane-backup.json"))) return PackKind::Backup;
  // This marker may lie at any depth, so just the part after the last slash is compared: "Some
  // Instance/mmc-pack.json" gives "mmc-pack.json". Without a slash the whole name is used.
  if (any([](const std::string& name) {
        const auto slash = name.rfind('/');
        return std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1) == "mmc-pack.json";
      }))
    return PackKind::Instance;
  if (any(named("manifest.json"))) return PackKind::CurseForge;
  return PackKind::Modrinth;
}

namespace {

UnpackError system_failure(const fs::path& path, const std::error_code& ec) {
  return UnpackError::failed(fmt::format("{}: {}", display(path), ec.message()));
}

// symlink_status does not follow links, so a link or a folder called "instance.cfg" does not
// count. A missing file, or a folder argument that is really a plain file, gives false instead of
// throwing.
bool holds_config(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(folder / "instance.cfg", ec));
}

}  // namespace

std::expected<fs::path, UnpackError> unpack_instance_zip(const fs::path& archive, const fs::path& destination,
                                                         const tervane_transfer::CancellationToken& token) {
  auto zip = tervane_archive::zip::Reader::open(archive);
  if (!zip) return std::unexpected(UnpackError::failed(zip.error().text));

  std::uint64_t declared = 0;
  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    auto entry = zip->entry(i);
    if (!entry) return std::unexpected(UnpackError::failed(entry.error().text));
    if (auto checked = zip->check(i); !checked) return std::unexpected(UnpackError::failed(checked.error().text));
    // Stops at UINT64_MAX instead of wrapping round. A wrapped sum could come out small and pass
    // the limit below.
    declared = entry->size > UINT64_MAX - declared ? UINT64_MAX : declared + entry->size;
  }
  if (declared > instance_zip_limit) return std::unexpected(UnpackError::failed("the zip is too large"));

  std::error_code ec;
  fs::create_directories(destination, ec);
  if (ec) return std::unexpected(system_failure(destination, ec));

  for (std::uint64_t i = 0; i < zip->count(); ++i) {
    // Cancellation is noticed between entries, and what was unpacked by then stays in the
    // destination.
    if (token.is_cancelled()) return std::unexpected(UnpackError::cancelled());
    auto entry = zip->entry(i);
    if (!entry) return std::unexpected(UnpackError::failed(entry.error().text));
    const auto name = tervane_archive::zip::relative_name(entry->name);
    if (!name) continue;
    const fs::path target = destination / fs::path(*name);
    if (tervane_archive::zip::is_folder_name(entry->name)) {
      fs::create_directories(target, ec);
      if (ec) return std::unexpected(system_failure(target, ec));
      continue;
    }
    // A zip need not list its folders, so the parent is created for each file; an existing one is
    // no error.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return std::unexpected(system_failure(target.parent_path(), ec));
    if (auto copied = zip->extract(i, target); !copied)
      return std::unexpected(UnpackError::failed(copied.error().text));
  }

  // The root comes first, so an "instance.cfg" in a subfolder cannot take its place.
  if (holds_config(destination)) return destination;
  // Looks one level down and no further. Directory order is unspecified, so with several matching
  // subfolders the choice between them is not fixed.
  fs::directory_iterator it(destination, ec);
  if (ec) return std::unexpected(system_failure(destination, ec));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (holds_config(it->path())) return it->path();
  }
  return std::unexpected(UnpackError::failed("the zip holds no instance"));
}

}  // namespace tervane_core::instances::packs
