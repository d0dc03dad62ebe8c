/*
 * Sends restore and history requests for the studio, takes the restore's answer, and words the
 * change log and backups as a tab. `history::tab` computes a comparable `Tab` value from the view,
 * a moment and a label function; `HistoryTab::refresh` rebuilds its widgets when that value
 * differs from the one shown. A Restore key opens `ask_restore`, whose confirmation calls
 * `StudioView::restore`. That sets `restoring_`, which disables the rows until `restored` clears
 * it and asks for fresh lists.
 */
#include "tervane_ui/schematic_studio/history.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <utility>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/schematic_studio/refresh.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {

// The log and the backups are separate requests with separate answers. `history::tab` therefore
// has to cope with a log whose backups have not arrived or could not be read.
void StudioView::want_history() {
  send(command::History{});
  send(command::Backups{});
}

// The choice lives in the view and needs no request, because `history::tab` filters the lists the
// view already holds.
void StudioView::set_history_this_file(bool this_file) {
  history_this_file_ = this_file;
  emit changed();
}

void StudioView::restore(const RestoreTarget& target) {
  // A logged change is restored by its log line. A loose backup has no line, so its name
  // identifies it.
  Command command = std::holds_alternative<RestoreTarget::Logged>(target.target)
                        ? Command(command::Restore{std::get<RestoreTarget::Logged>(target.target).line})
                        : Command(command::RestoreBackup{std::get<RestoreTarget::Loose>(target.target).name});
  // A restore that was never sent gets no answer: say so instead of disabling Restore for good.
  if (!send(std::move(command))) {
    toasts_.push_back(
        toast::Toast::error(i18n::said("studio-restore-failed")).technical(writes::unreachable_details()));
  } else {
    // Set after a successful send, since only an answer clears it. Until then the rows are
    // disabled, which keeps a second restore from being started in the tab.
    restoring_ = true;
  }
  // Both branches changed something to show: a new toast or the disabled rows.
  emit changed();
}

void StudioView::restored(event::Restored&& answer) {
  // Cleared for success and failure alike; otherwise a failed restore would leave the Restore keys
  // disabled.
  restoring_ = false;
  if (!answer.result) {
    toasts_.push_back(toast::Toast::error(i18n::said("studio-restore-failed")).technical(answer.result.error()));
  } else {
    const std::string file = answer.result->file;
    toasts_.push_back(toast::Toast::success(
        i18n::current_loader().format("studio-restored", {{"file", std::string(stem(file))}})));
    // The restored path may or may not be the open file. The file list is asked for too, as the
    // restore may have changed what it holds.
    reread(file);
    send(command::Files{});
  }
  // Runs after a failure as well: the backup may be missing because the lists held here are out of
  // date.
  want_history();
  send(command::CanEdit{});
}

