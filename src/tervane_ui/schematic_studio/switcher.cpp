/*
 * Draws a button naming the open file and, below it, a popover list in which another file can be
 * searched for and picked. SwitcherModel turns the view's file tree into rows, SwitcherFilter
 * narrows them by the search text, and SwitcherDelegate paints what is left. The StudioView holds
 * the shared state: typed text and picks are sent to it, and SwitcherKey::refresh() reads files,
 * duplicate groups, opened file and search text back. A change in the view reaches the list
 * through refresh(), which open() also runs before the popover appears.
 */
#include "tervane_ui/schematic_studio/switcher.hpp"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <fmt/format.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/popover.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {
namespace {

constexpr int kTriggerThumb = 28;
constexpr int kPopoverWidth = 340;
constexpr int kListHeight = 360;
// Blank strip at the bottom of each row. It is part of the row height, so painting and tooltip hit
// tests both subtract it.
constexpr int kRowGap = 2;
constexpr int kTriggerMaxName = 220;

// Group number and other files per path, from the tree's sorted duplicate groups.
std::unordered_map<std::string, DuplicateMark> switcher_marks(const Tree& tree) {
  std::unordered_map<std::string, DuplicateMark> marks;
  const auto groups = tree.duplicates();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Groups count from 1, and a file does not count itself: with groups {a, b} and {c, d, e}, d
    // gets group 2 and 2 others. try_emplace keeps the first group if a path turns up in more than
    // one.
    for (const auto& path : groups[g]) marks.try_emplace(path, DuplicateMark{g + 1, groups[g].size() - 1});
  }
  return marks;
}

// Both search paths normalise the query here. Text of blanks alone becomes an empty needle, which
// matches every file.
std::string switcher_needle(std::string_view query) { return tervane_text::unicode_lower(tervane_text::trim(query)); }

// No mark gives an empty string, which the delegate reads as "no badge" when painting and when
// choosing a tooltip.
QString badge_text(const std::optional<DuplicateMark>& mark) {
  return mark ? qs(fmt::format("≡{}", mark->group)) : QString();
}

QString badge_tip(const std::optional<DuplicateMark>& mark) {
  if (!mark) return {};
  return qs(i18n::current_loader().format("studio-duplicate-tip", {{"count", static_cast<std::int64_t>(mark->others)}}));
}

// The square picture box: the row-highlight ground, the picture fitted inside it.
void paint_thumb(QPainter& painter, const QRect& box, const QPixmap& picture, const kit::Body& body) {
  // save and restore keep the clip path and render hint from leaking into what the caller draws
  // next.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = kit::rounded(box, 3);
  painter.fillPath(shape, kit::qcolor(body.hairline, 0.5f));
  if (!picture.isNull()) {
    painter.setClipPath(shape);
    // Only the proportions of the picture count here, so its pixel density does not matter: a
    // 56x28 picture in a 28 px box is drawn 28x14, centred.
    const QSize fitted = picture.size().scaled(box.size(), Qt::KeepAspectRatio);
    const QRect at(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawPixmap(at, picture);
  }
  painter.restore();
}

}  // namespace

namespace switcher {

// Folder of a file relative to root: with root "/p", "/p/a/b.x" gives "a" and "/p/b.x" gives an
// empty string. A path outside root keeps its full folder.
std::string folder_of(std::string_view root, std::string_view path) {
  std::string_view rest = path;
  // The character after root must be a slash, so root "/proj" does not claim "/project/x". Root is
  // therefore expected without a trailing slash.
  if (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/') {
    rest = path.substr(root.size() + 1);
  }
  const auto slash = rest.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash));
}

