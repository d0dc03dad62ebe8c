/*
 * Carries a page's write intents to the core and brings the results back. request_of turns an
 * intent into a core request, write_instance runs it as a long job, and operated_of makes from the
 * outcome what the page shows. Messages travel as text keys with arguments and are worded here, in
 * the current language. Once the page has taken the result, the sections it names are loaded again
 * and the game's signals go out.
 */
#include "tervane_ui/features/game/write.hpp"

#include <type_traits>
#include <utility>

#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/runtime/long_jobs.hpp"

namespace tervane_ui::features::game {

namespace {

namespace intent = instance_detail::intent;
namespace rq = tervane_core::game_page::write_request;
using tervane_core::ServiceError;
using tervane_core::game_page::Written;

// Each value keeps its type on the way into the arguments, so the formatter can treat a number as
// a number. If a name comes twice, the later value wins.
i18n::Args args_of(const tervane_core::game_page::WriteArguments& arguments) {
  i18n::Args args;
  for (const auto& [name, value] : arguments) {
    std::visit([&, &name = name](const auto& v) { args.insert_or_assign(name, i18n::fluent::Arg(v)); }, value);
  }
  return args;
}

std::vector<Section> sections_of(const std::vector<tervane_core::game_page::Reload>& reload) {
  std::vector<Section> out;
  out.reserve(reload.size());
  // The cast goes by number, so Section and the core's Reload must list the same sections with the
  // same values; a change to one needs the same change in the other.
  for (auto section : reload) out.push_back(static_cast<Section>(section));
  return out;
}

}  // namespace

// The one place that decides what counts as a write. The branch is picked by the intent's type at
// compile time, and a type without a branch falls to the last one and gives nullopt. A new write
// intent therefore needs a branch here, or write_instance drops it without a word.
std::optional<tervane_core::game_page::WriteRequest> request_of(const instance_detail::InstanceIntent& asked) {
  using Out = std::optional<tervane_core::game_page::WriteRequest>;
  return std::visit(
      []<class I>(const I& r) -> Out {
        if constexpr (std::is_same_v<I, intent::BackupGameTo>) {
          return rq::BackupGameTo{.target = r.path};
        } else if constexpr (std::is_same_v<I, intent::BackupWorld>) {
          // The label is worded now and travels as plain text, so it keeps the language of the
          // moment the backup was asked for.
          return rq::BackupWorld{.world = r.world, .label = std::string(i18n::text("instance-snapshot-manual-backup"))};
        } else if constexpr (std::is_same_v<I, intent::CreateSnapshotNow>) {
          return rq::CreateSnapshot{.label = std::string(i18n::text("instance-snapshot-manual")), .world = {}};
        } else if constexpr (std::is_same_v<I, intent::CreateSnapshot>) {
          // A note is taken as typed, spaces and all; only an empty one gets the standard label.
          std::string label = !r.note.empty() ? r.note
                              : r.world       ? std::string(i18n::text("instance-snapshot-manual-backup"))
                                              : std::string(i18n::text("instance-snapshot-manual"));
          return rq::CreateSnapshot{.label = std::move(label), .world = r.world};
        } else if constexpr (std::is_same_v<I, intent::RestoreSnapshot>) {
          return rq::RestoreSnapshot{.snapshot = r.snapshot};
        } else if constexpr (std::is_same_v<I, intent::DeleteSnapshot>) {
          return rq::DeleteSnapshot{.snapshot = r.snapshot};
        } else if constexpr (std::is_same_v<I, intent::InstallFiles>) {
          return rq::InstallFiles{};
        } else if constexpr (std::is_same_v<I, intent::InstallJava>) {
          return rq::InstallJava{.major = r.major};
        } else if constexpr (std::is_same_v<I, intent::RepairFiles>) {
          return rq::RepairFiles{};
        } else if constexpr (std::is_same_v<I, intent::MakeGameFolder>) {
          return rq::MakeGameFolder{};
        } else if constexpr (std::is_same_v<I, intent::ChangeRuntime>) {
          return rq::ChangeRuntime{.game_version = r.game_version, .loader_version = r.loader_version, .loader = r.loader};
        } else if constexpr (std::is_same_v<I, intent::CopyGame>) {
          return rq::CopyGame{.name = r.name, .include_worlds = r.include_worlds};
        } else if constexpr (std::is_same_v<I, intent::DeleteGame>) {
          return rq::DeleteGame{};
        } else if constexpr (std::is_same_v<I, intent::SetContentEnabled>) {
          return rq::SetContentEnabled{.files = r.files, .enable = r.enable, .kind = r.kind};
        } else if constexpr (std::is_same_v<I, intent::DeleteContent>) {
          return rq::DeleteContent{.files = r.files, .kind = r.kind};
        } else if constexpr (std::is_same_v<I, intent::SwitchVersion>) {
          return rq::SwitchVersion{
              .to = {.file = r.file, .source = r.source, .project = r.project, .version = r.version}, .kind = r.kind};
        } else if constexpr (std::is_same_v<I, intent::UpdateContent>) {
          // The page's items and the core's are different types, so they are copied field by
          // field, in the same order.
          rq::UpdateContent update{.items = {}, .kind = r.kind};
          for (const auto& item : r.items) {
            update.items.push_back({.file = item.file, .source = item.source, .project = item.project, .version = item.version});
          }
          return update;
        } else if constexpr (std::is_same_v<I, intent::AddPendingFiles>) {
          return rq::AddPendingFiles{.paths = r.paths};
        } else if constexpr (std::is_same_v<I, intent::AddContentFiles>) {
          return rq::AddContentFiles{.paths = r.paths, .kind = r.kind};
        } else if constexpr (std::is_same_v<I, intent::CopyWorld>) {
          return rq::CopyWorld{.world = r.world};
        } else if constexpr (std::is_same_v<I, intent::ExportWorldTo>) {
          return rq::ExportWorldTo{.world = r.world, .target = r.path};
        } else if constexpr (std::is_same_v<I, intent::ImportWorldFrom>) {
          return rq::ImportWorldFrom{.archive = r.path};
        } else if constexpr (std::is_same_v<I, intent::DeleteWorld>) {
          return rq::DeleteWorld{.world = r.world};
        } else if constexpr (std::is_same_v<I, intent::SaveServer>) {
          return rq::SaveServer{.at = r.at, .entry = r.entry, .before = r.before};
        } else if constexpr (std::is_same_v<I, intent::DeleteServer>) {
          return rq::DeleteServer{.entry = r.entry, .at = r.at};
        } else if constexpr (std::is_same_v<I, intent::MoveServer>) {
          return rq::MoveServer{.entry = r.entry, .from = r.from, .to = r.to};
        } else if constexpr (std::is_same_v<I, intent::DeleteScreenshot>) {
          return rq::DeleteScreenshot{.file = r.file};
        } else if constexpr (std::is_same_v<I, intent::ExportPackTo>) {
          return rq::ExportPackTo{.spec = r.spec, .target = r.path};
        } else {
          return std::nullopt;
        }
      },
      static_cast<const intent::Variant&>(asked));
}

// Builds the whole request just to see whether there is one. That costs some copies, but the
// answer cannot drift from request_of.
bool is_write(const instance_detail::InstanceIntent& asked) { return request_of(asked).has_value(); }

// When the result has a record, its description is set as "runtime", replacing an argument of that
// name.
std::string word(const Written& written) {
  i18n::Args args = args_of(written.arguments);
  if (written.record) args.insert_or_assign("runtime", live::instance_meta(*written.record));
  return i18n::current_loader().format(written.message, args);
}

// Joins the failures one per line as file, message and text, leaving out the parts that are empty.
// File "a.jar" with text "denied" gives "a.jar: denied"; with a message worded "Could not move"
// between them it gives "a.jar: Could not move: denied".
std::string word_lines(const std::vector<tervane_core::game_page::FailureLine>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    if (!line.file.empty()) out += line.file + ": ";
    if (!line.message.empty()) {
      out += i18n::current_loader().format(line.message, args_of(line.arguments));
      // The second colon is written only if text follows, so a line that ends with its message has
      // none hanging.
      if (!line.text.empty()) out += ": ";
    }
    out += line.text;
  }
  return out;
}

