/*
 * Turns the controller's inputs into plain view values and draws them as Qt widgets. `page_view`
 * and `row_view` work out texts, tones, keys and intents without touching a widget;
 * `ActivityPage::refresh` calls them when the controller reports a change and builds header and
 * readout anew. Rows go through `kept_`: an unchanged row keeps its widget, one with a matching
 * shape string takes new readings in place, and the rest are built by `build_row`. Clicks return
 * through `send`, which hands view intents to the controller and live intents to the live sender.
 * The controller's redraw then leads back into `refresh`.
 */
#include "tervane_ui/features/activity/view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <utility>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::features::activity {

using live::ActivityRow;
using live::RowStatus;
using tervane_core::activity::FileDownload;
using tervane_core::activity::SourceSwitch;

namespace {

std::string words(std::string_view id, const i18n::fluent::Args& args = {}) {
  return i18n::current_loader().format(id, args);
}

// Position 3 turns "live-retry" into "live-retry-3". The ids follow the place in the list, not the
// task, so a row that moves needs new keys.
std::string numbered(std::string_view name, std::size_t position) {
  return std::string(name) + "-" + std::to_string(position);
}

bool is_finished(const ActivityRow& row) { return row.status.kind != RowStatus::Kind::Running; }

// A switch belongs to a file when it names the file or its transfer.
bool switch_of(const SourceSwitch& change, const FileDownload& file) {
  return change.file == file.name || change.file == file.id;
}

// A switch without a target has no second host to name: it gets the exhausted text and the fault
// tone instead of the neutral one.
LineView switch_line(const SourceSwitch& change) {
  const std::string from = live::source_host(change.from);
  if (change.to) {
    return {words("activity-source-switched", {{"from", from}, {"to", live::source_host(*change.to)}}),
            kit::Tone::Idle};
  }
  return {words("activity-source-exhausted", {{"from", from}}), kit::Tone::Fault};
}

// Strips leading dots only: "..a.jar" is shown as "a.jar", and a name made of dots alone comes out
// empty.
std::string shown_name(const std::string& name) {
  const auto first = name.find_first_not_of('.');
  return first == std::string::npos ? std::string() : name.substr(first);
}

FileLineView file_line(const std::string& id, const FileDownload& file, const std::vector<SourceSwitch>& switches) {
  FileLineView line;
  line.id = id;
  line.name = shown_name(file.name);
  if (file.attempt >= 2) line.attempt = words("activity-file-attempt", {{"attempt", live::count_arg(file.attempt)}});
  if (file.source) line.host = live::source_host(*file.source);
  // An absent or zero total leaves the meter out, which also avoids a division by zero. The clamp
  // covers a file that has received more than announced: 120 of 100 fills to 1.0, not 1.2.
  if (file.total && *file.total > 0) {
    line.meter = static_cast<float>(
        std::min(1.0, static_cast<double>(file.received) / static_cast<double>(*file.total)));
  }
  line.amount = live::file_amount(file.received, file.total);
  for (const auto& change : switches) {
    if (switch_of(change, file)) line.switches.push_back(switch_line(change));
  }
  return line;
}

// Splits the files by whether they have a source: those with one count as active and get lines up
// to `file_lines_shown`, the others are merely counted as queued. Two active files beyond the
// limit give a note with the count 2.
DetailView detail_view(const live::RowDownloads& downloads, std::size_t position) {
  DetailView detail;
  std::vector<const FileDownload*> active;
  std::size_t queued = 0;
  for (const auto& file : downloads.files) {
    if (file.source) {
      active.push_back(&file);
    } else {
      ++queued;
    }
  }
  if (downloads.files.empty()) detail.none = words("activity-files-none");
  const std::size_t shown = std::min(active.size(), file_lines_shown);
  for (std::size_t i = 0; i < shown; ++i) {
    detail.files.push_back(
        file_line("live-file-" + std::to_string(position) + "-" + std::to_string(i), *active[i], downloads.switches));
  }
  // A switch that belongs to a queued or unlisted file, or to one past the line limit, has no file
  // line to sit under, so it is listed for the whole task rather than lost.
  for (const auto& change : downloads.switches) {
    const bool on_a_shown_file = std::any_of(active.begin(), active.begin() + static_cast<std::ptrdiff_t>(shown),
                                             [&](const FileDownload* file) { return switch_of(change, *file); });
    if (!on_a_shown_file) detail.switches.push_back(switch_line(change));
  }
  if (active.size() > file_lines_shown) {
    detail.notes.push_back(words("activity-files-more", {{"count", live::count_arg(active.size() - file_lines_shown)}}));
  }
  if (queued > 0) detail.notes.push_back(words("activity-files-queued", {{"count", live::count_arg(queued)}}));
  if (downloads.retries > 0) detail.notes.push_back(words("activity-retries", {{"count", live::count_arg(downloads.retries)}}));
  if (!downloads.switches.empty()) {
    std::string joined;
    for (const auto& reason : switch_reasons(downloads.switches)) {
      if (!joined.empty()) joined += '\n';
      joined += reason;
    }
    detail.technical = std::move(joined);
  }
  return detail;
}

std::pair<std::string, kit::Tone> status_of(const ActivityRow& row) {
  switch (row.status.kind) {
    case RowStatus::Kind::Running:
      // Paused is tested first, so a paused download does not read as downloading. After that one
      // file with a source is enough for the downloading text; files that all lack one mean
      // waiting.
      if (row.paused) return {words("activity-status-paused"), kit::Tone::Idle};
      if (!row.downloads || row.downloads->files.empty()) return {words("activity-status-running"), kit::Tone::Live};
      if (std::ranges::any_of(row.downloads->files, [](const FileDownload& f) { return f.source.has_value(); })) {
        return {words("activity-status-downloading"), kit::Tone::Live};
      }
      return {words("activity-status-waiting"), kit::Tone::Idle};
    case RowStatus::Kind::Done: return {words("activity-status-done"), kit::Tone::Ok};
    case RowStatus::Kind::Failed: return {words("activity-status-failed"), kit::Tone::Fault};
    case RowStatus::Kind::Cancelled: return {words("activity-status-cancelled"), kit::Tone::Idle};
  }
  return {};
}

std::optional<KeyView> retry_key(const ActivityRow& row, std::size_t position) {
  if (!row.retry) return std::nullopt;
  return KeyView{numbered("live-retry", position), words("common-retry"),
                 live::LiveIntent(live::intent::RetryTask{*row.retry})};
}

std::optional<KeyView> open_key(const ActivityRow& row, std::size_t position, bool game_known) {
  if (!row.instance_id || !game_known) return std::nullopt;
  return KeyView{numbered("live-open", position), words("common-open"),
                 live::LiveIntent(live::intent::OpenGame{*row.instance_id})};
}

}  // namespace

