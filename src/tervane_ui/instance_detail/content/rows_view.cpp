/*
 * Draws the file rows of the content tab as one list view and turns pointer and key input into
 * hook calls. `show_rows` hands a RowsState to the model, rebuilds the row keys and sets the
 * widget's height; painting and hit testing then read that same state. The delegate's `places` is
 * the one source of geometry: `paint` draws at its rectangles, and `part_rect` and `part_at` test
 * against them. Mouse and keyboard both end in `activate`, which checks `usable` and calls the
 * matching hook. The hooks make the change, and its result is seen after the next `show_rows`.
 */
#include "tervane_ui/instance_detail/content/rows_view.hpp"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <array>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/project_icon.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/after_paint.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::instance_detail::content {

namespace {

constexpr int icon_side = 40;
constexpr int row_pad = 11;  // above and below a row's tallest part
// The role under which the model hands out a row's key: the state's prefix followed by the file
// name.
constexpr int row_key_role = Qt::UserRole;

int row_gap() { return static_cast<int>(kit::rem(0.75f)); }
int row_side() { return static_cast<int>(kit::rem(1)) + 1; }
QFont row_title_font() { return kit::ui_font(kit::rem(0.875f), 500); }
QFont row_line_font() { return kit::ui_font(kit::rem(0.75f)); }

// Texts are formatted at each call from the loader that is current then, so a paint after a
// language change needs no cache cleared here.
std::string worded(std::string_view id) { return i18n::current_loader().format(id, {}); }
std::string worded(std::string_view id, std::string_view name, const std::string& value) {
  return i18n::current_loader().format(id, {{std::string(name), i18n::fluent::Arg(value)}});
}

// The line under the title: who made it (or the source, or what is known of a local file) and
// the version.
std::string row_second_line(const ContentEntry& entry, bool identifying) {
  std::string who;
  if (entry.source) {
    // An empty author counts as none: the source's name stands in.
    const auto& author = entry.source->author;
    who = author && !author->empty() ? *author : entry.source->source_name;
  } else {
    who = worded(identifying ? "instance-content-identifying-file" : "instance-content-local-file");
  }
  // A file without a source and a source with an empty version number both read as an unknown
  // version.
  const std::string version = entry.source && !entry.source->version_number.empty()
                                  ? entry.source->version_number
                                  : worded("instance-content-unknown-version");
  // The escape is the UTF-8 middle dot, so a line reads like "author · 1.2". The space after it
  // also ends the hex escape; a hex digit placed there would be read as part of it.
  return who + "  \xC2\xB7  " + version;
}

// One key serves two jobs: with an update it shows the refresh icon and names the new version,
// without one it offers switching the version. `busy` only disables it.
key::KeySpec row_version_spec(const ContentEntry& entry, bool busy) {
  const bool update = entry.update.has_value();
  key::KeySpec spec(update ? "content-update" : "content-switch-version");
  spec.icon_name = update ? assets::UiIcon::RefreshCw : assets::UiIcon::ChevronsUpDown;
  spec.tooltip_text = update ? worded("instance-content-update-to", "version", entry.update->number)
                             : worded("project-switch-version");
  spec.is_disabled = busy;
  return spec;
}

key::KeySpec row_delete_spec(bool busy) {
  key::KeySpec spec("content-delete");
  spec.icon_name = assets::UiIcon::Trash2;
  spec.tooltip_text = worded("common-delete");
  spec.is_disabled = busy;
  return spec;
}

key::KeySpec row_more_spec() { return kit::more_key("content-more", {}); }

}  // namespace

