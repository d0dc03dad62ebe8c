/*
 * Builds a new game in a staging folder and moves it to its final place with one rename.
 * Staged::claim reserves the folder, the caller fills the game subfolder, mark_ready drops a
 * marker and publish does the move. The state lives on disk, so recover can decide from the
 * marker, the store's record and the game subfolder whether a leftover is finished, thrown away or
 * kept. A normal publish and a recovered one share the same move, and so fail in the same way.
 */
#include "tervane_core/instances/staged.hpp"

#include <fcntl.h>

#include <algorithm>
#include <system_error>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/plain_id.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/quiet.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = "staged.ok";

bool known_kind(std::string_view kind) { return kind == "copy" || kind == "import"; }

// The error_code overload keeps a failed lookup from throwing. Links are followed, so a dangling
// link counts as absent here, unlike the symlink_status checks in recover.
bool exists_following_links(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::status(path, ec));
}

// The order matters: the rename comes first and the clean-up last. A stop between the two leaves a
// marked folder without a game subfolder, which recover takes as already published and just
// removes. The marker is not checked here, so callers must have it in place themselves. Every
// error return comes before the removal, so the staged files survive a failure.
std::expected<void, IoError> publish_folder(const fs::path& folder, const storage::Layout& layout,
                                            std::string_view id) {
  const fs::path target = layout.game(id);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return std::unexpected(IoError::at(target.parent_path(), ec));
  fs::rename(folder / "game", target, ec);
  if (ec) return std::unexpected(IoError::at(target, ec));
  tervane_io::quiet::remove_all(folder);
  return {};
}

// A staging folder found on disk, with the id cut from its name: "copy-pack-2" gives "pack-2".
struct Leftover {
  fs::path path;
  std::string id;
};

}  // namespace

StoreResult<Staged> Staged::claim(const InstanceStore& store, std::string_view kind, std::string_view name) {
  auto id = store.suggest_id(name);
  if (!id) return std::unexpected(id.error());
  // Checked before anything touches the disk, so a refused claim leaves no folders behind.
  if (!known_kind(kind) || !is_plain_id(*id)) {
    return std::unexpected(
        StoreError::io(IoError::invalid_input("staging needs a known kind and a plain instance id")));
  }

  const storage::Layout& layout = store.layout();
  std::error_code ec;
  fs::create_directories(layout.operations(), ec);
  if (ec) return std::unexpected(StoreError::io(IoError::at(layout.operations(), ec)));

  // Exclusive: a folder that already exists is somebody else's claim.
  fs::path folder = layout.staging(kind, *id);
  // create_directory returns false without an error when the directory is already there, so that
  // case is turned into file_exists by hand; otherwise two claims could share one folder.
  if (!fs::create_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
  if (ec) return std::unexpected(StoreError::io(IoError::at(folder, ec)));
  if (fs::create_directory(folder / "game", ec); ec) {
    tervane_io::quiet::remove_all(folder);
    return std::unexpected(StoreError::io(IoError::at(folder / "game", ec)));
  }
  return Staged(std::move(folder), std::move(*id));
}

std::expected<void, IoError> Staged::mark_ready() const {
  const fs::path marker = folder_ / kMarker;
  auto file = tervane_io::Descriptor::open(marker, O_WRONLY | O_CREAT | O_TRUNC);
  if (!file) return std::unexpected(IoError::at(marker, file.error()));
  // Closing can itself report a write failure, so the marker counts as written only once close
  // succeeds.
  if (auto closed = file->close()) return std::unexpected(IoError::at(marker, closed));
  return {};
}

std::expected<void, IoError> Staged::publish(const storage::Layout& layout) const {
  return publish_folder(folder_, layout, id_);
}

void Staged::discard() && { tervane_io::quiet::remove_all(folder_); }

namespace staged {

fs::path folder(const InstanceStore& store, std::string_view kind, std::string_view id) {
  return store.layout().staging(kind, id);
}

bool holds(const storage::Layout& layout, std::string_view id) {
  return exists_following_links(layout.staging("import", id)) || exists_following_links(layout.staging("copy", id));
}

// Anything without a marker is removed, including a folder still being built, which is why no
// operation may be running at this point.
std::vector<RecoveryNote> recover(const InstanceStore& store) {
  const storage::Layout& layout = store.layout();
  std::vector<Leftover> leftovers;
  std::error_code ec;
  fs::directory_iterator entries(layout.operations(), ec);
  // With no readable operations folder there is nothing to settle, so the result is empty rather
  // than an error.
  if (ec) return {};
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    if (!it->is_directory(type_ec) || type_ec) continue;
    const std::string name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name)) continue;
    // Folders with another prefix, such as "delete-rec-5", belong to other work and are left
    // untouched.
    for (std::string_view prefix : {"import-", "copy-"}) {
      if (name.starts_with(prefix)) {
        leftovers.push_back({it->path(), name.substr(prefix.size())});
        break;
      }
    }
  }
  // Directory order is unspecified; sorting makes the order of work and of the notes repeatable.
  // Collecting first also means nothing is removed while the iterator is still walking.
  std::sort(leftovers.begin(), leftovers.end(),
            [](const Leftover& a, const Leftover& b) { return a.path != b.path ? a.path < b.path : a.id < b.id; });

  std::vector<RecoveryNote> notes;
  for (const Leftover& leftover : leftovers) {
    if (!is_plain_id(leftover.id) || !fs::exists(fs::symlink_status(leftover.path / kMarker, ec))) {
      tervane_io::quiet::remove_all(leftover.path);
      continue;
    }
    // Marked ready but never recorded: no instance refers to these files, so they go, and the note
    // says so.
    if (store.stored(leftover.id) == nullptr) {
      tervane_io::quiet::remove_all(leftover.path);
      notes.push_back({RecoveryNote::Kind::PublishDiscarded, leftover.id, {}, {}});
      continue;
    }
    // Published means this folder's game moved out; a game folder in place beside a staged
    // one that is still here is somebody else's, and publishing onto it fails and keeps both.
    if (!fs::exists(fs::symlink_status(leftover.path / "game", ec))) {
      tervane_io::quiet::remove_all(leftover.path);
      continue;
    }
    if (auto published = publish_folder(leftover.path, layout, leftover.id); !published) {
      // The folder stays on disk, so the next start tries again and reports it again if it still
      // fails.
      notes.push_back({RecoveryNote::Kind::PublishStuck, leftover.id, leftover.path, published.error().message()});
    } else {
      notes.push_back({RecoveryNote::Kind::PublishCompleted, leftover.id, {}, {}});
    }
  }
  return notes;
}

}  // namespace staged
}  // namespace tervane_core::instances