std::vector<std::string> switch_reasons(const std::vector<SourceSwitch>& switches) {
  std::vector<std::string> lines;
  lines.reserve(switches.size());
  for (const auto& change : switches) {
    // Uses the full source strings, not the hosts of the visible lines. A switch of a.jar from X
    // with no target and the reason "timeout" gives "a.jar: X -> -: timeout".
    lines.push_back(change.file + ": " + change.from + " -> " + change.to.value_or("-") + ": " + change.reason);
  }
  return lines;
}

// `position` goes into the key ids, while `opened` and `game_known` come from the controller's
// state. Optional fields left unset here are parts `build_row` leaves out.
RowView row_view(const ActivityRow& row, std::size_t position, bool opened, bool game_known) {
  RowView view;
  std::tie(view.status, view.tone) = status_of(row);
  view.title = row.label;
  if (!row.game.empty()) view.tag = row.game;
  view.paused = row.paused;
  // A detail key needs both a running task id, which its intent carries, and a download list to
  // show.
  if (row.running_id && row.downloads) {
    view.opened = opened;
    view.lead = KeyView{numbered("live-task-detail", position),
                        words(opened ? "activity-hide-files" : "activity-show-files"),
                        ViewIntent{.kind = 2, .value = *row.running_id}};
  }
  const bool running = row.status.kind == RowStatus::Kind::Running;
  if (running && row.fraction) view.meter = *row.fraction;
  if (!running && row.finished_ago) view.readings.push_back(*row.finished_ago);
  if (row.progress) {
    const auto [done, total] = *row.progress;
    view.readings.push_back(row.in_bytes ? live::file_amount(done, total)
                                         : words("activity-amount-files", {{"done", live::count_arg(done)},
                                                                           {"total", live::count_arg(total)}}));
    if (row.rate && !row.paused) {
      // With 40 of 100 done, 60 go into the estimate. When more is done than the total says, such
      // as 120 of 100, the remainder is 0, not a negative or wrapped number.
      if (auto left = live::eta_text(total > done ? total - done : 0, *row.rate)) {
        view.readings.push_back(words("activity-remaining", {{"left", left->text()}}));
      }
    }
  }
  switch (row.status.kind) {
    case RowStatus::Kind::Running:
      // `row.pause` holds the task id for both directions; `row.paused` decides which intent it is
      // sent with. The key keeps its id in both cases and differs by label.
      if (row.pause) {
        view.actions.push_back(
            row.paused ? KeyView{numbered("live-pause", position), words("activity-resume"),
                                 live::LiveIntent(live::intent::ResumeTask{*row.pause})}
                       : KeyView{numbered("live-pause", position), words("activity-pause"),
                                 live::LiveIntent(live::intent::PauseTask{*row.pause})});
      }
      if (row.cancel) {
        view.actions.push_back(KeyView{numbered("live-cancel", position), words("common-cancel"),
                                       live::LiveIntent(live::intent::CancelTask{*row.cancel})});
      }
      break;
    case RowStatus::Kind::Done:
      if (auto open = open_key(row, position, game_known)) view.actions.push_back(std::move(*open));
      break;
    case RowStatus::Kind::Failed:
      view.technical = row.status.message;
      if (auto retry = retry_key(row, position)) view.actions.push_back(std::move(*retry));
      if (auto open = open_key(row, position, game_known)) view.actions.push_back(std::move(*open));
      break;
    case RowStatus::Kind::Cancelled:
      if (auto retry = retry_key(row, position)) view.actions.push_back(std::move(*retry));
      break;
  }
  // Same condition as the detail key, plus `opened`: the detail is worked out just for rows that
  // show it.
  if (opened && row.running_id && row.downloads) view.detail = detail_view(*row.downloads, position);
  return view;
}

