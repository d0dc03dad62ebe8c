/*
 * Turns the open file's block statistics into the materials tab: tiles with counts and icons, a
 * search, and a card for the chosen block. The functions in `materials` compute lists and texts
 * from the view without changing it. The widgets call them in refresh(), once when built and then
 * through refresh_on_change(). Clicks, hovers and typing go back to StudioView, whose methods
 * change its state and emit changed(). Icons travel apart from the lists: want_icons() asks the
 * viewer, icons_arrived() fills a cache, and painting reads that cache.
 */
#include "tervane_ui/schematic_studio/materials.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <unordered_set>

#include "tervane_text/characters.hpp"
#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/header.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/refresh.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/words.hpp"

namespace tervane_ui::schematic_studio {
namespace materials {
namespace {

std::vector<Material> of_counts(const BlockCounts& counts) {
  std::vector<Material> out;
  out.reserve(counts.size());
  for (const auto& [id, count] : counts) out.push_back({id, count});
  return out;
}

std::uint64_t total(const std::vector<Material>& list) {
  std::uint64_t sum = 0;
  for (const auto& material : list) sum += material.count;
  return sum;
}

std::string blocks_text(std::uint64_t count) {
  return i18n::current_loader().format("studio-scope-count", {{"count", static_cast<std::int64_t>(count)}});
}

QString lowered(const std::string& text) { return qs(text).toLower(); }

}  // namespace

// Gives the form that matches() expects: trimmed and in lower case, so " Stone " becomes "stone".
// Text of nothing but spaces becomes an empty query, which matches every block.
QString query_of(std::string_view text) { return qs(tervane_text::trim(text)).toLower(); }

// Picks what the tab counts: a selection goes before a layer, and a layer before the whole file.
// Until the analysis is ready the result is a default Scope with an empty list, even if the viewer
// has a selection.
Scope scope(const StudioView& view) {
  Scope out;
  const Analysis* analysis = view.inspection().ready();
  if (analysis == nullptr) return out;
  if (const Viewer* viewer = view.viewer()) {
    const ViewerFacts facts = viewer->facts();
    if (facts.selection) {
      const auto& [low, high] = *facts.selection;
      out.kind = Scope::Kind::Selection;
      out.list = of_counts(facts.selection_counts);
      // Both corners belong to the selection and may come in either order: 5 and 2 give 5 - 2 + 1
      // = 4. The cast comes before the subtraction, so the arithmetic runs in 64 bits.
      const auto extent = [&](int axis) {
        return static_cast<std::int64_t>(std::max(low[axis], high[axis])) - std::min(low[axis], high[axis]) + 1;
      };
      out.line = i18n::current_loader().format("studio-scope-selection",
                                               {{"x", extent(0)}, {"y", extent(1)}, {"z", extent(2)}}) +
                 blocks_text(total(out.list));
      return out;
    }
    // Values 0 to 2 name an axis and index the table below, so 1 gives "Y". A greater value means
    // no layer is shown and falls through to the whole file.
    if (facts.slice_axis <= 2) {
      out.kind = Scope::Kind::Layer;
      out.list = of_counts(facts.layer_counts);
      static constexpr std::array<std::string_view, 3> axes = {"X", "Y", "Z"};
      out.line = i18n::current_loader().format(
                     "studio-scope-layer",
                     {{"axis", std::string(axes[facts.slice_axis])}, {"layer", std::int64_t{facts.slice_layer}}}) +
                 blocks_text(total(out.list));
      return out;
    }
  }
  // The whole file has no scope line: `kind` and `line` keep their defaults, and the list follows
  // the order of the statistics.
  out.list.reserve(analysis->stats.blocks.size());
  for (const auto& block : analysis->stats.blocks) out.list.push_back({block.name, block.count});
  return out;
}

// A report on another file is ignored. Otherwise, after a switch of files, the marks of the
// previous one would stand on the new tiles until the next report.
std::vector<std::string> missing_of(const StudioView& view) {
  const auto& report = view.compat();
  if (!report || view.opened() != report->file) return {};
  return report->missing;
}

// Both texts and the query must already be in lower case; nothing is folded here.
bool matches(const QString& lowered_id, const QString& lowered_name, const QString& query) {
  return query.isEmpty() || lowered_id.contains(query) || lowered_name.contains(query);
}

std::vector<Material> filtered(const std::vector<Material>& list, const QString& query,
                               const std::vector<std::string>& missing, bool only_missing,
                               const tervane_block_assets::BlockNames& names) {
  // Asking for missing blocks when none are missing has no effect. Otherwise a switch left on
  // would empty the list of a file that has nothing to show under it.
  const bool missing_only = only_missing && !missing.empty();
  const std::unordered_set<std::string> lacking(missing.begin(), missing.end());
  std::vector<Material> out;
  for (const auto& material : list) {
    if (missing_only && !lacking.contains(material.id)) continue;
    // matches() accepts an empty query too, but testing it here spares the name lookup and the
    // lowering for each block.
    if (!query.isEmpty() &&
        !matches(lowered(material.id), lowered(words::block_name(names, material.id)), query)) {
      continue;
    }
    out.push_back(material);
  }
  return out;
}

// `had_entries` tells whether there were blocks before the search or the missing filter took them
// away. With blocks the line speaks of the search; without them it depends on whether a selection
// or layer is shown.
std::string_view empty_line(bool had_entries, bool scoped) {
  if (had_entries) return "studio-search-none";
  return scoped ? "studio-scope-empty" : "studio-blocks-none";
}

std::string summary(const tervane_schematic::stats::SchematicStats& stats) {
  return i18n::current_loader().format("studio-materials-summary",
                                       {{"kinds", static_cast<std::int64_t>(stats.blocks.size())},
                                        {"count", static_cast<std::int64_t>(stats.block_total)}});
}

std::string tile_tip(const tervane_block_assets::BlockNames& names, const std::string& id, std::uint64_t count) {
  return i18n::current_loader().format("studio-tile-tip", {{"name", words::block_name(names, id)},
                                                           {"count", static_cast<std::int64_t>(count)},
                                                           {"stacks", words::stacks(count)}});
}

// The margin on each side is an eighth of the icon, rounded, but at least 2 pixels: 32 gives 32 +
// 2 * 4 = 40, 48 gives 60, and 8 gives 12 instead of 10.
int well_side(int size) {
  const int n = static_cast<int>(std::lround(static_cast<double>(size) / 8.0));
  return size + 2 * std::max(n, 2);
}

// Gives nothing for an empty or oversized frame or one with too few pixels. The size is computed
// in unsigned 64 bits; dividing the product back shows whether it wrapped around.
std::optional<QImage> icon_image(const IconFrame& frame) {
  const std::uint64_t row = std::uint64_t{frame.width} * 4;
  if (frame.width != 0 && row / 4 != frame.width) return std::nullopt;
  const std::uint64_t bytes = row * frame.height;
  if (frame.height != 0 && bytes / frame.height != row) return std::nullopt;
  // QImage reads the buffer without knowing its length, so the length must be checked here: 32 by
  // 32 needs 4096 bytes. Extra bytes are ignored. The other limits keep the width in bytes and the
  // height within int.
  if (frame.pixels.size() < bytes || frame.width == 0 || frame.height == 0 ||
      frame.width > static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4) ||
      frame.height > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  // Blue, green, red, alpha in memory: ARGB32's order; copied, as the frame goes.
  return QImage(frame.pixels.data(), static_cast<int>(frame.width), static_cast<int>(frame.height),
                static_cast<qsizetype>(row), QImage::Format_ARGB32)
      .copy();
}

// One entry per block kind, in the order of the statistics. want_icons() builds its ids in the
// same order, and icons_arrived() pairs the two by position, so no kind may be skipped here.
std::vector<std::string> icon_states(const tervane_schematic::stats::SchematicStats& stats) {
  std::vector<std::string> out;
  out.reserve(stats.blocks.size());
  for (const auto& block : stats.blocks) {
    // A block with several states is drawn in the first one listed; one without states goes by its
    // bare name.
    out.push_back(block.states.empty() ? block.name : words::state_string(block.name, block.states.front().properties));
  }
  return out;
}

// Collects the card's content as plain values, so that MaterialDetail can compare it with what it
// shows. There is no card on another tab, with no chosen block, before the analysis is ready, or
// when the chosen block does not occur in this file.
std::optional<Detail> detail(const StudioView& view) {
  const auto& chosen = view.chosen_block();
  if (view.inspector_tab() != InspectorTab::Materials || !chosen) return std::nullopt;
  const Analysis* analysis = view.inspection().ready();
  if (analysis == nullptr) return std::nullopt;
  const std::string& id = *chosen;
  const auto found = std::ranges::find(analysis->stats.blocks, id, &tervane_schematic::stats::BlockCount::name);
  if (found == analysis->stats.blocks.end()) return std::nullopt;
  Detail out;
  out.id = id;
  out.name = words::block_name(*view.names(), id);
  out.count_line = i18n::current_loader().format(
      "studio-detail-count", {{"count", static_cast<std::int64_t>(found->count)}, {"stacks", words::stacks(found->count)}});
  const std::string separator(i18n::text("common-list-separator"));
  for (const auto& state : found->states) {
    std::string joined;
    for (const auto& word : words::property_words(state.properties)) {
      if (!joined.empty()) joined += separator;
      joined += word;
    }
    // A state without properties would leave its chip with a count but no words.
    if (joined.empty()) joined = i18n::text("studio-state-default");
    out.states.push_back(i18n::current_loader().format(
        "studio-state-count", {{"words", joined}, {"count", static_cast<std::int64_t>(state.count)}}));
  }
  if (const Viewer* viewer = view.viewer()) {
    // Kept in a local so that the search and the comparison with end() work on the same list.
    const auto undrawable = viewer->facts().undrawable_blocks;
    out.undrawable = std::ranges::find(undrawable, id) != undrawable.end();
  }
  return out;
}

// Silent until the viewer has loaded its model, as the list says nothing before that. The number
// counts block kinds, not placed blocks.
std::optional<std::string> undrawable_text(const StudioView& view) {
  const Viewer* viewer = view.viewer();
  if (viewer == nullptr) return std::nullopt;
  const ViewerFacts facts = viewer->facts();
  if (!facts.loaded || facts.undrawable_blocks.empty()) return std::nullopt;
  return i18n::current_loader().format("studio-undrawable-count",
                                       {{"count", static_cast<std::int64_t>(facts.undrawable_blocks.size())}});
}

}  // namespace materials

// --- the view's icons ---------------------------------------------------------------------------

void StudioView::forget_icons(const std::string& file) {
  // A re-read of the same file keeps what was drawn for it.
  if (icons_file_ == file) return;
  // Both caches are keyed by block or item id alone, so they must be emptied when the file
  // changes. Resetting the asked marks lets want_icons() ask again for the new file. Each picture
  // passes through retire() before its entry goes.
  icons_file_ = file;
  for (auto& [id, image] : block_icons_) retire(image);
  for (auto& [id, image] : item_icons_) retire(image);
  block_icons_.clear();
  item_icons_.clear();
  item_icons_asked_.clear();
  icons_asked_ = false;
}

// Drops the block pictures but keeps the item icons. It does not ask for new ones itself; clearing
// the mark lets the next want_icons() do so.
void StudioView::redraw_block_icons() {
  for (auto& [id, image] : block_icons_) retire(image);
  block_icons_.clear();
  icons_asked_ = false;
}

// May be called at any time and gives up quietly until viewer, open file and analysis are all
// there. Both decoded() and model_arrived() call it, since either can come last.
void StudioView::want_icons() {
  if (icons_asked_ || !viewer_ || !opened_) return;
  const Analysis* analysis = inspection_.ready();
  if (analysis == nullptr) return;
  std::vector<std::string> ids;
  ids.reserve(analysis->stats.blocks.size());
  for (const auto& block : analysis->stats.blocks) ids.push_back(block.name);
  // The request carries copies of the file name and ids, because by the time the answer comes
  // another file may be open or the view gone. icons_arrived() compares the name, and the weak
  // pointer covers the view.
  const bool taken = viewer_->icons(
      materials::icon_states(analysis->stats), materials::kIconAsk,
      [weak = QPointer<StudioView>(this), file = *opened_, ids](std::optional<IconsAnswer> answer) {
        if (weak) weak->icons_arrived(file, ids, std::move(answer), /*items=*/false);
      });
  // Marked as asked just when the viewer took the request; after a refusal the next call tries
  // again.
  if (taken) icons_asked_ = true;
}

void StudioView::icons_arrived(const std::string& asked_for, const std::vector<std::string>& ids,
                               std::optional<IconsAnswer> answer, bool items) {
  // Drawn for a file no longer open: its pictures must not stand for this one's kinds.
  if (opened_ != asked_for || !answer || !*answer) return;
  // One answer path serves both caches, and `items` picks which one is filled.
  auto& cache = items ? item_icons_ : block_icons_;
  const auto& frames = **answer;
  // Id and frame belong together by position, and the shorter list ends the loop. A kind whose
  // frame is absent or unusable keeps the picture it had, if there was one.
  for (std::size_t i = 0; i < ids.size() && i < frames.size(); ++i) {
    const auto& frame = frames[i];
    if (!frame) continue;
    auto image = materials::icon_image(*frame);
    if (!image) continue;
    // The old picture must go to retire() before the assignment below overwrites it.
    if (auto found = cache.find(ids[i]); found != cache.end()) retire(found->second);
    cache[ids[i]] = std::move(*image);
  }
  emit changed();
}

// Showing just the chosen block makes no sense without one, so both go together. The focus is
// brought in line before changed() reaches the widgets.
void StudioView::close_detail() {
  chosen_block_.reset();
  only_chosen_ = false;
  sync_focus();
  emit changed();
}

void StudioView::toggle_only_chosen() {
  only_chosen_ = !only_chosen_;
  sync_focus();
  emit changed();
}

void StudioView::toggle_only_missing() {
  only_missing_ = !only_missing_;
  emit changed();
}

// A leave counts just for the tile that is still hovered. If the pointer enters B before A reports
// its leave, the late leave of A must not clear B.
void StudioView::hover_tile(const std::string& block, bool entering) {
  if (entering) {
    if (hovered_block_ == block) return;
    hovered_block_ = block;
  } else {
    if (hovered_block_ != block) return;
    hovered_block_.reset();
  }
  sync_focus();
  emit changed();
}

// Does nothing without a search input, which exists for some states of the view only, or when the
// text is the same; so an unchanged text causes no round of refreshes.
void StudioView::set_blocks_text(const std::string& text) {
  if (!blocks_input_ || blocks_input_->text == text) return;
  blocks_input_->text = text;
  emit changed();
}

// The result points into the input's own text and is valid until that text changes or the input
// goes away.
std::string_view StudioView::blocks_text() const {
  return blocks_input_ ? std::string_view(blocks_input_->text) : std::string_view{};
}

// --- widgets -----------------------------------------------------------------------------------

namespace {

QColor recessed(const kit::Body& body) {
  // The dark tone's page and panel are too close to set a well apart: a veil of the muted ink does.
  return body.tone == theme::spec::Tone::Dark ? kit::qcolor(body.muted, 0.22f) : kit::qcolor(body.key_grey);
}

// A recessed square with the icon centred in it. A null image leaves the well empty, which is how
// a block without a picture yet is shown.
class IconWell : public QWidget {
 public:
  IconWell(QImage image, int size, QWidget* parent = nullptr) : QWidget(parent), image_(std::move(image)), size_(size) {
    const int side = materials::well_side(size);
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillPath(kit::rounded(QRectF(rect()), 4), recessed(kit::body()));
    if (!image_.isNull()) {
      // Splits the margin evenly: a well of 60 with an icon of 48 gives an inset of 6.
      const int inset = (width() - size_) / 2;
      painter.drawImage(QRect(inset, inset, size_, size_), image_);
    }
  }

