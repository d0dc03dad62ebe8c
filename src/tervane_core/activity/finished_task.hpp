// FinishedTask: the record of one task that ended, as the activity board shows it and as one
// line of `activity.jsonl` holds it, with its category, label and outcome.
//
// JSON (compact, keys in this order): "category", "label", "instance_id" (null when none),
// "started", "finished", "outcome", and "retry" only when the task carries a retry action.
// Readers take keys in any order, skip unknown ones, and refuse a repeated key, a missing
// required key and any value they do not know.
//
//   {"category":"install","label":{"action":"install_game","subject":"Survival"},
//    "instance_id":"survival","started":1700000000,"finished":1700000042,
//    "outcome":{"result":"failed","message":"disk full"},
//    "retry":{"action":"install_instance","instance":"survival"}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::activity {

// JSON "download", "install", "update", "repair".
enum class TaskCategory : std::uint8_t { Download, Install, Update, Repair };

// What a task did; JSON in snake case ("install_game", ..., "prepare_block_assets").
enum class TaskAction : std::uint8_t {
  InstallGame,
  RepairGame,
  ChangeVersion,
  ExportWorld,
  DownloadContent,
  InstallContent,
  SwitchContentVersion,
  ImportGame,
  BackupGame,
  RestoreBackup,
  InstallJava,
  CopyGame,
  InstallModpack,
  ImportModpack,
  PrepareBlockAssets,
};

// The typed form of a label: an action and the display text of what it applied to.
struct TypedLabel {
  TaskAction action = TaskAction::InstallGame;
  std::string subject;
  bool operator==(const TypedLabel&) const = default;
};

// What a task did, to what: a typed action with its subject (a game's name, a file name), or
// a plain display text. JSON: {"action": ..., "subject": ...} or a string.
struct TaskLabel {
  using Typed = TypedLabel;

  std::variant<Typed, std::string> value;

  static TaskLabel typed(TaskAction action, std::string subject) { return {Typed{action, std::move(subject)}}; }
  static TaskLabel text(std::string text) { return {std::move(text)}; }

  bool operator==(const TaskLabel&) const = default;
};

// How a task ended. JSON: {"result": "succeeded" | "failed" | "cancelled"}, with "message"
// for a failure.
struct TaskOutcome {
  struct Succeeded {
    bool operator==(const Succeeded&) const = default;
  };
  struct Failed {
    std::string message;
    bool operator==(const Failed&) const = default;
  };
  struct Cancelled {
    bool operator==(const Cancelled&) const = default;
  };

  using Value = std::variant<Succeeded, Failed, Cancelled>;
  Value value;

  static TaskOutcome succeeded() { return {Succeeded{}}; }
  static TaskOutcome failed(std::string message) { return {Failed{std::move(message)}}; }
  static TaskOutcome cancelled() { return {Cancelled{}}; }

  bool operator==(const TaskOutcome&) const = default;
};

struct FinishedTask {
  TaskCategory category = TaskCategory::Download;
  TaskLabel label;
  std::optional<std::string> instance_id;
  std::uint64_t started = 0;   // whole seconds since the Unix epoch
  std::uint64_t finished = 0;  // never before `started`
  TaskOutcome outcome;
  std::optional<RetryAction> retry;  // kept whatever the outcome

  bool operator==(const FinishedTask&) const = default;
};

tervane_json::Enumeration<TaskCategory> json_enum(tervane_json::Tag<TaskCategory>);
tervane_json::Enumeration<TaskAction> json_enum(tervane_json::Tag<TaskAction>);
tervane_json::Record<TaskLabel::Typed> json_record(tervane_json::Tag<TaskLabel::Typed>);
void json_read(tervane_json::Tag<TaskLabel>, tervane_json::Reader& in, TaskLabel& out);
void json_write(tervane_json::Writer& out, const TaskLabel& label);
tervane_json::Record<TaskOutcome::Succeeded> json_record(tervane_json::Tag<TaskOutcome::Succeeded>);
tervane_json::Record<TaskOutcome::Failed> json_record(tervane_json::Tag<TaskOutcome::Failed>);
tervane_json::Record<TaskOutcome::Cancelled> json_record(tervane_json::Tag<TaskOutcome::Cancelled>);
tervane_json::Variant<TaskOutcome::Value> json_variant(tervane_json::Tag<TaskOutcome::Value>);
void json_read(tervane_json::Tag<TaskOutcome>, tervane_json::Reader& in, TaskOutcome& out);
void json_write(tervane_json::Writer& out, const TaskOutcome& outcome);
tervane_json::Record<FinishedTask> json_record(tervane_json::Tag<FinishedTask>);

}  // namespace tervane_core::activity