// Paints rows with one stamp of each control: the stamp takes the row's state and is drawn at
// the part's place, so a row looks as its widgets did without being any.
class ContentRows::Painter final : public QStyledItemDelegate {
 public:
  // The stamps are configured, polished and sized before anything is measured, because `places`
  // and the row height both rest on their sizes. The delegate is a child of the view, which
  // therefore deletes it.
  explicit Painter(ContentRows* view) : QStyledItemDelegate(view), view_(view) {
    select_.apply(controls::CheckboxSpec("content-select"));
    fader_.apply(controls::FaderSpec("content-switch", true, i18n::text("instance-content-enable"), {}));
    version_.apply(row_version_spec({}, false));
    delete_.apply(row_delete_spec(false));
    more_.apply(row_more_spec());
    for (QWidget* stamp : std::array<QWidget*, 5>{&select_, &fader_, &version_, &delete_, &more_}) {
      // The stamps exist only to be rendered into pictures, so they are kept from opening as
      // windows of their own.
      stamp->setAttribute(Qt::WA_DontShowOnScreen);
      stamp->ensurePolished();
      stamp->resize(stamp->sizeHint());
    }
    int tallest = icon_side;
    for (const QWidget* stamp : std::array<const QWidget*, 5>{&select_, &fader_, &version_, &delete_, &more_}) {
      tallest = std::max(tallest, stamp->height());
    }
    // The 2 is the gap between the title and the second line; `places` uses the same sum, so the
    // two must change together.
    const int texts = QFontMetrics(row_title_font()).height() + 2 + QFontMetrics(row_line_font()).height();
    // With 40 pixels as the tallest part this gives 40 + 2 * 11 + 1 = 63. The height does not
    // depend on the entry, which the uniform item sizes of the view require.
    height_ = std::max(tallest, texts) + 2 * row_pad + 1;  // and the rule below
  }

  int row_height() const { return height_; }

  // Rectangles of one row, in the coordinates of the row rectangle passed in. A part the entry
  // does not have stays a null rectangle, and callers test for that with `isEmpty`.
  struct Places {
    QRect select, icon, texts, title, version, fader, remove, more;
  };