WriteFailure failure_of(const tervane_core::game_page::WriteFailure& failure) {
  // A service error is passed on whole, because failure_title still needs its kind.
  if (const auto* error = std::get_if<ServiceError>(&failure)) return *error;
  const auto& worded = std::get<tervane_core::game_page::WordedFailure>(failure);
  std::string text = word_lines(worded.lines);
  if (!worded.message.empty()) {
    i18n::Args args = args_of(worded.arguments);
    // The joined lines go into the message as "detail", so the message decides where they stand.
    // Without a message the lines alone are the text; without lines, a "detail" among the
    // arguments is left as it was.
    if (!worded.lines.empty()) args.insert_or_assign("detail", i18n::fluent::Arg(text));
    text = i18n::current_loader().format(worded.message, args);
  }
  return WordedFailure{.text = std::move(text),
                       .partial = worded.partial,
                       .reload = sections_of(worded.sections)};
}

// Gives a text key, not the words; operated_of looks it up. The keys are literals, so the view
// stays valid. A worded failure that did part of its work gets a title of its own.
std::string_view failure_title(const WriteFailure& failure) {
  if (const auto* worded = std::get_if<WordedFailure>(&failure)) {
    return worded->partial ? "instance-write-partial" : "instance-write-failed";
  }
  switch (std::get<ServiceError>(failure).kind()) {
    case ServiceError::Kind::InstanceBusy: return "instance-write-busy";
    case ServiceError::Kind::WorldOpen: return "instance-write-world-open";
    default: return "instance-write-failed";
  }
}

