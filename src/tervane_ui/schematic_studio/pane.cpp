/*
 * Draws the schematic catalogue: a header with title, count and search field above a scrolling
 * grid of picture cards. On a change of the studio view the pane refreshes the model, which either
 * resets its cards or reports changed data, and then picks the page for the model's state. A reset
 * makes the grid lay out its boxes again, while changed data repaints the visible cards whose look
 * differs from the one last painted. Clicks, keys and typed text go back to the view, and their
 * effect returns through the same refresh. The view is held by reference throughout and must
 * outlive the widgets.
 */
#include "tervane_ui/schematic_studio/pane.hpp"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <fmt/format.h>
#include <unordered_map>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/thumbnails.hpp"

namespace tervane_ui::schematic_studio {
namespace {

using kit::Body;

constexpr int kGap = 12;          // between cards and rows
constexpr int kSectionGap = 20;   // between sections
constexpr int kCaptionHeight = 26;
constexpr int kInset = 6;
constexpr int kNameHeight = 20;
constexpr int kFactsHeight = 16;
// Three insets of 6, the name (20) and the facts (16) add 54 pixels to the picture's height.
// Painting and layout both rest on this sum.
constexpr int kCardHeight = kInset + kPictureHeight + kInset + kNameHeight + kFactsHeight + kInset;
// Pictures are kept at the size of this box (device pixels included).
static_assert(kCardWidth - 2 * kInset == thumbnails::kShownWidth && kPictureHeight == thumbnails::kShownHeight);

// Qt guesses rich text from a tooltip's look; an escaped text inside a tag always shows as typed.
QString plain_tip(const QString& text) { return QStringLiteral("<span>%1</span>").arg(text.toHtmlEscaped()); }

// One line such as "3×4×5" with the block count, worded by the current language. The count is
// passed as a signed 64-bit number and not as text, so the loader can format it.
std::string facts(const Info& info) {
  return i18n::current_loader().format(
      "studio-card-meta", {{"size", fmt::format("{}×{}×{}", info.size.x, info.size.y, info.size.z)},
                           {"count", static_cast<std::int64_t>(info.block_total)}});
}

}  // namespace

CatalogueModel::CatalogueModel(const StudioView& view, QObject* parent) : QAbstractListModel(parent), view_(view) {}

// Shows a state without cards. Nothing is signalled if that state already stands. Clearing
// `built_` makes the next refresh with files build the cards again, even if the listing and the
// search are the same as before.
void CatalogueModel::set_content(Content content) {
  if (content_ == content && cards_.empty()) return;
  beginResetModel();
  content_ = content;
  cards_.clear();
  sections_.clear();
  built_.reset();
  endResetModel();
}

// Gives each card its duplicate group, counted from 1, and the number of other copies: the files
// of a first group of three get group 1 and 2 others. It signals nothing itself, so the caller
// must be inside a reset or emit dataChanged afterwards.
void CatalogueModel::mark_cards() {
  const Tree& tree = view_.tree();
  marked_ = tree.groups_generation;
  // The keys are views and not copies, so `groups` has to stay alive until the cards are marked.
  std::unordered_map<std::string_view, DuplicateMark> marks;
  const auto groups = tree.duplicates();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const auto& file : groups[g]) marks.try_emplace(file, DuplicateMark{g + 1, groups[g].size() - 1});
  }
  for (auto& card : cards_) {
    auto mark = marks.find(card.path);
    card.mark = mark == marks.end() ? std::nullopt : std::optional(mark->second);
  }
}

