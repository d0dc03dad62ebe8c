/*
 * Carries a file edit from a dialog's commit to the back end's answer. `submit_to` either refuses
 * or marks the view busy and runs the edit step on the worker pool; `edited` turns the result into
 * a Write command and notes it in `pending_`; `applied` takes the answer, settles the submission
 * and refreshes the view. `writing_` spans this path and has to be cleared wherever it ends, or
 * later edits are refused as busy. The edit steps are closures that own their inputs, because they
 * run off the UI thread.
 */
#include "tervane_ui/schematic_studio/writes.hpp"

#include <QPointer>
#include <chrono>
#include <utility>

#include "tervane_schematic/document.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {

namespace dialogs::form {

// Both fields are set before `on_change` runs, so a redraw sees the final state and not an error
// beside a working mark.
void Submission::refuse(std::string message, std::optional<std::string> technical) {
  error = Error{std::move(message), std::move(technical)};
  working = false;
  if (on_change) on_change();
}

void Submission::start() {
  // A retry on the same submission must not go on showing the error of the attempt before.
  error.reset();
  working = true;
  if (on_change) on_change();
}

void Submission::finish() {
  error.reset();
  working = false;
  if (on_change) on_change();
}

}  // namespace dialogs::form

namespace writes {

std::optional<std::string> refusal(const StudioView& view) {
  if (!view.can_edit()) return i18n::said("studio-write-blocked");
  if (view.writing()) return i18n::said("studio-write-busy");
  return std::nullopt;
}

// Failed is the one kind that passes on the back end's own text as technical details; the other
// two are explained fully by their message.
std::pair<std::string, std::optional<std::string>> failure_text(const WriteFailure& failure) {
  switch (failure.kind) {
    case WriteFailure::Kind::Blocked: return {i18n::said("studio-write-blocked"), std::nullopt};
    case WriteFailure::Kind::Conflict: return {i18n::said("studio-write-conflict"), std::nullopt};
    case WriteFailure::Kind::Failed: break;
  }
  return {i18n::said("studio-write-failed"), failure.text};
}

std::function<void(QWidget*)> on_studio(StudioView& view, std::function<void(StudioView&, QWidget*)> method) {
  // The QPointer becomes null when the view is destroyed, so a menu that outlives the view calls
  // nothing.
  return [weak = QPointer<StudioView>(&view), method = std::move(method)](QWidget* window) {
    if (weak) method(*weak, window);
  };
}

// The span makes Qt take the text as rich text, and the escaping then shows its markup literally:
// a block named <b> appears as those three characters.
QString plain_tooltip(std::string_view text) {
  return QStringLiteral("<span>%1</span>")
      .arg(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped());
}

std::string unreachable_details() { return i18n::said("studio-backend-unreachable"); }

std::int64_t now_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return millis < 0 ? 0 : millis;
}

namespace {

// Reads the document, lets `change` edit it (its error text refuses the edit) and writes it back.
template <class Change>
std::expected<Edited, std::string> edit_document(const Bytes& bytes, Change&& change) {
  // Load, change and save each stop at their first error, so new bytes come back once all three
  // have succeeded. The edit works on a decoded document and leaves `bytes` as they were, which
  // matters because the view shares them.
  auto schematic = tervane_schematic::document::load_litematic(bytes);
  if (!schematic) return std::unexpected(schematic.error().message());
  std::expected<std::uint64_t, std::string> count = change(*schematic);
  if (!count) return std::unexpected(std::move(count.error()));
  auto written = tervane_schematic::document::to_litematic_bytes(*schematic);
  if (!written) return std::unexpected(written.error().message());
  return Edited{std::move(*written), *count};
}

}  // namespace

EditStep metadata_step(tervane_schematic::metadata::MetadataEdit edit) {
  return [edit = std::move(edit)](const Bytes& bytes) {
    return edit_document(bytes, [&](auto& schematic) -> std::expected<std::uint64_t, std::string> {
      // The time is taken when the step runs on the worker, not when the dialog builds it.
      auto applied = tervane_schematic::metadata::apply(schematic, edit, now_millis());
      if (!applied) return std::unexpected(applied.error().message());
      return 1;
    });
  };
}

EditStep replace_step(tervane_schematic::replace::Mapping mapping,
                      std::shared_ptr<const tervane_block_assets::BlockCatalog> catalog) {
  return [mapping = std::move(mapping), catalog = std::move(catalog)](const Bytes& bytes) {
    return edit_document(bytes, [&](auto& schematic) -> std::expected<std::uint64_t, std::string> {
      // The captured shared pointer keeps the catalog alive for as long as the step exists;
      // `apply_mapping` gets a plain pointer, which is null if no catalog was given.
      return tervane_schematic::replace::apply_mapping(schematic, mapping, catalog.get());
    });
  };
}

EditStep convert_step(std::shared_ptr<const Bytes> source, std::shared_ptr<const Bytes> converted,
                      std::uint64_t count) {
  // The address is compared first, so the usual case, where the view still holds the very bytes
  // that were converted, skips the byte comparison. Equal bytes at another address pass as well.
  return [source = std::move(source), converted = std::move(converted),
          count](const Bytes& bytes) -> std::expected<Edited, std::string> {
    // A retry after a conflict runs on the file as read again, which the check never saw.
    if (!source || (&bytes != source.get() && bytes != *source)) {
      return std::unexpected(i18n::said("studio-write-conflict"));
    }
    return Edited{*converted, count};
  };
}

}  // namespace writes

