// How the studio changes files: one change at a time, never while the game runs, never over a
// file that changed since it was read. A form dialog's commit hands `StudioView::submit_to` its
// `Submission`, the `Opened` record it was opened on, an edit step (run off the UI thread on
// the file's bytes as read) and a describe step; the view sends one `Write` and the answer
// finishes or fails the submission.
//
//   view.submit_to(submission, opened, std::nullopt, writes::metadata_step(edit),
//                  [](std::uint64_t) { return writes::Described{"metadata", summary, saved}; });
//
// UI thread only, except the edit steps.
#pragma once

#include <QWidget>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "tervane_block_assets/catalog.hpp"
#include "tervane_schematic/metadata.hpp"
#include "tervane_schematic/replace.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"

namespace tervane_ui::schematic_studio {

class StudioView;

namespace dialogs::form {

// What a form dialog shows of its commit: an error, working, or neither. The dialog sets
// `on_change` to redraw; the studio sets the state.
struct Submission {
  struct Error {
    std::string message;
    std::optional<std::string> technical;
    friend bool operator==(const Error&, const Error&) = default;
  };
  std::optional<Error> error;
  bool working = false;
  std::function<void()> on_change;

  void refuse(std::string message, std::optional<std::string> technical = std::nullopt);
  void start();
  void finish();
  bool finished() const { return !error && !working; }
};

}  // namespace dialogs::form

using dialogs::form::Submission;

// The result of an edit step: the whole new file and the number its describe step words.
struct Edited {
  Bytes bytes;
  std::uint64_t count = 0;
};

// What the describe step makes of the count: the log's operation and summary, the toast.
struct Described {
  std::string operation;
  std::string summary;
  std::string message;
};

// An edit step's failure text, or the worker's word for a step that broke.
struct EditFailure {
  std::string text;
  explicit EditFailure(std::string message) : text(std::move(message)) {}
  explicit EditFailure(const runtime::JoinError& error);
};

// Runs on the worker pool; never touches the view.
using EditStep = std::function<std::expected<Edited, std::string>(const Bytes& bytes)>;
using DescribeStep = std::function<Described(std::uint64_t count)>;

// A write sent and not yet answered.
struct Pending {
  std::string message;
  std::optional<std::string> open_after;  // the new file of a save-as
  std::shared_ptr<Submission> submission;
};

// What a restore confirmation restores: a log entry (`made`: it wrote a new file) or a backup
// the log does not know.
struct RestoreLogged {
  std::uint64_t line = 0;
  bool made = false;
  friend bool operator==(const RestoreLogged&, const RestoreLogged&) = default;
};
struct RestoreLoose {
  std::string name;
  friend bool operator==(const RestoreLoose&, const RestoreLoose&) = default;
};
struct RestoreTarget {
  using Logged = RestoreLogged;
  using Loose = RestoreLoose;
  std::variant<Logged, Loose> target;
  friend bool operator==(const RestoreTarget&, const RestoreTarget&) = default;
};

namespace writes {

// Why a write may not start now: the game runs (first), or a write is in flight.
std::optional<std::string> refusal(const StudioView& view);

// The words of a failure: message and technical details.
std::pair<std::string, std::optional<std::string>> failure_text(const WriteFailure& failure);

// A menu callback that calls `method` on the view while it lives and does nothing after.
std::function<void(QWidget* window)> on_studio(StudioView& view,
                                               std::function<void(StudioView&, QWidget* window)> method);

// The edit steps of the three dialogs.
EditStep metadata_step(tervane_schematic::metadata::MetadataEdit edit);
EditStep replace_step(tervane_schematic::replace::Mapping mapping,
                      std::shared_ptr<const tervane_block_assets::BlockCatalog> catalog);
// The convert dialog has made the new file already, from `source`; a file read again since
// holds other bytes, and its conversion is refused instead of written over them.
EditStep convert_step(std::shared_ptr<const Bytes> source, std::shared_ptr<const Bytes> converted, std::uint64_t count);

// A tooltip that shows `text` as it is, markup and all.
QString plain_tooltip(std::string_view text);

// The details of a command that could not be handed to the back end.
std::string unreachable_details();

// Milliseconds since the Unix epoch, 0 before it.
std::int64_t now_millis();

}  // namespace writes
}  // namespace tervane_ui::schematic_studio