void CatalogueModel::refresh() {
  const Tree& tree = view_.tree();
  // Loading and failure are asked before emptiness, because a tree without files says nothing
  // until a listing has succeeded.
  if (view_.listing().loading()) return set_content(Content::Listing);
  if (view_.listing().failed()) return set_content(Content::Failed);
  if (tree.files.empty()) return set_content(Content::Empty);

  const std::string_view query = view_.search_text();
  if (!built_ || built_->files != tree.files_generation || built_->query != query) {
    // Every read bumps the tree's generation; only a listing or the search moves the cards.
    beginResetModel();
    // The query is stored as a string of its own, since the view's text can change before the next
    // comparison.
    built_ = Built{tree.files_generation, std::string(query)};
    sections_ = tree.sections(view_.folder(), query);
    // A search without a match keeps `built_`, so later refreshes with the same query do not
    // search again; they stop at the check for empty cards below.
    content_ = sections_.empty() ? Content::NoMatch : Content::Cards;
    cards_.clear();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
      // Cards are stored section after section, so a card's row is its running number over all
      // sections. The grid's relayout counts rows in the same way.
      for (const auto& file : sections_[s].files) cards_.push_back({file, s, std::nullopt});
    }
    mark_cards();
    endResetModel();
    return;
  }
  // Without cards the range below would end at row -1.
  if (cards_.empty()) return;
  // The view does not say which card changed, so the signal covers all rows and the grid finds the
  // real changes by comparing looks. The duplicate roles join only when the groups were worked out
  // anew.
  QList<int> roles = {FactsRole, SelectedRole, ThumbnailRole};
  if (marked_ != tree.groups_generation) {
    mark_cards();
    roles.append({DuplicateRole, DuplicateTipRole});
  }
  emit dataChanged(index(0), index(static_cast<int>(cards_.size()) - 1), roles);
}

// Collects what can change on a card without a reset: picture, facts, mark and selection. The grid
// keeps the look it painted and compares it with this one. A row out of range gives an empty look.
CatalogueModel::Look CatalogueModel::look(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const Card& card = cards_[static_cast<std::size_t>(row)];
  Look out;
  if (auto picture = view_.thumbnails().find(card.path); picture != view_.thumbnails().end()) {
    // The cache key changes when the image is replaced or edited, so pictures are compared without
    // looking at their pixels.
    out.picture = picture->second.cacheKey();
  }
  if (auto info = view_.infos().find(card.path); info != view_.infos().end()) {
    const auto& read = info->second;
    out.facts = std::array<std::int64_t, 4>{read.size.x, read.size.y, read.size.z,
                                            static_cast<std::int64_t>(read.block_total)};
  }
  out.mark = card.mark;
  out.selected = view_.opened() == card.path;
  return out;
}

int CatalogueModel::row_of(std::string_view path) const {
  auto found = std::ranges::find(cards_, path, &Card::path);
  return found == cards_.end() ? -1 : static_cast<int>(found - cards_.begin());
}