  // Lays out from both ends towards the middle: checkbox and icon from the left, the keys from the
  // right, and the texts get what is left. A row without a source has no version key, so its texts
  // are wider by that key and one gap.
  Places places(const QRect& row, const ContentEntry& entry, std::uint8_t kind) const {
    Places out;
    // The bottom pixel is left out because the dividing line is drawn there.
    const QRect inner = row.adjusted(row_side(), 0, -row_side(), -1);
    const int middle = inner.center().y();
    auto at_left = [&](int& x, QSize size) {
      // QRect's centre rounds down, so an even height needs one pixel more to be centred on
      // `middle`. With middle 50, a height of 40 covers 31 to 70 and a height of 41 covers 30 to
      // 70; both have 50 as centre.
      QRect box(QPoint(x, middle - size.height() / 2 + (size.height() % 2 == 0 ? 1 : 0)), size);
      x += size.width() + row_gap();
      return box;
    };
    auto at_right = [&](int& x, QSize size) {
      // Here `x` is the last pixel the box may use, hence the + 1: at x = 100 a box 20 wide covers
      // 81 to 100, and the next one ends a gap before 81.
      QRect box(QPoint(x - size.width() + 1, middle - size.height() / 2 + (size.height() % 2 == 0 ? 1 : 0)), size);
      x -= size.width() + row_gap();
      return box;
    };
    int x = inner.left();
    out.select = at_left(x, select_.size());
    out.icon = at_left(x, QSize(icon_side, icon_side));
    int right = inner.right();
    out.more = at_right(right, more_.size());
    out.remove = at_right(right, delete_.size());
    out.fader = at_right(right, fader_.size());
    if (entry.source) out.version = at_right(right, version_.size());
    const QFontMetrics title(row_title_font());
    const QFontMetrics line(row_line_font());
    const int texts_height = title.height() + 2 + line.height();
    // Both ends are inclusive, so the width takes + 1. In a very narrow row the keys can pass the
    // icon, and the width then stops at 0.
    out.texts = QRect(x, middle - texts_height / 2, std::max(0, right - x + 1), texts_height);
    if (project_of(entry, kind)) {
      const int wide = title.horizontalAdvance(qs(title_of(entry))) + 2;
      // The clickable title is as wide as its text, but at least 24 and at most the text area. The
      // inner max keeps the upper bound from falling below 24, since `std::clamp` needs ordered
      // bounds.
      out.title = QRect(out.texts.topLeft(), QSize(std::clamp(wide, 24, std::max(24, out.texts.width())), title.height()));
    }
    return out;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const RowsState& state = view_->model_.state();
    const auto row = static_cast<std::size_t>(index.row());
    // `shown` holds positions in the listing's entries, so without a listing or past its end there
    // is nothing to look up.
    if (!state.listing || row >= state.shown.size()) return;
    ++view_->painted_;
    const ContentEntry& entry = state.listing->entries[state.shown[row]];
    const kit::KitColors& colors = view_->colors_;
    const Places at = places(option.rect, entry, state.listing->kind);
    painter->save();
    // The last row gets no dividing line, as the panel's own outline closes the list there.
    if (row + 1 < state.shown.size()) {
      painter->fillRect(QRect(option.rect.left() + row_side(), option.rect.bottom(), option.rect.width() - 2 * row_side(), 1),
                        kit::qcolor(colors.hairline));
    }
    // The ring needs the focus, input that came from the keyboard, and the current row. A mouse
    // press clears `keyboard_`, so clicking a part does not ring it.
    const bool ring = view_->hasFocus() && view_->keyboard_ && view_->currentIndex().row() == index.row();
    // A part that cannot be used shows neither hover nor press. A pressed part looks pressed only
    // while the pointer is still on it, and looks so again when the pointer comes back.
    auto look = [&](RowPart part) {
      const bool here = view_->hovered_.row == row && view_->hovered_.part == part && view_->usable(row, part);
      return controls::Control::Preview{.hovered = here,
                                        .pressed = here && view_->pressed_ == view_->hovered_,
                                        .focus_visible = ring && view_->shown_part(row) == part};
    };
    // Through a picture: a widget that was never shown draws nothing straight into another's paint.
    auto stamp = [&](controls::Control& control, const QRect& box, RowPart part) {
      control.set_preview(look(part));
      // The pixmap is sized in device pixels and told its ratio: a control of 32 by 20 at scale
      // 1.5 gets 48 by 30 pixels, yet is drawn at its logical size and stays sharp.
      const qreal scale = painter->device()->devicePixelRatioF();
      QPixmap picture(control.size() * scale);
      picture.setDevicePixelRatio(scale);
      picture.fill(Qt::transparent);
      // `DrawChildren` alone leaves out the window background, so the panel shows through wherever
      // the control paints nothing.
      control.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
      painter->drawPixmap(box.topLeft(), picture);
    };

    const std::string& file = entry.item.file_name;
    // Each stamp is shared by all rows, so it takes this row's state right before it is drawn;
    // otherwise it would show the state of the row painted before.
    select_.apply(controls::CheckboxSpec("content-select").checked(state.selection.contains(file)));
    stamp(select_, at.select, RowPart::Select);
    paint_icon(*painter, at.icon, entry, colors);

    const QFontMetrics title(row_title_font());
    const QFontMetrics line(row_line_font());
    const bool title_hovered = !at.title.isEmpty() && look(RowPart::Title).hovered;
    painter->setOpacity(title_hovered ? 0.8 : 1.0);
    painter->setFont(row_title_font());
    painter->setPen(kit::qcolor(colors.ink));
    const QRect title_line(at.texts.topLeft(), QSize(at.texts.width(), title.height()));
    painter->drawText(title_line, Qt::AlignLeft | Qt::AlignVCenter,
                      title.elidedText(qs(title_of(entry)), Qt::ElideRight, title_line.width()));
    if (look(RowPart::Title).focus_visible && !at.title.isEmpty()) {
      painter->setRenderHint(QPainter::Antialiasing);
      kit::paint_focus_ring(*painter, QRectF(at.title).adjusted(-2, 0, 2, 0), 4, kit::body());
    }
    // Back to full opacity before the second line and the keys, or a hovered title would fade the
    // rest of the row too.
    painter->setOpacity(1.0);
    painter->setFont(row_line_font());
    painter->setPen(kit::qcolor(colors.muted));
    const QRect lower(at.texts.left(), title_line.bottom() + 3, at.texts.width(), line.height());
    painter->drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                      line.elidedText(qs(row_second_line(entry, state.identifying)), Qt::ElideRight, lower.width()));

