/*
 * Visits the request variant, makes the matching content service call and words its result as an
 * `Answer`. An error that ends the whole call passes through `refused` as it came, while errors of
 * single files become `FailureLine`s gathered into a `WordedFailure`. In such a failure `partial`
 * tells whether some files were changed all the same, so one bad file turns the answer into a
 * failure without hiding the work done. Nothing is kept between calls.
 */
#include "tervane_core/game_page/content_write.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/content_tab.hpp"
#include "tervane_core/content/installed/pending.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"

namespace tervane_core::game_page {

namespace {

namespace rq = write_request;
namespace installed = content::installed;

// The kind is a raw byte from the request. Clamping before the cast keeps it within 1 to 3: 0
// becomes 1 and 9 becomes 3.
content::ProjectKind project_kind(std::uint8_t kind) {
  return static_cast<content::ProjectKind>(std::clamp<std::uint8_t>(kind, 1, 3));
}
// Relies on `Reload` numbering its sections like the project kinds. It clamps the same way as
// `project_kind`, so the section to reload is the one that was written.
Reload section_of(std::uint8_t kind) { return static_cast<Reload>(std::clamp<std::uint8_t>(kind, 1, 3)); }

// A switch's failure as a line: a manual download names its page, any other error is its text.
FailureLine switch_line(std::string file, const ServiceError& error) {
  if (error.is(ServiceError::Kind::ManualDownload)) {
    // The message is a key with the file's name as its argument, and `text` carries the page.
    // Without a known page the text is empty.
    return FailureLine{.file = std::move(file),
                       .message = "discover-manual-download",
                       .arguments = {{"file", error.detail()}},
                       .text = error.page().value_or("")};
  }
  return FailureLine{.file = std::move(file), .message = {}, .arguments = {}, .text = error.message()};
}

// Shared by enabling, disabling and deleting. Each file ends as an error, as `Unchanged` or as a
// change; only errors make lines and only changes are counted.
Answer changed(std::uint8_t kind, std::string_view mode, Result<std::vector<installed::ContentChange>> results) {
  if (!results) return refused(std::move(results.error()));
  std::vector<FailureLine> lines;
  std::int64_t count = 0;
  for (const auto& change : *results) {
    if (!change.outcome) {
      lines.push_back({.file = change.file, .message = {}, .arguments = {}, .text = change.outcome.error().message()});
    } else if (!std::holds_alternative<installed::Unchanged>(*change.outcome)) {
      ++count;
    }
  }
  // One failed file is enough for a failure. Deleting three files of which one is missing gives a
  // count of 2 and one line, so `partial` is true and the section is still named for a reload.
  if (!lines.empty()) {
    return std::unexpected(WriteFailure(WordedFailure{
        .message = {}, .arguments = {}, .partial = count > 0, .sections = {section_of(kind)}, .lines = std::move(lines)}));
  }
  // Also reached when the service returns no results at all.
  if (count == 0) return said("instance-content-unchanged", {section_of(kind)});
  // `mode` completes the message key, as in "instance-content-changed-enabled", so a new mode
  // needs a message of its own.
  return said("instance-content-changed-" + std::string(mode), {section_of(kind)}, {{"count", count}});
}

}  // namespace

Answer said(std::string message, std::vector<Reload> sections, WriteArguments arguments) {
  return Written{.message = std::move(message),
                 .arguments = std::move(arguments),
                 .sections = std::move(sections),
                 .record = std::nullopt};
}

Answer refused(ServiceError error) { return std::unexpected(WriteFailure(std::move(error))); }

// Only the version switches receive `token`; the other requests run without it.
std::expected<Written, WriteFailure> content_write(launcher_service::LauncherService& service, std::string_view id,
                                                   ContentRequest request,
                                                   const tervane_transfer::CancellationToken& token) {
  const installed::Content& content = service.content();
  return std::visit(
      [&]<class R>(R& asked) -> Answer {
        // The requests have different fields, so `if constexpr` is needed: each branch is compiled
        // only for its own type.
        if constexpr (std::is_same_v<R, rq::SetContentEnabled>) {
          return changed(asked.kind, asked.enable ? "enabled" : "disabled",
                         content.set_content_state(id, project_kind(asked.kind), asked.files, asked.enable));
        } else if constexpr (std::is_same_v<R, rq::DeleteContent>) {
          return changed(asked.kind, "deleted", content.delete_content(id, project_kind(asked.kind), asked.files));
        } else if constexpr (std::is_same_v<R, rq::SwitchVersion>) {
          const auto& to = asked.to;
          auto switched = content.switch_content_version(id, project_kind(asked.kind), to.file, to.source, to.project,
                                                         to.version, token);
          if (switched) return said("instance-content-switched", {section_of(asked.kind)}, {{"name", *switched}});
          // A manual download is the one error reworded here, because the page must reach the
          // player. Other errors keep their `ServiceError`.
          if (!switched.error().is(ServiceError::Kind::ManualDownload)) return refused(std::move(switched.error()));
          FailureLine line = switch_line({}, switched.error());
          // Nothing is named for a reload, and `partial` is false because a single switch has no
          // other files that could have succeeded.
          return std::unexpected(WriteFailure(WordedFailure{
              .message = {}, .arguments = {}, .partial = false, .sections = {}, .lines = {std::move(line)}}));
        } else if constexpr (std::is_same_v<R, rq::UpdateContent>) {
          std::vector<FailureLine> lines;
          for (const auto& item : asked.items) {
            // Each switch takes the lease itself, so another write may slip in between two.
            auto switched = content.switch_content_version(id, project_kind(asked.kind), item.file, item.source,
                                                           item.project, item.version, token);
            // A failure adds its line and the loop goes on to the next item, so the lines keep the
            // order of the items.
            if (!switched) lines.push_back(switch_line(item.file, switched.error()));
          }
          const auto total = static_cast<std::int64_t>(asked.items.size());
          // An empty request also ends here, with a count of 0.
          if (lines.empty()) return said("instance-content-updated", {section_of(asked.kind)}, {{"count", total}});
          const auto failed = static_cast<std::int64_t>(lines.size());
          // With five items and two failures, `ok` is 5 - 2 = 3 and `partial` is 5 > 2, so true.
          return std::unexpected(WriteFailure(WordedFailure{.message = "instance-content-update-partial",
                                                            .arguments = {{"ok", total - failed}, {"failed", failed}},
                                                            .partial = total > failed,
                                                            .sections = {section_of(asked.kind)},
                                                            .lines = std::move(lines)}));
        } else if constexpr (std::is_same_v<R, rq::AddPendingFiles>) {
          // The content service checks each entry's path and hashes each file; a file it cannot
          // read matches nothing, and the list is saved whatever the batch did.
          auto added = content.add_pending_files(id, asked.paths);
          if (!added) return refused(std::move(added.error()));
          std::vector<FailureLine> lines;
          std::int64_t placed = 0;
          for (const auto& [label, outcome] : *added) {
            if (std::holds_alternative<installed::PendingPlaced>(outcome)) {
              ++placed;
            } else if (const auto* failed = std::get_if<installed::PendingFailed>(&outcome)) {
              // `file` stays empty because the label is already an argument of the message.
              lines.push_back({.file = {},
                               .message = "instance-pending-failed",
                               .arguments = {{"file", label}},
                               .text = failed->error.message()});
            } else {
              // Takes every outcome that is neither placed nor failed, so a new alternative in the
              // outcome would be reported as not wanted until it gets its own branch.
              lines.push_back(
                  {.file = {}, .message = "instance-pending-not-wanted", .arguments = {{"file", label}}, .text = {}});
            }
          }
          // This request carries no kind, and its files can belong to different sections, so all
          // three are read again.
          std::vector<Reload> all = {Reload::Mods, Reload::ResourcePacks, Reload::Shaders};
          if (lines.empty()) return said("instance-pending-added", std::move(all), {{"count", placed}});
          return std::unexpected(WriteFailure(WordedFailure{
              .message = {}, .arguments = {}, .partial = placed > 0, .sections = std::move(all), .lines = std::move(lines)}));
        } else {
          // The last branch has no type check: it serves `AddContentFiles`, and a request type
          // newly added to `ContentRequest` would land here too.
          auto imported = content.import_content(id, project_kind(asked.kind), asked.paths);
          if (!imported) return refused(std::move(imported.error()));
          std::vector<FailureLine> lines;
          std::int64_t ok = 0;
          for (const auto& [label, outcome] : *imported) {
            if (outcome) {
              ++ok;
            } else {
              lines.push_back({.file = label, .message = {}, .arguments = {}, .text = outcome.error().message()});
            }
          }
          if (lines.empty()) return said("instance-content-added", {section_of(asked.kind)}, {{"count", ok}});
          // Counted before `lines` is moved into the failure below.
          const auto failed = static_cast<std::int64_t>(lines.size());
          return std::unexpected(WriteFailure(WordedFailure{.message = "instance-content-add-partial",
                                                            .arguments = {{"ok", ok}, {"failed", failed}},
                                                            .partial = ok > 0,
                                                            .sections = {section_of(asked.kind)},
                                                            .lines = std::move(lines)}));
        }
      },
      request);
}

}  // namespace tervane_core::game_page
