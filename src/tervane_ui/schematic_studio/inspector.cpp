/*
 * Turns the state of a `StudioView` into the inspector's rows and widgets. The functions in
 * `inspector` compute plain facts from an analysis, the helpers after them wrap those facts in Qt
 * widgets, and `InspectorColumn` picks what to show by the view's current tab. Clicks run the
 * other way: a tab or the technical header calls the view, and `refresh` reads the view again and
 * replaces the scroll area's body. The toolbar and the material detail sit outside that body and
 * so outlive it. Callbacks reach the view through a `QPointer`, because they may run after it is
 * gone.
 */
#include "tervane_ui/schematic_studio/inspector.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <numeric>

#include "tervane_text/characters.hpp"
#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/header.hpp"
#include "tervane_ui/schematic_studio/materials.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/words.hpp"

namespace tervane_ui::schematic_studio {
namespace inspector {
namespace {

// Trimming just decides whether the text counts as blank; the text itself is returned untouched.
// Three spaces give the none text, while " padded " keeps both its spaces.
std::string blank_or(const std::string& text) {
  return tervane_text::trim(text).empty() ? std::string(i18n::text("studio-none")) : text;
}

// `millis` counts milliseconds and `now` seconds. A negative time is raised to 0 before the cast
// to unsigned, which would otherwise wrap it to a huge value, and the division drops the
// remainder: 1999 becomes 1.
std::string moment(std::optional<std::int64_t> millis, std::uint64_t now) {
  if (!millis) return std::string(i18n::text("studio-none"));
  const auto seconds = static_cast<std::uint64_t>(std::max<std::int64_t>(*millis, 0) / 1000);
  return live::relative_time(seconds, now).text();
}

// The line break goes in front of a name, once `out` has text, so nothing trails the last name:
// "a" and "b" give "a\nb", and an empty list gives an empty string.
std::string joined_lines(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += '\n';
    out += name;
  }
  return out;
}

}  // namespace

// A window 1024 wide gives 0.32 × 1000 = 320. At 800 the share is about 248 and is raised to 280;
// at 1600 it is about 504 and is cut to 400. Both bounds are whole numbers, so rounding after the
// clamp cannot leave the range.
int column_width(int window_width) {
  const float wanted = 0.32f * static_cast<float>(std::max(window_width - 24, 0));
  return static_cast<int>(std::lround(std::clamp(wanted, 280.0f, 400.0f)));
}

// The table maps a kind to a text id, not to the text, so the label is looked up at each call. The
// comparison is exact: "replace" finds its entry, "Replace" falls through and comes back as it is.
std::string operation_label(std::string_view kind) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> labels = {{
      {"replace", "studio-op-replace"},
      {"convert", "studio-op-convert"},
      {"metadata", "studio-op-metadata"},
      {"restore", "studio-op-restore"},
      {"delete", "studio-op-delete"},
      {"dedupe", "studio-op-dedupe"},
  }};
  for (const auto& [known, id] : labels) {
    if (kind == known) return std::string(i18n::text(id));
  }
  return std::string(kind);
}

// The result has five rows in a fixed order whatever is missing, as absent values become the none
// text and not a gap. Each id serves twice, as the row's id and as the text id of its label.
std::vector<Fact> metadata_rows(const tervane_schematic::metadata::Info& info, std::uint64_t now) {
  const auto label = [](std::string_view id) { return std::string(i18n::text(id)); };
  return {
      {"studio-meta-name", label("studio-meta-name"), blank_or(info.name), std::nullopt},
      {"studio-meta-author", label("studio-meta-author"), blank_or(info.author), std::nullopt},
      {"studio-meta-description", label("studio-meta-description"), blank_or(info.description), std::nullopt},
      {"studio-meta-created", label("studio-meta-created"), moment(info.created, now), std::nullopt},
      {"studio-meta-modified", label("studio-meta-modified"), moment(info.modified, now), std::nullopt},
  };
}