 private:
  QImage image_;
  int size_;
};

// Reads the chosen block and the icons from the view while painting instead of from the model. A
// new choice or picture thus needs a repaint and no model reset; MaterialsBody::refresh() requests
// that repaint.
class TileDelegate : public QStyledItemDelegate {
 public:
  TileDelegate(StudioView& view, QObject* parent) : QStyledItemDelegate(parent), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override {
    return {materials::kTile, materials::kTile};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const kit::Body body = kit::body();
    const std::string id = index.data(MaterialsModel::kIdRole).toString().toStdString();
    // The half pixel puts the one-pixel outline on whole pixels; with antialiasing it would
    // otherwise blur across two.
    const QRectF tile(option.rect.left() + 0.5, option.rect.top() + 0.5, materials::kTile - 1, materials::kTile - 1);
    // The view hands the same painter to the next tile, so pen, font and hints must be put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool chosen = view_.chosen_block() == id;
    const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
    if (hovered && !chosen) painter->fillPath(kit::rounded(tile, 4), kit::qcolor(body.hairline, 0.6f));
    painter->setPen(QPen(kit::qcolor(chosen ? body.orange : body.hairline), chosen ? 2 : 1));
    painter->drawPath(kit::rounded(tile, 4));
    const int well = materials::well_side(32);
    // The well for a 32-pixel icon is 40 wide. The icon goes 16 pixels to each side of its centre,
    // which leaves 4 pixels around it.
    const QRectF well_box(tile.center().x() - well / 2.0, tile.top() + 3, well, well);
    painter->fillPath(kit::rounded(well_box, 4), recessed(body));
    const auto& icons = view_.block_icons();
    if (auto found = icons.find(id); found != icons.end()) {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(QRectF(well_box.center().x() - 16, well_box.center().y() - 16, 32, 32), found->second);
    }
    painter->setFont(kit::mono_font(kit::rem(0.75f)));
    painter->setPen(kit::qcolor(body.ink));
    // The count gets what is left below the well; a number too wide for the tile is cut with an
    // ellipsis, while the tooltip gives it in the model's tip.
    const QRectF count_box(tile.left(), well_box.bottom() + 1, tile.width(), tile.bottom() - well_box.bottom() - 1);
    painter->drawText(count_box, Qt::AlignCenter,
                      QFontMetrics(painter->font())
                          .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                      static_cast<int>(count_box.width())));
    if (index.data(MaterialsModel::kMissingRole).toBool()) {
      painter->setFont(kit::ui_font(kit::rem(0.75f), 700));
      painter->setPen(kit::qcolor(body.danger));
      painter->drawText(QRectF(tile.right() - 16, tile.top() + 2, 12, 14), Qt::AlignRight | Qt::AlignTop,
                        QString(QChar(0x2715)));
    }
    painter->restore();
  }

