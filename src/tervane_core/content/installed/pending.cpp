// Pending manual downloads of a modpack and the files the user brings for them.
#include "tervane_core/content/installed/pending.hpp"

#include <algorithm>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::content::installed {

namespace fs = std::filesystem;
using instances::modpack::PendingDownload;

namespace {

// Hex digits may come in either case, so "AB" and "ab" are equal. Different lengths are settled
// before any lower-cased copy is made.
bool same_sha1(std::string_view a, std::string_view b) {
  return a.size() == b.size() && tervane_text::ascii_lower(a) == tervane_text::ascii_lower(b);
}

// A folder on the way that is a link could lead outside the game folder.
bool through_link(const fs::path& game, const fs::path& relative) {
  // For "mods/sub/a.jar" this looks at game/mods and game/mods/sub, but neither at the game folder
  // itself nor at the final name, which `place` examines. The status is taken without following
  // links, and a folder that does not exist yet counts as no link.
  fs::path at = game;
  for (const auto& part : relative.parent_path()) {
    at /= part;
    std::error_code code;
    if (fs::is_symlink(fs::symlink_status(at, code))) return true;
  }
  return false;
}

}  // namespace

namespace pending {

items::ContentResult<void> place(const fs::path& source, const fs::path& destination, std::string_view sha1) {
  std::error_code code;
  // The link itself is examined, so a dangling link counts as an existing entry. A status that
  // cannot be determined is not `not_found` either and is refused the same way.
  if (fs::symlink_status(destination, code).type() != fs::file_type::not_found) {
    if (fs::is_regular_file(destination, code)) {
      // If the existing file cannot be hashed, it is treated as different and reported as already
      // existing.
      if (auto held = items::sha1_hex(destination); held && same_sha1(*held, sha1)) return {};
    }
    return std::unexpected(
        ContentError::already_exists(destination.has_filename() ? display(destination.filename()) : std::string()));
  }
  const auto storage = [](const std::error_code& failure) { return std::unexpected(ContentError::storage(failure)); };
  // Folders that exist already are no error here, so only a real failure sets the code.
  fs::create_directories(destination.parent_path(), code);
  if (code) return storage(code);
  if (auto copied = items::copy_in(source, destination); !copied) return storage(copied.error());
  return {};
}

}  // namespace pending

Result<std::vector<PendingDownload>> Content::pending_downloads(std::string_view instance) const {
  if (!storage::is_plain_component(instance)) return std::unexpected(ServiceError::no_instance(std::string(instance)));
  auto text = storage::persist::read_text(storage::Layout(parts_.root).pending_downloads(instance));
  if (!text) {
    // A damaged file never blocks the game page; the next write replaces it.
    if (text.error().code() == std::errc::illegal_byte_sequence) return std::vector<PendingDownload>{};
    return std::unexpected(ServiceError::io(text.error().message(), text.error().code()));
  }
  // A missing file is not a read error: it arrives as an empty optional and means that nothing is
  // pending.
  if (!*text) return std::vector<PendingDownload>{};
  auto list = tervane_json::read<std::vector<PendingDownload>>(**text);
  // The list is parsed as a whole, so one entry without its required fields empties the result,
  // not just that entry.
  if (!list) return std::vector<PendingDownload>{};
  return std::move(*list);
}

Result<void> Content::save_pending_downloads(std::string_view instance,
                                             const std::vector<PendingDownload>& list) const {
  if (!storage::is_plain_component(instance)) return std::unexpected(ServiceError::no_instance(std::string(instance)));
  const fs::path file = storage::Layout(parts_.root).pending_downloads(instance);
  // An empty list is stored as no file at all. Removing a file that is already absent sets no
  // error, so saving an empty list twice succeeds.
  if (list.empty()) {
    std::error_code code;
    fs::remove(file, code);
    if (code) return std::unexpected(ServiceError::io(code.message(), code));
    return {};
  }
  auto text = tervane_json::write_pretty(list);
  if (!text) return std::unexpected(ServiceError::io(text.error().message()));
  if (auto written = storage::persist::write_text(file, *text); !written)
    return std::unexpected(ServiceError::io(written.error().message(), written.error().code()));
  return {};
}

Result<std::vector<std::pair<std::string, AddedFile>>> Content::add_pending_files(
    std::string_view instance, const std::vector<fs::path>& paths) const {
  // The lease is held until the function returns, so reading the list, placing the files and
  // saving the list happen under one reservation. If the game is already reserved, nothing is
  // touched.
  auto lease = parts_.instances.reserve(instance);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(instance);
  if (!record) return std::unexpected(record.error());
  auto list = pending_downloads(instance);
  if (!list) return std::unexpected(list.error());
  const fs::path game = game_folder(instance);
  std::vector<std::pair<std::string, AddedFile>> out;
  for (const fs::path& path : paths) {
    std::string label = path.has_filename() ? display(path.filename()) : display(path);
    // This outcome stands for a file that cannot be hashed as well as for one that no usable entry
    // asks for.
    AddedFile outcome = NotPending{};
    if (auto sha1 = items::sha1_hex(path)) {
      // Entries without a SHA-1 can never match, and those whose path is unsafe or leads through a
      // link are passed over. They all stay in the list.
      const auto wanted = std::ranges::find_if(*list, [&](const PendingDownload& entry) {
        return entry.sha1 && same_sha1(*entry.sha1, *sha1) && instances::modpack::is_safe_relative(entry.path) &&
               !through_link(game, fs::path(entry.path));
      });
      if (wanted != list->end()) {
        if (auto placed = pending::place(path, game / fs::path(wanted->path), *sha1); !placed) {
          outcome = PendingFailed{placed.error()};
        } else {
          instances::history::record_change(parts_.root, record->id, instances::ChangeKind::ContentAdded,
                                            wanted->file_name);
          outcome = PendingPlaced{wanted->path};
          // Erasing invalidates `wanted`, so it comes after the last use of the entry. It also
          // means each entry is served once: the same file given again finds no entry, unless a
          // second one carries the same SHA-1.
          list->erase(wanted);
        }
      }
    }
    out.emplace_back(std::move(label), std::move(outcome));
  }
  // The list is saved once, after all files. If this fails, the files already placed stay where
  // they are; a later attempt finds the same bytes at the destination and counts them as placed.
  if (auto saved = save_pending_downloads(instance, *list); !saved) return std::unexpected(saved.error());
  return out;
}

}  // namespace tervane_core::content::installed
