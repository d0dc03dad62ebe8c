/*
 * Turns a pending confirmation into the question shown to the player and, after a yes, into the
 * intent that carries it out. Both steps visit the same `Confirm` variant and choose a branch by
 * its type. The wording looks up friendlier names in the loaded worlds and snapshots, while the
 * intent uses just the identifiers stored in the confirmation. A list that is still loading or has
 * failed therefore changes the title but not what is deleted or restored.
 */
#include "tervane_ui/instance_detail/confirm.hpp"

#include <algorithm>
#include <type_traits>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::instance_detail {

namespace {

// `name` is the key under which the message receives its value, so it has to match the text behind
// `id`: the callers pass "name", "file" or "label".
std::string formatted(std::string_view id, const char* name, const std::string& value) {
  i18n::Args args;
  args.insert_or_assign(name, i18n::fluent::Arg(value));
  return i18n::current_loader().format(id, args);
}

std::string snapshot_label(
    const std::string& id,
    const std::optional<Answer<std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>>>& snapshots) {
  // Two separate checks: the optional is empty until an answer is there, and the expected inside
  // it is false when the load failed. Only after both may `**snapshots` be read as the list.
  if (snapshots && *snapshots) {
    const auto found = std::ranges::find(**snapshots, id, &tervane_core::instances::snapshot_files::SnapshotInfo::id);
    if (found != (*snapshots)->end()) return found->label;
  }
  return std::string(i18n::text("instance-snapshot-untitled"));
}

}  // namespace

ConfirmWording word(const Confirm& asked,
                    const std::optional<Answer<std::vector<tervane_core::worlds::WorldInfo>>>& worlds,
                    const std::optional<Answer<std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>>>& snapshots) {
  const std::string remove(i18n::text("common-delete"));
  return std::visit(
      [&]<class C>(const C& c) -> ConfirmWording {
        if constexpr (std::is_same_v<C, confirm::World>) {
          // The folder stands in as the title's name unless a loaded world has exactly this
          // folder.
          std::string name = c.folder;
          if (worlds && *worlds) {
            const auto found = std::ranges::find(**worlds, c.folder, &tervane_core::worlds::WorldInfo::folder);
            if (found != (*worlds)->end()) name = found->name;
          }
          return {formatted("instance-confirm-delete-world", "name", name),
                  std::string(i18n::text("instance-world-delete-body")), remove, false};
        } else if constexpr (std::is_same_v<C, confirm::Server>) {
          return {formatted("instance-confirm-delete-server", "name", c.entry.name),
                  std::string(i18n::text("instance-server-delete-body")), remove, false};
        } else if constexpr (std::is_same_v<C, confirm::Screenshot>) {
          return {formatted("instance-confirm-delete-screenshot", "file", c.file),
                  std::string(i18n::text("instance-screenshot-delete-body")), remove, false};
        } else if constexpr (std::is_same_v<C, confirm::DeleteSnapshot>) {
          return {formatted("instance-confirm-delete-snapshot", "label", snapshot_label(c.id, snapshots)),
                  std::string(i18n::text("instance-snapshot-delete-body")), remove, false};
        } else {
          // RestoreSnapshot is what remains for this branch. A new alternative that also has an
          // `id` would compile and be worded as a restore, so give it a branch of its own above.
          return {formatted("instance-confirm-restore-snapshot", "label", snapshot_label(c.id, snapshots)),
                  std::string(i18n::text("instance-snapshot-restore-body")),
                  std::string(i18n::text("instance-snapshot-restore")), true};
        }
      },
      asked);
}

InstanceIntent intent_of(const Confirm& asked) {
  return std::visit(
      []<class C>(const C& c) -> InstanceIntent {
        if constexpr (std::is_same_v<C, confirm::World>) {
          return intent::DeleteWorld{.world = c.folder};
        } else if constexpr (std::is_same_v<C, confirm::Server>) {
          return intent::DeleteServer{.entry = c.entry, .at = c.at};
        } else if constexpr (std::is_same_v<C, confirm::Screenshot>) {
          return intent::DeleteScreenshot{.file = c.file};
        } else if constexpr (std::is_same_v<C, confirm::DeleteSnapshot>) {
          return intent::DeleteSnapshot{.snapshot = c.id};
        } else {
          // The same catch-all as in `word`: another alternative with an `id` would be sent as a
          // restore.
          return intent::RestoreSnapshot{.snapshot = c.id};
        }
      },
      asked);
}

}  // namespace tervane_ui::instance_detail