 private:
  StudioView& view_;
};

// Plain text keeps Qt from reading markup into the string. The label has no parent yet: the caller
// must set one or put it in a layout.
QLabel* muted_label(std::string_view text) {
  auto* line = new QLabel(qs(text));
  line->setTextFormat(Qt::PlainText);
  line->setWordWrap(true);
  line->setFont(kit::ui_font(kit::rem(0.875f)));
  line->setContentsMargins(0, static_cast<int>(kit::rem(0.5f)), 0, static_cast<int>(kit::rem(0.5f)));
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().muted));
  line->setPalette(palette);
  return line;
}

}  // namespace

UndrawableTag::UndrawableTag(StudioView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("studio-undrawable"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  refresh_on_change(view_, this, [this] { refresh(); });
  refresh();
}

// The tag is rebuilt just when its text changes. Hiding keeps the old one, so the same text can
// come back without a new widget.
void UndrawableTag::refresh() {
  const auto text = materials::undrawable_text(view_);
  setVisible(text.has_value());
  if (!text || (*text == shown_ && tag_ != nullptr)) return;
  delete tag_;
  tag_ = new kit::Tag(*text, kit::TagKind::Plain, this);
  layout()->addWidget(tag_);
  shown_ = *text;
}

void UndrawableTag::mouseReleaseEvent(QMouseEvent* event) {
  // Released outside the tag, the press counts as cancelled, as with a button.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) view_.show_technical();
}

// The picture is copied in when the widget is built, and one arriving later does not reach it.
// MaterialDetail therefore rebuilds its card when the icon appears.
QWidget* block_icon(const StudioView& view, const std::string& id, int size) {
  const auto& icons = view.block_icons();
  const auto found = icons.find(id);
  return new IconWell(found == icons.end() ? QImage() : found->second, size);
}

MaterialsModel::MaterialsModel(QObject* parent) : QAbstractListModel(parent) {}

// Rebuilds the rows and returns true, or returns false and leaves them when nothing changed. That
// spares the grid a reset on the many refreshes that don't touch the list.
bool MaterialsModel::set(const std::vector<materials::Material>& list, const std::vector<std::string>& missing,
                         const tervane_block_assets::BlockNames& names, const std::string& missing_version) {
  // The names are compared by address, so the table must be a different object to count as new.
  // The language generation is part of the test because names and tips are translated texts held
  // in the rows.
  if (list == list_ && missing == missing_ && &names == names_ && language_ == i18n::generation()) return false;
  // Views must not read rows between begin and end of the reset, so everything that the rows are
  // built from changes inside it.
  beginResetModel();
  list_ = list;
  missing_ = missing;
  names_ = &names;
  language_ = i18n::generation();
  const std::unordered_set<std::string> lacking(missing.begin(), missing.end());
  const std::string missing_tip =
      i18n::current_loader().format("studio-tile-missing", {{"version", missing_version}});
  rows_.clear();
  rows_.reserve(list.size());
  for (const auto& material : list) {
    Row row;
    row.material = material;
    row.id = qs(material.id);
    row.name = qs(words::block_name(names, material.id));
    // Lowered once here, so that typing in the search compares ready strings instead of converting
    // each row again.
    row.lowered_id = row.id.toLower();
    row.lowered_name = row.name.toLower();
    row.missing = lacking.contains(material.id);
    std::string tip = materials::tile_tip(names, material.id, material.count);
    if (row.missing) tip += "\n" + missing_tip;
    // Qt shows a tooltip that looks like markup as rich text, so the text goes through
    // escaped_tip() first.
    row.tip = escaped_tip(qs(tip));
    rows_.push_back(std::move(row));
  }
  ++rebuilds_;
  endResetModel();
  return true;
}

int MaterialsModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means a question about a row's children, and in a flat list a row has none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MaterialsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& r = row(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return QString::number(r.material.count);
    case Qt::ToolTipRole:
      return r.tip;
    case kIdRole:
      return r.id;
    case kCountRole:
      // qulonglong is the unsigned 64-bit type that QVariant knows by itself; a plain
      // std::uint64_t may be another type on some platforms.
      return QVariant::fromValue<qulonglong>(r.material.count);
    case kMissingRole:
      return r.missing;
    default:
      return {};
  }
}

