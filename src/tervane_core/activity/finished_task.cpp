/*
 * Maps a finished task to and from its JSON object. Plain structs and enums are described once, by
 * a table of fields or names that serves reading and writing alike; TaskLabel and TaskOutcome each
 * wrap a variant and have their own read and write pair. The FinishedTask record at the end draws
 * these together, since its category, label and outcome are converted by the functions above it.
 * Enum names are part of the stored format: changing one makes older log lines that use it
 * unreadable.
 */
#include "tervane_core/activity/finished_task.hpp"

namespace tervane_core::activity {

using tervane_json::Codec;
using tervane_json::Enumeration;
using tervane_json::Kind;
using tervane_json::ObjectOnly;
using tervane_json::Reader;
using tervane_json::Record;
using tervane_json::Tag;
using tervane_json::Variant;
using tervane_json::WriteNull;
using tervane_json::Writer;

Enumeration<TaskCategory> json_enum(Tag<TaskCategory>) {
  return {"enum TaskCategory",
          {{TaskCategory::Download, "download"},
           {TaskCategory::Install, "install"},
           {TaskCategory::Update, "update"},
           {TaskCategory::Repair, "repair"}}};
}

Enumeration<TaskAction> json_enum(Tag<TaskAction>) {
  return {"enum TaskAction",
          {{TaskAction::InstallGame, "install_game"},
           {TaskAction::RepairGame, "repair_game"},
           {TaskAction::ChangeVersion, "change_version"},
           {TaskAction::ExportWorld, "export_world"},
           {TaskAction::DownloadContent, "download_content"},
           {TaskAction::InstallContent, "install_content"},
           {TaskAction::SwitchContentVersion, "switch_content_version"},
           {TaskAction::ImportGame, "import_game"},
           {TaskAction::BackupGame, "backup_game"},
           {TaskAction::RestoreBackup, "restore_backup"},
           {TaskAction::InstallJava, "install_java"},
           {TaskAction::CopyGame, "copy_game"},
           {TaskAction::InstallModpack, "install_modpack"},
           {TaskAction::ImportModpack, "import_modpack"},
           {TaskAction::PrepareBlockAssets, "prepare_block_assets"}}};
}

Record<TaskLabel::Typed> json_record(Tag<TaskLabel::Typed>) {
  return Record<TaskLabel::Typed>("struct Typed", ObjectOnly)
      .field("action", &TaskLabel::Typed::action)
      .field("subject", &TaskLabel::Typed::subject);
}

void json_read(Tag<TaskLabel>, Reader& in, TaskLabel& out) {
  // The typed form is tried first; a string is the plain form; anything else fits neither.
  if (in.peek() == Kind::String) {
    out.value = in.read_string("a string");
    return;
  }
  // emplace makes the variant hold a Typed before the codec fills it in place. A number such as 7
  // also arrives here and is refused, because the record accepts objects only.
  Codec<TaskLabel::Typed>::read(in, out.value.emplace<TaskLabel::Typed>());
}

void json_write(Writer& out, const TaskLabel& label) {
  if (const auto* text = std::get_if<std::string>(&label.value)) {
    out.string(*text);
  } else {
    Codec<TaskLabel::Typed>::write(out, std::get<TaskLabel::Typed>(label.value));
  }
}

// It has no fields of its own, so the object holds just the "result" key that the variant adds.
Record<TaskOutcome::Succeeded> json_record(Tag<TaskOutcome::Succeeded>) {
  return Record<TaskOutcome::Succeeded>("struct Succeeded", ObjectOnly);
}

Record<TaskOutcome::Failed> json_record(Tag<TaskOutcome::Failed>) {
  return Record<TaskOutcome::Failed>("struct Failed", ObjectOnly).field("message", &TaskOutcome::Failed::message);
}

Record<TaskOutcome::Cancelled> json_record(Tag<TaskOutcome::Cancelled>) {
  return Record<TaskOutcome::Cancelled>("struct Cancelled", ObjectOnly);
}

// The names pair with the alternatives of Value by position, so both lists must keep the same
// order. A Failed with "disk full" becomes {"result":"failed","message":"disk full"}, the tag
// beside the message.
Variant<TaskOutcome::Value> json_variant(Tag<TaskOutcome::Value>) {
  return Variant<TaskOutcome::Value>::tagged("result", "internally tagged enum TaskOutcome",
                                             {"succeeded", "failed", "cancelled"});
}

void json_read(Tag<TaskOutcome>, Reader& in, TaskOutcome& out) { Codec<TaskOutcome::Value>::read(in, out.value); }

void json_write(Writer& out, const TaskOutcome& outcome) { Codec<TaskOutcome::Value>::write(out, outcome.value); }

// Fields are written in this order. WriteNull keeps "instance_id" in the output as null when it is
// empty, whereas an empty "retry" is left out.
Record<FinishedTask> json_record(Tag<FinishedTask>) {
  return Record<FinishedTask>("struct FinishedTask", ObjectOnly)
      .field("category", &FinishedTask::category)
      .field("label", &FinishedTask::label)
      .field("instance_id", &FinishedTask::instance_id, WriteNull)
      .field("started", &FinishedTask::started)
      .field("finished", &FinishedTask::finished)
      .field("outcome", &FinishedTask::outcome)
      .field("retry", &FinishedTask::retry);
}

}  // namespace tervane_core::activity