// A lone region yields no rows, which callers take as the sign to leave out the whole section. The
// value is the size on three axes and then the region's block total.
std::vector<Fact> region_rows(const tervane_schematic::stats::SchematicStats& stats) {
  std::vector<Fact> rows;
  if (stats.regions.size() < 2) return rows;
  rows.reserve(stats.regions.size());
  for (const auto& region : stats.regions) {
    rows.push_back({"studio-region-" + region.name, region.name,
                    fmt::format("{} × {} × {} · {}", region.size.x, region.size.y, region.size.z, region.block_total),
                    std::nullopt});
  }
  return rows;
}

// The id is built from the raw entity id and stays the same whatever `names` holds; the label
// alone goes through the name lookup. Rows keep the order of `stats.entities`.
std::vector<Fact> entity_rows(const tervane_schematic::stats::SchematicStats& stats,
                              const tervane_block_assets::BlockNames& names) {
  std::vector<Fact> rows;
  rows.reserve(stats.entities.size());
  for (const auto& entity : stats.entities) {
    rows.push_back({"studio-entity-" + entity.id, words::entity_name(names, entity.id), std::to_string(entity.count),
                    std::nullopt});
  }
  return rows;
}

// The first four rows depend on the analysis alone and are present whenever it is ready. The
// undrawn rows follow, one for each list that is not empty, with the count as value and the joined
// names as technical text.
std::vector<Fact> technical_rows(const StudioView& view) {
  std::vector<Fact> rows;
  const Analysis* analysis = view.inspection().ready();
  if (analysis == nullptr) return rows;
  const auto label = [](std::string_view id) { return std::string(i18n::text(id)); };
  // The start value's type sets the type of the running sum, so it is spelled out as 64 bits; a
  // plain 0 would accumulate in an int.
  const std::uint64_t block_entities =
      std::accumulate(analysis->stats.block_entities.begin(), analysis->stats.block_entities.end(), std::uint64_t{0},
                      [](std::uint64_t sum, const auto& entry) { return sum + entry.count; });
  rows.push_back({"studio-volume", label("studio-volume"), std::to_string(analysis->stats.volume), std::nullopt});
  rows.push_back({"studio-block-entity-count", label("studio-block-entity-count"), std::to_string(block_entities),
                  std::nullopt});
  rows.push_back({"studio-meta-data-version", label("studio-meta-data-version"),
                  analysis->info.data_version ? std::to_string(*analysis->info.data_version)
                                              : label("studio-version-unknown"),
                  std::nullopt});
  rows.push_back({"studio-meta-file", label("studio-meta-file"), view.opened().value_or(""), std::nullopt});
  if (const Viewer* viewer = view.viewer()) {
    const ViewerFacts facts = viewer->facts();
    if (!facts.undrawable_blocks.empty()) {
      rows.push_back({"studio-undrawable-blocks", label("studio-undrawable-blocks"),
                      std::to_string(facts.undrawable_blocks.size()), joined_lines(facts.undrawable_blocks)});
    }
    if (!facts.undrawable_entities.empty()) {
      rows.push_back({"studio-undrawable-entities", label("studio-undrawable-entities"),
                      std::to_string(facts.undrawable_entities.size()), joined_lines(facts.undrawable_entities)});
    }
  }
  return rows;
}

// The clamp works on a signed count, before the cast: a clock set before the epoch gives a
// negative number, which would turn into a huge one as unsigned.
std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0));
}

}  // namespace inspector