// Keeps its own typed reference to the model to read rows directly, without a trip through data()
// and QVariant. The model must outlive it.
MaterialsFilter::MaterialsFilter(MaterialsModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
  setSourceModel(&model_);
}

void MaterialsFilter::set_query(const QString& query) {
  // Filtering again walks all rows, and refresh() calls this on each change of the view, mostly
  // with the same query.
  if (query == query_) return;
  query_ = query;
  invalidateFilter();
}

void MaterialsFilter::set_only_missing(bool only) {
  if (only == only_missing_) return;
  only_missing_ = only;
  invalidateFilter();
}

bool MaterialsFilter::filterAcceptsRow(int source_row, const QModelIndex& /*source_parent*/) const {
  // The number counts rows of the source model, not of the filtered list, so it can index the
  // model directly. The stored query must come from query_of(), as the rows are in lower case.
  const auto& row = model_.row(source_row);
  if (only_missing_ && !row.missing) return false;
  return materials::matches(row.lowered_id, row.lowered_name, query_);
}

MaterialsGrid::MaterialsGrid(StudioView& view, QWidget* parent) : QListView(parent), view_(view) {
  setObjectName(QStringLiteral("studio-materials-grid"));
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setGridSize(QSize(materials::kTile + materials::kTileGap, materials::kTile + materials::kTileGap));
  // Qt's own selection stays off: the chosen block lives in the view, and the delegate draws its
  // frame.
  setSelectionMode(QAbstractItemView::NoSelection);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No scroll bars, because fit() makes the grid as tall as its rows; scrolling is left to
  // whatever holds it.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, mouse moves arrive just while a button is down, and hover() would not follow
  // the pointer.
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  setItemDelegate(new TileDelegate(view_, this));
  QObject::connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    // The index belongs to the filter model, so its row number would be wrong for the source; the
    // id role gives the block itself.
    view_.choose_block(index.data(MaterialsModel::kIdRole).toString().toStdString());
  });
}

