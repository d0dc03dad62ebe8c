/*
 * Builds the overview, history and screenshots bodies and the problem list as new widget trees
 * from what the view holds at that moment. A body asks status about its section first: a widget
 * from it is shown in place of the data, and the data is dereferenced after it returned null.
 * Nothing is stored here between drawings, so a changed view is shown by building the body again.
 * Handlers hold a weak view and window, copy the ids or names they need, and pass the request on
 * to the view or to a dialog.
 */
#include "tervane_ui/instance_detail/panels/bodies.hpp"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/history.hpp"
#include "tervane_ui/instance_detail/panels/labels.hpp"
#include "tervane_ui/instance_detail/panels/overview.hpp"
#include "tervane_ui/instance_detail/panels/parts.hpp"
#include "tervane_ui/instance_detail/settings/tab.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::instance_detail::panels {

namespace {

using tervane_core::instances::ChangeEvent;
using tervane_core::instances::SessionEvent;
using tervane_core::instances::SessionOutcome;
using parts::Weak;
using parts::Window;

using parts::add;
using parts::column;
using parts::key_row;
using parts::now_seconds;
using parts::said;
using parts::status;

// A round mark of 8 by 8 px in front of a row.
class Dot final : public QWidget {
 public:
  explicit Dot(QColor colour) : colour_(colour) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(rect());
  }

 private:
  QColor colour_;
};

// Severities are told apart by number: 0 is muted, 1 an amber (hue 0.11 of the circle, about 40
// degrees), and 2 or more the danger colour, so a value unknown here is shown as the gravest.
QColor severity_colour(tervane_core::diagnostics::problems::Severity severity, const kit::KitColors& colors) {
  switch (static_cast<std::uint8_t>(severity)) {
    case 0: return kit::qcolor(colors.muted);
    case 1: return kit::qcolor(theme::spec::Color{.h = 0.11f, .s = 0.85f, .l = 0.55f, .a = 1.0f});
    default: return kit::qcolor(colors.danger);
  }
}

QWidget* problem_rows(const Weak& view, const std::vector<tervane_core::diagnostics::problems::Problem>& problems,
                      const Window& window, const kit::KitColors& colors) {
  std::vector<QWidget*> rows;
  std::size_t position = 0;
  for (const auto& problem : problems) {
    const auto text = overview::problem_text(problem);
    const auto remedy = overview::problem_action(problem);
    // The position gives each key its own id, built from 0, 1, 2 and so on. The action is copied
    // into the handler, because the view can erase problems from its list before the press and a
    // reference would then dangle.
    key::KeySpec key = kit::ghost(key::KeySpec("problem-action", position++).id, i18n::text(remedy.label),
                                  [view, window, action = remedy.action] {
                                    if (view) view->run_problem(action, window);
                                  });
    key.is_disabled = view && view->busy();
    rows.push_back(kit::row(text.title, text.detail, new Dot(severity_colour(problem.severity, colors)),
                            new key::KeyButton(key), colors));
  }
  return kit::list(rows, colors);
}

// A session that crashed or failed to start gets the danger dot and the key to its logs; the
// others pass null for both. now comes from the caller, so the rows of one list count their age
// from the same moment.
QWidget* session_row(const Weak& view, const SessionEvent& session, std::uint64_t now, const Window& window,
                     const kit::KitColors& colors) {
  QWidget* trailing = nullptr;
  QWidget* leading = nullptr;
  const bool failed = session.outcome == SessionOutcome::Crashed || session.outcome == SessionOutcome::FailedToStart;
  if (failed) {
    leading = new Dot(kit::qcolor(colors.danger));
    // The start time goes into the key's id, so a session keeps its id when newer ones move it
    // down the list. Start and length are both handed over, because inspect_session looks for a
    // crash report that fits that span.
    trailing = new key::KeyButton(kit::ghost(key::KeySpec("session-inspect", session.started).id,
                                             i18n::text("instance-view-logs"),
                                             [view, window, started = session.started, seconds = session.seconds] {
                                               if (view) view->inspect_session(started, seconds, window);
                                             }));
  }
  const std::string detail =
      live::relative_time(session.started, now).text() + " \u00B7 " + labels::duration_label(session.seconds);
  return kit::row(labels::outcome_label(session.outcome), detail, leading, trailing, colors);
}