// Gives the list as plain values, without the Qt model. It has to follow the same matching and
// marking rules as SwitcherModel and SwitcherFilter, or the two would disagree about what is
// shown.
std::vector<Choice> choices(const StudioView& view, std::string_view query) {
  const std::string needle = switcher_needle(query);
  const auto marks = switcher_marks(view.tree());
  std::vector<Choice> out;
  for (const auto& path : view.tree().files) {
    // The needle is sought in the whole path, so a folder name finds the files below it too.
    if (!needle.empty() && tervane_text::unicode_lower(path).find(needle) == std::string::npos) continue;
    Choice choice{path, std::string(stem(path)), folder_of(view.folder(), path), std::nullopt, view.opened() == path};
    if (auto found = marks.find(path); found != marks.end()) choice.duplicate = found->second;
    out.push_back(std::move(choice));
  }
  return out;
}

}  // namespace switcher

SwitcherModel::SwitcherModel(const StudioView& view, QObject* parent) : QAbstractListModel(parent), view_(view) {}

// Does the least work the two generation counters allow: repaint only, new marks in place, or a
// full rebuild. On the first call built_ is empty, so the rows are built in full.
void SwitcherModel::refresh() {
  const Tree& tree = view_.tree();
  const std::pair now{tree.files_generation, tree.groups_generation};
  if (built_ == now) {
    // Only the open file and the cached pictures may have moved.
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {CurrentRole, ThumbnailRole});
    return;
  }
  // An unchanged file generation means rows_ still lines up with the tree's files. Skipping the
  // reset here spares the view its scroll position and current row.
  if (built_ && built_->first == now.first) {
    // Only the duplicate groups moved: the marks change in place and the list keeps its place.
    const auto marks = switcher_marks(tree);
    for (auto& row : rows_) {
      auto found = marks.find(row.path);
      row.duplicate = found == marks.end() ? std::nullopt : std::optional(found->second);
    }
    built_ = now;
    if (!rows_.empty()) {
      emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1),
                       {DuplicateRole, DuplicateTipRole, CurrentRole, ThumbnailRole});
    }
    return;
  }
  // rows_ may change only between beginResetModel and endResetModel, since the filter keeps its
  // own mapping of source rows and drops it on a reset.
  beginResetModel();
  built_ = now;
  const auto marks = switcher_marks(tree);
  rows_.clear();
  rows_.reserve(tree.files.size());
  for (const auto& path : tree.files) {
    // The lowered path is stored once per row, so typing in the search field does not convert
    // every path again.
    Row row{path, tervane_text::unicode_lower(path), qs(stem(path)), qs(switcher::folder_of(view_.folder(), path)),
            std::nullopt};
    if (auto found = marks.find(path); found != marks.end()) row.duplicate = found->second;
    rows_.push_back(std::move(row));
  }
  rebuilds_ += rows_.size();
  endResetModel();
}

// Expects a needle already trimmed and lowered, as set_query() supplies it. Upper case left in it
// would not match the lowered paths.
bool SwitcherModel::matches(int row, std::string_view needle) const {
  return needle.empty() || rows_.at(static_cast<std::size_t>(row)).lowered.find(needle) != std::string::npos;
}

int SwitcherModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SwitcherModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return row.name;
    case PathRole:
      return qs(row.path);
    case FolderRole:
      return row.folder;
    case DuplicateRole:
      return badge_text(row.duplicate);
    case DuplicateTipRole:
      return badge_tip(row.duplicate);
    case CurrentRole:
      // Opened file and thumbnail are read live from the view and not stored in the row, which is
      // why refresh() announces these two roles even when no row changed. With nothing open this
      // is false for every row.
      return view_.opened() == row.path;
    case ThumbnailRole: {
      const auto& cache = view_.thumbnails();
      const auto found = cache.find(row.path);
      return found == cache.end() ? QImage() : found->second;
    }
    default:
      return {};
  }
}

SwitcherFilter::SwitcherFilter(SwitcherModel& model, QObject* parent) : QSortFilterProxyModel(parent), model_(model) {
  setSourceModel(&model_);
}

