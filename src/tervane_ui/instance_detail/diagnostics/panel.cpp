/*
 * Builds the diagnostics tab as a fresh widget tree from the page's state at the moment of the
 * call: a part switch on top, and below it the one chosen part. Each body first lets `status`
 * answer for a section that has nothing to show yet, and reads the section's data only when that
 * gives null. User input travels the other way, from a key, field or scroll bar through a lambda
 * into a method or field of the page. Those lambdas outlive the call, so they hold the page as a
 * QPointer and test it before use. Widgets built here are not updated when the page changes; the
 * next build reads the state again.
 */
#include "tervane_ui/instance_detail/diagnostics/panel.hpp"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/diagnostics/analysis.hpp"
#include "tervane_ui/instance_detail/diagnostics/files.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/instance_detail/panels/parts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/words.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::instance_detail::diagnostics {

namespace log_list {

// The shown rows as a list model; a row's text is made only when the view asks for it.
class Rows final : public QAbstractListModel {
 public:
  // Shares ownership of the rows, so the text the lines point into lives as long as the model
  // does, even if the page moves on to another log meanwhile.
  Rows(std::shared_ptr<const logs::ShownRows> rows, QObject* parent)
      : QAbstractListModel(parent), rows_(std::move(rows)) {}
  int rowCount(const QModelIndex& parent) const override {
    // A valid parent means the view asks for children of a row, and a flat list has none. A null
    // `rows_` counts as an empty list, which keeps `line` from being reached without rows.
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->lines.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return qs(line(index.row()).text);
  }
  // No bounds check: `row` must lie in 0..rowCount-1, which holds for the valid indices the view
  // hands out.
  const logs::LogLine& line(int row) const { return rows_->lines[static_cast<std::size_t>(row)]; }

 private:
  std::shared_ptr<const logs::ShownRows> rows_;
};

// One line: its text as one run in the level's colour, 0.75 rem in from each side.
class Line final : public QAbstractItemDelegate {
 public:
  // `rows` is borrowed, not owned. LogList makes both the model and this delegate its children, so
  // neither outlives the list.
  Line(const Rows* rows, const QFont& font, const kit::KitColors& colors, int width, QObject* parent)
      : QAbstractItemDelegate(parent), rows_(rows), font_(font), colors_(colors), width_(width) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const logs::LogLine& line = rows_->line(index.row());
    painter->setFont(font_);
    painter->setPen(logs::line_colour(line.level, colors_));
    // Must stay the same inset that the LogList constructor adds twice to the widest text. With a
    // pad of 12, a widest text of 800 px gives rows of 824 px, and the adjusted rectangle leaves
    // exactly 800 to draw in.
    const int pad = static_cast<int>(kit::rem(0.75f));
    painter->drawText(option.rect.adjusted(pad, 0, -pad, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      qs(line.text));
  }
  // The same size for each index, as `setUniformItemSizes` demands; the width was measured
  // beforehand, so no line is measured here.
  QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override {
    return {width_, logs::row_height};
  }

 private:
  const Rows* rows_;
  QFont font_;
  kit::KitColors colors_;
  int width_;
};

}  // namespace log_list

// Measures the widest line, then hands the rows to the model and the width to the delegate. Null
// or empty rows are allowed and leave `content_width_` at 0.
LogList::LogList(std::shared_ptr<const logs::ShownRows> rows, const kit::KitColors& colors, QWidget* parent)
    : QListView(parent) {
  setObjectName(QStringLiteral("instance-log-lines"));
  // Lets the view take one size hint for all rows instead of asking row by row, which matters for
  // logs with very many lines.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  const QFont font = kit::mono_font(kit::rem(0.75f));
  // The widest line sizes every row, so long lines scroll instead of being cut at the first's width.
  if (rows && !rows->lines.empty()) {
    content_width_ = QFontMetrics(font).horizontalAdvance(qs(rows->lines[rows->widest].text)) +
                     2 * static_cast<int>(kit::rem(0.75f));
  }
  // `rows` is moved from here, so the measuring above has to come first.
  auto* model = new log_list::Rows(std::move(rows), this);
  setItemDelegate(new log_list::Line(model, font, colors, content_width_, this));
  setModel(model);
}