QWidget* change_row(const ChangeEvent& change, std::uint64_t now, const kit::KitColors& colors) {
  return kit::row(labels::change_label(change.kind) + " " + change.subject, live::relative_time(change.at, now).text(),
                  nullptr, nullptr, colors);
}

// Returns null when the history has not come, has failed or has nothing recent, and the caller
// then adds no block. A failed history is not reported here; history_body shows that state.
QWidget* recent_block(const Weak& view, const Window& window, const kit::KitColors& colors) {
  const auto& history = view->history();
  if (!history || !*history) return nullptr;
  const auto found = overview::recent(**history);
  if (found.sessions.empty() && found.changes.empty()) return nullptr;
  const std::uint64_t now = now_seconds();
  auto* box = column(1.25f);
  // Builds one titled list with a link below it, or nothing for an empty list, so a game with
  // sessions but no changes gets a single section.
  auto part = [&](std::string_view title, std::vector<QWidget*> rows, const char* link, std::size_t history_view) {
    if (rows.empty()) return;
    auto* inner = column(0.5f);
    add(inner, kit::list(rows, colors));
    add(inner, key_row({kit::ghost(link, i18n::text("instance-history-view-all"), [view, window, history_view] {
                          if (!view) return;
                          // Set before the tab opens, so the history is drawn with the right
                          // segment: 1 is sessions and 0 is changes, the order of the labels in
                          // history_body.
                          view->history_view = history_view;
                          view->open_tab(static_cast<std::size_t>(Tab::History), window);
                        })}));
    add(box, kit::section(i18n::text(title), colors, inner));
  };
  std::vector<QWidget*> sessions;
  for (const auto& session : found.sessions) sessions.push_back(session_row(view, session, now, window, colors));
  std::vector<QWidget*> changes;
  for (const auto& change : found.changes) changes.push_back(change_row(change, now, colors));
  part("library-sort-recent", std::move(sessions), "overview-all-sessions", 1);
  part("instance-overview-recent-changes", std::move(changes), "overview-all-changes", 0);
  return box;
}

// A screenshot's picture area: its thumbnail, "no preview" when none could be made, nothing
// while it is made. A click opens the viewer.
class Tile final : public QWidget {
 public:
  Tile(const panels::screenshots::Thumb* thumb, const kit::KitColors& colors, std::function<void()> clicked)
      : colors_(colors), clicked_(std::move(clicked)) {
    setFixedSize(220, 124);
    setCursor(Qt::PointingHandCursor);
    // thumb is null when the view has no entry for the file. Null, like a state other than Ready
    // or Failed, leaves the picture empty and failed_ false, which paints the bare panel. The
    // bytes are decoded here once, so painting does not decode again and the pointer need not
    // outlive the constructor.
    if (const auto* ready = thumb != nullptr ? std::get_if<panels::screenshots::thumb::Ready>(thumb) : nullptr) {
      picture_.loadFromData(ready->picture.data(), static_cast<int>(ready->picture.size()));
    }
    failed_ = thumb != nullptr && std::holds_alternative<panels::screenshots::thumb::Failed>(*thumb);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* /*event*/) override {
    if (clicked_) clicked_();
  }
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    painter.fillRect(rect(), kit::qcolor(colors_.panel));
    if (!picture_.isNull()) {
      painter.drawImage(rect(), picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
      return;
    }
    if (!failed_) return;
    painter.setPen(kit::qcolor(colors_.muted));
    painter.setFont(kit::ui_font(kit::rem(0.75f)));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(said("instance-screenshot-no-preview")));
  }

 private:
  kit::KitColors colors_;
  std::function<void()> clicked_;
  QImage picture_;
  bool failed_ = false;
};