void SwitcherFilter::set_query(std::string_view query) {
  std::string needle = switcher_needle(query);
  // Compared after normalising, so adding a blank or changing case does not run the filter again.
  if (needle == needle_) return;
  needle_ = std::move(needle);
  invalidateFilter();
}

bool SwitcherFilter::filterAcceptsRow(int source_row, const QModelIndex& /*source_parent*/) const {
  return model_.matches(source_row, needle_);
}

// Shared by paint() and helpEvent(), so the tooltip area is exactly the painted badge. Both must
// pass the row without its gap. For a row whose right edge is 339 and a text 16 px wide, the badge
// is 24 wide and starts at 307.
QRect SwitcherDelegate::badge_box(const QRect& row, const QString& badge) {
  const QFontMetrics metrics(kit::mono_font(kit::rem(0.75f)));
  const int width = metrics.horizontalAdvance(badge) + 8;
  const int height = metrics.height() + 2;
  return {row.right() - 8 - width, row.center().y() - height / 2, width, height};
}

void SwitcherDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const kit::Body body = kit::body();
  const QRect box = option.rect.adjusted(0, 0, 0, -kRowGap);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool current = index.data(SwitcherModel::CurrentRole).toBool();
  if (current || (option.state & QStyle::State_MouseOver)) {
    painter->fillPath(kit::rounded(box, 6), kit::qcolor(body.hairline, 0.5f));
  }
  const QImage image = index.data(SwitcherModel::ThumbnailRole).value<QImage>();
  QPixmap picture;
  if (!image.isNull()) {
    const qreal ratio = painter->device()->devicePixelRatioF();
    // Smooth scaling is costly during scrolling, so each image is scaled once and found again by
    // its cache key. try_emplace first adds an empty pixmap, and made tells that it still has to
    // be filled.
    auto [found, made] = scaled_cache_.try_emplace(image.cacheKey());
    if (made) {
      found->second = QPixmap::fromImage(
          image.scaled(QSize(kThumb, kThumb) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
      // The pixmap holds ratio times as many pixels as its logical size, so it stays sharp on
      // dense screens.
      found->second.setDevicePixelRatio(ratio);
      ++scaled_;
    }
    picture = found->second;
  }
  const QRect thumb(box.left() + 6, box.center().y() - kThumb / 2, kThumb, kThumb);
  paint_thumb(*painter, thumb, picture, body);

  const QString badge = index.data(SwitcherModel::DuplicateRole).toString();
  int right = box.right() - 8;
  if (!badge.isEmpty()) {
    const QRect badge_at = badge_box(box, badge);
    painter->fillPath(kit::rounded(badge_at, 2), kit::qcolor(body.hairline));
    painter->setFont(kit::mono_font(kit::rem(0.75f)));
    painter->setPen(kit::qcolor(body.ink));
    painter->drawText(badge_at, Qt::AlignCenter, badge);
    // The text ends 8 px before the badge, or before the row's edge when there is none.
    right = badge_at.left() - 8;
  }
  const int left = thumb.right() + 10;
  const QString folder = index.data(SwitcherModel::FolderRole).toString();
  QFont name_font = kit::ui_font(kit::rem(0.875f), current ? 600 : 400);
  const QFontMetrics name_metrics(name_font);
  const QFont folder_font = kit::ui_font(kit::rem(0.75f));
  const QFontMetrics folder_metrics(folder_font);
  // Name and folder are centred as one block. Without a folder the name alone sits in the middle
  // of the row.
  const int text_height = name_metrics.height() + (folder.isEmpty() ? 0 : folder_metrics.height());
  int top = box.center().y() - text_height / 2;
  const int width = std::max(0, right - left);
  painter->setFont(name_font);
  painter->setPen(kit::qcolor(body.ink));
  painter->drawText(QRect(left, top, width, name_metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    name_metrics.elidedText(index.data(SwitcherModel::NameRole).toString(), Qt::ElideRight, width));
  top += name_metrics.height();
  if (!folder.isEmpty()) {
    painter->setFont(folder_font);
    painter->setPen(kit::qcolor(body.muted));
    painter->drawText(QRect(left, top, width, folder_metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      folder_metrics.elidedText(folder, Qt::ElideRight, width));
  }
  painter->restore();
}

QSize SwitcherDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const {
  // The same for every row, as setUniformItemSizes() requires, and SwitcherKey::refresh() computes
  // the list height from the same sum.
  return {kPopoverWidth, kRowHeight + kRowGap};
}

bool SwitcherDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  // Other help events go to the base class. For tooltips, returning true marks the event as
  // handled.
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString badge = index.data(SwitcherModel::DuplicateRole).toString();
  const QRect row = option.rect.adjusted(0, 0, 0, -kRowGap);
  if (!badge.isEmpty() && badge_box(row, badge).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), escaped_tip(index.data(SwitcherModel::DuplicateTipRole).toString()), view);
    return true;
  }
  // A name cut short shows whole.
  QToolTip::showText(event->globalPos(), escaped_tip(index.data(SwitcherModel::NameRole).toString()), view);
  return true;
}