// A flat list has no children, so a valid parent must report zero rows.
int CatalogueModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cards_.size());
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const Card& card = cards_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case PathRole:
      return qs(card.path);
    case ElementIdRole:
      return qs("studio-file-" + card.path);
    case Qt::DisplayRole:
    case NameRole:
      return qs(stem(card.path));
    case FactsRole: {
      auto info = view_.infos().find(card.path);
      // An invalid value means the file has not been read yet, and the painter then leaves the
      // line out.
      return info == view_.infos().end() ? QVariant() : QVariant(qs(facts(info->second)));
    }
    case DuplicateRole:
      // The badge text, such as "≡1" for the first group. It is empty for a card without copies,
      // which the grid uses to tell whether there is a badge.
      return card.mark ? qs(fmt::format("≡{}", card.mark->group)) : QString();
    case DuplicateTipRole:
      if (!card.mark) return {};
      return qs(i18n::current_loader().format("studio-duplicate-tip",
                                              {{"count", static_cast<std::int64_t>(card.mark->others)}}));
    case SelectedRole:
      return view_.opened() == card.path;
    case SectionRole:
      return static_cast<qulonglong>(card.section);
    case ThumbnailRole: {
      auto picture = view_.thumbnails().find(card.path);
      return picture == view_.thumbnails().end() ? QVariant() : QVariant(picture->second);
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> CatalogueModel::roleNames() const {
  return {{PathRole, "path"},           {ElementIdRole, "elementId"}, {NameRole, "name"},
          {FactsRole, "facts"},         {DuplicateRole, "duplicate"}, {DuplicateTipRole, "duplicateTip"},
          {SelectedRole, "selected"},   {SectionRole, "section"},     {ThumbnailRole, "thumbnail"}};
}

CatalogueGrid::CatalogueGrid(StudioView& view, const CatalogueModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), view_(view), model_(model) {
  setObjectName("studio-catalogue-scroll");
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events would arrive only while a button is held, and cards would not
  // light up under the pointer.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(kCardHeight / 4);
  // A reset moves the cards; anything else (a picture, facts, a mark) repaints the cards in view
  // whose look changed.
  QObject::connect(&model_, &QAbstractItemModel::modelReset, this, &CatalogueGrid::relayout);
  QObject::connect(&model_, &QAbstractItemModel::dataChanged, this, &CatalogueGrid::repaint_changed);
}

// Asks for a repaint of the visible cards whose look is not the one last painted. During a scan
// most signals concern few of the cards in view, so the others keep their pixels.
void CatalogueGrid::repaint_changed() {
  const int top = verticalScrollBar()->value();
  const QRect seen(0, top, viewport()->width(), viewport()->height());
  // Boxes are sorted by top. A card that starts more than one card height above the view ends
  // before it, so the search can begin at the first one that may still reach in.
  auto first = std::ranges::lower_bound(boxes_, top - kCardHeight, {}, &QRect::top);
  for (auto it = first; it != boxes_.end() && it->top() <= seen.bottom(); ++it) {
    const int row = static_cast<int>(it - boxes_.begin());
    auto painted = looks_.find(row);
    if (it->intersects(seen) && (painted == looks_.end() || painted->second != model_.look(row))) {
      // Boxes are in content coordinates and update() takes viewport coordinates, hence the shift
      // by the scroll position.
      viewport()->update(it->translated(0, -top));
    }
  }
}

// Places captions and cards for the current width. It runs after a model reset and on each resize,
// and all boxes are in content coordinates, with 0 at the top of the scrolled area.
void CatalogueGrid::relayout() {
  boxes_.assign(static_cast<std::size_t>(model_.rowCount()), QRect());
  captions_.clear();
  const int width = std::max(viewport()->width(), kCardWidth);
  // A line of n cards needs n widths and n - 1 gaps. Adding one gap to the width makes that n
  // equal steps: two cards need 2 * kCardWidth + 12, and 12 more is exactly two steps. A very
  // narrow view still gets one column.
  const int columns = std::max(1, (width + kGap) / (kCardWidth + kGap));
  int y = 0;
  int row = 0;
  for (std::size_t s = 0; s < model_.sections().size(); ++s) {
    if (s > 0) y += kSectionGap;
    // A section with an empty folder has no caption and takes no height for one.
    if (!model_.sections()[s].folder.empty()) {
      captions_.push_back({QRect(0, y, width, kCaptionHeight), s});
      y += kCaptionHeight;
    }
    const auto count = static_cast<int>(model_.sections()[s].files.size());
    // The column starts again in each section, while `row` runs on and matches the model's rows.
    for (int i = 0; i < count; ++i, ++row) {
      const int column = i % columns;
      const int line = i / columns;
      boxes_[static_cast<std::size_t>(row)] =
          QRect(column * (kCardWidth + kGap), y + line * (kCardHeight + kGap), kCardWidth, kCardHeight);
    }
    // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 lines, with 2 gaps between them. A
    // section without files adds no height.
    const int lines = (count + columns - 1) / columns;
    y += lines * kCardHeight + std::max(0, lines - 1) * kGap;
  }
  content_height_ = y;
  verticalScrollBar()->setPageStep(viewport()->height());
  // The range stops where the last line meets the bottom of the view, and at 0 when everything
  // fits. Qt pulls the current position into the new range.
  verticalScrollBar()->setRange(0, std::max(0, content_height_ - viewport()->height()));
  // The looks are kept by row, and a row may now stand for another file. Everything is painted
  // again below, which fills them anew.
  looks_.clear();
  // Hover and focus are row numbers too. They are dropped only when the row no longer exists.
  if (hovered_ >= static_cast<int>(boxes_.size())) hovered_ = -1;
  if (focused_ >= static_cast<int>(boxes_.size())) focused_ = -1;
  viewport()->update();
}

// The box is in content coordinates, so callers subtract the scroll position to get a place in the
// viewport. An invalid row gives an empty box.
QRect CatalogueGrid::card_box(int row) const {
  if (row < 0 || row >= static_cast<int>(boxes_.size())) return {};
  return boxes_[static_cast<std::size_t>(row)];
}

// Returns -1 for a point in a gap, on a caption or below the last card.
int CatalogueGrid::row_at(QPoint viewport_point) const {
  const QPoint at = viewport_point + QPoint(0, verticalScrollBar()->value());
  // Boxes ascend by top: look only at those that start above the point.
  auto end = std::ranges::upper_bound(boxes_, at.y(), {}, &QRect::top);
  for (auto it = boxes_.begin(); it != end; ++it) {
    if (it->contains(at)) return static_cast<int>(it - boxes_.begin());
  }
  return -1;
}

void CatalogueGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The number of columns and the scroll range depend on the viewport's size.
  relayout();
}

void CatalogueGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  const int top = verticalScrollBar()->value();
  // Only what was asked for: a card that changed in place repaints alone.
  const QRect seen = event->rect().translated(0, top);
  const Body body = kit::body();
  // From here on everything is drawn in content coordinates, so captions and cards use their
  // stored boxes unchanged.
  painter.translate(0, -top);
  for (const auto& caption : captions_) {
    if (!caption.box.intersects(seen)) continue;
    painter.setFont(kit::mono_font(kit::rem(0.75f), 500));
    painter.setPen(kit::qcolor(body.muted));
    // Keeps the text clear of the line beneath. In a caption that starts at 0 the text gets pixel
    // rows 0 to 17 and the line lies at 22.
    const QRect text_box = caption.box.adjusted(0, 0, 0, -8);
    // Eliding in the middle keeps both the start of the path and its last folder readable.
    painter.drawText(text_box, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(qs(model_.sections()[caption.section].folder), Qt::ElideMiddle,
                                                      text_box.width()));
    painter.setPen(QPen(kit::qcolor(body.hairline), 1));
    painter.drawLine(caption.box.left(), caption.box.bottom() - 3, caption.box.right(), caption.box.bottom() - 3);
  }
  // Counts the cards of this paint event, so one card changed in place gives a count of 1.
  painted_ = 0;
  // Only the cards whose boxes meet the view are painted.
  auto first = std::ranges::lower_bound(boxes_, top - kCardHeight, {}, &QRect::top);
  for (auto it = first; it != boxes_.end() && it->top() <= seen.bottom(); ++it) {
    if (!it->intersects(seen)) continue;
    paint_card(painter, static_cast<int>(it - boxes_.begin()), *it);
    ++painted_;
  }
}

