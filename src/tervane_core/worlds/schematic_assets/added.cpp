/*
 * Keeps a list of resource pack paths in a choice file. Each function takes the choice lock before
 * its first read or write and holds it until it returns, so the read-change-write in add and
 * remove cannot interleave with another holder of that lock. Only add looks at what a path points
 * to; write and remove take their paths as they come.
 */
#include "tervane_core/worlds/schematic_assets/added.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "tervane_core/worlds/schematic_assets/detail/choices.hpp"
#include "tervane_core/worlds/schematic_assets/detail/files.hpp"
#include "tervane_core/worlds/schematic_assets/local.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace fs = std::filesystem;
using Packs = std::vector<fs::path>;

namespace {

bool is_resource_pack(const fs::path& pack) {
  if (!pack.is_absolute()) return false;
  std::error_code failure;
  // With the error_code overload a missing or unreadable path throws nothing: the returned status
  // is neither a regular file nor a directory, so it falls through to the refusal below.
  const fs::file_status status = fs::status(pack, failure);
  if (fs::is_regular_file(status)) return detail::has_extension(pack, "zip");
  if (!fs::is_directory(status)) return false;
  return fs::is_regular_file(fs::status(pack / "pack.mcmeta", failure)) ||
         fs::is_directory(fs::status(pack / "assets", failure));
}

}  // namespace

Packs read_added(const fs::path& file) {
  auto lock = detail::lock_choices(file);
  return detail::read_choice<Packs>(file);
}

namespace added {

std::expected<void, ServiceError> write(const fs::path& file, const Packs& packs) {
  auto lock = detail::lock_choices(file);
  return detail::write_choice(file, packs);
}

std::expected<Packs, ServiceError> add(const fs::path& file, const fs::path& pack) {
  if (!is_resource_pack(pack))
    return std::unexpected(ServiceError::io(fmt::format("{} is not a resource pack", path_text(pack)),
                                            std::make_error_code(std::errc::invalid_argument)));
  auto lock = detail::lock_choices(file);
  Packs packs = detail::read_choice<Packs>(file);
  if (std::ranges::none_of(packs, [&](const fs::path& held) { return detail::same_path(held, pack); }))
    packs.push_back(pack);
  if (auto written = detail::write_choice(file, packs); !written) return std::unexpected(written.error());
  return packs;
}

std::expected<Packs, ServiceError> remove(const fs::path& file, const fs::path& pack) {
  auto lock = detail::lock_choices(file);
  Packs packs = detail::read_choice<Packs>(file);
  // Nothing checks that the pack still exists, so an entry whose files are gone from disk can
  // still be taken out. A path that matches no entry is not an error: the unchanged list is
  // written and returned.
  std::erase_if(packs, [&](const fs::path& held) { return detail::same_path(held, pack); });
  if (auto written = detail::write_choice(file, packs); !written) return std::unexpected(written.error());
  return packs;
}

}  // namespace added

}  // namespace tervane_core::worlds::schematic_assets