// Tiles in rows that wrap at a fixed count, so the grid needs no flow layout.
QWidget* tile_grid(InstanceDetailView& page, const std::vector<tervane_core::worlds::ScreenshotInfo>& shots,
                   const Window& window, const kit::KitColors& colors) {
  constexpr std::size_t per_row = 4;
  const Weak view(&page);
  auto* grid = column(0.75f);
  const std::size_t shown = std::min(page.screenshots_shown(), shots.size());
  const std::uint64_t now = now_seconds();
  for (std::size_t start = 0; start < shown; start += per_row) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(kit::rem(0.75f)));
    // The inner bound ends the last row early: with 10 shown, rows start at 0, 4 and 8 and hold 4,
    // 4 and 2 tiles.
    for (std::size_t i = start; i < std::min(start + per_row, shown); ++i) {
      // Thumbnails are found by file name, not by position, so one that arrives late still lands
      // at its own file.
      const auto found = page.thumbs().find(shots[i].name);
      auto* tile = column(0.25f);
      tile->setObjectName(QStringLiteral("shot-%1").arg(i));
      add(tile, new Tile(found != page.thumbs().end() ? &found->second : nullptr, colors,
                         [view, window, name = shots[i].name] {
                           if (view && window) open_viewer(*view, name, window);
                         }));
      // Milliseconds become whole seconds, 5500 giving 5. A time of zero or below becomes 0,
      // because a negative number cast to unsigned would turn into a huge one.
      const std::uint64_t then = shots[i].modified_ms > 0 ? static_cast<std::uint64_t>(shots[i].modified_ms / 1000) : 0;
      add(tile, parts::help_line(live::relative_time(then, now).text(), colors));
      layout->addWidget(tile);
    }
    // Takes up the free width, so a short last row keeps its tiles at the left.
    layout->addStretch(1);
    add(grid, line);
  }
  return grid;
}

// The snapshot's detail: "{age} · {scope} · {size}".
std::string snapshot_detail(const tervane_core::instances::snapshot_files::SnapshotInfo& snapshot, std::uint64_t now) {
  // A snapshot with a world in its scope names that world; one without gets the text for
  // everything.
  const std::string scope =
      snapshot.scope.world
          ? i18n::current_loader().format("instance-history-snapshot-scope-world", {{"name", *snapshot.scope.world}})
          : said("instance-snapshot-scope-all");
  return live::relative_time(snapshot.created, now).text() + " \u00B7 " + scope + " \u00B7 " +
         labels::size_label(snapshot.size);
}

QWidget* snapshots_body(InstanceDetailView& page, const Weak& view, const Window& window, const kit::KitColors& colors) {
  auto* part = column(0.75f);
  key::KeySpec create = kit::action("snapshot-create", said("instance-snapshot-create-now"), assets::UiIcon::Plus, true,
                                    [view, window] {
                                      if (view) settings::open_editor_dialog(*view, settings::editors::EditorKind::Snapshot, window);
                                    });
  create.is_disabled = page.busy();
  // Added before the state is looked at, so the key is there while the list is loading or after it
  // failed to load.
  add(part, key_row({create}));
  // A widget from status means there is no list to show; null means there is one, which is why it
  // is dereferenced twice below without a check.
  if (QWidget* state = status(view, Section::Snapshots, page.snapshots(), window, colors)) {
    add(part, state);
    return part;
  }
  const auto& list = **page.snapshots();
  if (list.empty()) {
    add(part, kit::empty(said("instance-snapshots-empty"), said("instance-snapshots-empty-help"), colors));
    return part;
  }
  const std::uint64_t now = now_seconds();
  std::vector<QWidget*> rows;
  rows.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& snapshot = list[i];
    // The position makes the key's id, but the handler carries the snapshot's own id, so a press
    // acts on the snapshot drawn in that row even if the list has changed since.
    key::KeySpec restore = kit::ghost(key::KeySpec("snapshot-restore", i).id, said("instance-snapshot-restore"),
                                      [view, window, id = snapshot.id] {
                                        if (view) view->ask_confirm(confirm::RestoreSnapshot{.id = id}, window);
                                      });
    // Restoring waits for the game to stop as well as for the view to be free; deleting needs just
    // the latter. Both go through ask_confirm first.
    restore.is_disabled = page.busy() || page.running();
    key::KeySpec remove = kit::ghost(key::KeySpec("snapshot-delete", i).id, said("common-delete"),
                                     [view, window, id = snapshot.id] {
                                       if (view) view->ask_confirm(confirm::DeleteSnapshot{.id = id}, window);
                                     });
    remove.is_disabled = page.busy();
    QWidget* row = kit::row(snapshot.label, snapshot_detail(snapshot, now), nullptr, key_row({restore, remove}), colors);
    row->setObjectName(QStringLiteral("snapshot-row-%1").arg(i));
    rows.push_back(row);
  }
  add(part, kit::list(rows, colors));
  return part;
}

}  // namespace

