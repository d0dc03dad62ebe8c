// RetryAction: how to run a long operation again with the same inputs.
//
// An operation that can be repeated attaches one to its task as soon as the task is open
// (`TaskLease::retrying`); the board copies it into the finished task, the activity log keeps
// it under the key "retry", and the activity page's Retry command hands it back to the service,
// which runs the matching operation again as a new task.
//
//   auto lease = tasks.begin(TaskCategory::Install, label, id, token)
//                    .retrying(RetryAction{RetryAction::InstallInstance{id}});
//
// JSON: an object tagged by "action" (written first, read wherever it stands), then the
// variant's fields in declared order. Optional fields are written as null, except the version
// of `InstallModpack`, which is left out when there is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/downloads/distribution.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_json/json.hpp"
#include "tervane_plugin_api/content.hpp"

namespace tervane_core::activity {

// The kind of a content project, as the plug-in contract defines it; JSON "modpack", "mod",
// "resource_pack", "shader".
using tervane_plugin_api::content::ProjectKind;

// Which build of Java to install; the Java module owns it.
using java::JavaBuild;

struct RetryAction {
  struct InstallInstance {
    std::string instance;
    bool operator==(const InstallInstance&) const = default;
  };
  struct RepairInstance {
    std::string instance;
    bool operator==(const RepairInstance&) const = default;
  };
  // The setup the game is to be changed to, as it was asked for.
  struct ChangeRuntime {
    std::string instance;
    std::string game_version;
    instances::Loader loader = instances::Loader::Vanilla;
    std::optional<std::string> loader_version;
    bool operator==(const ChangeRuntime&) const = default;
  };
  // No version: the operation picks the best fit each time it runs.
  struct InstallContent {
    std::string instance;
    ProjectKind kind = ProjectKind::Mod;
    std::string source;
    std::string project;
    std::optional<std::string> version;
    bool operator==(const InstallContent&) const = default;
  };
  struct SwitchContent {
    std::string instance;
    ProjectKind kind = ProjectKind::Mod;
    std::string file_name;
    std::string source;
    std::string project;
    std::string version_id;
    bool operator==(const SwitchContent&) const = default;
  };
  struct CopyInstance {
    std::string source;
    std::string name;
    bool include_worlds = false;
    bool operator==(const CopyInstance&) const = default;
  };
  struct InstallModpack {
    std::string source;
    std::string project;
    std::optional<std::string> version;
    bool operator==(const InstallModpack&) const = default;
  };
  struct BackupInstance {
    std::string instance;
    std::string path;
    bool operator==(const BackupInstance&) const = default;
  };
  struct RestoreBackup {
    std::string path;
    bool operator==(const RestoreBackup&) const = default;
  };
  struct InstallJava {
    std::optional<std::uint32_t> major;
    settings::JavaSource source = settings::JavaSource::Mojang;
    JavaBuild build = JavaBuild::Any;
    bool operator==(const InstallJava&) const = default;
  };
  struct SaveVersion {
    std::string source;
    std::string project;
    std::string version_id;
    std::string path;
    bool operator==(const SaveVersion&) const = default;
  };
  struct ImportPack {
    std::string path;
    bool operator==(const ImportPack&) const = default;
  };

  using Value =
      std::variant<InstallInstance, RepairInstance, ChangeRuntime, InstallContent, SwitchContent, CopyInstance,
                   InstallModpack, BackupInstance, RestoreBackup, InstallJava, SaveVersion, ImportPack>;

  Value value;

  // The "action" text of the variant held.
  std::string_view action() const noexcept;

  bool operator==(const RetryAction&) const = default;
};

tervane_json::Record<RetryAction::InstallInstance> json_record(tervane_json::Tag<RetryAction::InstallInstance>);
tervane_json::Record<RetryAction::RepairInstance> json_record(tervane_json::Tag<RetryAction::RepairInstance>);
tervane_json::Record<RetryAction::ChangeRuntime> json_record(tervane_json::Tag<RetryAction::ChangeRuntime>);
tervane_json::Record<RetryAction::InstallContent> json_record(tervane_json::Tag<RetryAction::InstallContent>);
tervane_json::Record<RetryAction::SwitchContent> json_record(tervane_json::Tag<RetryAction::SwitchContent>);
tervane_json::Record<RetryAction::CopyInstance> json_record(tervane_json::Tag<RetryAction::CopyInstance>);
tervane_json::Record<RetryAction::InstallModpack> json_record(tervane_json::Tag<RetryAction::InstallModpack>);
tervane_json::Record<RetryAction::BackupInstance> json_record(tervane_json::Tag<RetryAction::BackupInstance>);
tervane_json::Record<RetryAction::RestoreBackup> json_record(tervane_json::Tag<RetryAction::RestoreBackup>);
tervane_json::Record<RetryAction::InstallJava> json_record(tervane_json::Tag<RetryAction::InstallJava>);
tervane_json::Record<RetryAction::SaveVersion> json_record(tervane_json::Tag<RetryAction::SaveVersion>);
tervane_json::Record<RetryAction::ImportPack> json_record(tervane_json::Tag<RetryAction::ImportPack>);
tervane_json::Variant<RetryAction::Value> json_variant(tervane_json::Tag<RetryAction::Value>);
void json_read(tervane_json::Tag<RetryAction>, tervane_json::Reader& in, RetryAction& out);
void json_write(tervane_json::Writer& out, const RetryAction& action);

}  // namespace tervane_core::activity