void MaterialsGrid::fit() {
  const int cell = materials::kTile + materials::kTileGap;
  // A width below one cell, as before the first layout, still counts as one tile per row and so
  // avoids a division by zero below.
  const int per_row = std::max(1, std::max(width(), cell) / cell);
  const int count = model() == nullptr ? 0 : model()->rowCount();
  // Rounds up: 10 tiles at 4 per row give (10 + 3) / 4 = 3 rows. No tiles give a height of 0.
  const int rows = (count + per_row - 1) / per_row;
  setFixedHeight(rows * cell);
}

void MaterialsGrid::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Changing the height here can cause another resize event, but the width is unchanged then, so
  // fit() arrives at the same height and the chain ends.
  fit();
}

// Turns pointer moves into one leave and one enter per tile. Moves within a tile are dropped, and
// the old tile is left before the new one is entered. The gap between tiles gives an invalid
// index, which counts as leaving.
void MaterialsGrid::hover(const QModelIndex& index) {
  std::optional<std::string> now;
  if (index.isValid()) now = index.data(MaterialsModel::kIdRole).toString().toStdString();
  if (now == hovered_) return;
  if (hovered_) view_.hover_tile(*hovered_, false);
  hovered_ = now;
  if (hovered_) view_.hover_tile(*hovered_, true);
}