QWidget* overview_body(InstanceDetailView& page, QWidget* window_of, const kit::KitColors& colors) {
  const Weak view(&page);
  const Window window(window_of);
  auto* body = column(1.25f);
  // The record is a precondition: it is dereferenced without a check, so a caller must have a read
  // game before it draws this body.
  const auto& record = *page.record();
  std::string size_text = said("instance-overview-size-computing");
  // The size has three states: no answer yet keeps the computing text, a failed answer gives the
  // failed text, and a finished one its label.
  if (page.size()) size_text = *page.size() ? labels::size_label(**page.size()) : said("instance-overview-size-failed");
  add(body, kit::list({kit::value_row("overview-name", i18n::text("common-name"), i18n::text("instance-rename-help"),
                                      record.name, nullptr, colors),
                       kit::value_row("overview-version", i18n::text("instance-field-game-version"), std::nullopt,
                                      live::instance_meta(record), nullptr, colors),
                       kit::value_row("overview-installed", i18n::text("instance-overview-install-record"),
                                      i18n::text(record.installed ? "instance-overview-installed-help"
                                                                  : "instance-overview-pending-help"),
                                      i18n::text(record.installed ? "discover-installed" : "instance-overview-pending"),
                                      nullptr, colors),
                       kit::value_row("overview-size", i18n::text("instance-overview-size"),
                                      i18n::text("instance-overview-size-help"), size_text, nullptr, colors)},
                      colors));
  // Problems end in one of three blocks: the state of a section without data, a line saying there
  // are none, or the list with its keys. The order matters, since the two later branches
  // dereference what the first one has checked.
  if (QWidget* state = status(view, Section::Problems, page.problems(), window, colors)) {
    add(body, state);
  } else if ((*page.problems())->empty()) {
    auto* surface = kit::surface(colors);
    auto* line = new QLabel(QString::fromStdString(said("instance-problems-none")));
    line->setObjectName(QStringLiteral("overview-no-problems"));
    surface->layout()->addWidget(line);
    add(body, kit::section(i18n::text("instance-problems-status"), colors, surface));
  } else {
    add(body, kit::section(i18n::text("home-attention"), colors, problem_rows(view, **page.problems(), window, colors)));
  }
  if (QWidget* recent = recent_block(view, window, colors)) add(body, recent);
  return body;
}

QWidget* problems_list(InstanceDetailView& page, QWidget* window_of, const kit::KitColors& colors) {
  const auto& problems = page.problems();
  // Loading and failure look the same as no problems here: the list is empty. Where the difference
  // matters, status has to be asked, as overview_body does.
  if (!problems || !*problems) return kit::list({}, colors);
  return problem_rows(Weak(&page), **problems, Window(window_of), colors);
}