namespace history {

// Picks the unit by dividing until the value is below 1024 or GB is reached. 1,572,864 bytes
// become 1536 KB, then 1.5 MB, where the next test fails. GB is the last unit, so larger sizes
// just grow: "5120.0 GB". The unit is chosen before rounding, so 1,048,575 bytes read "1024.0 KB".
std::string size_words(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{} B", bytes);
  double value = static_cast<double>(bytes) / 1024.0;
  std::string_view unit = "KB";
  if (value >= 1024.0) {
    value /= 1024.0;
    unit = "MB";
  }
  if (value >= 1024.0) {
    value /= 1024.0;
    unit = "GB";
  }
  return fmt::format("{:.1f} {}", value, unit);
}

std::vector<KeptBackup> loose(const std::vector<KeptBackup>& backups, const std::vector<SchematicLogEntry>& entries) {
  std::vector<KeptBackup> out;
  for (const auto& backup : backups) {
    // An entry's `backup` is optional, and an empty one equals no name, so changes without a
    // backup do not claim any.
    const bool logged = std::ranges::any_of(entries, [&](const auto& e) { return e.backup == backup.backup; });
    if (!logged) out.push_back(backup);
  }
  return out;
}

std::uint64_t system_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before 1970 gives a negative count, which would turn into a huge number when cast
  // to unsigned; it becomes 0 instead.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

namespace {

Row log_row(const StudioView& view, const SchematicLogEntry& entry, std::uint64_t now, const OperationLabel& label,
            const std::optional<std::string>& refusal) {
  enum class Copy : std::uint8_t { Made, Kept, Gone, Unknown };
  // Stays `Unknown` when the entry names a backup but the list is not ready. The row then has no
  // note, and the missing list alone does not disable Restore.
  Copy copy = Copy::Unknown;
  std::uint64_t size = 0;
  // A change without a backup is taken as one that made the file, so there was no earlier copy to
  // keep.
  if (!entry.backup) {
    copy = Copy::Made;
  } else if (const auto* backups = view.backups().ready()) {
    auto found = std::ranges::find_if(*backups, [&](const auto& b) { return b.backup == *entry.backup; });
    copy = found == backups->end() ? Copy::Gone : Copy::Kept;
    if (found != backups->end()) size = found->size;
  }
  Row row;
  // The ids use the log line and not the position, so a row keeps its id when newer entries push
  // it down.
  row.id = fmt::format("studio-history{}", entry.line);
  row.key_id = fmt::format("studio-restore{}", entry.line);
  row.name = std::string(stem(entry.file));
  // An empty `label` function must not be called; the operation id is shown in its place.
  row.title = (label ? label(entry.operation) : entry.operation) + " · " + row.name;
  row.detail = live::relative_time(entry.time, now).text() + " · " + (entry.summary.empty() ? entry.file : entry.summary);
  switch (copy) {
    case Copy::Made:
      row.note = i18n::said("studio-history-made");
      break;
    case Copy::Kept:
      row.note = i18n::current_loader().format("studio-history-copy", {{"size", size_words(size)}});
      break;
    case Copy::Gone:
      row.note = i18n::said("studio-history-copy-gone");
      break;
    case Copy::Unknown:
      break;
  }
  row.refusal = refusal;
  // A refusal has its text in the tooltip and a lost backup has its note. A running restore
  // disables the row without a text of its own.
  row.disabled = refusal.has_value() || copy == Copy::Gone || view.restoring();
  // The second value, `made`, only chooses the confirmation's wording; `StudioView::restore` sends
  // the line alone.
  row.target = RestoreTarget{RestoreTarget::Logged{entry.line, copy == Copy::Made}};
  return row;
}

Row loose_backup_row(const StudioView& view, std::size_t index, const KeptBackup& backup, std::uint64_t now,
                     const std::optional<std::string>& refusal) {
  Row row;
  // There is no log line to name the row by, so the ids use the position among the loose rows
  // shown, and a row's id can change with the filter.
  row.id = fmt::format("studio-history-loose{}", index);
  row.key_id = fmt::format("studio-restore-loose{}", index);
  row.name = std::string(stem(backup.file));
  row.title = backup.file;
  row.detail = live::relative_time(backup.time, now).text() + " · " + size_words(backup.size);
  row.refusal = refusal;
  // Unlike a log row there is no test for a lost copy: this backup comes from the backup list
  // itself.
  row.disabled = refusal.has_value() || view.restoring();
  row.target = RestoreTarget{RestoreTarget::Loose{backup.backup}};
  return row;
}

}  // namespace

Tab tab(const StudioView& view, std::uint64_t now, const OperationLabel& label) {
  Tab out;
  if (view.history().loading()) {
    out.line = i18n::said("studio-history-loading");
    return out;
  }
  if (const std::string* failed = view.history().failed()) {
    out.state = Tab::State::Failed;
    out.line = i18n::said("studio-history-failed");
    out.technical = *failed;
    return out;
  }
  // `ready()` can be dereferenced because loading and failure have both returned above; those
  // tests have to stay first.
  const auto& entries = *view.history().ready();
  const auto* backups = view.backups().ready();
  // Backups that are loading or failed count as none. The log is still shown, without a loose
  // section.
  const std::vector<KeptBackup> all_loose = backups ? loose(*backups, entries) : std::vector<KeptBackup>{};
  if (entries.empty() && all_loose.empty()) {
    out.state = Tab::State::Empty;
    out.line = i18n::said("studio-history-empty");
    return out;
  }
  out.state = Tab::State::Ready;
  std::optional<std::string> filter;
  // Without an open file `this_file` stays empty, which leaves out the filter control, and all
  // rows pass whatever was chosen before.
  if (const auto opened = view.opened()) {
    out.this_file = view.history_this_file();
    if (view.history_this_file()) filter = *opened;
  }
  // The summary covers the whole log and all backups, whatever the filter hides. Backups of 1536
  // and 1023 bytes add up to 2559, worded "2.5 KB".
  std::uint64_t total = 0;
  if (backups) {
    for (const auto& b : *backups) total += b.size;
  }
  out.summary = i18n::current_loader().format(
      "studio-history-summary", {{"operations", live::count_arg(entries.size())},
                                 {"copies", live::count_arg(backups ? backups->size() : 0)},
                                 {"size", size_words(total)}});
  const std::optional<std::string> refusal = writes::refusal(view);
  for (const auto& entry : entries) {
    if (!filter || entry.file == *filter) out.rows.push_back(log_row(view, entry, now, label, refusal));
  }
  // The line is for a filter that hid all entries. An empty log beside loose backups gets no such
  // line.
  if (filter && out.rows.empty()) out.none_here = i18n::said("studio-history-none-here");
  std::size_t index = 0;
  for (const auto& backup : all_loose) {
    // `index++` runs for shown backups only, so their ids count from 0 without gaps.
    if (!filter || backup.file == *filter) out.loose_rows.push_back(loose_backup_row(view, index++, backup, now, refusal));
  }
  if (!out.loose_rows.empty()) {
    out.loose_title = i18n::said("studio-history-loose") + " · " + std::to_string(out.loose_rows.size());
  }
  return out;
}

std::string restore_body(const RestoreTarget& target) {
  if (const auto* logged = std::get_if<RestoreTarget::Logged>(&target.target)) {
    return i18n::said(logged->made ? "studio-restore-made-body" : "studio-restore-body");
  }
  return i18n::said("studio-restore-loose-body");
}

// Opens the question and returns what `open_alert` returns, not whether anything was restored. The
// target is copied and the view held weakly, because the tab may be rebuilt or the view destroyed
// before the answer.
bool ask_restore(QWidget* window, StudioView& view, const std::string& name, const RestoreTarget& target) {
  return kit::open_alert(window, {.id = "studio-restore-dialog",
                                  .title = i18n::current_loader().format("studio-restore-title", {{"file", name}}),
                                  .body = restore_body(target),
                                  .confirm = i18n::said("studio-restore"),
                                  .face = key::KeyFace::Orange,
                                  .confirmed = [weak = QPointer<StudioView>(&view), target] {
                                    if (weak) weak->restore(target);
                                  }});
}

HistoryTab::HistoryTab(StudioView& view, Clock clock, OperationLabel label, QWidget* parent)
    : QWidget(parent), view_(&view), clock_(std::move(clock)), label_(std::move(label)) {
  setObjectName("studio-history-tab");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout is installed before this and the first `refresh()`, which adds the body to it.
  refresh_on_change(view, this, [this] { refresh(); });
  refresh();
}

// The row is returned without a parent; `refresh()` hands it to `kit::list`.
QWidget* HistoryTab::build_row(const Row& row) {
  const auto colors = kit::body();
  auto* line = new QWidget;
  line->setObjectName(QString::fromStdString(row.id));
  auto* layout = new QHBoxLayout(line);
  const int gap = static_cast<int>(kit::rem(0.5f));
  layout->setContentsMargins(gap, gap, gap / 2, gap);
  layout->setSpacing(gap);
  auto* text = new QWidget;
  auto* column = new QVBoxLayout(text);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* title = kit::text_label(row.title, kit::ui_font(kit::rem(0.875f), 500), colors.ink);
  title->setObjectName("studio-history-title");
  title->setWordWrap(true);
  column->addWidget(title);
  auto* detail = kit::text_label(row.detail, kit::ui_font(kit::rem(0.75f)), colors.muted);
  detail->setObjectName("studio-history-detail");
  detail->setWordWrap(true);
  column->addWidget(detail);
  if (row.note) {
    auto* note = kit::text_label(*row.note, kit::mono_font(kit::rem(0.75f)), colors.muted);
    note->setObjectName("studio-history-note");
    note->setWordWrap(true);
    column->addWidget(note);
  }
  layout->addWidget(text, 1);
  key::KeySpec spec = key::KeySpec(row.key_id).label(i18n::text("studio-restore")).size(key::KeySize::Small).disabled(row.disabled);
  if (row.refusal) spec.tooltip_text = *row.refusal;
  // Name and target are copied because `row` lives in `shown_`, which the next refresh replaces.
  spec.click = [this, weak = view_, name = row.name, target = row.target] {
    if (weak) ask_restore(window(), *weak, name, target);
  };
  layout->addWidget(new key::KeyButton(std::move(spec)), 0, Qt::AlignTop);
  return line;
}

void HistoryTab::refresh() {
  if (!view_) return;
  Tab now = tab(*view_, clock_ ? clock_() : 0, label_);
  // Relative times are part of the rows, so a row going from one wording to the next counts as a
  // change too. The null test lets the first call build a body.
  if (body_ != nullptr && now == shown_) return;
  shown_ = std::move(now);
  if (body_ != nullptr) {
    // The old body may hold the key whose click led here. `deleteLater` keeps it until control is
    // back in the event loop, and `hide` takes it out of sight meanwhile.
    body_->hide();
    body_->deleteLater();
  }
  const auto colors = kit::body();
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(1)));
  auto muted = [&](const std::string& text, const char* id) {
    QLabel* label = kit::text_label(text, kit::ui_font(kit::rem(0.875f)), colors.muted);
    label->setObjectName(id);
    label->setWordWrap(true);
    return label;
  };
  switch (shown_.state) {
    case Tab::State::Loading:
    case Tab::State::Empty:
      column->addWidget(muted(shown_.line, "studio-history-line"));
      break;
    case Tab::State::Failed:
      column->addWidget(muted(shown_.line, "studio-history-line"));
      column->addWidget(
          new key::KeyButton(kit::technical("studio-history-technical", shown_.technical.value_or(""), window())),
          0, Qt::AlignLeft);
      break;
    case Tab::State::Ready: {
      auto* head = new QWidget;
      auto* head_layout = new QHBoxLayout(head);
      head_layout->setContentsMargins(0, 0, 0, 0);
      head_layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
      auto* summary = kit::text_label(shown_.summary, kit::mono_font(kit::rem(0.75f)), colors.muted);
      summary->setObjectName("studio-history-summary");
      head_layout->addWidget(summary, 1);
      // Segment 0 is the open file and segment 1 is all files, so `index == 0` gives the flag
      // directly.
      if (shown_.this_file) {
        head_layout->addWidget(new controls::Segments(controls::SegmentsSpec{
            "studio-history-filter",
            {i18n::said("studio-history-this"), i18n::said("studio-history-all")},
            *shown_.this_file ? std::size_t{0} : std::size_t{1},
            [weak = view_](std::size_t index) {
              if (weak) weak->set_history_this_file(index == 0);
            }}));
      }
      column->addWidget(head);
      if (!shown_.rows.empty()) {
        std::vector<QWidget*> rows;
        rows.reserve(shown_.rows.size());
        for (const auto& row : shown_.rows) rows.push_back(build_row(row));
        column->addWidget(kit::list(rows, colors));
      } else if (shown_.none_here) {
        column->addWidget(muted(*shown_.none_here, "studio-history-none-here"));
      }
      // `tab` sets the title only when there are loose rows, so the section has at least one.
      if (shown_.loose_title) {
        auto* inner = new QWidget;
        auto* inner_column = new QVBoxLayout(inner);
        inner_column->setContentsMargins(0, 0, 0, 0);
        inner_column->setSpacing(static_cast<int>(kit::rem(0.5f)));
        inner_column->addWidget(muted(i18n::said("studio-history-loose-note"), "studio-history-loose-note"));
        std::vector<QWidget*> rows;
        rows.reserve(shown_.loose_rows.size());
        for (const auto& row : shown_.loose_rows) rows.push_back(build_row(row));
        inner_column->addWidget(kit::list(rows, colors));
        column->addWidget(kit::section(*shown_.loose_title, colors, inner));
      }
      break;
    }
  }
  // The stretch takes the spare height and keeps the content at the top.
  column->addStretch(1);
  layout()->addWidget(body_);
}

}  // namespace history
}  // namespace tervane_ui::schematic_studio