void MaterialsGrid::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  hover(indexAt(event->position().toPoint()));
}

void MaterialsGrid::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  // An empty index stands for no tile, so the last one is left when the pointer goes straight out
  // of the grid.
  hover({});
}

MaterialsBody::MaterialsBody(StudioView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("studio-materials"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  scope_row_ = new QWidget(this);
  scope_row_->setObjectName(QStringLiteral("studio-scope"));
  auto* scope = new QHBoxLayout(scope_row_);
  scope->setContentsMargins(0, 0, 0, 0);
  scope->setSpacing(static_cast<int>(kit::rem(0.5f)));
  scope_line_ = new PlainLine(scope_row_);
  scope->addWidget(scope_line_, 1);
  // The button's handler holds a weak pointer and asks for the viewer at the click, since the
  // viewer is replaced with each opened file.
  QPointer<StudioView> weak(&view_);
  auto* clear = new key::KeyButton(kit::ghost("studio-scope-clear", i18n::text("studio-scope-clear"), [weak] {
    if (weak && weak->viewer() != nullptr) weak->viewer()->clear_selection();
  }));
  scope->addWidget(clear);
  column->addWidget(scope_row_);
  fader_ = new controls::Fader(controls::FaderSpec(), this);
  column->addWidget(fader_, 0, Qt::AlignLeft);
  // The chain is model, filter, grid: the grid shows the filter's rows, while refresh() fills the
  // model underneath.
  model_ = new MaterialsModel(this);
  filter_ = new MaterialsFilter(*model_, this);
  grid_ = new MaterialsGrid(view_, this);
  grid_->setModel(filter_);
  column->addWidget(grid_);
  empty_ = muted_label("");
  empty_->setParent(this);
  column->addWidget(empty_);
  refresh_on_change(view_, this, [this] { refresh(); });
  refresh();
}

void MaterialsBody::refresh() {
  const kit::Body body = kit::body();
  const materials::Scope scoped = materials::scope(view_);
  const auto missing = materials::missing_of(view_);
  // A selection or a layer has a line of its own; the whole file does not.
  const bool scoped_line = scoped.kind != materials::Scope::Kind::Whole;
  scope_row_->setVisible(scoped_line);
  if (scoped_line) {
    scope_line_->set(scoped.line, kit::mono_font(kit::rem(0.75f)), body.muted);
    if (auto* clear = scope_row_->findChild<key::KeyButton*>(QStringLiteral("studio-scope-clear"))) {
      // Just a selection can be cleared from here; for a layer the row shows its text alone.
      clear->setVisible(scoped.kind == materials::Scope::Kind::Selection);
    }
  }
  QPointer<StudioView> weak(&view_);
  fader_->setVisible(!missing.empty());
  // Applied anew on each refresh, so that the switch follows the view's state and its label the
  // language.
  fader_->apply(controls::FaderSpec("studio-only-incompatible", view_.only_missing(),
                                    i18n::text("studio-only-incompatible"),
                                    [weak] {
                                      if (weak) weak->toggle_only_missing();
                                    })
                    .show_label());
  const auto& report = view_.compat();
  model_->set(scoped.list, missing, *view_.names(), report ? report->game : std::string());
  // As in filtered(), a switch left on has no effect while nothing is missing. That matters here
  // because the fader is hidden then and the user could not turn it off.
  filter_->set_only_missing(view_.only_missing() && !missing.empty());
  filter_->set_query(materials::query_of(view_.blocks_text()));
  // Read after the model and both filters are set, or it would count the rows of the state before.
  const bool none = filter_->rowCount() == 0;
  grid_->setVisible(!none);
  empty_->setVisible(none);
  if (none) empty_->setText(qs(i18n::text(materials::empty_line(!scoped.list.empty(), scoped_line))));
  // A change in the number of tiles causes no resize event, so the height has to be fitted here as
  // well.
  grid_->fit();
  // Icons and the chosen block are not in the model, so a change in them sends no signal to the
  // grid; this repaint shows them.
  grid_->viewport()->update();
}

MaterialsToolbar::MaterialsToolbar(StudioView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("studio-materials-bar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(kit::rem(0.5f)));
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("studio-blocks-search"));
  search_->setClearButtonEnabled(true);
  search_->addAction(QIcon(kit::icon(assets::path(assets::UiIcon::Search), kit::qcolor(kit::body().muted),
                                     QSizeF(14, 14), devicePixelRatioF())),
                     QLineEdit::LeadingPosition);
  row->addWidget(search_, 1);
  summary_ = new PlainLine(this);
  summary_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(summary_);
  QPointer<StudioView> weak(&view_);
  // Unlike textChanged, textEdited is not emitted by setText(), so refresh() can write the field
  // without coming back here.
  QObject::connect(search_, &QLineEdit::textEdited, this, [weak](const QString& text) {
    if (weak) weak->set_blocks_text(text.toStdString());
  });
  refresh_on_change(view_, this, [this] { refresh(); });
  refresh();
}

void MaterialsToolbar::refresh() {
  const kit::Body body = kit::body();
  const SearchInput* input = view_.blocks_input();
  search_->setEnabled(input != nullptr);
  if (input != nullptr) {
    // Written just when it differs: setText() moves the cursor to the end, which would disturb
    // typing in the middle of the text.
    if (search_->text().toStdString() != input->text) search_->setText(qs(input->text));
    search_->setPlaceholderText(qs(input->placeholder));
  }
  search_->setFont(kit::ui_font(kit::rem(0.875f)));
  const Analysis* analysis = view_.inspection().ready();
  summary_->setVisible(analysis != nullptr);
  if (analysis != nullptr) {
    summary_->set(materials::summary(analysis->stats), kit::mono_font(kit::rem(0.75f)), body.muted);
    // With a fixed size policy the line won't grow by itself when the numbers get longer.
    summary_->adjustSize();
  }
}

// The replace action is handed in by the owner, so the card knows nothing of the dialog; an empty
// function is allowed and checked at the click.
MaterialDetail::MaterialDetail(StudioView& view, std::function<void(StudioView&, const std::string&)> replace,
                               QWidget* parent)
    : QWidget(parent), view_(view), replace_(std::move(replace)) {
  setObjectName(QStringLiteral("studio-detail"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  refresh_on_change(view_, this, [this] { refresh(); });
  refresh();
}

void MaterialDetail::refresh() {
  auto shown = materials::detail(view_);
  setVisible(shown.has_value());
  // Rebuilt only when what it says changed: the keys keep their hover and focus otherwise.
  const bool only = view_.only_chosen();
  const auto reason = header::write_reason(view_);
  // The properties on the content widget record what the card was built with beyond `shown_`: the
  // toggle, the reason replacing is blocked, and whether the picture was there. A picture that
  // arrives later thus causes one rebuild.
  const bool same = shown == shown_ && content_ != nullptr && content_->property("only").toBool() == only &&
                    content_->property("reason").toString() == qs(reason.value_or("")) &&
                    content_->property("icon").toBool() == (shown && view_.block_icons().contains(shown->id));
  // Stored even when nothing is shown. If the same block is chosen again after closing, it differs
  // from the empty value and the card is built anew.
  shown_ = std::move(shown);
  if (same || !shown_) return;
  delete content_;
  const kit::Body body = kit::body();
  content_ = new QWidget(this);
  content_->setProperty("only", only);
  content_->setProperty("reason", qs(reason.value_or("")));
  content_->setProperty("icon", view_.block_icons().contains(shown_->id));
  layout()->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, static_cast<int>(kit::rem(0.5f)), 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.5f)));

  auto* head = new QHBoxLayout;
  head->setSpacing(static_cast<int>(kit::rem(0.5f)));
  head->addWidget(block_icon(view_, shown_->id, 48));
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* name = new PlainLine(content_);
  name->setObjectName(QStringLiteral("studio-detail-name"));
  name->set(shown_->name, kit::ui_font(kit::rem(0.875f), 500), body.ink);
  auto* id = new PlainLine(content_);
  id->setObjectName(QStringLiteral("studio-detail-id"));
  id->set(shown_->id, kit::mono_font(kit::rem(0.75f)), body.muted);
  names->addWidget(name);
  names->addWidget(id);
  head->addLayout(names, 1);
  QPointer<StudioView> weak(&view_);
  head->addWidget(new key::KeyButton(key::KeySpec("studio-detail-copy")
                                         .label(i18n::text("studio-detail-copy"))
                                         .icon(assets::UiIcon::Copy)
                                         .size(key::KeySize::Small)
                                         .on_click([block = shown_->id] {
                                           // Copies the id rather than the translated name. The
                                           // handler has its own copy, as `shown_` can change
                                           // while the card stands.
                                           QGuiApplication::clipboard()->setText(qs(block));
                                         })));
  head->addWidget(new key::KeyButton(key::KeySpec("studio-detail-close")
                                         .tooltip(i18n::text("common-close"))
                                         .icon(assets::UiIcon::X)
                                         .size(key::KeySize::Small)
                                         .on_click([weak] {
                                           if (weak) weak->close_detail();
                                         })));
  column->addLayout(head);

  auto* count = new PlainLine(content_);
  count->setObjectName(QStringLiteral("studio-detail-count"));
  count->set(shown_->count_line, kit::mono_font(kit::rem(0.75f)), body.ink);
  column->addWidget(count);
  if (shown_->undrawable) {
    auto* line = muted_label(i18n::text("studio-card-undrawable"));
    line->setObjectName(QStringLiteral("studio-card-undrawable"));
    column->addWidget(line);
  }
  if (!shown_->states.empty()) {
    auto* chips = new QWidget(content_);
    auto* flow = new kit::FlowLayout(chips, 4, 4);
    for (std::size_t i = 0; i < shown_->states.size(); ++i) {
      auto* tag = new kit::Tag(shown_->states[i], kit::TagKind::Plain, chips);
      // The position in the name keeps chips of one block apart: the first two end in -0 and -1.
      tag->setObjectName(qs(fmt::format("studio-state-{}-{}", shown_->id, i)));
      flow->addWidget(tag);
    }
    column->addWidget(chips);
  }
  auto* keys = new QHBoxLayout;
  keys->setSpacing(static_cast<int>(kit::rem(0.5f)));
  // A reason against writing both disables the key and becomes its tooltip, so the user can see
  // why it doesn't work.
  keys->addWidget(new key::KeyButton(key::KeySpec("studio-detail-replace")
                                         .label(i18n::text("studio-detail-replace"))
                                         .disabled(reason.has_value())
                                         .tooltip(reason ? i18n::text(*reason) : std::string_view())
                                         .size(key::KeySize::Small)
                                         .on_click([weak, replace = replace_, block = shown_->id] {
                                           if (weak && replace) replace(*weak, block);
                                         })));
  // The label names what the click will do, not the present state: while just the chosen block is
  // shown, it offers to show all.
  keys->addWidget(new key::KeyButton(key::KeySpec("studio-detail-only")
                                         .label(i18n::text(only ? "studio-detail-all" : "studio-detail-only"))
                                         .size(key::KeySize::Small)
                                         .on_click([weak] {
                                           if (weak) weak->toggle_only_chosen();
                                         })));
  keys->addStretch(1);
  column->addLayout(keys);
}

}  // namespace tervane_ui::schematic_studio