void CatalogueGrid::paint_card(QPainter& painter, int row, const QRect& box) {
  // Records the look at the moment of painting, which repaint_changed() compares later. If this
  // were left out, the card would be repainted at each signal.
  looks_[row] = model_.look(row);
  const Body body = kit::body();
  const QModelIndex index = model_.index(row);
  const bool selected = index.data(CatalogueModel::SelectedRole).toBool();
  // The half pixel puts the one-pixel outline on pixel centres, so it stays sharp with
  // antialiasing.
  const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
  if (!selected && row == hovered_) painter.fillPath(kit::rounded(frame, 6), kit::qcolor(body.panel, 0.6f));
  if (selected) {
    painter.setPen(QPen(kit::qcolor(body.ink), 1));
    painter.drawPath(kit::rounded(frame, 6));
  }
  if (row == focused_ && hasFocus()) kit::paint_focus_ring(painter, frame, 6, body);

  const QRect picture(box.left() + kInset, box.top() + kInset, box.width() - 2 * kInset, kPictureHeight);
  // The clip, font, pen and smoothing set for the picture and its badge end at restore(). Without
  // it the name below would be clipped away.
  painter.save();
  const QPainterPath clip = kit::rounded(picture, 4);
  painter.fillPath(clip, kit::qcolor(body.panel));
  painter.setClipPath(clip);
  const QVariant thumbnail = index.data(CatalogueModel::ThumbnailRole);
  if (thumbnail.isValid()) {
    const QImage image = thumbnail.value<QImage>();
    // The whole picture is fitted into the box in its own proportions, and the panel colour shows
    // in the space left over.
    const QSize fitted = image.size().scaled(picture.size(), Qt::KeepAspectRatio);
    // center() rounds down for an even size, which the added 1 makes up for. In a box of 100 from
    // 0 the centre is 49, and 49 - 50 + 1 = 0, so a picture of the box's size lands exactly on it.
    const QRect target(picture.center().x() - fitted.width() / 2 + 1, picture.center().y() - fitted.height() / 2 + 1,
                       fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
  }
  const QString mark = index.data(CatalogueModel::DuplicateRole).toString();
  if (!mark.isEmpty()) {
    painter.setFont(kit::mono_font(kit::rem(0.75f), 500));
    const int text_width = painter.fontMetrics().horizontalAdvance(mark);
    // The badge is 8 pixels wider than its text and ends 4 pixels inside the picture. The added 1
    // is needed because right() is the last pixel within a QRect, not the one after it.
    const QRect badge(picture.right() - 4 - (text_width + 8) + 1, picture.top() + 4, text_width + 8,
                      painter.fontMetrics().height() + 2);
    painter.fillPath(kit::rounded(badge, 2), kit::qcolor(body.hairline));
    painter.setPen(kit::qcolor(body.ink));
    painter.drawText(badge, Qt::AlignCenter, mark);
  }
  painter.restore();

  const int text_left = box.left() + kInset;
  const int text_width = box.width() - 2 * kInset;
  const QRect name(text_left, picture.bottom() + 1 + kInset, text_width, kNameHeight);
  painter.setFont(kit::ui_font(kit::rem(0.875f), 500));
  painter.setPen(kit::qcolor(body.ink));
  painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(index.data(CatalogueModel::NameRole).toString(), Qt::ElideRight,
                                                    text_width));
  const QString facts_line = index.data(CatalogueModel::FactsRole).toString();
  // The space for the facts is part of the fixed card height, so nothing moves when they arrive
  // after the read.
  if (!facts_line.isEmpty()) {
    const QRect facts_box(text_left, name.bottom() + 1, text_width, kFactsHeight);
    painter.setFont(kit::mono_font(kit::rem(0.75f)));
    painter.setPen(kit::qcolor(body.muted));
    painter.drawText(facts_box, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(facts_line, Qt::ElideRight, text_width));
  }
}

void CatalogueGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  const int row = row_at(event->position().toPoint());
  // A press between the cards does nothing and leaves the keyboard focus on its card.
  if (row < 0) return;
  focused_ = row;
  view_.card_clicked(model_.index(row).data(CatalogueModel::PathRole).toString().toStdString(), false);
}

void CatalogueGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const int row = row_at(event->position().toPoint());
  if (row < 0) return;
  // Qt sends a normal press before the double click, so the view has already had this card with
  // `false` when `true` arrives.
  view_.card_clicked(model_.index(row).data(CatalogueModel::PathRole).toString().toStdString(), true);
}