SwitcherKey::SwitcherKey(StudioView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("studio-switcher"));
  setToolTip(escaped_tip(qs(i18n::text("studio-switch-tip"))));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // The filter takes the model by reference, so the model is made first. Both are children of this
  // widget and are deleted with it.
  model_ = new SwitcherModel(view_, this);
  filter_ = new SwitcherFilter(*model_, this);

  popover_ = new kit::Popover("studio-switcher-popover", this);
  auto* column = new QWidget;
  column->setFixedWidth(kPopoverWidth);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  search_ = kit::search_field(kit::body());
  search_->setObjectName(QStringLiteral("studio-switcher-search"));
  search_->setMaximumWidth(kPopoverWidth);
  layout->addWidget(search_);
  list_ = new QListView;
  list_->setObjectName(QStringLiteral("studio-switcher-list"));
  list_->setModel(filter_);
  list_->setItemDelegate(new SwitcherDelegate(list_));
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->viewport()->setAutoFillBackground(false);
  list_->setAttribute(Qt::WA_TranslucentBackground);
  list_->setMaximumHeight(kListHeight);
  layout->addWidget(list_);
  popover_->set_content(column);

  // textEdited fires for typing but not for setText(), so refresh() can write the field without
  // sending the text back to the view. The filter is not touched here: it takes the text from the
  // view at the next refresh().
  QObject::connect(search_, &QLineEdit::textEdited, this,
                   [this](const QString& text) { view_.set_search_text(text.toStdString()); });
  QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
  // Enter arrives as activated. Where the platform activates on a single click, both signals fire
  // for it, and pick() skips a file that is already open.
  QObject::connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { pick(index.row()); });
  // Comes last, because it uses the model, filter, search field and list made above.
  refresh();
}

void SwitcherKey::refresh() {
  // The model is updated before the query is set and the rows are counted, so the height below
  // fits the current files.
  model_->refresh();
  const SearchInput* input = view_.search_input();
  search_->setVisible(input != nullptr);
  if (input != nullptr) {
    search_->setPlaceholderText(qs(input->placeholder));
    // Text is set only when it differs, since setText() would move the cursor to the end while the
    // user is typing.
    if (search_->text().toStdString() != input->text) search_->setText(qs(input->text));
  }
  filter_->set_query(view_.search_text());
  // The list as tall as its rows, at most 360 px.
  const int rows = filter_->rowCount();
  list_->setFixedHeight(std::min(kListHeight, rows * (SwitcherDelegate::kRowHeight + kRowGap) + 2));
  updateGeometry();
  update();
}