// Counts over the whole input, then filters: the subtitle, the clear key and the transfer readout
// ignore the chosen tab, while `view.rows` holds the rows of that tab. A finished row hidden by
// the tab therefore still enables clearing.
PageView page_view(const ActivityInputs& inputs, std::size_t tab) {
  PageView view;
  std::uint64_t running = 0;
  std::uint64_t paused = 0;
  bool transfers = false;
  for (const auto& row : inputs.rows) {
    if (is_finished(row)) {
      view.clear_enabled = true;
      continue;
    }
    ++running;
    if (row.paused) ++paused;
    if (row.downloads) transfers = true;
  }
  view.subtitle = running > 0 ? words("activity-running-count", {{"count", live::count_arg(running)}})
                              : words("activity-none-running");
  view.tab = std::min(tab, tab_count - 1);
  if (transfers) {
    // A paused task is counted in `running` as well, so the subtraction separates them and cannot
    // go below zero: 3 running with 1 paused reads 2 and 1.
    view.transfer = kit::TransferDisplaySpec{
        .speed = inputs.speed,
        .readings = {kit::Reading{words("activity-status-running"), running - paused, 2, {}},
                     kit::Reading{words("activity-status-paused"), paused, 2, {}}},
        .speed_caption = words("activity-traffic-rate"),
        .count_caption = words("activity-traffic-connections"),
        .done = inputs.connections,
        .total = inputs.connection_limit,
    };
  }
  view.rows = live::activity_in_tab(inputs.rows, tab_category(view.tab));
  if (inputs.rows.empty()) {
    view.empty = PageView::Empty::All;
  } else if (view.rows.empty()) {
    view.empty = PageView::Empty::Tab;
  }
  return view;
}

