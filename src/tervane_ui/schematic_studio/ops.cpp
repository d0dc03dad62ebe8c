/*
 * Moves files away on request and shows the duplicates that can be thinned out. A confirmed dialog
 * calls `StudioView::remove`, which sends one command and marks the view busy; the answer comes to
 * `removed`, which ends the busy state, forgets the files that went and asks for fresh lists.
 * `DuplicatesSection` redraws on the view's changes from `duplicate_rows`, and its keep keys lead
 * back to the same dialog and removal. `writing_` and `removing_` carry the state between the
 * request and its answer.
 */
#include "tervane_ui/schematic_studio/ops.hpp"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/schematic_studio/refresh.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {

// All or nothing: each path travels with the `FileInfo` recorded for it in `files_`, and if one
// path has none, nothing is sent and a single toast says so.
void StudioView::remove(const std::vector<std::string>& paths, const std::string& operation,
                        const std::string& summary) {
  command::Remove removal{{}, operation, summary};
  for (const auto& path : paths) {
    auto found = files_.find(path);
    // Stopping early leaves the removal shorter than `paths`, which the size check below catches.
    // With three paths and the second unknown, one entry stands against three.
    if (found == files_.end()) break;
    removal.files.emplace_back(path, found->second);
  }
  if (paths.empty() || removal.files.size() != paths.size()) {
    toasts_.push_back(toast::Toast::error(i18n::said("studio-remove-failed")).technical("file not read yet"));
    emit changed();
    return;
  }
  // A removal that was never sent gets no answer: fail now instead of staying busy.
  if (!send(std::move(removal))) {
    toasts_.push_back(toast::Toast::error(i18n::said("studio-remove-failed")).technical(writes::unreachable_details()));
    emit changed();
    return;
  }
  // Set only once the command is on its way. The paths are kept here because a failed answer does
  // not name them.
  writing_ = true;
  removing_ = paths;
  emit changed();
}

// Takes the answer to the last removal. The busy state ends first, whatever the outcome, and
// `removing_` is emptied into `sent` so that nothing of it reaches the next removal.
void StudioView::removed(event::Removed&& answer) {
  writing_ = false;
  std::vector<std::string> sent = std::exchange(removing_, {});
  if (!answer.result) {
    const WriteFailure& failure = answer.result.error();
    switch (failure.kind) {
      case WriteFailure::Kind::Blocked:
        toasts_.push_back(toast::Toast::error(i18n::said("studio-write-blocked")));
        break;
      case WriteFailure::Kind::Conflict:
        toasts_.push_back(toast::Toast::error(i18n::said("studio-write-conflict")));
        // What was recorded no longer holds: forget it, so the listing below reads them again
        // and a second try can succeed.
        for (const auto& path : sent) reread(path);
        break;
      case WriteFailure::Kind::Failed:
        toasts_.push_back(toast::Toast::error(i18n::said("studio-remove-failed")).technical(failure.text));
        break;
    }
  } else {
    // Works from the entries in the answer, not from `sent`, so only files reported as moved are
    // forgotten.
    const auto& entries = *answer.result;
    for (const auto& entry : entries) {
      tree_.forget_fingerprint(entry.file);
      files_.erase(entry.file);
      newest_read_.erase(entry.file);  // a decode still running would bring the file back
    }
    // A single file removed as "delete" is named in the toast. Anything else gets the counted
    // sentence, so a "dedupe" that moved one file reads as a count of 1.
    if (entries.size() == 1 && entries.front().operation == "delete") {
      toasts_.push_back(toast::Toast::success(
          i18n::current_loader().format("studio-deleted", {{"file", std::string(stem(entries.front().file))}})));
    } else {
      toasts_.push_back(toast::Toast::success(
          i18n::current_loader().format("studio-deduped", {{"count", live::count_arg(entries.size())}})));
    }
  }
  // Asked again after success and failure alike. The conflict case above depends on this listing
  // to get its files read once more.
  send(command::Files{});
  want_history();
  send(command::CanEdit{});
}