// Touchpads report pixel deltas and plain wheels only angle deltas, so the first is used when it
// is there. A positive value means toward the top: a wheel notch of 120 calls the handler, while
// -120 or a purely sideways move does not.
void LogList::wheelEvent(QWheelEvent* event) {
  const int delta = event->pixelDelta().isNull() ? event->angleDelta().y() : event->pixelDelta().y();
  // Called before the base class scrolls, so following is already off by the time the scroll bar
  // reports its new value.
  if (delta > 0 && scrolled_up_) scrolled_up_();
  QListView::wheelEvent(event);
  // The page behind does not scroll while the list can.
  if (verticalScrollBar()->maximum() > 0) event->accept();
}

namespace diagnostics_panel_parts {

using panels::parts::add;
using panels::parts::column;
using panels::parts::now_seconds;
using panels::parts::status;
using Weak = QPointer<InstanceDetailView>;
using Window = QPointer<QWidget>;

// The closing stretch keeps the members at the left at their own width. Anything a caller adds to
// the layout afterwards lands behind the stretch, at the right edge; the footer and the files head
// rely on this.
QWidget* line_of(const std::vector<QWidget*>& members, int gap, bool stretch_last = false) {
  auto* line = new QWidget;
  auto* layout = kit::row_layout(line, gap);
  for (QWidget* member : members) layout->addWidget(member);
  if (!stretch_last) layout->addStretch(1);
  return line;
}

// "Level · Error, Warning" or the placeholder when no level is chosen.
std::string levels_text(logs::Levels levels) {
  std::string names;
  for (const auto& row : logs::level_table) {
    if (!logs::has(levels, row.level)) continue;
    if (!names.empty()) names += ", ";
    names += i18n::text(row.id);
  }
  return names.empty() ? i18n::said("instance-log-level-placeholder") : i18n::said("instance-log-level-prefix") + names;
}

QWidget* source_choice(InstanceDetailView& page, const Weak& view, const Window& window) {
  const auto entries = page.log_entries(now_seconds());
  std::vector<std::string> labels;
  labels.reserve(entries.size());
  for (const auto& entry : entries) labels.push_back(entry.label);
  // A source that is no longer among the entries shows the first one as selected; the page's own
  // choice is not changed by that.
  const auto at = logs::position_of(entries, page.log_source());
  auto* select = new kit::SearchSelect({.id = "instance-log-source",
                                        .items = std::move(labels),
                                        .selected = at.value_or(0),
                                        .placeholder = std::string(i18n::text("instance-log-source-search")),
                                        .confirm =
                                            [view, window, entries](std::size_t index) {
                                              // The lambda owns a copy of `entries`, so the index
                                              // is looked up in the same list the labels came
                                              // from, even if the page's logs have changed since.
                                              if (view && index < entries.size()) {
                                                view->choose_log(entries[index].source, window);
                                              }
                                            },
                                        .width = 180});
  return kit::labeled_search_select(i18n::text("instance-log-source-label"), select);
}

QWidget* level_choice(InstanceDetailView& page, const Weak& view) {
  key::KeySpec spec = kit::ghost("instance-log-levels", levels_text(page.log_levels()), {});
  spec.least_width = 160;
  // A crash report is filtered by the search alone, so the levels would have no effect on it.
  spec.is_disabled = logs::is_crash(page.log_source());
  const logs::Levels chosen = page.log_levels();
  spec.menu = [view, chosen](QMenu& menu) {
    for (const auto& row : logs::level_table) {
      QAction* action = menu.addAction(qs(i18n::text(row.id)));
      action->setCheckable(true);
      // Set before `toggled` is connected; the other way round, opening the menu would already
      // report each checked level as a user's change.
      action->setChecked(logs::has(chosen, row.level));
      QObject::connect(action, &QAction::toggled, &menu, [view, level = row.level](bool on) {
        if (!view) return;
        // Reads the levels again rather than using `chosen`, so a toggle changes its own bit on
        // top of the current set. From 0b1111, switching off the level with bit 0b0010 gives
        // 0b1101. The casts are needed because `|` and `~` work on int.
        const logs::Levels now = view->log_levels();
        view->set_log_levels(on ? static_cast<logs::Levels>(now | logs::bit(level))
                                : static_cast<logs::Levels>(now & ~logs::bit(level)));
      });
    }
  };
  return new key::KeyButton(spec);
}

QWidget* toolbar(InstanceDetailView& page, const Weak& view, const Window& window, bool has_text,
                 const kit::KitColors& colors) {
  auto* search = kit::search_field(colors);
  search->setObjectName(QStringLiteral("instance-log-search"));
  search->setPlaceholderText(qs(i18n::text("instance-field-search-logs")));
  search->setText(qs(page.log_search()));
  search->setFixedWidth(200);
  // `textEdited` fires for typing only, not for `setText`, so filling in the stored search does
  // not write it back to the page.
  QObject::connect(search, &QLineEdit::textEdited, search, [view](const QString& text) {
    if (view) view->set_log_search(text.toStdString());
  });
  // Shared by the three keys that need a log text; without one they are shown but disabled.
  auto key_of = [&](const char* id, std::string_view label, std::function<void()> click) {
    key::KeySpec spec = kit::ghost(id, i18n::text(label), std::move(click));
    spec.is_disabled = !has_text;
    return new key::KeyButton(spec);
  };
  auto* analysis = key_of("instance-log-analysis", "instance-log-analysis-action", [view, window] {
    // The dialog opens only when the page reports that an analysis was opened.
    if (view && view->open_log_analysis(window)) analysis::open_dialog(*view, window);
  });
  auto* copy = key_of("instance-log-copy", "common-copy", [view] {
    if (view) view->copy_log();
  });
  auto* save = key_of("instance-log-export", "instance-log-export-action", [view, window] {
    if (view) view->export_log(window);
  });
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("instance-log-toolbar"));
  auto* layout = kit::row_layout(line, static_cast<int>(kit::rem(0.5f)));
  layout->addWidget(source_choice(page, view, window));
  layout->addWidget(level_choice(page, view));
  layout->addWidget(search);
  // Splits the toolbar: the choices and the search stay left, the keys go right.
  layout->addStretch(1);
  layout->addWidget(analysis);
  layout->addWidget(copy);
  layout->addWidget(save);
  return line;
}