void SwitcherKey::open() {
  refresh();
  popover_->open_below(this);
  // A child widget counts as visible only once its window is shown, so this check has to follow
  // open_below(). It stays false when the view offers no search input.
  if (search_->isVisible()) search_->setFocus();
}

void SwitcherKey::pick(int shown_row) {
  // shown_row counts filtered rows, so the index comes from the filter. A row number of the model
  // would name another file while a search is active.
  const QModelIndex index = filter_->index(shown_row, 0);
  if (index.isValid()) {
    // The path is copied out first, so opening the file does not depend on the index staying
    // valid.
    const std::string path = index.data(SwitcherModel::PathRole).toString().toStdString();
    if (view_.opened() != path) view_.open_file(path);
  }
  popover_->hide();
}

QString SwitcherKey::label() const {
  const auto& opened = view_.opened();
  return opened ? qs(stem(*opened)) : qs(i18n::text("studio-switch-pick"));
}

QSize SwitcherKey::sizeHint() const {
  const QFontMetrics metrics(kit::ui_font(kit::rem(0.875f), 500));
  const int name = std::min(kTriggerMaxName, metrics.horizontalAdvance(label()));
  // Margins, picture, gaps and chevron take 76 px, so a name of 100 px asks for 176 and a long one
  // for at most 296. The font must match the one in paintEvent().
  return {8 + kTriggerThumb + 8 + name + 6 + 16 + 10, kTriggerThumb + 8};
}

QSize SwitcherKey::minimumSizeHint() const { return {8 + kTriggerThumb + 8 + 40 + 6 + 16 + 10, kTriggerThumb + 8}; }

void SwitcherKey::paintEvent(QPaintEvent* /*event*/) {
  const kit::Body body = kit::body();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half pixel inset puts the 1 px outline on whole pixels and keeps it inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(kit::qcolor(body.hairline), 1));
  painter.setBrush(hovered_ || popover_->isVisible() ? kit::qcolor(body.hairline, 0.35f) : kit::qcolor(body.panel));
  painter.drawPath(kit::rounded(frame, 6));
  QPixmap picture;
  if (const auto& opened = view_.opened()) {
    const auto& cache = view_.thumbnails();
    if (auto found = cache.find(*opened); found != cache.end() && !found->second.isNull()) {
      const qreal ratio = devicePixelRatioF();
      picture = QPixmap::fromImage(found->second.scaled(QSize(kTriggerThumb, kTriggerThumb) * ratio,
                                                        Qt::KeepAspectRatio, Qt::SmoothTransformation));
      picture.setDevicePixelRatio(ratio);
    }
  }
  const QRect thumb(8, (height() - kTriggerThumb) / 2, kTriggerThumb, kTriggerThumb);
  paint_thumb(painter, thumb, picture, body);
  const QRect chevron(width() - 10 - 16, (height() - 16) / 2, 16, 16);
  painter.drawPixmap(chevron, kit::icon(assets::path(assets::UiIcon::ChevronDown), kit::qcolor(body.muted),
                                        QSizeF(16, 16), devicePixelRatioF()));
  const QFont font = kit::ui_font(kit::rem(0.875f), 500);
  painter.setFont(font);
  painter.setPen(kit::qcolor(view_.opened() ? body.ink : body.muted));
  // QRect::right() is the last pixel inside, here 35, so adding 9 starts the text at 44, which
  // leaves the 8 px gap of sizeHint(). The width comes to width() - 76, exactly the name's share
  // there.
  const QRect text(thumb.right() + 9, 0, std::max(0, chevron.left() - 6 - thumb.right() - 9), height());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(label(), Qt::ElideRight, text.width()));
}

void SwitcherKey::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the button, so dragging off it before letting go cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void SwitcherKey::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    open();
    return;
  }
  // Other keys go to the base class, which lets them travel on to the parent widget.
  QWidget::keyPressEvent(event);
}

void SwitcherKey::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void SwitcherKey::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

}  // namespace tervane_ui::schematic_studio