namespace ops {

// Flattens the groups into one row per file. Groups {a, b} and {c, d, e} give five rows numbered
// 1, 1, 2, 2, 2, where a has the others {b} and c has {d, e}. A refusal that holds for all writes
// is worked out once and copied to each row.
std::optional<std::vector<DuplicateRow>> duplicate_rows(const StudioView& view) {
  const auto groups = view.tree().duplicates();
  if (groups.empty()) return std::nullopt;
  std::optional<std::string> section_reason = writes::refusal(view);
  std::vector<DuplicateRow> rows;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto& group = groups[g];
    for (const auto& path : group) {
      // Filled by position, so the order here must follow the fields of `DuplicateRow`; `others`
      // starts empty and is filled by the loop below.
      DuplicateRow row{path, {}, std::string(stem(path)), g + 1, section_reason, view.opened() == path};
      for (const auto& other : group) {
        if (other != path) row.others.push_back(other);
      }
      // The general refusal takes precedence. Without one, the key waits until each other copy has
      // an entry in `files`, since `remove` turns down a path that lacks it. The row's own file is
      // not checked, as it is the one that stays.
      if (!row.reason && std::ranges::any_of(row.others, [&](const auto& o) { return !view.files().contains(o); })) {
        row.reason = i18n::said("studio-reading");
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

Alert delete_alert(std::string_view path) {
  return {i18n::current_loader().format("studio-delete-title", {{"file", std::string(stem(path))}}),
          i18n::said("studio-delete-body"), i18n::said("common-delete"), true};
}

Alert keep_only_alert(std::string_view kept, std::size_t others) {
  return {i18n::current_loader().format("studio-keep-title", {{"file", std::string(stem(kept))}}),
          i18n::current_loader().format("studio-keep-body", {{"count", live::count_arg(others)}}),
          i18n::said("studio-keep-only"), false};
}

// The path is copied when the dialog opens, so opening another file meanwhile does not change what
// gets deleted. The view is held weakly because it may be gone by the time the answer is given.
bool ask_delete(QWidget* window, StudioView& view) {
  const auto opened = view.opened();
  if (!opened) return false;
  const std::string path = *opened;
  Alert words = delete_alert(path);
  return kit::open_alert(window, {.id = "studio-delete-dialog",
                                  .title = std::move(words.title),
                                  .body = std::move(words.body),
                                  .confirm = std::move(words.confirm),
                                  .face = key::KeyFace::Danger,
                                  .confirmed = [weak = QPointer<StudioView>(&view), path] {
                                    if (weak) weak->remove({path}, "delete", {});
                                  }});
}

bool ask_keep_only(QWidget* window, StudioView& view, const std::string& kept, std::vector<std::string> others) {
  // The count has to be taken before `others` is moved into the callback further down.
  Alert words = keep_only_alert(kept, others.size());
  std::string summary = i18n::current_loader().format("studio-keep-summary", {{"file", std::string(stem(kept))}});
  return kit::open_alert(window, {.id = "studio-keep-dialog",
                                  .title = std::move(words.title),
                                  .body = std::move(words.body),
                                  .confirm = std::move(words.confirm),
                                  .face = key::KeyFace::Orange,
                                  .confirmed = [weak = QPointer<StudioView>(&view), others = std::move(others),
                                                summary = std::move(summary)] {
                                    // Removes the copies listed when the key was clicked; groups
                                    // that change while the dialog is open do not alter them.
                                    if (weak) weak->remove(others, "dedupe", summary);
                                  }});
}

namespace {

// A duplicates row: hover background, pointer cursor, a click opens its file.
class DuplicateLine : public QWidget {
 public:
  DuplicateLine(std::function<void()> on_click, QWidget* parent = nullptr)
      : QWidget(parent), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void enterEvent(QEnterEvent* event) override {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
  }
  // Acts on the press, without waiting for the release.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    if (on_click_) on_click_();
  }
  void paintEvent(QPaintEvent* /*event*/) override {
    if (!hovered_) return;
    QPainter painter(this);
    painter.fillRect(rect(), kit::qcolor(kit::body().ink, 0.06f));
  }

 private:
  std::function<void()> on_click_;
  bool hovered_ = false;
};

// Holds the keep key and keeps its clicks (also on a disabled key) from the row.
class KeepSlot : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Qt hands a mouse event that a child does not accept to its parent. The slot sits between the
  // key and the row, so accepting it here ends that path before the row would open its file.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

// The layout must exist before the first `refresh`, which adds the section's body to it. That
// first call is made by hand so the rows are there without waiting for a change.
DuplicatesSection::DuplicatesSection(StudioView& view, QWidget* parent) : QWidget(parent), view_(&view) {
  setObjectName("studio-duplicates");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  refresh_on_change(view, this, [this] { refresh(); });
  refresh();
}

// Compares the new rows with the shown ones and, if they differ, throws the whole body away and
// builds it anew; single lines are not patched.
void DuplicatesSection::refresh() {
  if (!view_) return;
  auto rows = duplicate_rows(*view_);
  setVisible(rows.has_value());
  std::vector<DuplicateRow> now = rows ? std::move(*rows) : std::vector<DuplicateRow>{};
  // The comparison covers every field, so a new reason or another open file also rebuilds, while
  // unrelated changes of the view leave the widgets and their hover alone.
  if (body_ != nullptr && now == rows_) return;
  rows_ = std::move(now);
  if (body_ != nullptr) {
    // Hidden at once, because `deleteLater` keeps the widget until control returns to the event
    // loop. Deleting it directly would be wrong when the rebuild was set off by a click on one of
    // its own rows, whose handler still has to return.
    body_->hide();
    body_->deleteLater();
    body_ = nullptr;
  }
  if (rows_.empty()) return;
  const auto colors = kit::body();
  std::vector<QWidget*> lines;
  lines.reserve(rows_.size());
  for (const auto& row : rows_) {
    // The closure owns copies, since `rows_` may be replaced while the line still exists. `open`
    // is the state when the row was built; `opened()` is asked again at the click.
    auto* line = new DuplicateLine([weak = view_, path = row.path, open = row.open] {
      if (weak && !open && weak->opened() != path) weak->open_file(path);
    });
    line->setObjectName(QString::fromStdString("studio-duplicate-row-" + row.path));
    auto* layout = new QHBoxLayout(line);
    const int gap = static_cast<int>(kit::rem(0.5f));
    layout->setContentsMargins(gap, gap / 2, gap / 2, gap / 2);
    layout->setSpacing(gap);
    auto* name = kit::text_label(row.name, kit::ui_font(kit::rem(0.875f)), colors.ink);
    name->setToolTip(writes::plain_tooltip(row.path));
    layout->addWidget(name, 1);
    // The badge ties copies together: both files of a pair in the second group carry the same 2.
    layout->addWidget(
        kit::text_label("\u2261" + std::to_string(row.group), kit::mono_font(kit::rem(0.75f)), colors.muted));
    auto* slot = new KeepSlot;
    slot->setObjectName(QString::fromStdString("studio-keep-slot-" + row.path));
    // Keeps the slot no larger than its key, so the rest of the row still takes clicks.
    slot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* slot_layout = new QHBoxLayout(slot);
    slot_layout->setContentsMargins(0, 0, 0, 0);
    key::KeySpec spec = key::KeySpec("studio-keep-" + row.path)
                            .label(i18n::text("studio-keep-only"))
                            .size(key::KeySize::Small)
                            .disabled(row.reason.has_value());
    if (row.reason) spec.tooltip_text = *row.reason;
    // The window is looked up at the click, not when the row is built, as the section may not be
    // placed in its window yet.
    spec.click = [this, weak = view_, path = row.path, others = row.others] {
      if (weak) ask_keep_only(window(), *weak, path, others);
    };
    slot_layout->addWidget(new key::KeyButton(std::move(spec)));
    layout->addWidget(slot);
    lines.push_back(line);
  }
  body_ = kit::section(i18n::text("studio-duplicates"), colors, kit::list(lines, colors));
  this->layout()->addWidget(body_);
}

}  // namespace ops
}  // namespace tervane_ui::schematic_studio