EditFailure::EditFailure(const runtime::JoinError& error) : text(runtime::from_join(error).message()) {}

// Each check returns before `writing_` is set, so a refusal leaves the view free for another
// attempt and reaches the dialog through its submission.
void StudioView::submit_to(std::shared_ptr<Submission> submission, const Opened& opened_on,
                           std::optional<std::string> save_as, EditStep edit, DescribeStep describe) {
  if (auto refused = writes::refusal(*this)) {
    submission->refuse(std::move(*refused));
    return;
  }
  if (!open_) {
    submission->refuse(i18n::said("studio-pick-first"));
    return;
  }
  // The host may have switched files under the dialog: its edit belongs to the other file.
  if (open_->file != opened_on.file) {
    submission->refuse(i18n::said("studio-write-conflict"));
    return;
  }
  // `value_or` copies here because `save_as` is needed again as `open_after`. Without a save-as
  // the write goes to the open file and carries the info it was read with, which lets a changed
  // file be noticed; a save-as carries no expected info.
  std::string target = save_as.value_or(open_->file);
  std::optional<FileInfo> expected;
  if (!save_as) expected = open_->info;
  // Sharing the bytes keeps them alive for the job even if the view opens another file meanwhile.
  std::shared_ptr<const Bytes> bytes = open_->bytes;
  if (!worker_.pool) {
    submission->refuse(i18n::said("studio-write-failed"), writes::unreachable_details());
    return;
  }
  // Set before the callbacks below, so that a redraw they cause already finds the view busy.
  writing_ = true;
  submission->start();
  emit changed();
  runtime::job(
      worker_, this, {}, std::nullopt,
      [edit = std::move(edit), bytes]() -> std::expected<Edited, EditFailure> {
        auto result = edit(*bytes);
        if (!result) return std::unexpected(EditFailure(std::move(result.error())));
        return std::move(*result);
      },
      [submission = std::move(submission), target = std::move(target), expected = std::move(expected),
       open_after = std::move(save_as),
       describe = std::move(describe)](StudioView& view, std::expected<Edited, EditFailure> result) mutable {
        view.edited(std::move(submission), std::move(target), std::move(expected), std::move(open_after),
                    std::move(describe), std::move(result));
      });
}

void StudioView::edited(std::shared_ptr<Submission> submission, std::string target, std::optional<FileInfo> expected,
                        std::optional<std::string> open_after, DescribeStep describe,
                        std::expected<Edited, EditFailure> result) {
  // Nothing has been sent yet, so no answer will clear the busy mark; it has to be cleared here.
  if (!result) {
    writing_ = false;
    submission->refuse(i18n::said("studio-edit-failed"), std::move(result.error().text));
    emit changed();
    return;
  }
  // The describe step waits until now because its wording needs the count, such as how many blocks
  // a replacement touched.
  Described described = describe(result->count);
  // The submission is copied, not moved, since the branch for a failed send still has to refuse
  // it.
  pending_ = Pending{std::move(described.message), std::move(open_after), submission};
  command::Write write{std::move(target), std::make_shared<const Bytes>(std::move(result->bytes)),
                       std::move(described.operation), std::move(described.summary), std::move(expected)};
  // No answer comes for a write that was never sent: fail now instead of staying busy.
  if (!send(std::move(write))) {
    writing_ = false;
    pending_.reset();
    submission->refuse(i18n::said("studio-write-failed"), writes::unreachable_details());
  }
  emit changed();
}

void StudioView::applied(event::Applied&& answer) {
  writing_ = false;
  // Emptying `pending_` up front means that callbacks run below cannot meet the settled write
  // there, and that the same entry is not used twice.
  std::optional<Pending> pending = std::exchange(pending_, std::nullopt);
  std::optional<std::string> open_after;
  if (!answer.result) {
    auto [message, technical] = writes::failure_text(answer.result.error());
    if (pending) {
      pending->submission->refuse(std::move(message), std::move(technical));
    } else {
      // With no pending entry there is no dialog to show the error, so it becomes a toast.
      toast::Toast failure = toast::Toast::error(std::move(message));
      failure.technical_details = std::move(technical);
      toasts_.push_back(std::move(failure));
    }
    // The file is not what was read: read it again so that a retry starts from what is there.
    if (answer.result.error().kind == WriteFailure::Kind::Conflict) {
      reread(answer.file);
      send(command::Files{});
    }
  } else {
    if (pending) {
      pending->submission->finish();
      toasts_.push_back(toast::Toast::success(std::move(pending->message)));
      close_dialog_ = true;
      open_after = std::move(pending->open_after);
    }
    reread(answer.file);
    send(command::Files{});
  }
  // A save-as opens its new file after the reread and the listing request; for a write in place or
  // a failure `open_after` is empty and the current file stays open.
  if (open_after) open_file(*open_after);
  // History and the right to edit are asked for again after success and failure alike.
  want_history();
  send(command::CanEdit{});
}

}  // namespace tervane_ui::schematic_studio