QWidget* log_list(InstanceDetailView& page, const Weak& view, std::shared_ptr<const logs::ShownRows> rows,
                  const kit::KitColors& colors) {
  auto* list = new LogList(std::move(rows), colors);
  // Thirty rows of 20 px, so 600 px however many lines there are; longer logs scroll inside the
  // list.
  list->setFixedHeight(30 * logs::row_height);
  list->on_scrolled_up([view] {
    if (view) view->stop_following();
  });
  // Both values are read now because the timer runs later, when the page's state may have moved
  // on.
  const bool follow = page.following();
  const int kept = page.log_scroll;
  // The list has its size only once laid out; then it goes to its place and starts keeping it.
  QTimer::singleShot(0, list, [list, view, follow, kept] {
    if (follow) {
      list->scrollToBottom();
    } else {
      list->verticalScrollBar()->setValue(kept);
    }
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [view](int value) {
      if (view) view->log_scroll = value;
    });
  });
  auto* box = kit::surface(colors);
  box->layout()->setContentsMargins(0, 4, 0, 4);
  box->layout()->addWidget(list);
  return box;
}

// `shown` counts the lines left after filtering. Without text the status stays blank, and zero
// lines of an existing text mean that the filter matched nothing.
QWidget* footer(InstanceDetailView& page, const Weak& view, std::size_t shown, bool has_text,
                const kit::KitColors& colors) {
  std::string status_text;
  if (has_text) {
    status_text = shown > 0 ? i18n::current_loader().format("instance-log-line-count",
                                                            {{"count", live::count_arg(shown)}})
                            : i18n::said("instance-log-no-match");
  }
  auto* status_line = kit::text_label(status_text, kit::ui_font(kit::rem(0.75f)), colors.muted);
  status_line->setObjectName(QStringLiteral("instance-log-status"));
  std::vector<QWidget*> members{status_line};
  auto* line = line_of(members, static_cast<int>(kit::rem(0.5f)));
  // The jump to the bottom is offered only for live output that exists and is not being followed.
  if (logs::is_live(page.log_source()) && page.output() && !page.log_follow()) {
    // The cast is unchecked and depends on `kit::row_layout` installing a QHBoxLayout.
    static_cast<QHBoxLayout*>(line->layout())->addWidget(new key::KeyButton(kit::ghost(
        "instance-log-bottom", i18n::text("instance-log-bottom"), [view] {
          if (view) view->go_to_bottom();
        })));
  }
  return line;
}

