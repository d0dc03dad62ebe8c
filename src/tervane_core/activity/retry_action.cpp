/*
 * Gives each kind of retry its JSON form. The tag comes from one table of names indexed by the
 * variant's position, and a field list per alternative names the keys in the order they are
 * written. Reading picks the alternative by its tag and then fills its fields; writing goes the
 * other way. The RetryAction wrapper passes straight through to its variant, so it adds no level
 * of nesting to the JSON.
 */
#include "tervane_core/activity/retry_action.hpp"

#include <array>

namespace tervane_core::activity {

using tervane_json::Codec;
using tervane_json::Default;
using tervane_json::ObjectOnly;
using tervane_json::Reader;
using tervane_json::Record;
using tervane_json::Tag;
using tervane_json::Variant;
using tervane_json::WriteNull;
using tervane_json::Writer;

namespace {
// In the order of the variant's alternatives.
constexpr std::array<std::string_view, 12> action_names = {
    "install_instance", "repair_instance", "change_runtime", "install_content", "switch_content", "copy_instance",
    "install_modpack",  "backup_instance", "restore_backup", "install_java",    "save_version",   "import_pack",
};
// This checks the number of names, not their order. Swapping two names still compiles but gives
// both alternatives the wrong tag, so records already stored would no longer match.
static_assert(action_names.size() == std::variant_size_v<RetryAction::Value>);
}  // namespace

// The position in the variant is the position in the table: RestoreBackup is the ninth
// alternative, index 8, which gives "restore_backup".
std::string_view RetryAction::action() const noexcept { return action_names[value.index()]; }

Record<RetryAction::InstallInstance> json_record(Tag<RetryAction::InstallInstance>) {
  using R = RetryAction::InstallInstance;
  return Record<R>("struct InstallInstance", ObjectOnly).field("instance", &R::instance);
}

Record<RetryAction::RepairInstance> json_record(Tag<RetryAction::RepairInstance>) {
  using R = RetryAction::RepairInstance;
  return Record<R>("struct RepairInstance", ObjectOnly).field("instance", &R::instance);
}

// Without a loader version the key is still written, as "loader_version":null.
Record<RetryAction::ChangeRuntime> json_record(Tag<RetryAction::ChangeRuntime>) {
  using R = RetryAction::ChangeRuntime;
  return Record<R>("struct ChangeRuntime", ObjectOnly)
      .field("instance", &R::instance)
      .field("game_version", &R::game_version)
      .field("loader", &R::loader)
      .field("loader_version", &R::loader_version, WriteNull);
}

// An absent version is written as null, and a record lacking the key reads as no version too,
// which leaves the choice to the operation.
Record<RetryAction::InstallContent> json_record(Tag<RetryAction::InstallContent>) {
  using R = RetryAction::InstallContent;
  return Record<R>("struct InstallContent", ObjectOnly)
      .field("instance", &R::instance)
      .field("kind", &R::kind)
      .field("source", &R::source)
      .field("project", &R::project)
      .field("version", &R::version, WriteNull);
}

// Unlike InstallContent, the version here is a plain string, so a switch always names the exact
// version to go to.
Record<RetryAction::SwitchContent> json_record(Tag<RetryAction::SwitchContent>) {
  using R = RetryAction::SwitchContent;
  return Record<R>("struct SwitchContent", ObjectOnly)
      .field("instance", &R::instance)
      .field("kind", &R::kind)
      .field("file_name", &R::file_name)
      .field("source", &R::source)
      .field("project", &R::project)
      .field("version_id", &R::version_id);
}

// include_worlds has no Default, so a record without it is refused even though the struct starts
// the flag at false.
Record<RetryAction::CopyInstance> json_record(Tag<RetryAction::CopyInstance>) {
  using R = RetryAction::CopyInstance;
  return Record<R>("struct CopyInstance", ObjectOnly)
      .field("source", &R::source)
      .field("name", &R::name)
      .field("include_worlds", &R::include_worlds);
}

// The version lacks WriteNull, so an empty one leaves its key out:
// {"action":"install_modpack","source":"modrinth","project":"pack"}.
Record<RetryAction::InstallModpack> json_record(Tag<RetryAction::InstallModpack>) {
  using R = RetryAction::InstallModpack;
  return Record<R>("struct InstallModpack", ObjectOnly)
      .field("source", &R::source)
      .field("project", &R::project)
      .field("version", &R::version);
}

Record<RetryAction::BackupInstance> json_record(Tag<RetryAction::BackupInstance>) {
  using R = RetryAction::BackupInstance;
  return Record<R>("struct BackupInstance", ObjectOnly).field("instance", &R::instance).field("path", &R::path);
}

Record<RetryAction::RestoreBackup> json_record(Tag<RetryAction::RestoreBackup>) {
  using R = RetryAction::RestoreBackup;
  return Record<R>("struct RestoreBackup", ObjectOnly).field("path", &R::path);
}

// Default falls back on the struct's own initial values, so {"action":"install_java","major":17}
// reads as Mojang and Any. Changing those initial values changes what such records mean.
Record<RetryAction::InstallJava> json_record(Tag<RetryAction::InstallJava>) {
  using R = RetryAction::InstallJava;
  // Records written before the source and build existed still read.
  return Record<R>("struct InstallJava", ObjectOnly)
      .field("major", &R::major, WriteNull)
      .field("source", &R::source, Default)
      .field("build", &R::build, Default);
}

Record<RetryAction::SaveVersion> json_record(Tag<RetryAction::SaveVersion>) {
  using R = RetryAction::SaveVersion;
  return Record<R>("struct SaveVersion", ObjectOnly)
      .field("source", &R::source)
      .field("project", &R::project)
      .field("version_id", &R::version_id)
      .field("path", &R::path);
}

Record<RetryAction::ImportPack> json_record(Tag<RetryAction::ImportPack>) {
  using R = RetryAction::ImportPack;
  return Record<R>("struct ImportPack", ObjectOnly).field("path", &R::path);
}

// The tags come from the same table as action(), so the two cannot disagree. A new alternative
// needs its name in the table at the matching position, an entry in this list and a json_record of
// its own.
Variant<RetryAction::Value> json_variant(Tag<RetryAction::Value>) {
  return Variant<RetryAction::Value>::tagged(
      "action", "internally tagged enum RetryAction",
      {action_names[0], action_names[1], action_names[2], action_names[3], action_names[4], action_names[5],
       action_names[6], action_names[7], action_names[8], action_names[9], action_names[10], action_names[11]});
}

// For {"action":"restore_backup","path":"/b.zip"} the tag selects RestoreBackup, whose record then
// reads the path into out.value.
void json_read(Tag<RetryAction>, Reader& in, RetryAction& out) { Codec<RetryAction::Value>::read(in, out.value); }

void json_write(Writer& out, const RetryAction& action) { Codec<RetryAction::Value>::write(out, action.value); }

}  // namespace tervane_core::activity
