// `Confirm`: a deletion or restore on a game's page that waits for the player to say yes, and how
// the question is worded. The page keeps the pending one (`InstanceDetailView::ask_confirm`)
// while the alert is open; confirming sends `intent_of(confirm)`.
//
//   auto asked = word(Confirm(confirm::World{.folder = "Survival"}), page.worlds(), page.snapshots());
//   asked.title   // Delete the world "My Survival"?
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_ui/instance_detail/arrived.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::instance_detail {

namespace confirm {
struct World {
  std::string folder;
  bool operator==(const World&) const = default;
};
struct Server {
  tervane_core::worlds::multiplayer::ServerEntry entry;
  std::uint64_t at = 0;
  bool operator==(const Server&) const = default;
};
struct Screenshot {
  std::string file;
  bool operator==(const Screenshot&) const = default;
};
struct DeleteSnapshot {
  std::string id;
  bool operator==(const DeleteSnapshot&) const = default;
};
struct RestoreSnapshot {
  std::string id;
  bool operator==(const RestoreSnapshot&) const = default;
};
}  // namespace confirm

using Confirm =
    std::variant<confirm::World, confirm::Server, confirm::Screenshot, confirm::DeleteSnapshot, confirm::RestoreSnapshot>;

struct ConfirmWording {
  std::string title;
  std::string body;
  std::string confirm;  // the confirm key's text
  bool restore = false;  // a restore, not a deletion
};

// The world's level name and the snapshot's label come from the loaded sections when they
// hold the item; otherwise the folder name, or "instance-snapshot-untitled".
ConfirmWording word(const Confirm& confirm,
                    const std::optional<Answer<std::vector<tervane_core::worlds::WorldInfo>>>& worlds,
                    const std::optional<Answer<std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>>>& snapshots);

// The write a confirmation sends.
InstanceIntent intent_of(const Confirm& confirm);

}  // namespace tervane_ui::instance_detail