std::string failure_text(const WriteFailure& failure) {
  if (const auto* worded = std::get_if<WordedFailure>(&failure)) return worded->text;
  return std::string(std::get<ServiceError>(failure).message());
}

// On success the message is the worded result and the failure stays empty. On failure the message
// is the title and the failure holds the details. A worded failure can still name sections to load
// again, since part of the work may be done; a service error names none.
instance_detail::Operated operated_of(const std::expected<Written, WriteFailure>& result,
                                      std::optional<std::size_t> cause) {
  if (result) {
    return instance_detail::Operated{
        .message = word(*result), .reload = sections_of(result->sections), .failure = {}, .cause = cause};
  }
  const auto* worded = std::get_if<WordedFailure>(&result.error());
  return instance_detail::Operated{.message = std::string(i18n::text(failure_title(result.error()))),
                                   .reload = worded != nullptr ? worded->reload : std::vector<Section>{},
                                   .failure = failure_text(result.error()),
                                   .cause = cause};
}

void write_instance(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                    instance_detail::InstanceIntent asked) {
  auto request = request_of(asked);
  if (!request) return;  // only writes reach here
  // These intents change what the record says, so the record itself is loaded again after a
  // success, not just sections. The facts are taken out here so that the callback need not carry
  // the intent.
  const bool reload_record = std::holds_alternative<intent::InstallFiles>(asked) ||
                             std::holds_alternative<intent::RepairFiles>(asked) ||
                             std::holds_alternative<intent::ChangeRuntime>(asked);
  const bool game_gone = std::holds_alternative<intent::DeleteGame>(asked);
  // The intent's position in the variant tells the page which kind of request this answer belongs
  // to.
  const std::size_t cause = asked.index();
  // A fresh token per write; nothing on the page cancels it, the activity board may.
  auto task = runtime::default_long_jobs().spawn(
      [reads = work.reads, id, request = std::move(*request), token = tervane_transfer::CancellationToken{}]() mutable {
        // The request is moved out of the closure, so the job can run only once.
        return reads->write(id, std::move(request), token);
      });
  task.when_finished([task, work, id, page, reload_record, game_gone, cause]() mutable {
    auto outcome = task.take();
    // Folds two layers into one: the job itself may have failed to finish, or it finished and the
    // write gave a result or a failure of its own.
    std::expected<Written, WriteFailure> result =
        !outcome    ? std::unexpected(WriteFailure(runtime::from_join(outcome.error())))
        : *outcome ? std::expected<Written, WriteFailure>(std::move(**outcome))
                   : std::unexpected(failure_of((*outcome).error()));
    const bool succeeded = result.has_value();
    std::vector<Section> again;
    // The page may have closed during the write. Then nothing is loaded again, but the signals
    // below still go out.
    if (page) again = page->operated(operated_of(result, cause));
    for (Section section : again) load_section(work, id, page, section);
    if (succeeded && reload_record && page) load_instance(work, id, page);
    // Sent before lists_changed, so listeners hear that the game is gone before they are told to
    // refresh their lists.
    if (succeeded && game_gone && work.game) emit work.game->game_gone(id);
    // Sent after a failure too, as a write that stopped halfway may have changed something.
    if (work.game) emit work.game->lists_changed();
  });
}

}  // namespace tervane_ui::features::game