void CatalogueGrid::mouseMoveEvent(QMouseEvent* event) {
  const int row = row_at(event->position().toPoint());
  // Repaints only when the pointer enters another card or leaves one. The whole viewport is
  // updated, because the old and the new card both change.
  if (row != hovered_) {
    hovered_ = row;
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void CatalogueGrid::leaveEvent(QEvent* event) {
  // No move event follows once the pointer has left, so the highlight must be taken back here.
  hovered_ = -1;
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

// Arrow keys move between cards; Enter and Space open the focused one (never a double click).
void CatalogueGrid::keyPressEvent(QKeyEvent* event) {
  const int count = model_.rowCount();
  if (count == 0) return QAbstractScrollArea::keyPressEvent(event);
  // The same sum as in relayout(). The two must agree, or Up and Down would not stay in the
  // column.
  const int columns = std::max(1, (std::max(viewport()->width(), kCardWidth) + kGap) / (kCardWidth + kGap));
  int next = std::max(focused_, 0);
  switch (event->key()) {
    case Qt::Key_Left:
      next = std::max(0, focused_ - 1);
      break;
    case Qt::Key_Right:
      next = std::min(count - 1, focused_ + 1);
      break;
    case Qt::Key_Up:
      // Steps are cut off at the ends: with 4 columns, Up from row 2 would give -2 and goes to row
      // 0 instead.
      next = std::max(0, focused_ - columns);
      break;
    case Qt::Key_Down:
      next = std::min(count - 1, focused_ + columns);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // Before a card has been focused the row is -1, and the key is taken without opening
      // anything.
      if (focused_ >= 0) {
        view_.card_clicked(model_.index(focused_).data(CatalogueModel::PathRole).toString().toStdString(), false);
      }
      return;
    default:
      return QAbstractScrollArea::keyPressEvent(event);
  }
  focused_ = next;
  const QRect box = card_box(focused_);
  const int top = verticalScrollBar()->value();
  // Scrolls no further than needed to bring the focused card into view, and not at all if it is
  // there already.
  if (box.top() < top) verticalScrollBar()->setValue(box.top());
  if (box.bottom() > top + viewport()->height()) verticalScrollBar()->setValue(box.bottom() - viewport()->height());
  viewport()->update();
}

bool CatalogueGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = row_at(help->pos());
    if (row < 0) {
      // Hides a tip that is still open from the last card. Returning true marks the event as
      // handled.
      QToolTip::hideText();
      return true;
    }
    const QModelIndex index = model_.index(row);
    const QRect box = card_box(row).translated(0, -verticalScrollBar()->value());
    // The corner that answers for the badge is a fixed area of about 56 by 28 pixels, a little
    // more generous than the painted badge. Elsewhere the tip gives the full name, which the card
    // may have cut short.
    const bool on_badge = !index.data(CatalogueModel::DuplicateRole).toString().isEmpty() &&
                          help->pos().y() < box.top() + kInset + 28 && help->pos().x() > box.right() - 56;
    const QString tip = on_badge ? index.data(CatalogueModel::DuplicateTipRole).toString()
                                 : index.data(CatalogueModel::NameRole).toString();
    // File names can hold markup, so the tip goes through plain_tip() to be shown as typed.
    QToolTip::showText(help->globalPos(), plain_tip(tip), viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

CataloguePane::CataloguePane(StudioView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName("schematic-studio");
  // The pane owns the model and drives it: the model does not listen to the view, so its cards
  // change only when refresh() calls it.
  model_ = new CatalogueModel(view_, this);
  const Body body = kit::body();

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(static_cast<int>(kit::rem(0.75f)));

  auto* header = new QWidget;
  auto* header_row = new QHBoxLayout(header);
  header_row->setContentsMargins(0, 0, 0, 0);
  header_row->setSpacing(static_cast<int>(kit::rem(0.75f)));
  auto* titles = new QWidget;
  titles->setMinimumWidth(0);
  auto* title_column = new QVBoxLayout(titles);
  title_column->setContentsMargins(0, 0, 0, 0);
  title_column->setSpacing(2);
  title_ = kit::text_label(i18n::text("studio-title"), kit::ui_font(kit::rem(1.125f), 600), body.ink);
  caption_ = kit::text_label("", kit::mono_font(kit::rem(0.75f)), body.muted);
  title_column->addWidget(title_);
  title_column->addWidget(caption_);
  header_row->addWidget(titles, 1);

  search_box_ = new QWidget;
  search_box_->setFixedWidth(220);
  auto* search_row = new QHBoxLayout(search_box_);
  search_row->setContentsMargins(0, 0, 0, 0);
  search_ = kit::search_field(body);
  search_->setFixedWidth(220);
  search_->setObjectName("studio-search");
  search_row->addWidget(search_);
  // Stays hidden until the view offers a search input, which refresh() checks.
  search_box_->hide();
  // Typing goes straight to the view. The resulting refresh finds the same text in the field and
  // leaves it alone, so the two do not set each other off without end.
  QObject::connect(search_, &QLineEdit::textChanged, this,
                   [this](const QString& text) { view_.set_search_text(text.toStdString()); });
  header_row->addWidget(search_box_, 0);

  open_key_ = new key::KeyButton(kit::action("studio-open-window", i18n::text("studio-open-window"),
                                             assets::UiIcon::Maximize, false, [this] { view_.open_window_key(); }));
  open_key_->setToolTip(plain_tip(qs(i18n::text("studio-open-window-tip"))));
  header_row->addWidget(open_key_, 0);
  root->addWidget(header);

  body_ = new QStackedWidget;
  // One label serves the three states that are only a sentence: listing, empty and no match.
  status_ = kit::text_label("", kit::ui_font(kit::rem(0.875f)), body.muted);
  status_->setWordWrap(true);
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status_->setContentsMargins(0, static_cast<int>(kit::rem(0.5f)), 0, static_cast<int>(kit::rem(0.5f)));
  body_->addWidget(status_);

  failed_ = new QWidget;
  auto* failed_column = new QVBoxLayout(failed_);
  failed_column->setContentsMargins(0, 0, 0, 0);
  failed_column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  failed_line_ = kit::text_label(i18n::text("studio-list-failed"), kit::ui_font(kit::rem(0.875f)), body.muted);
  failed_line_->setContentsMargins(0, static_cast<int>(kit::rem(0.5f)), 0, 0);
  failed_column->addWidget(failed_line_);
  // Starts with an empty text, and refresh() puts in the error when a listing fails.
  technical_ = new key::KeyButton(kit::technical("studio-list-technical", "", this));
  auto* key_row = new QHBoxLayout;
  key_row->addWidget(technical_);
  key_row->addStretch(1);
  failed_column->addLayout(key_row);
  failed_column->addStretch(1);
  body_->addWidget(failed_);

  grid_ = new CatalogueGrid(view_, *model_);
  body_->addWidget(grid_);
  root->addWidget(body_, 1);

  QObject::connect(&view_, &StudioView::changed, this, &CataloguePane::refresh);
  // Fills the pane once by hand, because the view may have finished listing before the connection
  // was made and would then send no signal.
  refresh();
}

void CataloguePane::refresh() {
  // The window is looked up at each refresh, since the pane may not yet sit in its final window
  // while it is being constructed.
  view_.prepare(window());
  // A scan changes the view for every read and picture: the texts follow only the language and
  // the count.
  const std::pair texts{i18n::generation(), view_.tree().files.size()};
  if (texts_ != texts) {
    texts_ = texts;
    title_->setText(qs(i18n::text("studio-title")));
    caption_->setText(qs(i18n::current_loader().format(
        "studio-caption", {{"count", static_cast<std::int64_t>(view_.tree().files.size())}})));
    open_key_->setToolTip(plain_tip(qs(i18n::text("studio-open-window-tip"))));
    // A change of language is not part of a card's look, so the grid's comparison would miss it
    // and the cards are repainted outright.
    grid_->viewport()->update();  // the facts lines are in the language too
  }
  if (const SearchInput* input = view_.search_input()) {
    search_box_->show();
    search_->setPlaceholderText(qs(input->placeholder));
    // Sets the text only if it differs. setText() moves the cursor to the end, which would disturb
    // someone typing in the middle of a word.
    if (search_->text().toStdString() != input->text) search_->setText(qs(input->text));
  }

  // The model goes first, because the page is chosen from the state it reaches here. Its signals
  // have laid out the grid by the time that page is shown.
  model_->refresh();
  switch (model_->content()) {
    case CatalogueModel::Content::Listing:
      status_->setText(qs(i18n::text("studio-listing")));
      body_->setCurrentWidget(status_);
      break;
    case CatalogueModel::Content::Failed:
      failed_line_->setText(qs(i18n::text("studio-list-failed")));
      // The key is rebuilt only for a new error text, as refresh() runs at each change of the
      // view.
      if (const std::string* text = view_.listing().failed(); text && *text != technical_text_) {
        technical_text_ = *text;
        technical_->apply(kit::technical("studio-list-technical", technical_text_, this));
      }
      body_->setCurrentWidget(failed_);
      break;
    case CatalogueModel::Content::Empty:
      status_->setText(qs(i18n::text("studio-list-empty")));
      body_->setCurrentWidget(status_);
      break;
    case CatalogueModel::Content::NoMatch:
      status_->setText(qs(i18n::text("studio-search-none")));
      body_->setCurrentWidget(status_);
      break;
    case CatalogueModel::Content::Cards:
      body_->setCurrentWidget(grid_);
      break;
  }
}

}  // namespace tervane_ui::schematic_studio