namespace {

// Shared by the fact rows, as a minimum they may outgrow, and by the technical header, as a fixed
// height.
constexpr int kLineHeight = 28;

// A label that gives way and a value at its natural width, in the monospace family.
QWidget* fact_line(const inspector::Fact& fact, QWidget* window_of) {
  // The row carries the fact's id as its object name and the value label the same id with "-value"
  // added, so both can be found in the widget tree by id.
  const kit::Body body = kit::body();
  auto* row = new QWidget;
  row->setObjectName(qs(fact.id));
  row->setMinimumHeight(kLineHeight);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(10, 5, 10, 5);
  layout->setSpacing(static_cast<int>(kit::rem(0.5f)));
  auto* label = new PlainLine(row);
  label->set(fact.label, kit::ui_font(kit::rem(0.875f)), body.ink);
  layout->addWidget(label, 1);
  auto* value = new QLabel(qs(fact.value), row);
  value->setObjectName(qs(fact.id + "-value"));
  // Values come from the schematic file. With Qt's automatic format a text that looks like markup
  // could be rendered as such; plain text shows "Ann <b>" letter for letter.
  value->setTextFormat(Qt::PlainText);
  value->setFont(kit::mono_font(kit::rem(0.75f)));
  QPalette palette = value->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(body.ink));
  value->setPalette(palette);
  // Fixed here means the label's size hint: the value keeps its full width and the stretching
  // label beside it takes what is left or gives way.
  value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  layout->addWidget(value);
  if (fact.technical) {
    layout->addWidget(new key::KeyButton(kit::technical(fact.id + "-ids", *fact.technical, window_of)));
  }
  return row;
}

QWidget* fact_list(const std::vector<inspector::Fact>& facts, QWidget* window_of) {
  std::vector<QWidget*> rows;
  rows.reserve(facts.size());
  for (const auto& fact : facts) rows.push_back(fact_line(fact, window_of));
  return kit::list(rows, kit::body());
}

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
QLabel* muted(std::string_view text) {
  auto* line = new QLabel(qs(text));
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(true);
  line->setFont(kit::ui_font(kit::rem(0.875f)));
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().muted));
  line->setPalette(palette);
  return line;
}

// The read state's placeholder: its line, and the failure behind a details key.
QWidget* placeholder_of(const StudioView::Placeholder& placeholder, QWidget* window_of) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("studio-placeholder"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  column->addWidget(muted(placeholder.line));
  if (placeholder.technical) {
    // The stretch after the key takes the rest of the row, so the key stays at the left in its own
    // width.
    auto* row = new QHBoxLayout;
    row->addWidget(new key::KeyButton(kit::technical("studio-read-technical", *placeholder.technical, window_of)));
    row->addStretch(1);
    column->addLayout(row);
  }
  return box;
}

// The technical details' header: a chevron and the title; a click flips the section.
class TechnicalHeader : public QWidget {
 public:
  // `open` just picks the chevron and is not stored. The header never changes its look; a flip
  // shows because the rebuilt column holds a new header.
  TechnicalHeader(bool open, std::function<void()> flip) : flip_(std::move(flip)) {
    const kit::Body body = kit::body();
    setObjectName(QStringLiteral("studio-technical"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kLineHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(kit::rem(0.25f)));
    auto* chevron = new QLabel(this);
    chevron->setPixmap(kit::icon(assets::path(open ? assets::UiIcon::ChevronDown : assets::UiIcon::ChevronRight),
                                 kit::qcolor(body.muted), QSizeF(12, 12), devicePixelRatioF()));
    row->addWidget(chevron);
    auto* title = new QLabel(qs(i18n::text("studio-technical")), this);
    title->setFont(kit::ui_font(kit::rem(0.75f)));
    row->addWidget(title);
    row->addStretch(1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The flip rebuilds the column, this header with it: it must be the last thing done here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      // The zero timer runs the flip from the event loop, after this handler has returned, so the
      // header is not deleted while its own code is still running. The lambda holds a copy of
      // `flip_` and does not touch the header, which may be gone by then. A release outside the
      // header's area does nothing, so a press can be called off by dragging away.
      QTimer::singleShot(0, [flip = flip_] { flip(); });
    }
  }

 private:
  std::function<void()> flip_;
};

}  // namespace