// The page widget.

TaskSlot::TaskSlot(QWidget* row, const kit::Color& hairline) : hairline_(hairline) {
  auto* layout = new QVBoxLayout(this);
  const int side = static_cast<int>(kit::rem(1.0f));
  layout->setContentsMargins(side, 0, side, 1);  // the rule's pixel stays clear of the row
  layout->setSpacing(0);
  layout->addWidget(row);
}

// `refresh` calls this for each row on each pass; the early return spares a repaint when the rule
// stays as it was.
void TaskSlot::set_rule_below(bool rule) {
  if (rule == rule_below_) return;
  rule_below_ = rule;
  update();
}

void TaskSlot::paintEvent(QPaintEvent* /*event*/) {
  if (!rule_below_) return;
  QPainter painter(this);
  // Paints into the one pixel the constructor left free below the row, over the slot's full width,
  // so the rule also crosses the side margins.
  painter.fillRect(QRect(0, height() - 1, width(), 1), kit::qcolor(hairline_));
}

ActivityPage::ActivityPage(Activity& activity, LiveSender live, runtime::Timers* timers, QWidget* parent)
    : QWidget(parent), activity_(&activity), live_(std::move(live)), timers_(timers) {
  setObjectName(QStringLiteral("live-activity"));
  const kit::KitColors colors = kit::body();
  auto* head = new QWidget;
  top_ = new QVBoxLayout(head);
  top_->setContentsMargins(0, 0, 0, 0);
  top_->setSpacing(static_cast<int>(kit::rem(1.0f)));
  tabs_ = new controls::PortTabs;
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  body_ = kit::surface(colors);
  body_->setObjectName(QStringLiteral("live-activity-rows"));
  // The cast gives null for another layout type, so this relies on the kit's surface coming with a
  // QVBoxLayout.
  rows_ = qobject_cast<QVBoxLayout*>(body_->layout());
  // Inside the panel's border; the slots pad their rows and reach across with their rules.
  rows_->setContentsMargins(1, 4, 1, 4);
  column_->addStretch(1);
  auto* frame = kit::fixed_page("live-activity", head, kit::scroll_body("live-activity-body", content));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  // Passing `this` as the context ends the connection when the page is destroyed. The direct call
  // after it draws the state the controller already holds, without waiting for a signal.
  QObject::connect(&activity, &Activity::changed, this, [this] { refresh(); });
  refresh();
}

// A new entrance around the list plays when the tab is new to it; the kit remembers which
// tab was shown last, so coming back to the page on the same tab shows the list at rest.
void ActivityPage::enter(std::size_t tab) {
  auto* shown = new kit::Entrance(body_, "live-activity-body", tab, timers_);
  kit::swap_in(*column_, entrance_, shown);
  entrance_ = shown;
}

void ActivityPage::send(const Sends& what) {
  // View intents change the controller, whose `changed` signal brings the page back to `refresh`.
  // Live intents leave the page; with no sender set they are dropped.
  if (const auto* view = std::get_if<ViewIntent>(&what)) {
    if (activity_) activity_->apply_view_intent(*view);  // a released controller: dropped
    return;
  }
  if (live_) live_(std::get<live::LiveIntent>(what));
}