QWidget* logs_body(InstanceDetailView& page, const Weak& view, const Window& window, const kit::KitColors& colors) {
  if (QWidget* state = status(view, Section::Logs, page.logs(), window, colors)) return state;
  auto* body = column(0.75f);
  const auto text = page.current_log_text();
  // A text can be there and still be empty. Then the list is built, but the toolbar's keys are
  // disabled and the footer says nothing.
  const bool has_text = text && !text->empty();
  add(body, toolbar(page, view, window, has_text, colors));
  std::size_t shown = 0;
  if (text) {
    auto rows = page.shown_log_rows();
    // Taken before `rows` is moved into the list.
    shown = rows->lines.size();
    add(body, log_list(page, view, std::move(rows), colors));
  } else {
    const auto& read = page.log_read();
    // Starts from "no log" and is replaced by a more exact title when a read is running or has
    // failed. Only a failure also adds the key with the technical message.
    const char* title = "instance-log-none";
    const logs::read::Failed* failed = nullptr;
    if (read && std::holds_alternative<logs::read::Reading>(read->state)) title = "instance-log-reading";
    if (read) failed = std::get_if<logs::read::Failed>(&read->state);
    if (failed != nullptr) title = "instance-log-read-failed";
    add(body, kit::empty(i18n::text(title), i18n::text("instance-log-none-help"), colors));
    if (failed != nullptr) {
      add(body, panels::parts::key_row({kit::technical("log-read-error", failed->message, window)}, true));
    }
  }
  add(body, footer(page, view, shown, has_text, colors));
  return body;
}