    if (entry.source) {
      version_.apply(row_version_spec(entry, state.busy));
      stamp(version_, at.version, RowPart::Version);
    }
    fader_.apply(controls::FaderSpec("content-switch", entry.item.enabled, i18n::text("instance-content-enable"), {})
                     .disabled(state.busy));
    stamp(fader_, at.fader, RowPart::Switch);
    delete_.apply(row_delete_spec(state.busy));
    stamp(delete_, at.remove, RowPart::Delete);
    stamp(more_, at.more, RowPart::More);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), height_};
  }

  // The tooltip of the part under the pointer.
  bool helpEvent(QHelpEvent* event, QAbstractItemView*, const QStyleOptionViewItem&, const QModelIndex& index) override {
    // The part is worked out from the pointer again, as Qt names only the row. The row must match
    // the index Qt passed, otherwise the event is reported as not handled.
    const auto [row, part] = view_->part_at(event->pos());
    const RowsState& state = view_->model_.state();
    if (!row || *row != static_cast<std::size_t>(index.row()) || !state.listing) return false;
    const ContentEntry& entry = state.listing->entries[state.shown[*row]];
    std::string tip;
    if (part == RowPart::Version) tip = row_version_spec(entry, false).tooltip_text.value_or("");
    if (part == RowPart::Delete) tip = worded("common-delete");
    if (part == RowPart::More) tip = row_more_spec().tooltip_text.value_or("");
    if (part == RowPart::Title && view_->part_rect(*row, RowPart::Title).width() >
                                      places(view_->visualRect(index), entry, state.listing->kind).texts.width()) {
      tip = title_of(entry);
    }
    // Between parts an older tip is taken down, and the event still counts as handled so the base
    // class does not look for a tip of its own.
    if (tip.empty()) {
      QToolTip::hideText();
      return true;
    }
    // The part's rectangle goes along so that Qt hides the tip once the pointer leaves that part,
    // even within the same row.
    QToolTip::showText(event->globalPos(), kit::plain_tooltip(qs(tip)), view_->viewport(),
                       view_->part_rect(*row, part));
    return true;
  }

 private:
  // Draws the project's picture if the cache has it, else a placeholder made from the entry's
  // seed. A missing or empty address leaves the answer at Loading, so it takes the placeholder
  // path as well.
  void paint_icon(QPainter& painter, const QRect& box, const ContentEntry& entry, const kit::KitColors& colors) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(kit::rounded(QRectF(box), icon_side / 6.0));
    pictures::PictureCache::Answer answer = pictures::PictureCache::Loading{};
    const auto address = entry.source ? entry.source->icon_url : std::nullopt;
    if (address && !address->empty()) {
      // Asked again at every paint; as long as the answer is not a picture the placeholder is
      // drawn.
      answer = pictures::caches().standard().load(pictures::Source::web(*address), view_->viewport());
    }
    if (auto* picture = std::get_if<std::shared_ptr<const pictures::Picture>>(&answer)) {
      const QImage& image = (*picture)->frames.front().image;
      // The picture covers the box and the clip cuts what sticks out: an 80 by 40 image in the 40
      // by 40 box keeps its size and loses about 20 pixels on each side.
      const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatioByExpanding);
      painter.drawImage(QRectF(QPointF(box.center().x() + 0.5 - fitted.width() / 2, box.center().y() + 0.5 - fitted.height() / 2),
                               fitted),
                        image);
    } else {
      painter.fillRect(box, kit::qcolor(colors.display));
      kit::paint_placeholder(painter, QRectF(box), icon_seed(entry), colors,
                             static_cast<float>(view_->devicePixelRatioF()));
    }
    painter.restore();
  }

  ContentRows* view_;
  // Stamps: mutable because painting sets each one to the row it draws.
  mutable controls::Checkbox select_;
  mutable controls::Fader fader_;
  mutable key::KeyButton version_;
  mutable key::KeyButton delete_;
  mutable key::KeyButton more_;
  int height_ = 0;
};