namespace {

// What must match for a drawn row to take a new row's values in place: all but the meter's
// fill and the reading texts (the progress, time left and age of a task).
std::string shape_of(const RowView& view, const ActivityRow& row) {
  // Action keys are compared by id and label, which do not tell which game an Open key leads to,
  // so the instance id is added. The number of readings is part of it because `refresh` replaces
  // the texts index by index, and the paused mark because the meter gets that state at
  // construction.
  std::string shape = view.status + '\n' + view.title + '\n' + view.tag.value_or("") + '\n' +
                      (view.lead ? view.lead->label : "") + '\n' + (view.meter ? "m" : "") +
                      (view.paused ? "p" : "") + std::to_string(view.readings.size()) + '\n' +
                      view.technical.value_or("") + '\n' + row.instance_id.value_or("");
  for (const auto& key : view.actions) shape += '\n' + key.id + ':' + key.label;
  // Opened rows are few; they are drawn afresh.
  if (view.detail) shape += "\nopened";
  return shape;
}

}  // namespace

// Creates the widgets for one row and leaves in `kept` the slot, the meter and the reading labels,
// which `refresh` later updates in place.
void ActivityPage::build_row(const RowView& view, Kept& kept) {
  const kit::KitColors colors = kit::body();
  ++rows_built_;
  // The handlers outlive this call, so they hold a QPointer, which turns null once the page is
  // gone, and their own copy of the intent.
  QPointer<ActivityPage> self(this);
  auto clicked = [self](Sends what) {
    return [self, what = std::move(what)] {
      if (self) self->send(what);
    };
  };
  kit::Item item(view.title);
  item = kit::Item(std::move(item).status(view.status, view.tone));
  if (view.tag) item = kit::Item(std::move(item).tag(*view.tag, kit::TagKind::Plain));
  int lead_width = 0;
  if (view.lead) {
    auto* lead = new key::KeyButton(kit::ghost(view.lead->id, view.lead->label, clicked(view.lead->sends))
                                        .icon(view.opened ? assets::UiIcon::ChevronUp : assets::UiIcon::ChevronDown));
    lead_width = lead->sizeHint().width();
    item = kit::Item(std::move(item).lead(lead));
  }
  kept.meter = nullptr;
  kept.readings.clear();
  if (view.meter) {
    kept.meter = new kit::RowMeter("live-progress", 12, view.paused);
    kept.meter->set_fraction(*view.meter);
    kept.meter->setFixedWidth(12 * 4);
    item = kit::Item(std::move(item).reading(kept.meter));
  }
  for (const auto& reading : view.readings) {
    // The cast is unchecked and relies on `kit::reading` returning a QLabel; the pointer is kept
    // so that its text can be set later.
    auto* label = static_cast<QLabel*>(kit::reading(reading, colors));
    kept.readings.push_back(label);
    item = kit::Item(std::move(item).reading(label));
  }
  auto* keys = new QWidget;
  auto* key_row = new QHBoxLayout(keys);
  key_row->setContentsMargins(0, 0, 0, 0);
  key_row->setSpacing(4);
  if (view.technical) {
    key_row->addWidget(new key::KeyButton(kit::technical("live-task-technical", *view.technical, window())));
  }
  for (const auto& key : view.actions) {
    key_row->addWidget(new key::KeyButton(kit::ghost(key.id, key.label, clicked(key.sends))));
  }
  item = kit::Item(std::move(item).actions(keys));
  if (view.detail) {
    auto* detail = new QWidget;
    auto* lines = new QVBoxLayout(detail);
    lines->setContentsMargins(0, 4, 0, 0);
    lines->setSpacing(4);
    const QFont small = kit::ui_font(kit::rem(0.8125f));
    if (view.detail->none) lines->addWidget(kit::text_label(*view.detail->none, small, colors.muted));
    for (const auto& file : view.detail->files) {
      auto* line = new QWidget;
      line->setObjectName(QString::fromStdString(file.id));
      auto* row = new QHBoxLayout(line);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(8);
      row->addWidget(kit::middle_line(file.id + "-name", file.name), 1);
      if (file.attempt) row->addWidget(new kit::Tag(*file.attempt, kit::TagKind::Plain));
      if (file.host) row->addWidget(kit::reading(*file.host, colors));
      if (file.meter) {
        auto* meter = new kit::RowMeter(file.id + "-meter", 20, view.paused);
        meter->set_fraction(*file.meter);
        meter->setFixedWidth(20 * 4);
        row->addWidget(meter);
      }
      row->addWidget(kit::reading(file.amount, colors));
      lines->addWidget(line);
      for (const auto& change : file.switches) lines->addWidget(kit::status(change.text, change.tone, colors));
    }
    for (const auto& change : view.detail->switches) lines->addWidget(kit::status(change.text, change.tone, colors));
    if (!view.detail->notes.empty()) {
      std::string joined;
      for (const auto& note : view.detail->notes) joined += (joined.empty() ? "" : " \u00B7 ") + note;
      lines->addWidget(kit::text_label(joined, small, colors.muted));
    }
    if (view.detail->technical) {
      auto* tech = new key::KeyButton(kit::technical("live-switch-technical", *view.detail->technical, window()));
      lines->addWidget(tech, 0, Qt::AlignLeft);
    }
    // Under the item, indented to the title, so the row's keys stay on its title line.
    auto* whole = new QWidget;
    auto* column = new QVBoxLayout(whole);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(std::move(item).render(colors));
    // A key 30 pixels wide gives an indent of 30 plus 0.75 rem; without a key the detail starts at
    // the edge. Set on the widget, the indent adds to the margins of the layout inside it.
    const int indent = lead_width > 0 ? lead_width + static_cast<int>(kit::rem(0.75f)) : 0;
    detail->setContentsMargins(indent, 0, 0, 0);
    column->addWidget(detail);
    kept.widget = new TaskSlot(whole, colors.hairline);
    return;
  }
  kept.widget = new TaskSlot(std::move(item).render(colors), colors.hairline);
}