QWidget* files_body(InstanceDetailView& page, const Weak& view, const Window& window, const kit::KitColors& colors) {
  if (QWidget* state = status(view, Section::Files, page.files(), window, colors)) return state;
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): without a state the listing is there
  const auto& [folder, entries] = **page.files();
  auto* body = column(0.75f);
  // The left group: "Go up" below the game folder, then where the list is.
  std::vector<QWidget*> left;
  // An empty folder path stands for the game folder itself, which has no way up from here.
  if (!folder.empty()) {
    left.push_back(new key::KeyButton(
        kit::ghost("instance-files-up", i18n::text("instance-files-up"), [view, window, up = files::parent_folder(folder)] {
          if (view) view->open_folder(up, window);
        })));
  }
  auto* place = kit::text_label(files::place_text(folder), kit::ui_font(kit::rem(0.875f), 600), colors.ink);
  place->setObjectName(QStringLiteral("instance-files-place"));
  left.push_back(place);
  auto* head = line_of(left, static_cast<int>(kit::rem(0.5f)));
  // The layout already ends in a stretch, so the search and reveal key added below sit at the
  // right, opposite the place label.
  auto* head_layout = static_cast<QHBoxLayout*>(head->layout());
  auto* search = kit::search_field(colors);
  search->setObjectName(QStringLiteral("instance-files-search"));
  search->setPlaceholderText(qs(i18n::text("instance-field-search-files")));
  search->setText(qs(page.files_search()));
  QObject::connect(search, &QLineEdit::textEdited, search, [view](const QString& text) {
    if (view) view->set_files_search(text.toStdString());
  });
  head_layout->addWidget(search);
  head_layout->addWidget(new key::KeyButton(
      kit::ghost("instance-files-reveal", i18n::text(platform::reveal_label_id()), [view, window, folder] {
        if (view) view->ask(intent::Reveal{.path = folder}, window);
      })));
  add(body, head);
  const auto kept = files::matching(entries, page.files_search());
  // The head is already in the body, so the user can still clear the search or go up. An empty
  // folder and a search without matches get different texts.
  if (kept.empty()) {
    add(body, entries.empty() ? kit::empty(i18n::text("instance-files-empty"), "", colors)
                              : kit::empty(i18n::text("instance-files-no-match"), i18n::text("library-no-match-help"),
                                           colors));
    return body;
  }
  // One time for the whole list, so all rows are dated against the same moment.
  const std::uint64_t now = now_seconds();
  auto open = [view, window](const std::string& path) {
    if (view) view->open_folder(path, window);
  };
  auto reveal = [view, window](const std::string& path) {
    if (view) view->ask(intent::Reveal{.path = path}, window);
  };
  std::vector<QWidget*> rows;
  rows.reserve(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) rows.push_back(files::file_row(i, folder, *kept[i], now, open, reveal, colors));
  add(body, kit::list(rows, colors));
  return body;
}

// The order matters: `status` must have returned null before the problems are dereferenced.
QWidget* problems_body(InstanceDetailView& page, const Weak& view, const Window& window, const kit::KitColors& colors) {
  if (QWidget* state = status(view, Section::Problems, page.problems(), window, colors)) return state;
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): without a state the problems are there
  if ((*page.problems())->empty()) {
    return kit::empty(i18n::text("instance-problems-none"), i18n::text("instance-problems-none-help"), colors);
  }
  return panels::problems_list(page, window, colors);
}

}  // namespace diagnostics_panel_parts

QWidget* diagnostics_panel(InstanceDetailView& page, QWidget* window_of, const kit::KitColors& colors) {
  using namespace diagnostics_panel_parts;
  const Weak view(&page);
  const Window window(window_of);
  auto* body = column(1.0f);
  // Clamps to the last part, so a stored index of 5 gives 2, and the switch and the body below
  // agree on the files part.
  const std::size_t part = std::min<std::size_t>(page.diagnostics_view, 2);
  auto* switcher = new controls::Segments(controls::SegmentsSpec{
      .id = "instance-diagnostic-parts",
      .labels = {i18n::said("instance-diagnostic-problems"), i18n::said("instance-diagnostic-logs"),
                 i18n::said("instance-diagnostic-files")},
      .selected = part,
      .handler = [view, window](std::size_t index) {
        if (view) view->choose_diagnostics(index, window);
      },
      .wrap = false});
  add(body, line_of({switcher}, 0));
  // Only the chosen part is built; the others cost nothing until the user switches to them.
  switch (part) {
    case 0: add(body, problems_body(page, view, window, colors)); break;
    case 1: add(body, logs_body(page, view, window, colors)); break;
    default: add(body, files_body(page, view, window, colors)); break;
  }
  return body;
}

}  // namespace tervane_ui::instance_detail::diagnostics