// The whole state is replaced within a model reset, which makes the view drop its current index.
// That is why `show_rows` reads the current key before calling this.
void ContentRowsModel::show(RowsState state) {
  beginResetModel();
  state_ = std::move(state);
  endResetModel();
}

// Does no checks: the caller must have a listing and a row below `shown.size()`, as `data` and
// `usable` make sure first.
const ContentEntry& ContentRowsModel::entry(int row) const {
  return state_.listing->entries[state_.shown[static_cast<std::size_t>(row)]];
}

// A flat list: a valid parent is a row, and rows have no children.
int ContentRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !state_.listing ? 0 : static_cast<int>(state_.shown.size());
}

QVariant ContentRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ContentEntry& one = entry(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return qs(title_of(one));
    case Qt::AccessibleTextRole:
      return qs(title_of(one) + ", " + row_second_line(one, state_.identifying));
    // An available update is named even for a disabled file, and an enabled file without an update
    // has no description.
    case Qt::AccessibleDescriptionRole: {
      std::string state(one.item.enabled ? worded("instance-content-filter-all") : worded("instance-content-filter-disabled"));
      if (one.update) state = worded("instance-content-update-to", "version", one.update->number);
      return one.item.enabled && !one.update ? QVariant() : QVariant(qs(state));
    }
    // The check comes from the state's set of file names, not from Qt's selection, which the view
    // switches off.
    case Qt::CheckStateRole:
      return state_.selection.contains(one.item.file_name) ? Qt::Checked : Qt::Unchecked;
    case row_key_role:
      return qs(state_.key_prefix + one.item.file_name);
    default:
      return {};
  }
}

Qt::ItemFlags ContentRowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