QWidget* history_body(InstanceDetailView& page, QWidget* window_of, const kit::KitColors& colors) {
  const Weak view(&page);
  const Window window(window_of);
  auto* body = column(1.0f);
  // history_view is a plain number that recent_block sets too. view_of turns it into a view, and
  // the views must keep the order of the labels below, because the same value selects the segment.
  const auto shown = history::view_of(page.history_view);
  auto* segments = new controls::Segments(controls::SegmentsSpec{
      .id = "instance-history-kinds",
      .labels = {said("instance-history-changes"), said("instance-history-sessions"), said("instance-history-snapshots")},
      .selected = static_cast<std::size_t>(shown),
      .handler = [view, window](std::size_t index) {
        if (view) view->choose_history(index, window);
      },
      .wrap = false});
  auto* head = new QWidget;
  auto* head_layout = new QHBoxLayout(head);
  head_layout->setContentsMargins(0, 0, 0, 0);
  head_layout->addWidget(segments);
  head_layout->addStretch(1);
  add(body, head);

  // Snapshots are a section of their own and leave before the history is looked at, so a history
  // that failed to load does not hide them.
  if (shown == history::HistoryView::Snapshots) {
    add(body, snapshots_body(page, view, window, colors));
    return body;
  }

  if (QWidget* state = status(view, Section::History, page.history(), window, colors)) {
    add(body, state);
    return body;
  }
  const auto& read = **page.history();
  auto* part = column(0.75f);
  // The note on skipped entries is added before the rows are checked for being empty, so it shows
  // even when no row is left.
  if (read.skipped > 0) {
    auto* note = new QLabel(QString::fromStdString(
        live::Words{.id = "instance-history-skipped", .args = {{"count", live::count_arg(read.skipped)}}}.text()));
    note->setObjectName(QStringLiteral("instance-history-skipped"));
    add(part, note);
  }
  const auto rows = history::event_rows(read, shown, now_seconds());
  if (rows.empty()) {
    add(part, kit::empty(i18n::text(shown == history::HistoryView::Changes ? "instance-history-changes-empty"
                                                                           : "instance-history-sessions-empty"),
                         "", colors));
  } else {
    std::vector<QWidget*> widgets;
    for (const auto& row : rows) {
      QWidget* leading = row.failed ? new Dot(kit::qcolor(colors.danger)) : nullptr;
      QWidget* trailing = nullptr;
      // inspect holds a session's start and length, the pair that inspect_session takes; a row
      // without it gets no key. It is copied into the handler, since rows ends with this method.
      if (row.inspect) {
        trailing = new key::KeyButton(kit::ghost(key::KeySpec("session-inspect", row.inspect->first).id,
                                                 i18n::text("instance-view-logs"), [view, window, at = *row.inspect] {
                                                   if (view) view->inspect_session(at.first, at.second, window);
                                                 }));
      }
      widgets.push_back(kit::row(row.title, row.detail, leading, trailing, colors));
    }
    add(part, kit::list(widgets, colors));
  }
  add(body, part);
  return body;
}

QWidget* screenshots_body(InstanceDetailView& page, QWidget* window_of, const kit::KitColors& colors) {
  const Weak view(&page);
  const Window window(window_of);
  // Without a list the state is the whole body: the keys to refresh and to open the folder are
  // left out.
  if (QWidget* state = status(view, Section::Screenshots, page.screenshots(), window, colors)) return state;
  auto* body = column(0.75f);
  add(body, key_row({kit::action("shots-refresh", i18n::text("instance-refresh"), assets::UiIcon::RefreshCw, false,
                                 [view, window] {
                                   if (view) view->retry(Section::Screenshots, window);
                                 }),
                     kit::action("shots-folder", i18n::text("instance-open-folder"), assets::UiIcon::ExternalLink,
                                 false, [view, window] {
                                   if (view) view->ask(intent::Reveal{.path = "screenshots"}, window);
                                 })}));
  const auto& shots = **page.screenshots();
  if (shots.empty()) {
    add(body, kit::empty(i18n::text("instance-screenshots-empty"), i18n::text("instance-screenshots-empty-help"), colors));
    return body;
  }
  add(body, tile_grid(page, shots, window, colors));
  // The key is there while files remain hidden: 30 files with 24 shown bring it, 24 with 24 do
  // not. tile_grid takes the same count from the view, so the grid and the key agree.
  if (shots.size() > page.screenshots_shown()) {
    add(body, key_row({kit::action("shots-more", i18n::text("common-show-more"), std::nullopt, false,
                                   [view] {
                                     if (view) view->show_more_screenshots();
                                   })},
                      true));
  }
  return body;
}

}  // namespace tervane_ui::instance_detail::panels