InspectorScroll::InspectorScroll(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("studio-inspector-scroll"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
}

// The maximum is above 0 exactly when the body is taller than the viewport. Then the event is
// accepted even if the bar did not move; otherwise it is ignored, and Qt offers it to the parent
// widget.
void InspectorScroll::wheelEvent(QWheelEvent* event) {
  if (verticalScrollBar()->maximum() > 0) {
    QScrollArea::wheelEvent(event);
    event->accept();  // at either end too: the window behind does not take over mid-gesture
  } else {
    event->ignore();
  }
}

// `bodies` is moved from in the initializer list, so the constructor works with `bodies_` from
// there on. The widgets are stacked as tabs, toolbar, scroll area and detail, with the scroll area
// taking the spare height. `refresh` comes last because it uses the tabs, toolbar and scroll area
// as well as the default materials body.
InspectorColumn::InspectorColumn(StudioView& view, InspectorBodies bodies, QWidget* parent)
    : QWidget(parent), view_(view), bodies_(std::move(bodies)) {
  setObjectName(QStringLiteral("studio-inspector-column"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  tabs_ = new controls::PortTabs({}, this);
  column->addWidget(tabs_);
  toolbar_ = new QWidget(this);
  toolbar_->setObjectName(QStringLiteral("studio-materials-toolbar"));
  column->addWidget(toolbar_);
  scroll_ = new InspectorScroll(this);
  column->addWidget(scroll_, 1);
  // The Materials tab: its search and summary above the scroll area, its detail below.
  auto* bar = new QHBoxLayout(toolbar_);
  bar->setContentsMargins(0, 0, 0, 0);
  materials_toolbar_ = new MaterialsToolbar(view_, toolbar_);
  bar->addWidget(materials_toolbar_);
  detail_ = new MaterialDetail(view_, bodies_.replace_for, this);
  column->addWidget(detail_);
  if (!bodies_.materials) {
    bodies_.materials = [](StudioView& view) -> QWidget* { return new MaterialsBody(view); };
  }
  refresh();
}

// Searched for at each call, not stored, since the key goes away with the body at the next
// refresh. The result is also null on the Info tab while a placeholder stands in for the metadata.
key::KeyButton* InspectorColumn::edit_key() const {
  return body_ == nullptr ? nullptr : body_->findChild<key::KeyButton*>(QStringLiteral("studio-meta-edit"));
}

// Safe to call repeatedly: it reads all state from the view and replaces the body as a whole.
// Pointers into the old body are invalid afterwards.
void InspectorColumn::refresh() {
  static constexpr std::array<std::string_view, 3> ids = {"studio-tab-materials", "studio-tab-info",
                                                          "studio-tab-history"};
  std::vector<std::string> labels;
  for (auto label : i18n::texts(ids)) labels.emplace_back(label);
  QPointer<StudioView> weak(&view_);
  QPointer<InspectorScroll> scroll(scroll_);
  tabs_->apply({"studio-inspector", std::move(labels), static_cast<std::size_t>(view_.inspector_tab()),
                [weak, scroll](std::size_t index) {
                  if (!weak) return;
                  weak->choose_inspector_tab(index);
                  // The reset follows the tab choice, so it also overrides an offset that a
                  // refresh during that choice has put back. It runs for a click on the current
                  // tab as well.
                  if (scroll) scroll->verticalScrollBar()->setValue(0);
                }});
  toolbar_->setVisible(view_.inspector_tab() == InspectorTab::Materials);
  // The offset must be read before the body is swapped, and the new body must be built before
  // `setWidget`, because `build_body` may move the kept materials widget out of the old body that
  // `setWidget` deletes.
  const int offset = scroll_->verticalScrollBar()->value();
  body_ = build_body();
  scroll_->setWidget(body_);  // deletes the former body
  scroll_->verticalScrollBar()->setValue(offset);
}

// Returns a holder without a parent; the scroll area takes ownership in `refresh`. An unset body
// leaves the holder empty apart from the stretch, which pushes content to the top.
QWidget* InspectorColumn::build_body() {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("studio-inspector-body"));
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 4, 0);
  switch (view_.inspector_tab()) {
    case InspectorTab::Materials: {
      auto analysis = view_.analysis();
      if (const auto* placeholder = std::get_if<StudioView::Placeholder>(&analysis)) {
        column->addWidget(placeholder_of(*placeholder, window()));
      } else if (bodies_.materials) {
        // Kept, not rebuilt: moved into the new holder before the old one goes.
        if (!materials_) materials_ = bodies_.materials(view_);
        column->addWidget(materials_);
      }
      break;
    }
    case InspectorTab::Info:
      column->addWidget(info_tab());
      break;
    case InspectorTab::History:
      if (bodies_.history) column->addWidget(bodies_.history(view_));
      break;
  }
  column->addStretch(1);
  return holder;
}

// The placeholder replaces just the metadata, regions and entities. The duplicates section and the
// technical details are added in either case, as they do not need a finished analysis.
QWidget* InspectorColumn::info_tab() {
  const kit::Body body = kit::body();
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("studio-info"));
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(1.0f)));
  auto analysis = view_.analysis();
  if (const auto* placeholder = std::get_if<StudioView::Placeholder>(&analysis)) {
    column->addWidget(placeholder_of(*placeholder, window()));
  } else {
    const Analysis& read = *std::get<const Analysis*>(analysis);
    auto* meta = new QWidget;
    auto* meta_column = new QVBoxLayout(meta);
    meta_column->setContentsMargins(0, 0, 0, 0);
    meta_column->setSpacing(static_cast<int>(kit::rem(0.5f)));
    auto* key_row = new QHBoxLayout;
    key_row->addStretch(1);
    // One optional text id drives both the disabled state and the tooltip, so a disabled key has
    // its reason and an enabled one an empty tooltip.
    const auto reason = header::write_reason(view_);
    QPointer<StudioView> weak(&view_);
    auto* edit = new key::KeyButton(key::KeySpec("studio-meta-edit")
                                        .label(i18n::text("studio-meta-edit"))
                                        .disabled(reason.has_value())
                                        .tooltip(reason ? i18n::text(*reason) : std::string_view())
                                        .on_click([weak, launch = bodies_.edit_metadata] {
                                          if (weak && launch) launch(*weak);
                                        }));
    key_row->addWidget(edit);
    meta_column->addLayout(key_row);
    meta_column->addWidget(fact_list(inspector::metadata_rows(read.info, bodies_.now()), window()));
    column->addWidget(meta);
    if (auto regions = inspector::region_rows(read.stats); !regions.empty()) {
      column->addWidget(kit::section(i18n::text("studio-regions"), body, fact_list(regions, window())));
    }
    if (auto entities = inspector::entity_rows(read.stats, *view_.names()); !entities.empty()) {
      column->addWidget(kit::section(i18n::text("studio-entities"), body, fact_list(entities, window())));
    }
  }
  if (bodies_.duplicates && !view_.tree().duplicates().empty()) column->addWidget(bodies_.duplicates(view_));
  column->addWidget(technical());
  return tab;
}

// The header is added whether the section is open or not, as it is the way to open it. The open
// state lives in the view, so it survives the rebuilding of these widgets.
QWidget* InspectorColumn::technical() {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  QPointer<StudioView> weak(&view_);
  column->addWidget(new TechnicalHeader(view_.technical_open(), [weak] {
    if (weak) weak->toggle_technical();
  }));
  if (view_.technical_open()) {
    if (auto rows = inspector::technical_rows(view_); !rows.empty()) column->addWidget(fact_list(rows, window()));
    if (bodies_.sources) column->addWidget(bodies_.sources(view_));
  }
  return section;
}

}  // namespace tervane_ui::schematic_studio