// Rows have no widgets, so the view tracks the mouse without a button held to know the hovered
// part, and uniform sizes let Qt measure one row for all.
ContentRows::ContentRows(const kit::KitColors& colors, RowHooks hooks, QWidget* parent)
    : QListView(parent), hooks_(std::move(hooks)), colors_(colors) {
  painter_ = new Painter(this);
  setItemDelegate(painter_);
  setModel(&model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The page scrolls; the list is as tall as its rows.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The same floor as in `show_rows`, for the time before the first rows arrive.
  setFixedHeight(12);
}

ContentRows::~ContentRows() = default;

void ContentRows::set_colors(const kit::KitColors& colors) {
  colors_ = colors;
  viewport()->update();
}

// Keeps the current row by its key rather than its number, since rows can be added, removed or
// sorted between two calls. If the key is gone there is no current row, and the next key press or
// focus starts at the first one.
void ContentRows::show_rows(const RowsState& state) {
  const std::optional<std::string> current = current_key();
  model_.show(state);
  const RowsState& shown = model_.state();
  keys_.clear();
  keys_.reserve(shown.shown.size());
  // Built in the order of `shown`, so an index into `keys_` is also a model row. A state with
  // shown rows must carry a listing.
  for (const std::size_t at : shown.shown) keys_.push_back(shown.key_prefix + shown.listing->entries[at].item.file_name);
  // A refresh can move every row: a press or hover seen before belongs to another row now.
  hovered_ = {};
  pressed_ = {};
  if (current) {
    // The exact key is tried first, so a file still under its own name wins over another that only
    // shares the bare name.
    auto found = std::ranges::find(keys_, *current);
    // A file switched on or off comes back under its other name and is still the same row.
    if (found == keys_.end()) {
      found =
          std::ranges::find_if(keys_, [&](const std::string& key) { return bare_name(key) == bare_name(*current); });
    }
    if (found != keys_.end()) {
      selectionModel()->setCurrentIndex(model_.index(static_cast<int>(found - keys_.begin())),
                                        QItemSelectionModel::NoUpdate);
    }
  }
  // Three rows of 63 pixels make 189, and an empty list keeps 12. The height is set only when it
  // differs, which spares the page a new layout on most refreshes that change no row count.
  const int tall = std::max(12, static_cast<int>(keys_.size()) * painter_->row_height());
  if (height() != tall || minimumHeight() != tall) setFixedHeight(tall);
}

std::optional<std::string> ContentRows::current_key() const {
  const QModelIndex at = currentIndex();
  if (!at.isValid() || static_cast<std::size_t>(at.row()) >= keys_.size()) return std::nullopt;
  return keys_[static_cast<std::size_t>(at.row())];
}

// Viewport coordinates. An unknown row, `None` and a part the row lacks all give an empty
// rectangle, and the hit test, `usable` and `parts_of` build on that.
QRect ContentRows::part_rect(std::size_t row, RowPart part) const {
  const RowsState& state = model_.state();
  if (!state.listing || row >= state.shown.size()) return {};
  const ContentEntry& entry = state.listing->entries[state.shown[row]];
  const auto at = painter_->places(visualRect(model_.index(static_cast<int>(row))), entry, state.listing->kind);
  switch (part) {
    case RowPart::Select: return at.select;
    case RowPart::Title: return at.title;
    case RowPart::Version: return at.version;
    case RowPart::Switch: return at.fader;
    case RowPart::Delete: return at.remove;
    case RowPart::More: return at.more;
    case RowPart::None: break;
  }
  return {};
}

// Three outcomes: no row at all, a row with `None` when the point is between parts, or a row with
// its part.
std::pair<std::optional<std::size_t>, RowPart> ContentRows::part_at(QPoint point) const {
  const QModelIndex at = indexAt(point);
  if (!at.isValid()) return {std::nullopt, RowPart::None};
  const auto row = static_cast<std::size_t>(at.row());
  for (RowPart part : {RowPart::Select, RowPart::Title, RowPart::Version, RowPart::Switch, RowPart::Delete, RowPart::More}) {
    if (part_rect(row, part).contains(point)) return {row, part};
  }
  return {row, RowPart::None};
}

// While busy, only the parts that change files are blocked; ticking, opening the project and the
// more menu still work.
bool ContentRows::usable(std::size_t row, RowPart part) const {
  if (row >= keys_.size()) return false;
  switch (part) {
    case RowPart::Select:
    case RowPart::More:
      return true;
    case RowPart::Title:
      return !part_rect(row, part).isEmpty();
    case RowPart::Version:
      return !model_.state().busy && model_.entry(static_cast<int>(row)).source.has_value();
    case RowPart::Switch:
    case RowPart::Delete:
      return !model_.state().busy;
    case RowPart::None:
      break;
  }
  return false;
}

// Listed from left to right as `places` lays them out, which is what the arrow keys step through.
// Disabled parts are included, so they can be focused while busy, though `activate` does nothing
// on them.
std::vector<RowPart> ContentRows::parts_of(std::size_t row) const {
  std::vector<RowPart> out;
  for (RowPart part : {RowPart::Select, RowPart::Title, RowPart::Version, RowPart::Switch, RowPart::Delete, RowPart::More}) {
    if (!part_rect(row, part).isEmpty()) out.push_back(part);
  }
  return out;
}

// `focused_part_` is shared by all rows and kept when a row lacks it. Going from Version down to a
// local file rings the checkbox there, and the next row with a source rings Version again.
RowPart ContentRows::shown_part(std::size_t row) const {
  const auto parts = parts_of(row);
  return std::ranges::find(parts, focused_part_) != parts.end() ? focused_part_ : RowPart::Select;
}

// The explicit repaint matters when the row stays the same: the current index then does not change
// and `currentChanged` does not run.
void ContentRows::focus_part(std::size_t row, RowPart part) {
  if (row >= keys_.size()) return;
  focused_part_ = part;
  selectionModel()->setCurrentIndex(model_.index(static_cast<int>(row)), QItemSelectionModel::NoUpdate);
  repaint_row(row);
}

void ContentRows::activate(std::size_t row, RowPart part) {
  if (!usable(row, part)) return;
  // A hook can refresh the list: it gets its own copy of the entry.
  const ContentEntry entry = model_.entry(static_cast<int>(row));
  // Measured before a hook runs, for the same reason as the copy: afterwards the row may be
  // elsewhere.
  const QRect box = part_rect(row, part);
  switch (part) {
    case RowPart::Select:
      if (hooks_.toggle) hooks_.toggle(entry);
      break;
    case RowPart::Title:
      if (hooks_.open_project) hooks_.open_project(entry);
      break;
    case RowPart::Version:
      if (hooks_.switch_version) hooks_.switch_version(entry);
      break;
    case RowPart::Switch:
      if (hooks_.set_enabled) hooks_.set_enabled(entry);
      break;
    case RowPart::Delete:
      if (hooks_.remove) hooks_.remove(entry);
      break;
    case RowPart::More: {
      if (!hooks_.menu) break;
      auto* menu = new QMenu(this);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->setObjectName(QStringLiteral("content-more-menu"));
      kit::fill_menu(*menu, hooks_.menu(entry));
      menu_ = menu;
      // Below the key, right edges aligned, as the more keys of other rows open theirs.
      const QPoint corner = viewport()->mapToGlobal(box.bottomRight() + QPoint(1, 2));
      // `bottomRight` is the last pixel inside the key, so adding 1 gives its true right edge and
      // adding 2 leaves one pixel free below it. The size hint stands for the width because the
      // menu has not been shown yet.
      menu->popup(QPoint(corner.x() - menu->sizeHint().width(), corner.y()));
      break;
    }
    case RowPart::None:
      break;
  }
}

// Only schedules a paint, so callers may call it before or after they change the state. An empty
// or outdated row is ignored.
void ContentRows::repaint_row(std::optional<std::size_t> row) {
  if (row && *row < keys_.size()) viewport()->update(visualRect(model_.index(static_cast<int>(*row))));
}

void ContentRows::paintEvent(QPaintEvent* event) {
  // The list is as tall as its rows and the page scrolls it, so Qt may ask for the whole list;
  // only the part the page shows is drawn.
  const QRegion seen = event->region() & viewport()->visibleRegion();
  if (seen.isEmpty()) return;
  {
    // This painter lives in its own block so it has ended before the list view opens another on
    // the same viewport. The half pixel inset puts the one pixel outline on whole pixels.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kit::qcolor(colors_.hairline), 1));
    p.setBrush(kit::qcolor(colors_.panel));
    p.drawPath(kit::rounded(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
  }
  // The base class picks the rows to draw from the event's region, so the smaller event keeps it
  // from painting, and loading icons for, rows out of sight.
  QPaintEvent clipped(seen);
  QListView::paintEvent(&clipped);
}

void ContentRows::mouseMoveEvent(QMouseEvent* event) {
  const auto [row, part] = part_at(event->position().toPoint());
  const Spot now{row, part};
  // Moves within one part cost nothing; on a change both the row left and the row entered are
  // repainted, as each shows hover on its own.
  if (now != hovered_) {
    repaint_row(hovered_.row);
    hovered_ = now;
    repaint_row(hovered_.row);
    setCursor(row && usable(*row, part) && part != RowPart::Select ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  event->accept();
}

void ContentRows::leaveEvent(QEvent* event) {
  repaint_row(hovered_.row);
  hovered_ = {};
  QListView::leaveEvent(event);
}

// Only arms the part; `mouseReleaseEvent` acts. A part that cannot be used leaves `pressed_`
// empty, so its release does nothing, but the row still becomes current.
void ContentRows::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const auto [row, part] = part_at(event->position().toPoint());
  keyboard_ = false;
  hovered_ = {row, part};
  pressed_ = (row && usable(*row, part)) ? Spot{row, part} : Spot{};
  // Keys keep the focus where it was, as the row's keys did: a search field keeps it.
  if (row) {
    if (part != RowPart::None) focused_part_ = part;
    selectionModel()->setCurrentIndex(model_.index(static_cast<int>(*row)), QItemSelectionModel::NoUpdate);
  }
  repaint_row(row);
  event->accept();
}

void ContentRows::mouseReleaseEvent(QMouseEvent* event) {
  const Spot was = pressed_;
  // Cleared before `activate`, since a hook can refresh the list or open a menu and must not find
  // a part still pressed.
  pressed_ = {};
  repaint_row(was.row);
  if (event->button() != Qt::LeftButton || !was.row) return;
  const auto [row, part] = part_at(event->position().toPoint());
  // Counts only on the part that was pressed: a press on Delete that is let go on the switch does
  // nothing.
  if (Spot{row, part} == was) activate(*was.row, was.part);
  event->accept();
}

// Qt sends this in place of the second press, so two quick clicks on a switch count as two clicks.
void ContentRows::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void ContentRows::wheelEvent(QWheelEvent* event) {
  // The page scrolls, never the list.
  event->ignore();
}

void ContentRows::keyPressEvent(QKeyEvent* event) {
  // Set first, because moving the current row below makes `currentChanged` read it to decide
  // whether to scroll.
  keyboard_ = true;
  const QModelIndex at = currentIndex();
  if (!at.isValid()) {
    // Without a current row the first key only lands on the first row's checkbox and is used up.
    // Tab and Backtab pass on, so the focus can still leave the list.
    if (!keys_.empty() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
      focus_part(0, RowPart::Select);
      return;
    }
    QListView::keyPressEvent(event);
    return;
  }
  const auto row = static_cast<std::size_t>(at.row());
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const auto parts = parts_of(row);
      auto it = std::ranges::find(parts, shown_part(row));
      if (event->key() == Qt::Key_Left && it != parts.begin()) --it;
      if (event->key() == Qt::Key_Right && it + 1 != parts.end()) ++it;
      focus_part(row, *it);
      return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A held key acts once; its repeats are swallowed rather than toggling the part again and
      // again.
      if (event->isAutoRepeat()) return;
      activate(row, shown_part(row));
      return;
    default:
      // Up, Down and the like are left to the list view, whose change of row comes back through
      // `currentChanged`.
      QListView::keyPressEvent(event);
  }
}

void ContentRows::focusInEvent(QFocusEvent* event) {
  // Focus given by a click or by code shows no ring until a key is pressed.
  keyboard_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  if (!currentIndex().isValid() && !keys_.empty()) {
    selectionModel()->setCurrentIndex(model_.index(0), QItemSelectionModel::NoUpdate);
  }
  repaint_row(currentIndex().isValid() ? std::optional<std::size_t>(currentIndex().row()) : std::nullopt);
  QListView::focusInEvent(event);
}

void ContentRows::focusOutEvent(QFocusEvent* event) {
  // The row is painted later, when `hasFocus` is already false, and so loses its ring.
  repaint_row(currentIndex().isValid() ? std::optional<std::size_t>(currentIndex().row()) : std::nullopt);
  QListView::focusOutEvent(event);
}

void ContentRows::showEvent(QShowEvent* event) {
  // The picture cache counts this window's frames for the icons.
  pictures::watch_frames(window());
  QListView::showEvent(event);
}

void ContentRows::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  if (previous.isValid()) repaint_row(static_cast<std::size_t>(previous.row()));
  if (!current.isValid()) return;
  repaint_row(static_cast<std::size_t>(current.row()));
  // The page scrolls, so it is the page that brings the row into sight.
  if (!keyboard_) return;
  // Takes the nearest scroll area around the list and stops there, so an outer one is not moved.
  for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(up)) {
      const QRect box = visualRect(current);
      const QPoint middle = viewport()->mapTo(area->widget(), box.center());
      // The margin is counted from the row's middle: a row 63 pixels high asks for 31 + 8 = 39
      // above and below, which is the row and a little space around it. The sideways margin is 0.
      area->ensureVisible(middle.x(), middle.y(), 0, box.height() / 2 + 8);
      break;
    }
  }
}

}  // namespace tervane_ui::instance_detail::content