void ActivityPage::refresh() {
  if (!activity_) return;
  const Activity& activity = *activity_;
  const PageView view = page_view(activity.inputs(), activity.tab());
  const kit::KitColors colors = kit::body();

  // Header, tabs and readout are small: built again each time.
  while (QLayoutItem* old = top_->takeAt(0)) {
    if (old->widget() != nullptr && old->widget() != tabs_) kit::retire(old->widget());
    delete old;
  }
  QPointer<ActivityPage> self(this);
  auto* clear = new key::KeyButton(
      kit::action("live-clear-finished", words("activity-clear-finished"), std::nullopt, false,
                  [self] {
                    if (self) self->send(live::LiveIntent(live::intent::ClearFinished{}));
                  }));
  clear->apply(key::KeySpec(clear->spec()).disabled(!view.clear_enabled));
  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("live-activity-actions"));
  auto* action_row = new QHBoxLayout(actions);
  action_row->setContentsMargins(0, 0, 0, 0);
  action_row->addWidget(clear);
  header_ = kit::header(i18n::text("route-activity"), view.subtitle, actions, colors);
  top_->addWidget(header_);
  std::vector<std::string> labels;
  for (std::size_t tab = 0; tab < tab_count; ++tab) labels.emplace_back(i18n::text(tab_label(tab)));
  tabs_->apply(controls::SegmentsSpec{.id = "live-activity-tabs",
                                      .labels = std::move(labels),
                                      .selected = view.tab,
                                      .handler =
                                          [self](std::size_t tab) {
                                            if (self) self->send(ViewIntent{.kind = 1, .value = tab});
                                          },
                                      .wrap = false});
  top_->addWidget(kit::toolbar(tabs_, nullptr));
  // The old readout was retired with the header, so the pointer must not keep naming it when no
  // transfer runs.
  transfer_ = nullptr;
  if (view.transfer) {
    transfer_ = new kit::TransferDisplay("live-transfer-display", *view.transfer);
    top_->addWidget(transfer_);
  }

  // Rows: kept by task id while their row, place, opening and game stay the same.
  if (empty_ != nullptr) {
    // Taken out before the rows are placed, because their layout index is compared with their
    // position further down.
    rows_->removeWidget(empty_);
    kit::retire(empty_);
    empty_ = nullptr;
  }
  // The null check makes the first pass create the wrapper, whatever `last_tab_` holds.
  if (entrance_ == nullptr || view.tab != last_tab_) {
    // Another tab shows other positions: nothing kept matches, and its list enters anew.
    last_tab_ = view.tab;
    enter(view.tab);
  }
  // Rows worth keeping move from `kept_` to `next`; what stays behind in `kept_` is retired after
  // the loop.
  std::map<std::string, Kept> next;
  std::vector<TaskSlot*> order;
  for (std::size_t position = 0; position < view.rows.size(); ++position) {
    const ActivityRow& row = *view.rows[position];
    // Task 42 gets "task-42" wherever it stands. A row without a running id is known by place
    // alone, such as "finished-3", and the prefixes keep the two number ranges apart.
    const std::string key =
        row.running_id ? "task-" + std::to_string(*row.running_id) : "finished-" + std::to_string(position);
    const bool opened = row.running_id && activity.expanded().contains(*row.running_id);
    const bool known = row.instance_id && activity.inputs().known_games.contains(*row.instance_id);
    auto found = kept_.find(key);
    // Position counts because the key ids and the widget name contain it, the other two because
    // they decide the detail key and the Open key. A running task pushed from place 0 to 1 is
    // therefore built again.
    const bool same_place = found != kept_.end() && found->second.position == position &&
                            found->second.opened == opened && found->second.known == known;
    if (same_place && found->second.row == row) {
      order.push_back(found->second.widget);
      next.emplace(key, std::move(found->second));
      kept_.erase(found);
      continue;
    }
    const RowView drawn = row_view(row, position, opened, known);
    std::string shape = shape_of(drawn, row);
    if (same_place && found->second.shape == shape) {
      // Only readings moved: the drawn row takes them in place, focus and all.
      Kept kept = std::move(found->second);
      // Removed from `kept_`, or the loop below would retire the widget still in use.
      kept_.erase(found);
      if (kept.meter != nullptr && drawn.meter) kept.meter->set_fraction(*drawn.meter);
      for (std::size_t i = 0; i < kept.readings.size() && i < drawn.readings.size(); ++i) {
        kept.readings[i]->setText(QString::fromStdString(drawn.readings[i]));
      }
      kept.row = row;
      order.push_back(kept.widget);
      next.emplace(key, std::move(kept));
      continue;
    }
    Kept built{row, position, opened, known, std::move(shape), nullptr, nullptr, {}};
    build_row(drawn, built);
    built.widget->setObjectName(QString::fromStdString("live-task-" + std::to_string(position)));
    order.push_back(built.widget);
    next.emplace(key, std::move(built));
  }
  for (auto& [key, gone] : kept_) {
    rows_->removeWidget(gone.widget);
    kit::retire(gone.widget);
  }
  kept_ = std::move(next);
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Leftovers are gone from the layout, and places before `i` are already right. With A and C
    // kept and B new, the layout is A, C: A stays, B has index -1 and goes in at 1, and C is then
    // found at 2. Rows already in place are not moved.
    if (rows_->indexOf(order[i]) != static_cast<int>(i)) {
      rows_->removeWidget(order[i]);
      rows_->insertWidget(static_cast<int>(i), order[i]);
    }
    // Set on kept rows too, since one may have become the last or stopped being it: with 3 rows
    // the first two get a rule.
    order[i]->set_rule_below(i + 1 < order.size());
  }
  if (view.empty != PageView::Empty::None) {
    empty_ = view.empty == PageView::Empty::All
                 ? kit::empty(i18n::text("activity-empty-title"), i18n::text("activity-empty-help"), colors)
                 : kit::empty(i18n::text("activity-tab-empty"), "", colors);
    rows_->addWidget(empty_);
  }
  body_->setVisible(true);
}

}  // namespace tervane_ui::features::activity
